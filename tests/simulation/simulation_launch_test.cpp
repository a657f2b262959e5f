// A simulation started as the editor starts it, with stand-in viewers that record their arguments and
// read the results handed to them as their descriptor 3.
#include "simulation/simulation_launch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/status_line.h"
#include "held_runs.h"
#include "platform/platform.h"
#include "read_test_support.h"
#include "sim_test_util.h"
#include "simulation/sim_progress.h"

namespace {

// What the done callback saw. Its last act is one byte into a pipe: once the test thread has read that
// byte, it sees everything the callback did and may destroy the record.
struct DoneRecord {
  std::atomic<int> calls{0};
  std::string model_path, data_path;
  std::atomic<bool> model_gone_at_call{false};
  std::atomic<bool> data_gone_at_call{false};
  int pipe_fds[2] = {-1, -1};
  DoneRecord() { EXPECT_EQ(pipe(pipe_fds), 0); }
  ~DoneRecord() {
    close(pipe_fds[0]);
    close(pipe_fds[1]);
  }
  // Waits for the first call; false after `seconds` without one.
  bool wait(int seconds) {
    pollfd p{pipe_fds[0], POLLIN, 0};
    char byte;
    return poll(&p, 1, seconds * 1000) == 1 && read(pipe_fds[0], &byte, 1) == 1;
  }
};

void on_done(void *data) {
  DoneRecord *d = static_cast<DoneRecord *>(data);
  d->model_gone_at_call = !platform::file_status(d->model_path).exists;
  d->data_gone_at_call = d->data_path.empty() || !platform::file_status(d->data_path).exists;
  d->calls.fetch_add(1);
  const char byte = 1;
  if (write(d->pipe_fds[1], &byte, 1) != 1) std::abort();
}

// Reads everything written into a FIFO by one writer, waiting at most `seconds` for it to appear and
// finish. Answers false on timeout.
bool read_fifo(const std::string &path, std::string &out, int seconds) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool writer_seen = false;
  for (;;) {
    const int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count());
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) break;
    char buf[4096];
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n > 0) {
      out.append(buf, static_cast<std::size_t>(n));
      writer_seen = true;
    } else if (n == 0 && (writer_seen || (p.revents & POLLHUP))) {
      close(fd);
      return true;
    }
  }
  close(fd);
  return false;
}

const char kShortModel[] = "A -> B | 0.001;\n[A] = 1 uM;\ndisplay (A, B);\nduration = 2;\n";

}  // namespace

TEST(SimulationLaunch, TheViewerReadsTheWholeResultsFromItsDescriptorOnceTheirNameIsGone) {
  ScratchFolder scratch;
  const std::string dir = scratch.file("a folder with spaces");
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  const std::string fifo = dir + "/arguments fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The stand-in viewer copies what its descriptor 3 holds, then writes its program path and every
  // argument, one per line, into the FIFO.
  const std::string viewer = dir + "/stand in viewer", copy = dir + "/copy.gz";
  write_file(viewer,
             "#!/bin/sh\ncat <&3 > '" + copy +
                 "'\n{ printf '%s\\n' \"$0\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" + fifo +
                 "'\n");
  ASSERT_EQ(chmod(viewer.c_str(), 0700), 0);

  for (bool dark : {false, true}) {
    DoneRecord done;
    done.model_path = dir + "/my model.ssa";
    done.data_path = dir + "/my data.gz";
    write_file(done.model_path, kShortModel);
    ASSERT_EQ(start_simulation_thread(done.model_path, done.data_path, viewer, on_done, &done, true, dark),
              0);
    std::string arguments;
    ASSERT_TRUE(read_fifo(fifo, arguments, 60)) << "the viewer was not started";
    // The viewer may write its arguments before the thread that started it reaches done.
    ASSERT_TRUE(done.wait(60));
    std::vector<std::string> expected = {viewer, "-v", "/dev/fd/3"};
    if (dark) expected.push_back("-r");
    EXPECT_EQ(split_lines(arguments), expected);
    EXPECT_EQ(viewer_arguments(viewer, dark), expected);
    // Done was called once, after the model file was deleted and the results handed over.
    EXPECT_EQ(done.calls.load(), 1);
    EXPECT_TRUE(done.model_gone_at_call.load());
    EXPECT_TRUE(done.data_gone_at_call.load());
    EXPECT_FALSE(platform::file_status(done.model_path).exists);
    EXPECT_FALSE(platform::file_status(done.data_path).exists);
    const ResultsData r = parse_results(read_gz(copy));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.names, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(r.points, 2u);
  }
}

TEST(SimulationLaunch, FailedModelStillDeletesAndCallsDoneButStartsNoViewer) {
  ScratchFolder scratch;
  DoneRecord done;
  done.model_path = scratch.file("bad model.ssa");
  write_file(done.model_path, "A -> | 1;\n");
  const std::string marker = scratch.file("viewer ran");
  const std::string viewer = scratch.file("viewer");
  write_file(viewer, "#!/bin/sh\ntouch '" + marker + "'\n");
  ASSERT_EQ(chmod(viewer.c_str(), 0700), 0);
  ASSERT_EQ(
      start_simulation_thread(done.model_path, scratch.file("data.gz"), viewer, on_done, &done, false, false),
      0);
  ASSERT_TRUE(done.wait(60));
  EXPECT_EQ(done.calls.load(), 1);
  EXPECT_TRUE(done.model_gone_at_call.load());
  EXPECT_FALSE(platform::file_status(scratch.file("data.gz")).exists);
  // A missing model file takes the same path.
  DoneRecord missing;
  missing.model_path = scratch.file("no such model.ssa");
  ASSERT_EQ(start_simulation_thread(missing.model_path, scratch.file("data.gz"), viewer, on_done, &missing,
                                    true, false),
            0);
  ASSERT_TRUE(missing.wait(60));
  EXPECT_EQ(missing.calls.load(), 1);
  EXPECT_FALSE(platform::file_status(marker).exists);
}

TEST(SimulationLaunch, ASecondSimulationWhileOneRunsIsRefused) {
  ScratchFolder scratch;
  DoneRecord done;
  // The first simulation waits for its model in a FIFO until the test has tried the second.
  done.model_path = scratch.file("model fifo");
  ASSERT_EQ(mkfifo(done.model_path.c_str(), 0600), 0);
  const std::string viewer = scratch.file("viewer");
  write_file(viewer, "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(chmod(viewer.c_str(), 0700), 0);
  ASSERT_EQ(
      start_simulation_thread(done.model_path, scratch.file("data.gz"), viewer, on_done, &done, false, false),
      0);

  StatusCapture status;
  DoneRecord refused;
  refused.model_path = scratch.file("second.ssa");
  write_file(refused.model_path, kShortModel);
  EXPECT_EQ(start_simulation_thread(refused.model_path, scratch.file("second.gz"), viewer, on_done, &refused,
                                    false, false),
            EBUSY);
  EXPECT_EQ(status.message(), "A simulation is already running");
  // Refused: its model is left alone and its callback never comes.
  EXPECT_TRUE(platform::file_status(refused.model_path).exists);

  const int fd = open(done.model_path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, kShortModel, sizeof kShortModel - 1), static_cast<ssize_t>(sizeof kShortModel - 1));
  close(fd);
  ASSERT_TRUE(done.wait(60));
  EXPECT_FALSE(refused.wait(0));
  // Once the first has called back, the next one starts.
  ASSERT_EQ(start_simulation_thread(refused.model_path, scratch.file("second.gz"), viewer, on_done, &refused,
                                    false, false),
            0);
  ASSERT_TRUE(refused.wait(60));
  platform::remove_file(scratch.file("data.gz"));
  platform::remove_file(scratch.file("second.gz"));
}

namespace {

// 100 runs of 3000 simulated seconds: a few seconds of work, many tasks of the pool.
const char kLongModel[] =
    "A + B -> C | 0.5;\nC -> A + B | 0.001;\n[A] = 1 uM -> 100 uM : 1 uM;\n[B] = 5 uM;\ndisplay (A, C);\n"
    "duration = 3000;\n";

bool wait_for_file(const std::string &path, int seconds) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!platform::file_status(path).exists) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

TEST(SimulationLaunch, EndedWhileSimulatingItStopsAndLeavesNoFile) {
  ScratchFolder scratch;
  DoneRecord done;
  done.model_path = scratch.file("long.ssa");
  const std::string data = scratch.file("data.gz");
  write_file(done.model_path, kLongModel);
  const std::string marker = scratch.file("viewer ran");
  const std::string viewer = scratch.file("viewer");
  write_file(viewer, "#!/bin/sh\ntouch '" + marker + "'\n");
  ASSERT_EQ(chmod(viewer.c_str(), 0700), 0);
  {
    // Every task of the runs after the first waits until the end asks them to stop: the runs cannot
    // all end before it, however fast the machine.
    test_support::PoolGate gate(1, simulation_stop_requested);
    ASSERT_EQ(start_simulation_thread(done.model_path, data, viewer, on_done, &done, true, false), 0);
    EXPECT_TRUE(runs_under_way(gate));
    end_simulation_threads();
  }
  EXPECT_LT(simulation_progress(), 0.5f) << "the runs went on to their end";
  // The thread was joined: its done callback came, once, after the model was deleted.
  ASSERT_TRUE(done.wait(0));
  EXPECT_EQ(done.calls.load(), 1);
  EXPECT_TRUE(done.model_gone_at_call.load());
  EXPECT_FALSE(platform::file_status(done.model_path).exists);
  EXPECT_FALSE(platform::file_status(data).exists);
  EXPECT_FALSE(platform::file_status(marker).exists);
  EXPECT_FALSE(simulation_stop_requested());
  // The next simulation runs to its end.
  DoneRecord next;
  next.model_path = scratch.file("short.ssa");
  write_file(next.model_path, kShortModel);
  ASSERT_EQ(start_simulation_thread(next.model_path, data, viewer, on_done, &next, true, false), 0);
  ASSERT_TRUE(next.wait(60));
  EXPECT_TRUE(wait_for_file(marker, 60));
  end_simulation_threads();
}

TEST(SimulationLaunch, EndedWhileItsViewerRunsItStopsWaitingAndTheViewerGoesOn) {
  ScratchFolder scratch;
  DoneRecord done;
  done.model_path = scratch.file("model.ssa");
  const std::string data = scratch.file("data.gz");
  write_file(done.model_path, kShortModel);
  const std::string started = scratch.file("started"), finished = scratch.file("finished");
  const std::string fifo = scratch.file("go on");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The stand-in viewer waits for a line from the test before it reads its results and ends.
  const std::string viewer = scratch.file("viewer"), copy = scratch.file("copy.gz");
  write_file(viewer, "#!/bin/sh\ntouch '" + started + "'\nread line < '" + fifo + "'\ncat <&3 > '" + copy +
                         "'\ntouch '" + finished + "'\n");
  ASSERT_EQ(chmod(viewer.c_str(), 0700), 0);
  ASSERT_EQ(start_simulation_thread(done.model_path, data, viewer, on_done, &done, true, false), 0);
  ASSERT_TRUE(wait_for_file(started, 60));
  end_simulation_threads();
  EXPECT_FALSE(platform::file_status(finished).exists);
  // The results are the viewer's alone now: no name is left to them.
  EXPECT_FALSE(platform::file_status(data).exists);
  const int fd = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, "\n", 1), 1);
  close(fd);
  EXPECT_TRUE(wait_for_file(finished, 60));
  const ResultsData r = parse_results(read_gz(copy));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.points, 2u);
}

namespace {

// The status line once a message is on it, waiting at most `seconds` for one.
std::string status_within(int seconds) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (status_text().empty() && std::chrono::steady_clock::now() < limit)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return status_text();
}

// A done callback that leaves the process no descriptor to open: every number below a lowered limit
// taken, until the test gives them back.
struct NoDescriptorLeft {
  DoneRecord done;
  rlimit before{};
  std::vector<int> taken;
  ~NoDescriptorLeft() { give_back(); }
  void give_back() {
    for (const int fd : taken) close(fd);
    taken.clear();
    if (before.rlim_cur) setrlimit(RLIMIT_NOFILE, &before);
    before = {};
  }
};

void take_descriptors(NoDescriptorLeft &left) {
  if (getrlimit(RLIMIT_NOFILE, &left.before) == 0) {
    rlimit lowered = left.before;
    lowered.rlim_cur = std::min<rlim_t>(lowered.rlim_cur, 256);
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) left.taken.push_back(fd);
}

void take_every_descriptor(void *data) {
  auto *left = static_cast<NoDescriptorLeft *>(data);
  take_descriptors(*left);
  on_done(&left->done);
}

// The messages of the simulation thread, with the descriptors taken from the process while it works
// given back on that thread at its next message, before it ends (the sanitizers' checks at a thread's
// end need some). Where asked, every descriptor but one is taken at its first message, the note said
// before the results are written: the results are written through the descriptors the output already
// holds and the one left (the compressor's copy of the output's), but no viewer can be started on them.
struct DescriptorsGone {
  NoDescriptorLeft left;
  bool take_at_first_message = false;
  std::mutex mutex;
  std::vector<std::string> said;

  // The messages once there are `count`, waiting at most `seconds` for them.
  std::vector<std::string> said_within(std::size_t count, int seconds) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (said.size() >= count || std::chrono::steady_clock::now() > limit) return said;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
};
DescriptorsGone *descriptors_gone = nullptr;

void give_back_at_the_next_message(const char *text) {
  DescriptorsGone &gone = *descriptors_gone;
  std::lock_guard<std::mutex> lock(gone.mutex);
  gone.said.push_back(text ? text : "");
  if (gone.take_at_first_message && gone.said.size() == 1) {
    take_descriptors(gone.left);
    close(gone.left.taken.back());
    gone.left.taken.pop_back();
  } else {
    gone.left.give_back();
  }
}

// Installs the sink above for the life of the object.
struct DescriptorsGoneScope {
  explicit DescriptorsGoneScope(DescriptorsGone &gone) {
    descriptors_gone = &gone;
    set_status_sink(give_back_at_the_next_message);
  }
  ~DescriptorsGoneScope() {
    set_status_sink(nullptr);
    descriptors_gone->left.give_back();
    descriptors_gone = nullptr;
  }
};

}  // namespace

// Results a viewer did not show that cannot be kept (no descriptor is left to keep them with) take
// nothing from the results an earlier failure kept under the first name: the name is said, and that
// file stays whole.
TEST(SimulationLaunch, ResultsThatCannotBeKeptLeaveEarlierKeptResultsWhole) {
  // No thread of an earlier simulation gives a descriptor back meanwhile.
  end_simulation_threads();
  ScratchFolder scratch;
  const std::string earlier = scratch.file("viridane_results_1.gz");
  write_file(earlier, "earlier results");
  const std::string viewer = scratch.file("viewer");
  write_file(viewer, "#!/bin/sh\nexit 1\n");
  ASSERT_EQ(chmod(viewer.c_str(), 0700), 0);
  DescriptorsGone gone;
  std::vector<std::string> said;
  {
    DescriptorsGoneScope scope(gone);
    gone.left.done.model_path = scratch.file("model.ssa");
    write_file(gone.left.done.model_path, kShortModel);
    ASSERT_EQ(start_simulation_thread(gone.left.done.model_path, scratch.file("data.gz"), viewer,
                                      take_every_descriptor, &gone.left, true, false),
              0);
    if (gone.left.done.wait(60)) said = gone.said_within(1, 60);
    end_simulation_threads();
  }
  ASSERT_EQ(said.size(), 1u);
  EXPECT_EQ(said[0], "Cannot keep the results in '" + earlier +
                         "': Too many open files; the viewer ended with code 1");
  EXPECT_EQ(read_file(earlier), "earlier results");
}

// The viewer's end is seen as it is even where whoever started the program left SIGCHLD ignored, which
// has the system reap children unseen: a viewer that fails is said with its own code, not as an end
// unknown, which would keep the results of every viewer that ended well too.
TEST(SimulationLaunch, TheViewersEndIsSeenWhereChildSignalsWereLeftIgnored) {
  ScratchFolder scratch;
  const std::string viewer = scratch.file("viewer");
  write_file(viewer, "#!/bin/sh\nexit 1\n");
  ASSERT_EQ(chmod(viewer.c_str(), 0700), 0);
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGCHLD, nullptr, &before), 0);
  signal(SIGCHLD, SIG_IGN);
  StatusCapture status;
  status_message(nullptr);
  DoneRecord done;
  done.model_path = scratch.file("model.ssa");
  write_file(done.model_path, kShortModel);
  const int started =
      start_simulation_thread(done.model_path, scratch.file("data.gz"), viewer, on_done, &done, true, false);
  const bool called = started == 0 && done.wait(60);
  const std::string said = called ? status_within(60) : std::string();
  end_simulation_threads();
  sigaction(SIGCHLD, &before, nullptr);
  ASSERT_TRUE(called);
  EXPECT_EQ(said,
            "Results kept in '" + scratch.file("viridane_results_1.gz") + "': the viewer ended with code 1");
}

// Results that no viewer could take (no descriptor left to start it with) are not let go of: their
// name stands until a viewer holds them, and they are kept by a second name, which needs no
// descriptor; the status line says where.
TEST(SimulationLaunch, ResultsNoViewerCouldTakeAreKeptByTheirName) {
  end_simulation_threads();
  ScratchFolder scratch;
  const std::string viewer = scratch.file("viewer"), shown = scratch.file("viewer ran");
  write_file(viewer, "#!/bin/sh\ntouch '" + shown + "'\n");
  ASSERT_EQ(chmod(viewer.c_str(), 0700), 0);
  DescriptorsGone gone;
  gone.take_at_first_message = true;
  const std::string data = scratch.file("data.gz");
  std::vector<std::string> said;
  {
    DescriptorsGoneScope scope(gone);
    DoneRecord &done = gone.left.done;
    done.model_path = scratch.file("model.ssa");
    // Births feeding deaths: the step puts the result far off, which is said before the results are
    // written.
    write_file(done.model_path,
               "X -> X + X | 0.01;\nX -> W | 0.0099;\n[X] = 1 mM;\ndisplay (X);\nduration = 3;\n");
    ASSERT_EQ(start_simulation_thread(done.model_path, data, viewer, on_done, &done, false, false), 0);
    if (done.wait(60)) said = gone.said_within(2, 60);
    end_simulation_threads();
  }
  ASSERT_EQ(said.size(), 2u);
  EXPECT_NE(said[0].find("inexact"), std::string::npos) << said[0];
  const std::string kept = scratch.file("viridane_results_1.gz");
  EXPECT_EQ(said[1],
            "Results kept in '" + kept + "': the viewer could not be started (Too many open files)");
  EXPECT_FALSE(platform::file_status(data).exists);
  EXPECT_FALSE(platform::file_status(shown).exists);
  const ResultsData r = parse_results(read_gz(kept));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.points, 3u);
}
