// The Formula menu of the viridane executable driven with xdotool: the menu bar, the dialog line, the
// extraction's worker and the formula dialog as a user meets them, with real X events.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "end_to_end_support.h"
#include "logic_test_support.h"
#include "network_files.h"
#include "platform/platform.h"

namespace {

using namespace std::chrono_literals;

// The shown windows without a title (menus, dialogs), one id per line.
std::string untitled_windows(const std::string &display) {
  return e2e::xdotool(display, "search --onlyvisible --name '^$'");
}

// Whether a window not among the ids listed in before is shown without a title.
bool new_untitled_window(const std::string &display, const std::string &before) {
  std::istringstream now(untitled_windows(display));
  for (std::string id; std::getline(now, id);)
    if (!id.empty() && ("\n" + before + "\n").find("\n" + id + "\n") == std::string::npos) return true;
  return false;
}

// Opens the Formula menu from the keyboard (Alt+F is File's: Alt+H opens Help, Left the menu before
// it) and, once it is shown, picks an item by its underlined letter. Answers whether the menu came up
// and the program took the letter; through *shown, when given, the untitled windows shown meanwhile.
bool formula_item(const e2e::PrivateDisplay &display, e2e::Program &program, const char *letter,
                  std::string *shown = nullptr) {
  const std::string d = display.name();
  const std::string before = untitled_windows(d);
  e2e::xdotool(d, "key alt+h Left");
  if (!e2e::wait_until_idle(display, program) || !new_untitled_window(d, before)) return false;
  if (shown) *shown = untitled_windows(d);
  e2e::xdotool(d, std::string("key ") + letter);
  return e2e::wait_until_idle(display, program);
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
  ASSERT_TRUE(e2e::wait_until_idle(display, viridane)) << "the window was not drawn";
  e2e::xdotool(d, "windowfocus --sync " + window);

  // "Extract Gates: " on the dialog line; "a" completes to the one model, which answers it. The "."
  // typed on comes after the question, whenever the program reads it.
  ASSERT_TRUE(formula_item(display, viridane, "e")) << "the Formula menu did not open";
  e2e::xdotool(d, "type --delay 50 a.");
  const std::string database = models.path() + "/and_gates.csv";
  ASSERT_TRUE(e2e::poll_until([&] { return platform::file_status(database).exists; })) << "no gate database";
  EXPECT_TRUE(e2e::poll_until([&] { return platform::list_folder(profile.path(), "tmp_kinetics*").empty(); }))
      << "the kinetics file stays";

  // The formula dialog comes up with the keys going to its field: the formula, then Enter for Ok.
  std::string shown;
  ASSERT_TRUE(formula_item(display, viridane, "f", &shown)) << "the Formula menu did not open";
  ASSERT_TRUE(e2e::poll_until([&] { return new_untitled_window(d, shown); }))
      << "the formula dialog did not come up";
  e2e::xdotool(d, "type --delay 30 A.B");
  e2e::xdotool(d, "key Return");
  EXPECT_EQ(e2e::wait_for_title(d, window, "implementation.ssa*"), "implementation.ssa*");
  EXPECT_TRUE(viridane.running());
}
