// The Formula menu of the viridane executable driven with xdotool: the menu bar, the dialog line, the
// extraction's worker and the formula dialog as a user meets them, with real X events.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "end_to_end_support.h"
#include "gates/enumeration_networks.h"
#include "logic_test_support.h"
#include "network_files.h"
#include "platform/platform.h"
#include "support/fifo_gate.h"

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

// Whether an untitled window of that size ("300x40") is shown: the extraction's wait window (300 by 40)
// or a formula request's (400 by 75).
bool untitled_window_of_size(const std::string &display, const std::string &size) {
  std::istringstream ids(untitled_windows(display));
  for (std::string id; std::getline(ids, id);)
    if (!id.empty() &&
        e2e::xdotool(display, "getwindowgeometry " + id).find("Geometry: " + size) != std::string::npos)
      return true;
  return false;
}

bool request_wait_window_shown(const std::string &display) {
  return untitled_window_of_size(display, "400x75");
}

// The program on a display of its own, asking its questions on the dialog line, with a model opened on
// the command line: the model's folder is where those questions start.
struct ModelSession {
  // Writes the model as name in a folder of its own and starts the program on it; answers whether its
  // window came up, drawn, and took the focus.
  bool start(const std::string &name, const std::string &text) {
    profile.write(".plexa_rc", e2e::kSmartDialog);
    model = models.write(name, text);
    program = std::make_unique<e2e::Program>(display.name(), profile.path(), std::vector<std::string>{model});
    window = e2e::wait_for_window(display.name(), model);
    if (window.empty() || !e2e::wait_until_idle(display, *program)) return false;
    e2e::xdotool(display.name(), "windowfocus --sync " + window);
    return true;
  }
  e2e::PrivateDisplay display;
  gui::TempFolder profile, models;
  std::string model, window;
  std::unique_ptr<e2e::Program> program;
};

}  // namespace

TEST(FormulaEndToEnd, ExtractGatesThenAFormulaOpensItsImplementation) {
  ModelSession s;
  ASSERT_FALSE(s.display.name().empty());
  ASSERT_TRUE(s.start("and.xml", logic::read_file(logic::gates_data("and_model.xml")))) << "no window drawn";
  const e2e::PrivateDisplay &display = s.display;
  const std::string &d = display.name(), &window = s.window;
  const gui::TempFolder &profile = s.profile, &models = s.models;
  e2e::Program &viridane = *s.program;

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

// The generated hubs network of 30 reactions (4448 gates, pass-through gates between most pairs of its
// species). A request whose pass-through chains would keep the search going for hours runs on its
// worker behind the wait window while the program goes on serving the display, and ends at the search's
// bound with what it found; the sums of the two shared metabolites into ADP and into NAD are answered.
// The search's bound ends that request within two seconds, sooner than the program may be seen idle on
// a fast machine: its gate database is a FIFO, where the worker waits until the test has looked.
TEST(FormulaEndToEnd, HubsNetworkRequestsLeaveTheProgramServingTheDisplay) {
  ModelSession s;
  ASSERT_FALSE(s.display.name().empty());
  ASSERT_TRUE(s.start("hubs30.xml", editorSbml(generateNetwork(NetworkShape::Hubs, 30))))
      << "no window drawn";
  const e2e::PrivateDisplay &display = s.display;
  const std::string &d = display.name(), &window = s.window;
  const gui::TempFolder &models = s.models;
  e2e::Program &viridane = *s.program;
  ASSERT_TRUE(formula_item(display, viridane, "e")) << "the Formula menu did not open";
  e2e::xdotool(d, "type --delay 50 h.");
  const std::string database = models.path() + "/hubs30_gates.csv", kept = database + ".kept";
  ASSERT_TRUE(e2e::poll_until([&] { return platform::file_status(database).exists; })) << "no gate database";
  // The extraction's worker ends after its database is written.
  ASSERT_TRUE(e2e::poll_until([&] { return !untitled_window_of_size(d, "300x40"); }))
      << "the extraction goes on";
  ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
  ASSERT_EQ(rename(database.c_str(), kept.c_str()), 0);
  ASSERT_EQ(mkfifo(database.c_str(), 0600), 0);

  // Output ADP, the dialog's first; NAD, its last, chosen from the output list with the keyboard.
  struct Request {
    const char *formula;
    int downs;  // in the output list
    bool long_search;
  };
  const Request requests[] = {{"M000", 0, true}, {"ATP+NADH", 0, false}, {"ATP+NADH", 31, false}};
  for (const Request &r : requests) {
    SCOPED_TRACE(std::string(r.formula) + (r.downs ? " into NAD" : " into ADP"));
    std::string shown;
    ASSERT_TRUE(formula_item(display, viridane, "f", &shown)) << "the Formula menu did not open";
    ASSERT_TRUE(e2e::poll_until([&] { return new_untitled_window(d, shown); })) << "no formula dialog";
    e2e::xdotool(d, std::string("type --delay 30 ") + r.formula);
    if (r.downs) {
      // From the field back to the output list, the dialog's first widget, which opens on Space.
      e2e::xdotool(
          d, "key --delay 30 shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space");
      ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
      for (int i = 0; i < r.downs; ++i) e2e::xdotool(d, "key Down");
      e2e::xdotool(d, "key Return");
      ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
    }
    e2e::xdotool(d, "key Return");
    if (r.long_search) {
      // The wait window is up, and the program is idle behind it: its event loop waits for the display
      // while the worker waits for its database. Then the worker reads it and searches to its bound,
      // and the later requests read the database as it was written.
      ASSERT_TRUE(e2e::poll_until([&] { return request_wait_window_shown(d); })) << "no wait window";
      EXPECT_TRUE(e2e::wait_until_idle(display, viridane)) << "the event loop is not served";
      EXPECT_TRUE(request_wait_window_shown(d)) << "the request ended before it read its database";
      ASSERT_TRUE(test_support::write_to_reader(database, logic::read_file(kept))) << "the database unread";
      ASSERT_EQ(rename(kept.c_str(), database.c_str()), 0);
      EXPECT_EQ(e2e::wait_for_title(d, window, "implementation.ssa*"), "implementation.ssa*");
    }
    EXPECT_TRUE(e2e::poll_until([&] { return !request_wait_window_shown(d); })) << "the wait window stays up";
    ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
  }
  EXPECT_TRUE(viridane.running());
}
