// The program's files as a user meets them, driven with xdotool on a display of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "canvas_fixture.h"
#include "end_to_end_support.h"
#include "network_files.h"

namespace {

using namespace std::chrono_literals;
using e2e::xdotool;

// Undoing the load of a file empties the canvas, which then has no file: Ctrl+S asks for a name, and
// writes nothing when none is given.
TEST(EndToEndFiles, UndoOfTheLoadThenSaveLeavesTheFileAsItWas) {
  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder files;
  const std::string path = files.network("small_reaction.net", "S");
  const std::string bytes = canvas_test::read_file(path);
  gui::TempFolder profile;
  profile.write(".plexa_rc", e2e::kSmartDialog);
  e2e::Program viridane(d, profile.path(), {path});
  const std::string window = e2e::wait_for_window(d, path);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(e2e::wait_for_pixel(d, window, 5, 82, "#F0F000"));  // drawn: the selected tab is yellow
  xdotool(d, "windowfocus --sync " + window);
  auto keys = [&](const std::string &names) {
    xdotool(d, "key --delay 20 --window " + window + " " + names);
  };
  keys("ctrl+z");
  EXPECT_EQ(e2e::wait_for_title(d, window, "Viridane"), "Viridane");
  // Redo brings the file's network back under its name, unmodified; undo takes both away again.
  keys("ctrl+y");
  EXPECT_EQ(e2e::wait_for_title(d, window, "small_reaction.net"), "small_reaction.net");
  keys("ctrl+z");
  EXPECT_EQ(e2e::wait_for_title(d, window, "Viridane"), "Viridane");
  // The quit comes after the save: once the program has ended, the save was handled.
  keys("ctrl+s ctrl+g ctrl+q");
  EXPECT_EQ(viridane.exit_code(120s), 0);
  EXPECT_EQ(canvas_test::read_file(path), bytes);
  EXPECT_EQ(platform::list_folder(files.path(), "*"), std::vector<std::string>{"small_reaction.net"});
}

}  // namespace
