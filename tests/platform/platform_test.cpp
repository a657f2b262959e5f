/*
 * Tests the platform layer on a real file system and real child processes: home folder lookup from
 * the environment, the test binary's own path, shell-free spawning and its exit codes, wildcard
 * matching, folder listing, file status and removal, private and exclusive file creation,
 * SafeFile's replace-on-commit, close-on-exec on files being written, the umask under concurrent
 * saves, and the wall clock. Every test writes under one scratch folder made once per process.
 * VariableRestored puts environment variables back so that test order does not matter.
 */
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace platform;

namespace {
// A function-local static is initialised once, and safely even from several threads, so all tests
// share one private folder, including the eight saver threads further down.
std::string scratch_folder() {
  static std::string folder = private_temp_folder("/tmp/viridane_platform_");
  return folder;
}
// Reads the whole file as raw bytes, so the comparisons below see exactly what was written,
// newlines included.
std::string slurp(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

// Gives a variable back the value it had (or takes it away again) when the test ends, so that no
// later test of the binary, in whatever order, sees what this one set.
class VariableRestored {
 public:
  // Keeps "unset" apart from "set to empty", so the destructor can unset a variable that was
  // absent instead of leaving it empty.
  explicit VariableRestored(const char *name) : name_(name) {
    const char *value = std::getenv(name);
    had_ = value != nullptr;
    if (value) value_ = value;
  }
  ~VariableRestored() {
    if (had_)
      setenv(name_, value_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char *name_;
  bool had_ = false;
  std::string value_;
};

// The order of the cases matters: an empty USERPROFILE must count as absent and fall through to
// HOME. With neither variable set, the result is an empty string, not an error.
TEST(Platform, ProfileFolderPrefersUserProfileThenHome) {
  VariableRestored profile("USERPROFILE"), home("HOME");
  setenv("USERPROFILE", "/some/profile", 1);
  EXPECT_EQ(profile_folder(), "/some/profile");
  setenv("USERPROFILE", "", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(profile_folder(), "/home/someone");
  unsetenv("USERPROFILE");
  EXPECT_EQ(profile_folder(), "/home/someone");
  unsetenv("HOME");
  EXPECT_EQ(profile_folder(), "");
}

TEST(Platform, ExecutablePathIsThisTestBinary) {
  std::string p = executable_path();
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p[0], '/');
  EXPECT_NE(p.find("test_platform"), std::string::npos);
}

// Under sh -c, the words after the script become $0, $1 and $2, so "a b" is $0 and the out path is
// $2. A shell in between would split "a b", expand $HOME and the backquotes, and run "rm -rf x"
// from the path.
TEST(Platform, SpawnPassesArgumentsVerbatimWithoutShell) {
  std::string out = scratch_folder() + "/spawn out; rm -rf x";
  // Shell metacharacters must reach the program as plain text.
  int rc = spawn_and_wait({"/bin/sh", "-c", "printf '%s|%s' \"$0\" \"$1\" > \"$2\"", "a b", "$HOME;`x`", out});
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(slurp(out), "a b|$HOME;`x`");
}

TEST(Platform, SpawnReportsExitCodesAndFailures) {
  // A child killed by signal 9 is reported the way a shell reports it, 128 + 9 = 137. Both a
  // missing program and an empty argument list give -1.
  EXPECT_EQ(spawn_and_wait({"/bin/sh", "-c", "exit 7"}), 7);
  EXPECT_EQ(spawn_and_wait({"/nonexistent/program"}), -1);
  EXPECT_EQ(spawn_and_wait({}), -1);
  EXPECT_EQ(spawn_and_wait({"/bin/sh", "-c", "kill -9 $$"}), 128 + 9);
}

TEST(Platform, ProcessorCountIsPositive) { EXPECT_GE(processor_count(), 1u); }

// The whole name must match: '*' takes any run, even an empty one, and '?' takes exactly one
// character. So "*.net" rejects "a.net.bak", "a?c" rejects "ac", and "*.*" needs a real dot. A
// leading dot gets no special treatment.
TEST(Platform, WildcardMatching) {
  struct Case {
    const char *pattern, *name;
    bool match;
  } cases[] = {
      {"*", "", true},          {"*", "abc", true},         {"*.net", "a.net", true},
      {"*.net", "a.net.bak", false}, {"a?c", "abc", true},  {"a?c", "ac", false},
      {"*a*b", "xaxxb", true},  {"*a*b", "xaxxbx", false},  {"abc", "abc", true},
      {"abc", "abd", false},    {"", "", true},             {"", "a", false},
      {"**x", "x", true},       {"*.*", "noext", false},    {".kill_stack_*.dat", ".kill_stack_3.dat", true},
  };
  for (const auto &c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Platform, ListFolderFiltersAndSorts) {
  std::string dir = private_temp_folder(scratch_folder() + "/list_");
  ASSERT_FALSE(dir.empty());
  // Folders count as matches too: "sub.net" is returned between the files, and the result is
  // sorted. "*" gives 5 entries, so "." and ".." are not listed.
  for (const char *n : {"b.net", "a.net", "c.xml", "d.net.bak"}) std::ofstream(dir + "/" + n) << "x";
  mkdir((dir + "/sub.net").c_str(), 0700);
  EXPECT_EQ(list_folder(dir, "*.net"), (std::vector<std::string>{"a.net", "b.net", "sub.net"}));
  EXPECT_EQ(list_folder(dir, "*").size(), 5u);
  // A folder that does not exist lists as empty rather than failing.
  EXPECT_TRUE(list_folder(dir + "/missing", "*").empty());
}

TEST(Platform, FileStatusAndRemoval) {
  std::string path = scratch_folder() + "/status.txt";
  std::ofstream(path) << "12345";
  FileStatus s = file_status(path);
  EXPECT_TRUE(s.exists);
  EXPECT_FALSE(s.is_directory);
  EXPECT_EQ(s.size, 5u);
  EXPECT_GT(s.modified, 0);
  EXPECT_TRUE(file_status(scratch_folder()).is_directory);
  EXPECT_TRUE(remove_file(path));
  EXPECT_FALSE(file_status(path).exists);
  // Removing a file that is already gone still counts as success.
  EXPECT_TRUE(remove_file(path));
}

TEST(Platform, PrivateTempFileIsUniqueAndPrivate) {
  std::string p1, p2;
  std::FILE *f1 = private_temp_file(scratch_folder() + "/tmp_", p1);
  std::FILE *f2 = private_temp_file(scratch_folder() + "/tmp_", p2);
  ASSERT_TRUE(f1 && f2);
  EXPECT_NE(p1, p2);
  struct stat st;
  ASSERT_EQ(stat(p1.c_str(), &st), 0);
  // No permission bit for group or others may be set, whatever the umask allows.
  EXPECT_EQ(st.st_mode & 077, 0u);
  std::fclose(f1);
  std::fclose(f2);
  EXPECT_EQ(private_temp_file("/nonexistent/dir/tmp_", p1), nullptr);
}

TEST(Platform, ExclusiveCreationRefusesExistingFiles) {
  std::string path = scratch_folder() + "/excl.dat";
  std::FILE *f = create_exclusive(path);
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_EQ(create_exclusive(path), nullptr);
}

TEST(Platform, FolderOf) {
  // The folder keeps its trailing slash, so folder_of(p) plus the file name gives p back. A bare
  // name has no folder.
  EXPECT_EQ(folder_of("/a/b/c.net"), "/a/b/");
  EXPECT_EQ(folder_of("c.net"), "");
  EXPECT_EQ(folder_of("/c"), "/");
}

TEST(SafeFile, CommitReplacesTargetWhole) {
  std::string path = scratch_folder() + "/safe.txt";
  std::ofstream(path) << "old";
  {
    SafeFile f(path);
    ASSERT_TRUE(f.ok());
    f.printf("new %d", 42);
    EXPECT_EQ(slurp(path), "old");  // nothing visible before commit
    EXPECT_TRUE(f.commit());
  }
  EXPECT_EQ(slurp(path), "new 42");
  // The temporary is a hidden name made from the target's, and none may be left after the commit.
  EXPECT_EQ(list_folder(scratch_folder(), ".safe.txt.tmp*").size(), 0u);
}

TEST(SafeFile, AbandonedOrFailedWriteLeavesTargetUntouched) {
  std::string path = scratch_folder() + "/keep.txt";
  std::ofstream(path) << "precious";
  {
    SafeFile f(path);
    f.write("half");
  }  // destroyed without commit
  EXPECT_EQ(slurp(path), "precious");
  {
    SafeFile f(path);
    f.write("x");
    f.abandon();
    // Once abandoned, the file cannot be committed any more.
    EXPECT_FALSE(f.commit());
  }
  EXPECT_EQ(slurp(path), "precious");
  EXPECT_EQ(list_folder(scratch_folder(), ".keep.txt.tmp*").size(), 0u);

  // When the folder does not exist, every later call fails, with no crash.
  SafeFile bad("/nonexistent/dir/file.txt");
  EXPECT_FALSE(bad.ok());
  EXPECT_FALSE(bad.write("x"));
  EXPECT_FALSE(bad.commit());
}

namespace {

// The process's file mode mask as the kernel reports it.
mode_t current_umask() {
  // umask() can only read the mask by replacing it, so the kernel's report is read instead, and
  // the mask stays untouched while other threads save.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  ADD_FAILURE() << "no Umask line";
  // After recording the failure, it returns a usual default so the caller can go on.
  return 022;
}

bool closed_on_exec(int descriptor) { return (fcntl(descriptor, F_GETFD) & FD_CLOEXEC) != 0; }

}  // namespace

TEST(Platform, FilesBeingWrittenAreClosedOnExec) {
  std::string temp_path;
  std::FILE *temp = private_temp_file(scratch_folder() + "/cloexec_", temp_path);
  std::FILE *exclusive = create_exclusive(scratch_folder() + "/cloexec.excl");
  ASSERT_TRUE(temp && exclusive);
  EXPECT_TRUE(closed_on_exec(fileno(temp)));
  EXPECT_TRUE(closed_on_exec(fileno(exclusive)));
  // A duplicated descriptor must be close-on-exec as well, or a child could still inherit it.
  const int second = duplicate_descriptor(temp);
  ASSERT_GE(second, 0);
  EXPECT_TRUE(closed_on_exec(second));
  close_descriptor(second);
  std::fclose(temp);
  std::fclose(exclusive);
}

TEST(Platform, AChildStartedDuringASaveHoldsNoDescriptorOfTheFilesBeingWritten) {
  const std::string target = scratch_folder() + "/saving.net";
  SafeFile save(target);
  ASSERT_TRUE(save.ok());
  ASSERT_TRUE(save.write("half written"));
  // A file another library opened without close-on-exec, as a reader or a PDF writer does.
  const std::string other = scratch_folder() + "/opened elsewhere.txt";
  std::FILE *plain = std::fopen(other.c_str(), "w");
  ASSERT_NE(plain, nullptr);
  // The child lists its own descriptors through /proc.
  const std::string listing = scratch_folder() + "/descriptors.txt";
  // The trailing "true" keeps the exit code 0 even if readlink fails on a descriptor that closed
  // during the glob.
  ASSERT_EQ(spawn_and_wait({"/bin/sh", "-c",
                            "for f in /proc/self/fd/*; do readlink \"$f\"; done > \"$0\"; true", listing}),
            0);
  const std::string seen = slurp(listing);
  // The only scratch file the child may hold is the listing its own redirection opened. Even the
  // plain fopen'd file, which has no close-on-exec, must not be inherited.
  EXPECT_NE(seen.find("descriptors.txt"), std::string::npos) << seen;  // the listing itself
  // Nothing else of the folder, the content's temporary file among it, named or not.
  std::istringstream lines(seen);
  for (std::string line; std::getline(lines, line);) {
    // rfind(x, 0) == 0 tests whether the line starts with x.
    if (line.rfind(scratch_folder() + "/", 0) == 0) {
      EXPECT_EQ(line, listing);
    }
  }
  EXPECT_EQ(seen.find("saving.net"), std::string::npos) << seen;
  EXPECT_EQ(seen.find("opened elsewhere"), std::string::npos) << seen;
  std::fclose(plain);
  save.abandon();
}

TEST(SafeFile, FilesSavedWhileOtherThreadsSaveHaveTheUsualPermissions) {
  // With umask 022, the expected mode is 0666 & ~022 = 0644. 8 threads of 40 saves each make 320
  // files at once, so a save that briefly changed the mask would show up in some of them.
  const mode_t mask = current_umask(), expected = 0666 & ~mask;
  constexpr int kThreads = 8, kFiles = 40;
  std::vector<std::thread> savers;
  for (int t = 0; t < kThreads; ++t)
    savers.emplace_back([t] {
      for (int i = 0; i < kFiles; ++i) {
        SafeFile f(scratch_folder() + "/mode_" + std::to_string(t) + "_" + std::to_string(i));
        f.write("x");
        f.commit();
      }
    });
  for (std::thread &s : savers) s.join();
  // Saving reads the mask without setting it.
  EXPECT_EQ(current_umask(), mask);
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kFiles; ++i) {
      struct stat st;
      const std::string path = scratch_folder() + "/mode_" + std::to_string(t) + "_" + std::to_string(i);
      ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
      EXPECT_EQ(st.st_mode & 0777, expected) << path;
    }
}

// Read between two readings of the system clock, however long a busy machine keeps the test between
// them.
TEST(Platform, WallClockIsTheSystemClockInMicroseconds) {
  const auto system = [] {
    return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count());
  };
  // The declarators are evaluated in order, so wall is read between before and after, and both
  // bounds hold however long the thread is paused.
  const std::int64_t before = system(), wall = wall_clock_microseconds(), after = system();
  EXPECT_LE(before, wall);
  EXPECT_LE(wall, after);
}
