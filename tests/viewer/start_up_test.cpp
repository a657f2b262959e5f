// The viewer run mode of the real program: its command line, exit codes and messages, the deletion
// of the data file, and a simulation's results shown end to end on a display of their own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "editor/harness.h"
#include "view_capture.h"
#include "viewer_test_support.h"

using namespace viewer_test;

namespace {

const std::string kBinary = VIRIDANE_BINARY;
const std::string kData = TEST_DATA_DIR;

// Leaks of the X, font and OpenGL libraries are theirs, not the viewer's.
std::string environment() { return "LSAN_OPTIONS=suppressions=" + kData + "/lsan_x_libraries.supp:print_suppressions=0 "; }

struct Result {
  int code = -1;
  std::string err;
};

// Runs a shell command line and answers its exit code and what it wrote to standard error.
Result run(const std::string &command) {
  Result r;
  FILE *p = popen((environment() + command + " 2>&1 >/dev/null").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.err.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

const std::string kUsage = "Usage: Vistrel [- / data_file] [-d][-r]\n";

std::string valid_results() {
  SampleResults sample;
  sample.names = {"A", "B"};
  sample.colours = {0xff000000, 0x0000ff00};
  sample.groups = {{"A", {602252, 1204504}}};
  sample.runs = 2;
  sample.value = [](std::uint32_t r, std::uint32_t c, std::uint32_t p) { return 100 * (r + 1) + 10 * c + p; };
  return gzip(sample.text());
}

TEST(StartUp, BadCommandLinesPrintTheUsage) {
  ScratchFolder dir;
  const std::string data = dir.file("data.gz");
  write_file(data, valid_results());
  const std::string cases[] = {
      "-v", "-v -r", "-v -d -r", "-v -x", "-v -rd -dr", "-v --", "-v " + data + " -q", "-v - " + data + " </dev/null",
  };
  for (const std::string &args : cases) {
    const Result r = run(kBinary + " " + args);
    EXPECT_EQ(r.code, 1) << args;
    EXPECT_EQ(r.err, kUsage) << args;
  }
  EXPECT_TRUE(exists(data));
}

TEST(StartUp, FilesThatCannotBeReadFailBeforeAnyWindow) {
  ScratchFolder dir;
  const std::string malformed = dir.file("malformed.gz");
  write_file(malformed, gzip("1 1 1\nA\nff\n0\n"));
  struct Case {
    std::string args;
    std::string err;
  } cases[] = {
      {"-v " + dir.file("missing.gz"), "Cannot open '" + dir.file("missing.gz") + "'\n"},
      {"-v " + malformed + " -d", "data error: <0, 0, 0>\n"},
      {"-v - <" + malformed, "data error: <0, 0, 0>\n"},
      {"-v - </dev/null", "Format error\n"},
      {"-v " + dir.path(), "Format error\n"},
      // A later file replaces an earlier one.
      {"-v " + malformed + " " + dir.file("missing.gz"), "Cannot open '" + dir.file("missing.gz") + "'\n"},
  };
  for (const Case &c : cases) {
    // No display either: each of these ends before the viewer would need one.
    const Result r = run("DISPLAY= " + kBinary + " " + c.args);
    EXPECT_EQ(r.code, 1) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
  EXPECT_TRUE(exists(malformed)) << "a file that failed to load is not deleted";
}

// A viewer session on a private display (see data/viewer_session.sh), with what it left behind.
struct Session {
  std::map<std::string, std::string> files;
  std::string text(const std::string &name) const {
    auto it = files.find(name);
    if (it == files.end()) return "";
    std::string s = it->second;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
};

Session run_session(const ScratchFolder &dir, const std::string &input, const std::string &args,
                    const std::string &variables = "") {
  const std::string out = dir.file("session");
  std::system(("mkdir -p '" + out + "'").c_str());
  // Each session picks its own server number, so that sessions of tests run at once do not race.
  const std::string display = std::to_string(100 + getpid() % 800);
  const std::string command = "cd '" + dir.path() + "' && " + environment() + variables + " xvfb-run -a -n " +
                              display + " -s '-screen 0 1280x1024x24 -nolisten tcp -noreset' bash '" + kData +
                              "/viewer_session.sh' '" + out + "' '" + input + "' " + kBinary + " " + args +
                              " >/dev/null 2>&1";
  std::system(command.c_str());
  Session s;
  for (const char *name : {"geometry", "watch_before", "watch_after", "exit", "stderr", "problems"})
    if (exists(out + "/" + name)) s.files[name] = read_file(out + "/" + name);
  return s;
}

gui::Image load_picture(const std::string &path) {
  gui::Image image;
  FILE *p = popen(("identify -format '%w %h' '" + path + "' 2>/dev/null").c_str(), "r");
  if (!p) return image;
  if (std::fscanf(p, "%d %d", &image.w, &image.h) != 2) image.w = image.h = 0;
  pclose(p);
  if (image.w <= 0 || image.h <= 0) return gui::Image();
  p = popen(("convert '" + path + "' -depth 8 rgb:- 2>/dev/null").c_str(), "r");
  if (!p) return gui::Image();
  image.rgb.resize(static_cast<std::size_t>(image.w) * image.h * 3);
  const std::size_t got = std::fread(image.rgb.data(), 1, image.rgb.size(), p);
  pclose(p);
  if (got != image.rgb.size()) return gui::Image();
  return image;
}

TEST(StartUp, DeleteFlagRemovesTheDataFileWhenTheWindowCloses) {
  ScratchFolder dir;
  const std::string data = dir.file("results.gz");
  write_file(data, valid_results());
  const Session s = run_session(dir, "/dev/null", "-v " + data + " -d", "WATCH='" + data + "'");
  EXPECT_EQ(s.text("problems"), "");
  EXPECT_EQ(s.text("geometry"), "900 620");  // one group
  EXPECT_EQ(s.text("watch_before"), "present") << "kept while the window is open";
  EXPECT_EQ(s.text("exit"), "0");
  EXPECT_EQ(s.text("stderr"), "");
  EXPECT_EQ(s.text("watch_after"), "absent");
}

TEST(StartUp, StandardInputWithDeleteFlagDeletesNothing) {
  ScratchFolder dir;
  const std::string data = dir.file("results.gz");
  write_file(data, valid_results());
  // A file named like the standard input's argument, in the viewer's working folder.
  write_file(dir.file("-"), "not to be deleted");
  const Session s = run_session(dir, data, "-v - -d", "WATCH='" + dir.file("-") + "'");
  EXPECT_EQ(s.text("problems"), "");
  EXPECT_EQ(s.text("geometry"), "900 620");
  EXPECT_EQ(s.text("exit"), "0");
  EXPECT_EQ(s.text("watch_after"), "present");
  EXPECT_EQ(s.text("stderr"), "") << "standard input names no file to keep";
  EXPECT_TRUE(exists(data));
}

// Results handed over open, as Start simulation hands them (their name already gone), are read from
// the descriptor, and "-d" finds no file to delete.
TEST(StartUp, ResultsHandedAsADescriptorShowAndDeleteNothing) {
  ScratchFolder dir;
  const std::string data = dir.file("results.gz");
  write_file(data, valid_results());
  const Session s = run_session(dir, "/dev/null", "-v /dev/fd/3 -d 3<'" + data + "'", "WATCH='" + data + "'");
  EXPECT_EQ(s.text("problems"), "");
  EXPECT_EQ(s.text("geometry"), "900 620");
  EXPECT_EQ(s.text("exit"), "0");
  EXPECT_EQ(s.text("stderr"), "");
  EXPECT_EQ(s.text("watch_after"), "present");
}

// "-d" removes only a regular file named as itself: never a name of standard input, however it is
// spelt (a link of the user's to /dev/stdin, /proc/self/fd/0), which names no file and so is passed
// over in silence, nor a FIFO, whose results show all the same and which it says it kept.
TEST(StartUp, DeleteFlagRemovesNoNameOfStandardInputNorAFifo) {
  ScratchFolder dir;
  const std::string data = dir.file("results.gz");
  write_file(data, valid_results());
  ASSERT_EQ(symlink("/dev/stdin", dir.file("stdin-link").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::string left;  // what must still be there
    std::string said;  // on standard error
  } cases[] = {
      {dir.file("stdin-link"), dir.file("stdin-link"), ""},
      {"/proc/self/fd/0", data, ""},
      {dir.file("fifo"), dir.file("fifo"), "viridane: '" + dir.file("fifo") + "' not removed: it is a FIFO"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The FIFO's writer, whom the viewer's open waits for.
    const pid_t writer = c.name == dir.file("fifo") ? fork() : -1;
    if (writer == 0) {
      const std::string bytes = valid_results();
      const int fd = open(c.name.c_str(), O_WRONLY | O_CLOEXEC);
      _exit(fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) ? 0 : 1);
    }
    const Session s = run_session(dir, data, "-v " + c.name + " -d");
    if (writer > 0) {
      kill(writer, SIGKILL);
      waitpid(writer, nullptr, 0);
    }
    EXPECT_EQ(s.text("problems"), "");
    EXPECT_EQ(s.text("geometry"), "900 620");
    EXPECT_EQ(s.text("exit"), "0");
    EXPECT_EQ(s.text("stderr"), c.said);
    struct stat st;
    EXPECT_EQ(lstat(c.left.c_str(), &st), 0) << "removed";
    EXPECT_TRUE(exists(data));
  }
}

// A folder whose names cannot change, as it was again at the end: marked immutable for the superuser,
// whom no mode stops, read-only for anyone else.
class UnchangeableFolder {
 public:
  explicit UnchangeableFolder(const std::string &path) : path_(path) {
    if (geteuid() != 0) {
      refusal_ = chmod(path.c_str(), 0555) == 0 ? EACCES : 0;
      return;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      if (ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) refusal_ = EPERM;
    }
    if (fd >= 0) close(fd);
  }
  ~UnchangeableFolder() {
    if (!refusal_) return;
    if (refusal_ == EACCES) {
      chmod(path_.c_str(), 0755);
      return;
    }
    const int fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0) close(fd);
  }
  UnchangeableFolder(const UnchangeableFolder &) = delete;
  UnchangeableFolder &operator=(const UnchangeableFolder &) = delete;
  // The error a change of its names meets; 0 where it could not be made so.
  int refusal() const { return refusal_; }

 private:
  std::string path_;
  int refusal_ = 0;
};

// "-d" that may not remove the file says so on standard error with the system's reason, and the viewer
// ends as after any session.
TEST(StartUp, DeleteFlagThatMayNotRemoveTheFileSaysWhy) {
  ScratchFolder dir;
  const std::string folder = dir.file("kept"), data = folder + "/results.gz";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  write_file(data, valid_results());
  Session s;
  int refusal = 0;
  {
    const UnchangeableFolder unchangeable(folder);
    refusal = unchangeable.refusal();
    if (!refusal) GTEST_SKIP() << "this machine cannot keep a folder's names from changing";
    s = run_session(dir, "/dev/null", "-v " + data + " -d", "WATCH='" + data + "'");
  }
  EXPECT_EQ(s.text("problems"), "");
  EXPECT_EQ(s.text("geometry"), "900 620");
  EXPECT_EQ(s.text("exit"), "0");
  EXPECT_EQ(s.text("stderr"), "viridane: '" + data + "' not removed: " + std::strerror(refusal));
  EXPECT_EQ(s.text("watch_after"), "present");
  EXPECT_EQ(read_file(data), valid_results());
}

// A simulation started from the command line, then the viewer on its results: the displayed
// species' curves are on the screen, a drag turns them and "c" shows the 2-D view.
TEST(StartUp, SimulatedResultsShowTheirCurves) {
  ScratchFolder dir;
  const std::string model = kData + "/model.ssa", results = dir.file("results.gz");
  const Result sim = run(kBinary + " -a " + model + " -o " + results);
  ASSERT_EQ(sim.code, 0) << sim.err;
  const Session s = run_session(dir, "/dev/null", "-v " + results, "DRIVE=1");
  EXPECT_EQ(s.text("problems"), "");
  EXPECT_EQ(s.text("geometry"), "900 650");  // two groups: one slider row below the view
  EXPECT_EQ(s.text("exit"), "0");
  EXPECT_EQ(s.text("stderr"), "");
  EXPECT_TRUE(exists(results)) << "kept without -d";

  const gui::Image first = load_picture(dir.file("session/first.png"));
  const gui::Image turned = load_picture(dir.file("session/turned.png"));
  const gui::Image flat = load_picture(dir.file("session/flat.png"));
  ASSERT_FALSE(first.empty());
  // The model displays S in red, P in blue and E in green (#00a000), which the legend and the curves
  // show; the species that is not displayed (ES) has no colour of its own there.
  const std::vector<int> red = {255, 0, 0}, blue = {0, 0, 255}, green = {0, 160, 0};
  for (const gui::Image *shot : {&first, &turned}) {
    ASSERT_FALSE(shot->empty());
    EXPECT_GT(count_colour(*shot, 60, 60, 840, 540, red), 300);
    EXPECT_GT(count_colour(*shot, 60, 60, 840, 540, blue), 300);
    EXPECT_GT(count_colour(*shot, 0, 0, 900, 600, green), 100);
  }
  EXPECT_EQ(first.at(1, 300), (std::vector<int>{0, 75, 75}));
  // The 2-D view: the axis arrow at the bottom right, and the time slider's row below the view.
  ASSERT_FALSE(flat.empty());
  EXPECT_EQ(flat.h, 650);
  EXPECT_GT(count_colour(flat, 60, 60, 840, 480, red), 100);
  EXPECT_TRUE(colour_near(flat, 900 - 50 - 4, 600 - 80, {0, 0, 0}, 2));
}

}  // namespace
