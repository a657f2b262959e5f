// The viridane executable started on a display of its own and driven with xdotool, as a user would
// drive it: real X events, real window placement.
#include <gtest/gtest.h>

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

#include "editor/shell/main_window.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor_fixture.h"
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

// Where the main window lays out its tabs on these files: the same start-up in this process.
struct TabPlaces {
  int top = 0, row = 0;          // the tab bar's first row and its middle
  std::vector<int> left, width;  // of each tab, in order
};

TabPlaces tab_places(const std::vector<std::string> &files) {
  TabPlaces places;
  gui::EditorSession editor(files);
  My_TabGroup *bar = editor.record()->tab_bar;
  places.top = bar->y();
  places.row = bar->y() + bar->h() / 2;
  for (int i = 0; i < bar->tab_count(); ++i) {
    places.left.push_back(bar->tab(i)->x());
    places.width.push_back(bar->tab(i)->w());
  }
  return places;
}

TEST(EndToEnd, TabsReorderedByDraggingInTheRealWindow) {
  ASSERT_TRUE(gui::open_display());  // for measuring the tabs
  PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  gui::TempFolder files;
  const std::string a = files.network("alpha.net", "A"), b = files.network("beta.net", "B");
  const TabPlaces tabs = tab_places({a, b});
  ASSERT_EQ(tabs.left.size(), 2u);
  gui::TempFolder profile;
  Program viridane(display.name(), profile.path(), {a, b});
  const std::string window = wait_for_window(display.name(), b);
  ASSERT_FALSE(window.empty()) << "no window titled " << b;
  const std::string d = display.name();
  const std::string row = std::to_string(tabs.row);
  // Where the second tab starts once beta comes first: the tabs overlap by a pixel or so.
  const int overlap = tabs.left[0] + tabs.width[0] - tabs.left[1];
  const int second_after = tabs.left[0] + tabs.width[1] - overlap;
  // The tabs are laid out when the window is first drawn: wait for the selected one's yellow.
  ASSERT_TRUE(wait_for_pixel(d, window, tabs.left[1] + 8, tabs.top + 1, "#F0F000"));

  // Press on the first tab's label, move past the threshold, then over the left half of the second.
  const std::string at = "mousemove --sync --window " + window + " ";
  xdotool(d, at + std::to_string(tabs.left[0] + 10) + " " + row + " mousedown 1");
  xdotool(d, at + std::to_string(tabs.left[0] + 20) + " " + row);
  xdotool(d, at + std::to_string(tabs.left[1] + 5) + " " + row);
  // The toolkit hands on pointer motion once it has read all waiting events: the release must not come
  // before the move has been seen. The move is seen when beta, the current (yellow) tab, comes first.
  EXPECT_TRUE(wait_for_pixel(d, window, tabs.left[0] + 5, tabs.top + 1, "#F0F000"));
  xdotool(d, "mouseup 1");
  // Now beta comes first: a click on the second tab selects alpha, a click on the first beta again.
  xdotool(d, at + std::to_string(second_after + 9) + " " + row + " click 1");
  EXPECT_EQ(wait_for_title(d, window, a), a);
  xdotool(d, at + std::to_string(tabs.left[0] + 10) + " " + row + " click 1");
  EXPECT_EQ(wait_for_title(d, window, b), b);

  xdotool(d, "windowfocus --sync " + window);
  xdotool(d, "key --window " + window + " ctrl+q");
  EXPECT_EQ(viridane.exit_code(120s), 0);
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
  ASSERT_TRUE(e2e::wait_until_idle(display, viridane)) << "the window was not drawn";
  const std::string geometry = xdotool(d, "getwindowgeometry " + window);
  EXPECT_NE(geometry.find("Geometry: 1031x680"), std::string::npos) << geometry;
  xdotool(d, "windowfocus --sync " + window);
  xdotool(d, "key --window " + window + " Escape");
  // Handled, and the program still there.
  EXPECT_TRUE(e2e::wait_until_idle(display, viridane));
  EXPECT_TRUE(viridane.running());
  // On the canvas Escape is the Esc- prefix, which takes the next key as its second: one that no
  // prefix table lists ends it.
  xdotool(d, "key --window " + window + " x");
  xdotool(d, "key --window " + window + " ctrl+q");
  EXPECT_EQ(viridane.exit_code(120s), 0);
  // The profile folder keeps no working file of the run (journals and the like).
  std::vector<std::string> left = platform::list_folder(profile.path(), "*");
  EXPECT_EQ(left, std::vector<std::string>{});
}

}  // namespace
