#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/editor_session.h"
#include "platform/platform.h"

extern char **environ;

namespace {

// The faulting process: this test binary started again on this test alone, with the variable set
// (and, in sanitizer builds, the sanitizer's own fault handler off, as in a plain build).
TEST(FaultTrap, ChildFaultsWithTheTrapInstalled) {
  if (!std::getenv("VIRIDANE_FAULT_CHILD")) GTEST_SKIP() << "runs only when started by the test below";
  alarm(10);  // a handler that returned into the fault would loop until this ends it
  // A page that may not be touched: a real fault, which no sanitizer takes for its own business.
  void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  platform::install_fault_trap();
  *static_cast<volatile int *>(page) = 1;
  _exit(0);
}

TEST(FaultTrap, ReportsAndEndsByTheSignalWithoutLooping) {
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
  std::string self = platform::executable_path();
  std::string filter = "--gtest_filter=FaultTrap.ChildFaultsWithTheTrapInstalled";
  char *argv[] = {&self[0], &filter[0], nullptr};
  std::vector<std::string> variables = {
      "VIRIDANE_FAULT_CHILD=1", "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0"};
  std::vector<char *> envp;
  for (std::string &v : variables) envp.push_back(&v[0]);
  // A sharded run's variables would leave the child's one test to another shard: it would run none.
  auto inherited = [](const std::string &variable) {
    for (const char *own : {"ASAN_OPTIONS=", "GTEST_SHARD_INDEX=", "GTEST_TOTAL_SHARDS=", "GTEST_SHARD_STATUS_FILE="})
      if (variable.rfind(own, 0) == 0) return false;
    return true;
  };
  for (char **e = environ; *e; ++e)
    if (inherited(*e)) envp.push_back(*e);
  envp.push_back(nullptr);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[1]);
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = read(pipe_ends[0], buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status << "\n" << text;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  EXPECT_EQ(text, "Signal: 11 trapped...\n");
}

}  // namespace
