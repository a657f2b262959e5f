// What tests of saving need around them: a save run in a child process against a time limit (a save
// that waits on another program fails the test instead of hanging it), as an ordinary user where the
// machine lets a test switch user, a FIFO with a reader of a chosen kind, a small full file system, and
// the platform's seam that makes a save's steps fail where none of that is possible.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/save_seam.h"

namespace test_support {

// The ordinary user a test switches to.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;
// The child's answer when it could not become that user.
constexpr int kCannotSwitchUser = 77;

// A file's status, its name's own last step not followed.
inline struct stat status_of(const std::string &path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st;
}

struct ChildRun {
  bool finished = false;  // false: still running at the limit, and killed
  int code = -1;          // its answer, or 128 + the signal that ended it
  std::string said;       // what it wrote to its words
};

// The answer of a child process once it ended (as ChildRun::code), or -1 when it had not ended within
// the time given (it is then killed).
inline int answer_within(pid_t pid, std::chrono::seconds within = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + within;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0 || std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Runs body in a child process (as the ordinary user when asked), which ends with body's answer as
// its exit code; what body puts in its words comes back with it.
inline ChildRun run_in_child(const std::function<int(std::string &words)> &body, bool as_nobody = false,
                             std::chrono::seconds within = std::chrono::seconds(60)) {
  ChildRun run;
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) return run;
  const pid_t pid = fork();
  if (pid == 0) {
    close(channel[0]);
    if (as_nobody && (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0))
      _exit(kCannotSwitchUser);
    std::string words;
    const int code = body(words);
    for (std::size_t at = 0; at < words.size();) {
      const ssize_t n = write(channel[1], words.data() + at, words.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    _exit(code);
  }
  close(channel[1]);
  if (pid < 0) {
    close(channel[0]);
    return run;
  }
  run.code = answer_within(pid, within);
  run.finished = run.code >= 0;
  char buffer[4096];
  ssize_t n;
  while ((n = read(channel[0], buffer, sizeof buffer)) > 0) run.said.append(buffer, static_cast<std::size_t>(n));
  close(channel[0]);
  return run;
}

// How a FIFO's reader takes: bytes at a time (none: as much as there is), one take every pause.
struct Drip {
  std::size_t bytes = 0;
  std::chrono::milliseconds pause{0};
};

// The read end of a FIFO, open before any save begins, in a process of its own: no other process
// started from the test inherits it (a save in a child would otherwise hold a reader itself). It
// takes everything until the writer closes, or the bytes given and then leaves (its pipe holding one
// page), or (kIdle) nothing; or, dripping, everything a little at a time. What it takes goes to
// memory the test reads once it ended, not to a thread of the test's: a save run in a child forked
// while another thread allocates could hang in the allocator's lock.
class FifoReader {
 public:
  static constexpr std::size_t kEverything = 0, kIdle = static_cast<std::size_t>(-1);
  explicit FifoReader(const std::string &fifo, std::size_t leave_after = kEverything, Drip drip = {}) {
    start([&]() -> int {
      const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      // One that leaves or drips does so on a pipe of one page: an output of some pages outgrows it
      // at once. Made so before the test hears the reader is there, so that no write comes first.
      if (fd >= 0 && (leave_after != kEverything || drip.bytes)) fcntl(fd, F_SETPIPE_SZ, 4096);
      return fd;
    }, leave_after, drip);
  }
  // The read end of a pipe, whose write end the reader's process lets go of (so that it meets the
  // end once the test's writers have closed theirs).
  FifoReader(int read_end, int write_end) {
    start([&]() -> int {
      close(write_end);
      return read_end;
    }, kEverything, {});
  }
  ~FifoReader() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (data_ >= 0) close(data_);
  }
  FifoReader(const FifoReader &) = delete;
  FifoReader &operator=(const FifoReader &) = delete;
  bool open_now() const { return open_; }
  // Once the writer has closed (or the reader has left; or after two minutes without a writer):
  // everything it read.
  const std::string &received() {
    if (pid_ > 0) {
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      char buffer[65536];
      ssize_t n;
      for (off_t at = 0; data_ >= 0 && (n = pread(data_, buffer, sizeof buffer, at)) > 0; at += n)
        received_.append(buffer, static_cast<std::size_t>(n));
    }
    return received_;
  }

 private:
  template <typename Open>
  void start(Open open_in_reader, std::size_t leave_after, Drip drip) {
    int ready[2];
    data_ = memfd_create("viridane-test-reader", MFD_CLOEXEC);
    if (data_ < 0 || pipe2(ready, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      const int fd = open_in_reader();
      const char opened = fd >= 0 ? 'y' : 'n';
      if (write(ready[1], &opened, 1) != 1 || fd < 0) _exit(1);
      close(ready[1]);
      if (leave_after == kIdle) pause();
      read_into(fd, data_, leave_after, drip);
      _exit(0);
    }
    close(ready[1]);
    char opened = 'n';
    open_ = pid_ > 0 && read(ready[0], &opened, 1) == 1 && opened == 'y';
    close(ready[0]);
  }

  // In the reader's process: from the FIFO to the test's memory.
  static void read_into(int fd, int out, std::size_t leave_after, Drip drip) {
    char buffer[65536];
    std::size_t taken = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < end) {
      // No end of file before a writer has come and gone.
      pollfd ready{fd, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      std::size_t want = drip.bytes ? drip.bytes : sizeof buffer;
      if (leave_after && leave_after - taken < want) want = leave_after - taken;
      const ssize_t n = read(fd, buffer, want);
      if (n > 0) {
        taken += static_cast<std::size_t>(n);
        for (ssize_t at = 0; at < n;) {
          const ssize_t w = write(out, buffer + at, static_cast<std::size_t>(n - at));
          if (w <= 0) return;
          at += w;
        }
      }
      if (n == 0 || (leave_after && taken >= leave_after)) return;
      // The reader's own pace, not a wait of the test's.
      if (drip.bytes) std::this_thread::sleep_for(drip.pause);
    }
  }

  pid_t pid_ = -1;
  bool open_ = false;
  int data_ = -1;
  std::string received_;
};

// A file system of 64 kB mounted on a folder, where the machine lets a test mount one; unmounted at
// the end.
class SmallDisk {
 public:
  explicit SmallDisk(const std::string &folder) : folder_(folder) {
    mounted_ = mkdir(folder.c_str(), 0755) == 0 &&
               mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk &) = delete;
  SmallDisk &operator=(const SmallDisk &) = delete;
  bool mounted() const { return mounted_; }
  // Takes every byte left with a file of its own: the next write of any size fails.
  void fill() const {
    const int fd = open((folder_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string block(4096, 'f');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    while (write(fd, block.data(), 1) > 0) {
    }
    close(fd);
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

// The platform's seam for one test: each save's step fails with the error given, the others go on.
class SaveFaultScope {
 public:
  SaveFaultScope(platform::SaveStep step, int error) {
    step_ = step;
    error_ = error;
    platform::set_save_fault(&SaveFaultScope::fault);
  }
  ~SaveFaultScope() { platform::set_save_fault(nullptr); }
  SaveFaultScope(const SaveFaultScope &) = delete;
  SaveFaultScope &operator=(const SaveFaultScope &) = delete;

 private:
  static int fault(platform::SaveStep step, const std::string &) { return step == step_ ? error_ : 0; }
  static inline platform::SaveStep step_ = platform::SaveStep::write;
  static inline int error_ = 0;
};

}  // namespace test_support
