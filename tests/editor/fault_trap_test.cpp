/*
 * Checks that the installed fault trap, on a null write in a forked child, reports the signal on
 * standard error and lets the child end by that same signal rather than exit or loop.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/editor_session.h"

namespace {

int *volatile nowhere = nullptr;

TEST(FaultTrap, ReportsAndEndsByTheSignalWithoutLooping) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Standard error goes into the pipe so the parent can compare the trap's report word for word.
    dup2(pipe_ends[1], STDERR_FILENO);
    close(pipe_ends[0]);
    alarm(10);  // a handler that returned into the fault would loop until this ends it
    platform::install_fault_trap();
    *nowhere = 1;
    _exit(0);
  }
  close(pipe_ends[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_EQ(text, "Signal: 11 trapped...\n");
}

}  // namespace
