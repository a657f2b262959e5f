// The Formula menu of the viridane executable driven with xdotool: the menu bar, the dialog line, the
// extraction's worker and the formula dialog as a user meets them, with real X events.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "end_to_end_support.h"
#include "logic_test_support.h"
#include "network_files.h"
#include "platform/platform.h"

namespace {

using namespace std::chrono_literals;

// The middle of "Formula" on the menu bar, in window coordinates.
constexpr int kFormulaMenuX = 265;
constexpr int kMenuBarY = 14;

// Polls until the condition holds (about 10 s at most); answers whether it did.
template <typename Condition>
bool wait_until(Condition condition) {
  for (int i = 0; i < 200; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

// Opens the Formula menu with the pointer and picks an item by its underlined letter once the menu is
// up (it covers the white canvas below the menu bar). The pointer goes over the canvas first: a
// synchronous move to where it already is would wait for a motion that never comes.
// The shown windows without a title (menus, dialogs), one id per line.
std::string untitled_windows(const std::string &display) {
  return e2e::xdotool(display, "search --onlyvisible --name '^$'");
}

// Answers the ids of untitled windows shown while the menu was open through *shown, when given.
bool formula_item(const std::string &display, const std::string &window, const char *letter,
                  std::string *shown = nullptr) {
  e2e::xdotool(display, "mousemove --sync --window " + window + " 400 400");
  e2e::xdotool(display, "mousemove --sync --window " + window + " " + std::to_string(kFormulaMenuX) + " " +
                            std::to_string(kMenuBarY) + " click 1");
  const bool open =
      wait_until([&] { return e2e::pixel(display, window, kFormulaMenuX + 30, 110) != "#FFFFFF"; });
  if (shown) *shown = untitled_windows(display);
  e2e::xdotool(display, std::string("key ") + letter);
  return open;
}

// Whether a window not among the ids listed in before is shown without a title.
bool new_untitled_window(const std::string &display, const std::string &before) {
  std::istringstream now(untitled_windows(display));
  for (std::string id; std::getline(now, id);)
    if (!id.empty() && ("\n" + before + "\n").find("\n" + id + "\n") == std::string::npos) return true;
  return false;
}

}  // namespace

TEST(FormulaEndToEnd, ExtractGatesThenAFormulaOpensItsImplementation) {
  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile;
  // Questions on the dialog line.
  profile.write(".plexa_rc",
                "<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"urn:viridane:preferences\" lastupdate=\"0\">\n"
                "<pref smart_dialog=\"true\">\n</plexaprefs>\n");
  gui::TempFolder models;
  const std::string model = models.write("and.xml", logic::read_file(logic::gates_data("and_model.xml")));
  // Opened on the command line, the model's folder is where the dialog line's questions start.
  e2e::Program viridane(d, profile.path(), {model});
  const std::string window = e2e::wait_for_window(d, model);
  ASSERT_FALSE(window.empty()) << "no window titled " << model;
  ASSERT_TRUE(e2e::wait_for_pixel(d, window, 5, 82, "#F0F000"));  // drawn: the selected tab is yellow
  e2e::xdotool(d, "windowfocus --sync " + window);

  // "Extract Gates: " on the dialog line; "a" and "." complete to the one model, which answers it.
  ASSERT_TRUE(e2e::wait_for_pixel(d, window, kFormulaMenuX + 30, 110, "#FFFFFF")) << "the canvas is white there";
  ASSERT_TRUE(formula_item(d, window, "e")) << "the Formula menu did not open";
  // Keys typed while the menu still reads events would go to the menu: type once the dialog line's
  // grey band is up.
  ASSERT_TRUE(e2e::wait_for_pixel(d, window, 3, 115, "#F0F0F0")) << "the dialog line did not come up";
  // Under load a key sent the moment the line is drawn went missing about once in ten runs (the
  // closing menu still had the server's attention); a user's first key comes later than that.
  std::this_thread::sleep_for(300ms);
  e2e::xdotool(d, "type --delay 50 a.");
  const std::string database = models.path() + "/and_gates.csv";
  ASSERT_TRUE(wait_until([&] { return platform::file_status(database).exists; })) << "no gate database";
  EXPECT_TRUE(wait_until([&] { return platform::list_folder(profile.path(), "tmp_kinetics*").empty(); }))
      << "the kinetics file stays";

  // The formula dialog comes up with the keys going to its field: the formula, then Enter for Ok.
  // The dialog is a window without a title: type once it is shown, not into the closing menu.
  std::string shown;
  ASSERT_TRUE(formula_item(d, window, "f", &shown)) << "the Formula menu did not open";
  ASSERT_TRUE(wait_until([&] { return new_untitled_window(d, shown); })) << "the formula dialog did not come up";
  e2e::xdotool(d, "type --delay 30 A.B");
  e2e::xdotool(d, "key Return");
  EXPECT_EQ(e2e::wait_for_title(d, window, "implementation.ssa*"), "implementation.ssa*");
  EXPECT_TRUE(viridane.running());
}
