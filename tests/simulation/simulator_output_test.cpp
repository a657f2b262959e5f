// Where the simulator's "-o" sends the results when the output is a stream: a FIFO is opened as the
// command line's tools open one, waiting for its reader, and a temporary folder that cannot hold the
// results of a stream is named as the reason.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sim_test_util.h"
#include "simulator_process.h"
#include "support/save_support.h"

namespace simulator_output_test {

const char kModel[] =
    "A + B -> C | 0.5;\nC -> A + B | 0.001;\n[A] = 1 uM, 2 uM;\n[B] = 1 uM -> 3 uM : 1 uM;\n"
    "display (A, C #ff8000);\nduration = 3;\n";

// Whether the process is still running after the time given, as a FIFO's writer that waits for its
// reader is.
bool still_running_after(pid_t pid, std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  int status;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, &status, WNOHANG) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// "-o" naming a FIFO waits for the FIFO's reader however late it comes, as "gzip > fifo" does: a
// reader there at once and one that comes a second later each get the whole results, the same as a
// file gets.
TEST(SimulatorOutput, AFifoWaitsForItsReaderAsTheCommandLinesToolsDo) {
  ScratchFolder dir;
  write_file(dir.file("m.ssa"), kModel);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  const pid_t to_file = start_in(dir.path(), {"-a", "m.ssa", "-d", "-o", "whole.gz"}, null);
  ASSERT_EQ(test_support::answer_within(to_file), 0) << read_file(dir.file("err"));
  const std::string whole = read_gz(dir.file("whole.gz"));
  ASSERT_TRUE(parse_results(whole).ok);
  ASSERT_EQ(mkfifo(dir.file("pipe.gz").c_str(), 0600), 0);
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "a second late" : "there at once");
    std::unique_ptr<test_support::FifoReader> reader;
    if (!late) reader = std::make_unique<test_support::FifoReader>(dir.file("pipe.gz"));
    const pid_t run = start_in(dir.path(), {"-a", "m.ssa", "-d", "-o", "pipe.gz"}, null);
    if (late) {
      ASSERT_TRUE(still_running_after(run, std::chrono::seconds(1)))
          << "did not wait for its reader: " << read_file(dir.file("err"));
      reader = std::make_unique<test_support::FifoReader>(dir.file("pipe.gz"));
    }
    ASSERT_TRUE(reader->open_now());
    write_file(dir.file("piped.gz"), reader->received());
    EXPECT_EQ(test_support::answer_within(run), 0);
    EXPECT_EQ(read_file(dir.file("err")), "");
    EXPECT_TRUE(read_gz(dir.file("piped.gz")) == whole) << read_file(dir.file("piped.gz")).size() << " bytes";
  }
  close(null);
  EXPECT_EQ(platform::list_folder(dir.path(), ".*"), std::vector<std::string>{});
}

// The results for standard output wait in the temporary folder until they are whole: a full one is
// named as the reason, not standard output, whose disk has room. Where the machine lets the test mount
// a small file system (the platform's tests cover the rest through the seam).
TEST(SimulatorOutput, AFullTemporaryFolderIsNamedForStandardOutput) {
  ScratchFolder dir;
  write_file(dir.file("m.ssa"), kModel);
  const test_support::SmallDisk disk(dir.file("disk"));
  if (!disk.mounted()) GTEST_SKIP() << "this machine does not let a test mount a file system";
  disk.fill();
  int channel[2];
  ASSERT_EQ(pipe2(channel, O_CLOEXEC), 0);
  const pid_t run = start_in(dir.path(), {"-a", "m.ssa", "-o", "/dev/stdout"}, channel[1], dir.file("disk"));
  close(channel[1]);
  const std::string piped = read_to_end(channel[0]);
  close(channel[0]);
  EXPECT_EQ(test_support::answer_within(run), 1);
  EXPECT_EQ(read_file(dir.file("err")), "Cannot save '/dev/stdout': the temporary folder '" +
                                            dir.file("disk") +
                                            "' cannot hold it (No space left on device)\n");
  EXPECT_EQ(piped, "");
}

}  // namespace simulator_output_test
