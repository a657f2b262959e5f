// Files held by a running process, told from files that a process which ended without closing them
// left behind.
#include "platform/file_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace {

class Folder {
 public:
  Folder() : path_(platform::private_temp_folder("/tmp/viridane_lock_")) {}
  ~Folder() {
    for (const std::string &name : platform::list_folder(path_, "*")) {
      const std::string entry = path_ + "/" + name;
      if (rmdir(entry.c_str()) != 0) std::remove(entry.c_str());
    }
    rmdir(path_.c_str());
  }
  std::string file(const std::string &name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

bool exists(const std::string &path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0;
}

TEST(FileLock, ALockedFileIsCreatedOnceAndKeptWhileHeld) {
  Folder folder;
  const std::string path = folder.file("held");
  std::FILE *held = platform::create_locked(path);
  ASSERT_NE(held, nullptr);
  errno = 0;
  EXPECT_EQ(platform::create_locked(path), nullptr);
  EXPECT_EQ(errno, EEXIST);
  // Another descriptor, in this process too, finds it held.
  EXPECT_FALSE(platform::remove_if_unlocked(path));
  EXPECT_TRUE(exists(path));
  EXPECT_GE(std::fputs("journal", held), 0);
  platform::remove_and_close(held, path);
  EXPECT_FALSE(exists(path));
}

TEST(FileLock, OnlyRegularFilesOfOursThatNobodyHoldsAreRemoved) {
  Folder folder;
  std::FILE *left = std::fopen(folder.file("left").c_str(), "w");
  ASSERT_NE(left, nullptr);
  std::fclose(left);
  ASSERT_EQ(mkdir(folder.file("folder").c_str(), 0700), 0);
  ASSERT_EQ(symlink(folder.file("left").c_str(), folder.file("link").c_str()), 0);
  ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0600), 0);
  // Another user's, where this process may give it one: a shared folder's leftovers are their own
  // user's to remove.
  std::FILE *others = std::fopen(folder.file("others").c_str(), "w");
  ASSERT_NE(others, nullptr);
  std::fclose(others);
  const bool given = geteuid() == 0 && chown(folder.file("others").c_str(), 65534, 65534) == 0;
  struct Case {
    const char *name;
    bool removed;
  };
  for (const Case &c : {Case{"link", false}, Case{"folder", false}, Case{"fifo", false},
                        Case{"missing", false}, Case{"others", !given}, Case{"left", true}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(platform::remove_if_unlocked(folder.file(c.name)), c.removed);
    EXPECT_EQ(exists(folder.file(c.name)), !c.removed && std::string(c.name) != "missing");
  }
}

// Children that end with the test, whatever its outcome.
struct Children {
  pid_t pids[2] = {-1, -1};
  ~Children() {
    for (pid_t pid : pids)
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
  }
};

// A file kept by a process killed with SIGKILL is free for removal; one kept by a live process is not.
TEST(FileLock, TheLockEndsWithTheProcessThatHeldIt) {
  Folder folder;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  Children children;
  for (int i = 0; i < 2; ++i) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    children.pids[i] = pid;
    if (pid == 0) {
      close(ready[0]);
      std::FILE *file = platform::create_locked(folder.file("held" + std::to_string(i)));
      if (!file || write(ready[1], "r", 1) != 1) _exit(2);
      close(ready[1]);
      pause();
      _exit(0);
    }
  }
  close(ready[1]);
  char byte;
  for (int i = 0; i < 2; ++i) ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  ASSERT_EQ(kill(children.pids[0], SIGKILL), 0);
  waitpid(children.pids[0], nullptr, 0);
  children.pids[0] = -1;
  EXPECT_TRUE(platform::remove_if_unlocked(folder.file("held0")));
  EXPECT_FALSE(exists(folder.file("held0")));
  EXPECT_FALSE(platform::remove_if_unlocked(folder.file("held1")));
  EXPECT_TRUE(exists(folder.file("held1")));
}

}  // namespace
