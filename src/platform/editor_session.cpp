/*
 * Keeps the process's working directory as a string and traps segmentation faults. The trap prints
 * the signal number to standard error, then lets the default action end the process.
 */
#include "platform/editor_session.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace platform {

std::string current_directory() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size())) return buffer.data();
    // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles from 4096. Any
    // other error, or a buffer already past 1 MiB, gives the empty string.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return "";
    buffer.resize(buffer.size() * 2);
  }
}

bool change_directory(const std::string &path) { return !path.empty() && chdir(path.c_str()) == 0; }

void sigsegv_handler(int signal_number) {
  // Formatted by hand: nothing that allocates or locks may run in a signal handler.
  char text[64];
  std::size_t n = 0;
  for (const char *p = "Signal: "; *p;) text[n++] = *p++;
  char digits[12];
  int d = 0;
  // A negative number prints as 0. Digits come out least significant first and the next loop
  // copies them back reversed, so 11 becomes "11".
  unsigned value = signal_number < 0 ? 0u : static_cast<unsigned>(signal_number);
  do {
    digits[d++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value && d < 11);
  while (d) text[n++] = digits[--d];
  for (const char *p = " trapped...\n"; *p;) text[n++] = *p++;
  ssize_t ignored = write(STDERR_FILENO, text, n);
  (void)ignored;
  struct sigaction fallback;
  std::memset(&fallback, 0, sizeof fallback);
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  // Only after the default action is back does raise end the process instead of re-entering this
  // handler.
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
}

void install_fault_trap() {
  struct sigaction trap;
  std::memset(&trap, 0, sizeof trap);
  trap.sa_handler = sigsegv_handler;
  sigemptyset(&trap.sa_mask);
  sigaction(SIGSEGV, &trap, nullptr);
}

}  // namespace platform
