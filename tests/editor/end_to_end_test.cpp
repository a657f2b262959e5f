// The viridane executable started on a display of its own and driven with xdotool, as a user would
// drive it: real X events, real window placement.
#include <gtest/gtest.h>

#include <FL/Enumerations.H>
#include <FL/fl_draw.H>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "end_to_end_support.h"
#include "harness.h"
#include "network_files.h"
#include "platform/platform.h"

namespace {

using namespace std::chrono_literals;
using e2e::PrivateDisplay;
using e2e::Program;
using e2e::wait_for_pixel;
using e2e::wait_for_title;
using e2e::wait_for_window;
using e2e::xdotool;

// The width of a tab labelled text, as the tab bar lays it out (label, close button, overlap).
int tab_width(const std::string &text) {
  fl_font(FL_HELVETICA, 14);
  return static_cast<int>(fl_width(text.c_str())) + 6 + 22 - 1;
}

constexpr int kTabRow = 90;  // the middle of the tab bar, which starts 81 pixels down

TEST(EndToEnd, TabsReorderedByDraggingInTheRealWindow) {
  ASSERT_TRUE(gui::open_display());  // for measuring the labels
  PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  gui::TempFolder files;
  const std::string a = files.network("alpha.net", "A"), b = files.network("beta.net", "B");
  gui::TempFolder profile;
  Program viridane(display.name(), profile.path(), {a, b});
  const std::string window = wait_for_window(display.name(), b);
  ASSERT_FALSE(window.empty()) << "no window titled " << b;
  const std::string d = display.name();
  const int alpha = tab_width("alpha.net"), beta = tab_width("beta.net");
  // The tabs are laid out when the window is first drawn: wait for the selected one's yellow.
  ASSERT_TRUE(wait_for_pixel(d, window, alpha + 8, 82, "#F0F000"));

  // Press on the first tab's label, move past the threshold, then over the left half of the second.
  xdotool(d, "mousemove --sync --window " + window + " 10 " + std::to_string(kTabRow) + " mousedown 1");
  xdotool(d, "mousemove --sync --window " + window + " 20 " + std::to_string(kTabRow));
  xdotool(d, "mousemove --sync --window " + window + " " + std::to_string(alpha - 2 + 6) + " " +
                 std::to_string(kTabRow));
  // The toolkit hands on pointer motion once it has read all waiting events: the release must not come
  // before the move has been seen. The move is seen when beta, the current (yellow) tab, comes first.
  EXPECT_TRUE(wait_for_pixel(d, window, 5, 82, "#F0F000"));
  xdotool(d, "mouseup 1");
  // Now beta comes first: a click on the second tab selects alpha, a click on the first beta again.
  const int second = beta - 2 + 10;
  xdotool(d, "mousemove --sync --window " + window + " " + std::to_string(second) + " " +
                 std::to_string(kTabRow) + " click 1");
  EXPECT_EQ(wait_for_title(d, window, a), a);
  xdotool(d, "mousemove --sync --window " + window + " 10 " + std::to_string(kTabRow) + " click 1");
  EXPECT_EQ(wait_for_title(d, window, b), b);

  xdotool(d, "windowfocus --sync " + window);
  xdotool(d, "key --window " + window + " ctrl+q");
  EXPECT_EQ(viridane.exit_code(10s), 0);
}

TEST(EndToEnd, EscapeKeepsTheWindowAndCtrlQQuitsLeavingNoWorkingFile) {
  PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder files;
  const std::string a = files.network("only.net", "O");
  gui::TempFolder profile;
  Program viridane(d, profile.path(), {a});
  const std::string window = wait_for_window(d, a);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(wait_for_pixel(d, window, 5, 82, "#F0F000"));  // drawn: the selected tab is yellow
  const std::string geometry = xdotool(d, "getwindowgeometry " + window);
  EXPECT_NE(geometry.find("Geometry: 1031x680"), std::string::npos) << geometry;
  xdotool(d, "windowfocus --sync " + window);
  xdotool(d, "key --window " + window + " Escape");
  EXPECT_EQ(viridane.exit_code(500ms), -1);
  EXPECT_TRUE(viridane.running());
  xdotool(d, "key --window " + window + " ctrl+q");
  EXPECT_EQ(viridane.exit_code(10s), 0);
  // The profile folder keeps no working file of the run (journals and the like).
  std::vector<std::string> left = platform::list_folder(profile.path(), "*");
  EXPECT_EQ(left, std::vector<std::string>{});
}

}  // namespace
