// A file read and then removed, as the viewer's "-d" removes its data file: only a regular file named
// as itself goes, never a name of one of the process's descriptors or of standard input, however it is
// spelt, nor a link, a FIFO, or a file whose name has come to lead elsewhere, whenever it changes; what
// stays says why.
#include "platform/input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/save_support.h"
#include "support/scratch_folder.h"

namespace input_file_test {

using platform::RemoveStep;
using test_support::read_file;
using test_support::ScratchFolder;
using test_support::write_file;

// Whether something is there under the name, itself (a link is not followed).
bool present(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Every name of standard input and of another descriptor, and the names of what is not a regular file
// named as itself, read whole and left in place; a regular file named as itself, removed. Standard input
// is a regular file of the folder, named too. In a child process, whose standard input the test sets.
TEST(InputFile, OnlyARegularFileNamedAsItselfIsRemoved) {
  ScratchFolder folder("/tmp/viridane_input_");
  const std::string standard_input = folder.file("stdin.gz"), plain = folder.file("plain.gz");
  write_file(standard_input, "standard input");
  write_file(folder.file("target.gz"), "target");
  ASSERT_EQ(symlink(folder.file("target.gz").c_str(), folder.file("link.gz").c_str()), 0);
  ASSERT_EQ(symlink("/dev/stdin", folder.file("to stdin").c_str()), 0);
  ASSERT_EQ(symlink("/proc/self/fd/0", folder.file("to fd 0").c_str()), 0);
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(folder.file("folder").c_str(), 0700), 0);
  struct Case {
    std::string name;
    std::string bytes;  // what reading it gives
    bool removed;
    std::string left;  // what stays under the name's own path when it is not removed
    std::string why;   // said when it stays: nothing for the names of descriptors, which name no file
  } cases[] = {
      {"/dev/stdin", "standard input", false, "/dev/stdin", ""},
      {"/dev/fd/0", "standard input", false, "/dev/fd/0", ""},
      {"/proc/self/fd/0", "standard input", false, "/proc/self/fd/0", ""},
      {"/dev/./stdin", "standard input", false, "/dev/stdin", ""},
      {"//dev//stdin", "standard input", false, "/dev/stdin", ""},
      {"/proc/self/../self/fd/0", "standard input", false, "/proc/self/fd/0", ""},
      {"/proc/thread-self/fd/0", "standard input", false, "/proc/self/fd/0", ""},
      {folder.file("to stdin"), "standard input", false, folder.file("to stdin"), ""},
      {folder.file("to fd 0"), "standard input", false, folder.file("to fd 0"), ""},
      // Its own name, while it is standard input as well.
      {standard_input, "standard input", false, standard_input, "it is standard input as well"},
      {folder.file("link.gz"), "target", false, folder.file("link.gz"), "it is a symbolic link"},
      {folder.file("fifo"), "through the FIFO", false, folder.file("fifo"), "it is a FIFO"},
      {"/dev/null", "", false, "/dev/null", "it is a device"},
      {folder.file("folder"), "", false, folder.file("folder"), "it is a folder"},
      {plain, "plain", true, plain, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    write_file(plain, "plain");
    // A writer for the FIFO, which the reader's open waits for.
    const pid_t writer = c.name == folder.file("fifo") ? fork() : -1;
    if (writer == 0) {
      const int fd = open(folder.file("fifo").c_str(), O_WRONLY | O_CLOEXEC);
      _exit(fd >= 0 && write(fd, c.bytes.data(), c.bytes.size()) == static_cast<ssize_t>(c.bytes.size()) ? 0
                                                                                                         : 1);
    }
    const test_support::ChildRun run = test_support::run_in_child([&](std::string &words) {
      const int in = open(standard_input.c_str(), O_RDONLY);
      if (in < 0 || dup2(in, 0) != 0) return 2;
      close(in);
      platform::InputFile file(c.name);
      const int fd = file.take();
      if (fd < 0) {
        words = "not opened";
        return 3;
      }
      char buffer[256];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      close(fd);
      words = n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
      // Never tried where it must not be: a failing test removes nothing of the system's.
      if (file.removable() != c.removed) return 4;
      const bool removed = file.removable() && file.remove();
      words += "|" + file.why_kept();
      return removed == c.removed ? 0 : 5;
    });
    if (writer > 0) {
      EXPECT_EQ(test_support::answer_within(writer), 0);
    }
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.code, 0) << (run.code == 4 ? "told removable wrongly" : "");
    EXPECT_EQ(run.said, c.bytes + "|" + c.why);
    EXPECT_EQ(present(c.left), !c.removed);
  }
  EXPECT_EQ(read_file(standard_input), "standard input");
  EXPECT_EQ(read_file(folder.file("target.gz")), "target");
}

// The name is taken away only while it leads to the file that was read: a file put in its place since
// stays.
TEST(InputFile, ANameThatLeadsElsewhereSinceIsNotRemoved) {
  ScratchFolder folder("/tmp/viridane_input_");
  const std::string path = folder.file("data.gz");
  write_file(path, "read");
  platform::InputFile file(path);
  const int fd = file.take();
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_TRUE(file.removable());
  write_file(folder.file("new.gz"), "put in its place");
  ASSERT_EQ(rename(folder.file("new.gz").c_str(), path.c_str()), 0);
  EXPECT_FALSE(file.remove());
  EXPECT_EQ(file.why_kept(), "its name leads to another file since it was read");
  EXPECT_EQ(read_file(path), "put in its place");
  // A name that leads nowhere opens nothing and says why.
  platform::InputFile missing(folder.file("missing.gz"));
  EXPECT_LT(missing.take(), 0);
  EXPECT_EQ(missing.error(), ENOENT);
  EXPECT_FALSE(missing.remove());
  EXPECT_EQ(missing.why_kept(), std::strerror(ENOENT));
}

// The names in the folder that are none of the test's own: what a removal left behind.
std::vector<std::string> left_behind(const ScratchFolder &folder) {
  std::vector<std::string> names;
  for (const std::string &name : platform::list_folder(folder.path(), "*"))
    if (name != "data.gz" && name != "other.gz" && name != "new.gz") names.push_back(name);
  return names;
}

// The content under a name, or "-" where nothing is.
std::string content(const std::string &path) { return present(path) ? read_file(path) : "-"; }

// Writes data.gz and other.gz into the folder; answers the name of data.gz, the file to read.
std::string read_beside_another(const std::string &folder) {
  write_file(folder + "/data.gz", "read");
  write_file(folder + "/other.gz", "other");
  return folder + "/data.gz";
}

int exchange(const std::string &a, const std::string &b) {
  return renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

// What another program does to the folder at one moment of the removal, and the error with which the
// step's own call is then made to fail.
enum class Act {
  none,
  swap_name,     // the name and other.gz exchange their files
  take_name,     // a new file takes the name where it is free, then the name and other.gz exchange
  swap_private,  // the removal's private name and other.gz exchange their files
  drop_private,  // the removal's private name is removed
};
struct Moment {
  RemoveStep step;
  Act act;
  int error;
};

// The plan the seam follows, and the private name it was told last.
struct Plan {
  std::string folder;
  std::vector<Moment> moments;
  std::string private_name;
  std::string trouble;  // an action that could not be made
} plan;

int follow_plan(RemoveStep step, const std::string &private_name) {
  plan.private_name = private_name;
  const std::string name = plan.folder + "/data.gz", other = plan.folder + "/other.gz";
  int fail = 0;
  for (const Moment &m : plan.moments) {
    if (m.step != step) continue;
    int error = 0;
    if (m.act == Act::swap_name) error = exchange(name, other);
    if (m.act == Act::take_name) {
      write_file(plan.folder + "/new.gz", "newcomer");
      if (renameat2(AT_FDCWD, (plan.folder + "/new.gz").c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) !=
          0)
        ::remove((plan.folder + "/new.gz").c_str());
      error = exchange(name, other);
    }
    if (m.act == Act::swap_private) error = exchange(plan.folder + "/" + private_name, other);
    if (m.act == Act::drop_private && ::remove((plan.folder + "/" + private_name).c_str()) != 0)
      error = errno;
    if (error) plan.trouble += std::strerror(error);
    fail = m.error;
  }
  return fail;
}

// Another program changes the folder at each moment of the removal in turn, or the moment's own call
// fails: only the file read is ever removed, and a name that no longer leads to it is given back, or,
// where the name was taken meanwhile, what had it is kept under a name that is said.
TEST(InputFile, ANameChangedAtAnyMomentOfTheRemovalRemovesOnlyTheFileRead) {
  const std::string elsewhere = "its name leads to another file since it was read";
  struct Outcome {
    bool removed;
    std::string left;  // what is then under data.gz, other.gz and the private name ("-": nothing)
    std::string why;   // "KEPT" stands for the private name's path
  };
  const struct Case {
    const char *what;
    std::vector<Moment> moments;
    Outcome outcome;
  } cases[] = {
      {"name exchanged before it is taken away",
       {{RemoveStep::take_away, Act::swap_name, 0}},
       {false, "other read -", elsewhere}},
      {"name taken while the private name is checked",
       {{RemoveStep::check, Act::take_name, 0}},
       {true, "other newcomer -", ""}},
      {"name taken once the check is made",
       {{RemoveStep::remove, Act::take_name, 0}},
       {true, "other newcomer -", ""}},
      {"private name exchanged before the check",
       {{RemoveStep::check, Act::swap_private, 0}},
       {false, "other read -", elsewhere}},
      {"name taken before it is given back",
       {{RemoveStep::take_away, Act::swap_name, 0}, {RemoveStep::give_back, Act::take_name, 0}},
       {false, "read newcomer other",
        elsewhere + "; what had the name is kept as 'KEPT' (the name was taken meanwhile)"}},
      {"private name removed by another before the check",
       {{RemoveStep::check, Act::drop_private, 0}},
       {false, "- other -", std::strerror(ENOENT)}},
      {"removal refused",
       {{RemoveStep::remove, Act::none, EBUSY}},
       {false, "read other -", std::strerror(EBUSY)}},
      {"file system that cannot rename without replacing",
       {{RemoveStep::take_away, Act::none, EINVAL}},
       {true, "- other -", ""}},
      {"the same, the name exchanged before it is given back",
       {{RemoveStep::take_away, Act::swap_name, EINVAL}, {RemoveStep::give_back, Act::none, EINVAL}},
       {false, "other read -", elsewhere}},
      {"the same, the name taken before it is given back",
       {{RemoveStep::take_away, Act::swap_name, EINVAL}, {RemoveStep::give_back, Act::take_name, EINVAL}},
       {false, "read newcomer other",
        elsewhere + "; what had the name is kept as 'KEPT' (the name was taken meanwhile)"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder folder("/tmp/viridane_input_");
    const std::string name = folder.file("data.gz"), other = folder.file("other.gz");
    platform::InputFile file(read_beside_another(folder.path()));
    ASSERT_EQ(file.error(), 0);
    plan = Plan{folder.path(), c.moments, "", ""};
    platform::set_remove_seam(follow_plan);
    const bool removed = file.remove();
    platform::set_remove_seam(nullptr);
    EXPECT_EQ(plan.trouble, "");
    EXPECT_EQ(removed, c.outcome.removed);
    const std::string kept = folder.file(plan.private_name);
    EXPECT_EQ(content(name) + " " + content(other) + " " + content(kept), c.outcome.left);
    const std::vector<std::string> none, only_kept = {plan.private_name};
    EXPECT_EQ(left_behind(folder), present(kept) ? only_kept : none);
    std::string why = c.outcome.why;
    if (why.find("KEPT") != std::string::npos) why.replace(why.find("KEPT"), 4, kept);
    EXPECT_EQ(file.why_kept(), why);
  }
}

// Another program exchanges the name with another file over and over while the removal runs: that
// file is never removed, whichever it meets; the file read is removed or kept, and nothing else is
// left.
TEST(InputFile, ANameExchangedInALoopNeverRemovesTheOtherFile) {
  ScratchFolder folder("/tmp/viridane_input_");
  const std::string name = folder.file("data.gz"), other = folder.file("other.gz");
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    platform::InputFile file(read_beside_another(folder.path()));
    ASSERT_EQ(file.error(), 0);
    std::atomic<bool> stop{false}, done{false};
    std::atomic<long> exchanges{0};
    std::thread exchanger([&] {
      // Bounded, should the removal never come.
      for (long n = 0; n < 50000000 && !stop; ++n)
        if (exchange(name, other) == 0) ++exchanges;
      done = true;
    });
    // Once it is at work.
    while (exchanges == 0 && !done) std::this_thread::yield();
    const bool gone = file.remove();
    stop = true;
    exchanger.join();
    const std::string a = content(name), b = content(other);
    ASSERT_TRUE(a == "other" || b == "other") << "the other file was removed";
    if (gone) {
      ASSERT_TRUE(a != "read" && b != "read");
    } else {
      ASSERT_TRUE((a == "read" && b == "other") || (a == "other" && b == "read"));
      ASSERT_EQ(file.why_kept(), "its name leads to another file since it was read");
    }
    ASSERT_EQ(left_behind(folder), std::vector<std::string>{});
    ::remove(name.c_str());
    ::remove(other.c_str());
  }
}

// A removal the system refuses leaves the file where it is and says the system's reason: in a folder
// the user may not write, and another user's file in a shared folder whose sticky
// bit keeps each name its owner's. As the ordinary user where the machine lets a test switch user (the
// superuser meets no refusal), else as the user the test runs as.
TEST(InputFile, ARefusedRemovalSaysTheSystemsReason) {
  ScratchFolder scratch("/tmp/viridane_input_");
  const bool as_nobody = geteuid() == 0;
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  struct Case {
    const char *folder;
    mode_t mode;
    bool others_file;  // the file is the superuser's, the folder everyone's
    std::string why;
  } cases[] = {
      {"read-only", 0555, false, std::strerror(EACCES)},
      {"shared", 01777, true, std::strerror(EPERM)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.folder);
    if (c.others_file && !as_nobody) continue;
    const std::string folder = scratch.file(c.folder), path = folder + "/results.gz";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    write_file(path, "results");
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
    const test_support::ChildRun run = test_support::run_in_child(
        [&](std::string &words) {
          platform::InputFile file(path);
          const int fd = file.take();
          if (fd < 0) return 2;
          close(fd);
          const bool removed = file.remove();
          words = file.why_kept();
          return removed ? 1 : 0;
        },
        as_nobody);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_TRUE(run.finished);
    if (run.code == test_support::kCannotSwitchUser)
      GTEST_SKIP() << "this machine does not let a test switch user";
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.said, c.why);
    EXPECT_EQ(read_file(path), "results");
    EXPECT_EQ(platform::list_folder(folder, "*"), std::vector<std::string>{"results.gz"});
  }
}

}  // namespace input_file_test
