// Start simulation hands each run's results to its own viewer: a second Start soon after the first
// (the user's Tab held down, a viewer slow to start) and a viewer that closes while the next starts
// take nothing from another viewer. Stand-in viewers read what they are given only when the test says,
// and on closing do what the viewer does with "-d" (remove the file their arguments name); each must
// get its run's whole results.
#include <FL/Fl.H>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "commands_support.h"
#include "common/status_line.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/editor_start.h"
#include "editor/shell/main_window.h"
#include "platform/platform.h"
#include "platform/save_message.h"
#include "simulation_support.h"
#include "viewer/curve_data.h"

namespace simulation_hand_over_test {

using commands::pick;
using namespace std::chrono_literals;

const char kModel[] = "duration = 3;\n[A] = 100 uM;\nE1 : A -> B | 0.5 mM - 10;\ndisplay (A, B);\n";

bool wait_for(const std::function<bool()> &done, std::chrono::seconds limit = 60s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// A viewer that waits for the test before reading its results, copies them, and waits again before
// it closes.
class GatedViewer {
 public:
  GatedViewer(gui::TempFolder &folder, const std::string &name) : base_(folder.path() + "/" + name) {
    EXPECT_EQ(mkfifo((base_ + ".read").c_str(), 0600), 0);
    EXPECT_EQ(mkfifo((base_ + ".close").c_str(), 0600), 0);
    program_ =
        folder.write(name + ".sh", "#!/bin/sh\nread go < '" + base_ + ".read'\ncat \"$2\" > '" + base_ +
                                       ".copy'\ntouch '" + base_ + ".copied'\nread go < '" + base_ +
                                       ".close'\nfor a in \"$@\"; do [ \"$a\" = -d ] && rm -f \"$2\"; done\n"
                                       "touch '" +
                                       base_ + ".closed'\n");
    chmod(program_.c_str(), 0700);
  }
  // A viewer left waiting by a test that failed is let go.
  ~GatedViewer() {
    for (const char *gate : {".read", ".close"}) {
      const int fd = open((base_ + gate).c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) continue;
      [[maybe_unused]] const ssize_t written = write(fd, "\n", 1);
      ::close(fd);
    }
  }
  GatedViewer(const GatedViewer &) = delete;
  GatedViewer &operator=(const GatedViewer &) = delete;
  const std::string &program() const { return program_; }
  // Lets it read, and waits until it has its copy.
  bool read() {
    return open_gate(".read") && wait_for([&] { return commands::exists(base_ + ".copied"); });
  }
  // Lets it close, and waits until it has.
  bool close() {
    return open_gate(".close") && wait_for([&] { return commands::exists(base_ + ".closed"); });
  }
  // What it read, as the viewer reads it.
  CurveData results() const {
    CurveData data;
    gzFile in = gzopen((base_ + ".copy").c_str(), "rb");
    if (!in) {
      data.error = true;
      return data;
    }
    read_curve_data(data, in, nullptr);
    gzclose(in);
    return data;
  }

 private:
  // The gate opens once the viewer waits at it: a FIFO opened for writing without a reader fails.
  bool open_gate(const char *gate) {
    int fd = -1;
    if (!wait_for([&] {
          return (fd = open((base_ + gate).c_str(), O_WRONLY | O_NONBLOCK)) >= 0 || errno != ENXIO;
        }))
      return false;
    if (fd < 0) return false;
    const bool written = write(fd, "\n", 1) == 1;
    ::close(fd);
    return written;
  }
  std::string base_, program_;
};

class SimulationHandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    editor_ =
        std::make_unique<gui::EditorSession>(std::vector<std::string>{files_.write("model.ssa", kModel)});
    r_ = editor_->record();
    canvas_ = editor_->canvas();
    ASSERT_EQ(canvas_->document().duration(), 3u);
    pick(*editor_, commands::kDeterministic);
  }

  // Starts a simulation of the canvas, lasting these seconds, shown by this viewer; answers once the
  // editor offers the next one.
  bool start(GatedViewer &viewer, std::uint32_t seconds) {
    program_path = viewer.program();
    canvas_->set_duration(seconds);
    pick(*editor_, commands::kStartSimulation);
    follow_progress(r_, 120);
    return r_->start_simulation_item->active();
  }

  // The whole results of a run of so many seconds of A and B.
  static void expect_whole(const CurveData &data, std::uint32_t seconds) {
    EXPECT_FALSE(data.error) << data.message;
    EXPECT_EQ(data.names, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(data.point_count, seconds);
    EXPECT_EQ(data.values.size(), 2u * seconds);
  }

  gui::TempFolder files_, viewers_;
  test_support::FlagGuard<std::string> program_{program_path};
  std::unique_ptr<gui::EditorSession> editor_;
  MainWindow *r_ = nullptr;
  BioNetwork *canvas_ = nullptr;
};

TEST_F(SimulationHandOver, TwoStartsInQuickSuccessionEachViewerGetsItsOwnWholeResults) {
  GatedViewer first(viewers_, "first"), second(viewers_, "second");
  ASSERT_TRUE(start(first, 3));
  // The second start comes while the first viewer is still starting up.
  ASSERT_TRUE(start(second, 4));
  ASSERT_TRUE(second.read());
  ASSERT_TRUE(first.read());
  expect_whole(first.results(), 3);
  expect_whole(second.results(), 4);
  ASSERT_TRUE(first.close());
  ASSERT_TRUE(second.close());
  // Nothing of either run is left in the working folder.
  EXPECT_EQ(platform::list_folder(editor_->profile(), "_*"), std::vector<std::string>{});
}

TEST_F(SimulationHandOver, AViewerClosingWhileTheNextStartsTakesNothingFromIt) {
  GatedViewer first(viewers_, "first"), second(viewers_, "second");
  ASSERT_TRUE(start(first, 3));
  ASSERT_TRUE(first.read());
  ASSERT_TRUE(start(second, 4));
  // The first viewer's window closes before the second viewer has read its results.
  ASSERT_TRUE(first.close());
  ASSERT_TRUE(second.read());
  expect_whole(first.results(), 3);
  expect_whole(second.results(), 4);
  ASSERT_TRUE(second.close());
  EXPECT_EQ(platform::list_folder(editor_->profile(), "_*"), std::vector<std::string>{});
}

// A viewer that cannot start (no program where its path leads, one the system refuses to start, one
// without a display) leaves the results whole under a name of their own, which the status line gives
// with the reason; Start is offered again, and the next results have their own name.
TEST_F(SimulationHandOver, AViewerThatCannotStartLeavesTheResultsNamedOnTheStatusLine) {
  const std::string refused = viewers_.write("refused.sh", "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(chmod(refused.c_str(), 0600), 0);
  struct Case {
    const char *what;
    std::string program;
    bool display;
    std::string reason;
  } cases[] = {
      {"no program", viewers_.path() + "/missing", true,
       "the viewer could not be started (No such file or directory)"},
      {"refused", refused, true, "the viewer could not be started (Permission denied)"},
      {"no display", VIRIDANE_BINARY, false, "the viewer ended with code 1"},
  };
  const char *display = std::getenv("DISPLAY");
  const std::string kept_display = display ? display : "";
  int number = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    program_path = c.program;
    if (!c.display) setenv("DISPLAY", "", 1);
    canvas_->set_duration(3);
    pick(*editor_, commands::kStartSimulation);
    follow_progress(r_, 120);
    EXPECT_TRUE(r_->start_simulation_item->active());
    const std::string kept = editor_->profile() + "/viridane_results_" + std::to_string(++number) + ".gz";
    const std::string said = platform::failure_message("Results kept in", kept, c.reason);
    EXPECT_TRUE(wait_for([&] {
      Fl::wait(0.01);
      return status_text() == said;
    })) << status_text();
    if (!c.display) setenv("DISPLAY", kept_display.c_str(), 1);
    CurveData data;
    gzFile in = gzopen(kept.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    read_curve_data(data, in, nullptr);
    gzclose(in);
    expect_whole(data, 3);
    // Nothing else of the run is left in the working folder.
    EXPECT_EQ(platform::list_folder(editor_->profile(), "_*"), std::vector<std::string>{});
  }
  EXPECT_EQ(platform::list_folder(editor_->profile(), "viridane_results_*").size(), 3u);
}

}  // namespace simulation_hand_over_test
