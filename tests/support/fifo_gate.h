// A FIFO as a gate for work that reads a file: whoever opens it for reading waits there, at a known
// point, until the test writes what it is to read. Work held so cannot end before the test has looked
// at it, however fast the machine.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace test_support {

// Writes bytes into the FIFO at path once a reader holds it open, waiting at most `within` for one,
// then closes it: the reader reads those bytes, then the end of the file. False when no reader came
// or it left before it had everything.
inline bool write_to_reader(const std::string &path, const std::string &bytes,
                            std::chrono::milliseconds within = std::chrono::minutes(2)) {
  const auto end = std::chrono::steady_clock::now() + within;
  int fd;
  // Without a reader, an open for writing that does not wait fails at once with ENXIO.
  while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    if (errno != ENXIO || std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // A reader that leaves fails the write with EPIPE instead of ending the test with SIGPIPE.
  sigset_t pipe_signal, before;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
  bool whole = true;
  for (std::size_t at = 0; whole && at < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    whole = n > 0;
    if (whole) at += static_cast<std::size_t>(n);
  }
  close(fd);
  const timespec now{0, 0};
  while (sigtimedwait(&pipe_signal, nullptr, &now) == SIGPIPE) {
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  return whole;
}

}  // namespace test_support
