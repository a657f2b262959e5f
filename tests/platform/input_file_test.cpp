// A file read and then removed, as the viewer's "-d" removes its data file: only a regular file named
// as itself goes, never a name of one of the process's descriptors or of standard input, however it is
// spelt, nor a link, a FIFO, or a file whose name has come to lead elsewhere.
#include "platform/input_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/save_support.h"
#include "support/scratch_folder.h"

namespace input_file_test {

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
  struct Case {
    std::string name;
    std::string bytes;  // what reading it gives
    bool removed;
    std::string left;  // what stays under the name's own path when it is not removed
  } cases[] = {
      {"/dev/stdin", "standard input", false, "/dev/stdin"},
      {"/dev/fd/0", "standard input", false, "/dev/fd/0"},
      {"/proc/self/fd/0", "standard input", false, "/proc/self/fd/0"},
      {"/dev/./stdin", "standard input", false, "/dev/stdin"},
      {"//dev//stdin", "standard input", false, "/dev/stdin"},
      {"/proc/self/../self/fd/0", "standard input", false, "/proc/self/fd/0"},
      {"/proc/thread-self/fd/0", "standard input", false, "/proc/self/fd/0"},
      {folder.file("to stdin"), "standard input", false, folder.file("to stdin")},
      {folder.file("to fd 0"), "standard input", false, folder.file("to fd 0")},
      // Its own name, while it is standard input as well.
      {standard_input, "standard input", false, standard_input},
      {folder.file("link.gz"), "target", false, folder.file("link.gz")},
      {folder.file("fifo"), "through the FIFO", false, folder.file("fifo")},
      {plain, "plain", true, plain},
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
      return !file.removable() || file.remove() ? 0 : 5;
    });
    if (writer > 0) {
      EXPECT_EQ(test_support::answer_within(writer), 0);
    }
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.code, 0) << (run.code == 4 ? "told removable wrongly" : "");
    EXPECT_EQ(run.said, c.bytes);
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
  EXPECT_EQ(read_file(path), "put in its place");
  // A name that leads nowhere opens nothing and says why.
  platform::InputFile missing(folder.file("missing.gz"));
  EXPECT_LT(missing.take(), 0);
  EXPECT_EQ(missing.error(), ENOENT);
  EXPECT_FALSE(missing.remove());
}

}  // namespace input_file_test
