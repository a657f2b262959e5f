// The menu commands as a user drives them: the viridane executable on a display of its own, the
// keyboard dialog line answering each question, xdotool typing.
#include <FL/Fl_Value_Slider.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commands_support.h"
#include "editor/shell/main_window.h"
#include "editor_fixture.h"
#include "end_to_end_support.h"
#include "network_files.h"
#include "platform/platform.h"
#include "sbml_checks.h"
#include "support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;
using commands::run;
using e2e::file_exists;
using e2e::kSmartDialog;
using e2e::PrivateDisplay;
using e2e::Program;
using e2e::wait_for_file;
using e2e::wait_for_title;
using e2e::wait_for_window;
using test_support::read_file;

const char kKineticModel[] =
    "duration = 5;\n[A] = 2 mM;\n[B] = 1 mM;\nE1 : A -> B | 0.5 mM - 10;\nE2 : B -> C | 1 mM - 5;\ndisplay "
    "(A, B, C);\n";

// Two enzymes turning A into B and back, two runs of 3000 simulated seconds: in the program whose
// simulations are held, the first task of the runs' pool ends, which fills part of the progress bar,
// and the others wait until the simulation is stopped.
const char kLongModel[] =
    "duration = 3000;\n[A] = 10 uM, 100 uM;\n[B] = 10 uM;\n[E1] = 1 uM;\n[E2] = 1 uM;\n"
    "E1 : A -> B | 0.5 mM - 10;\nE2 : B -> A | 0.5 mM - 10;\ndisplay (A, B);\n";

// The ids of the windows with exactly this title.
std::vector<std::string> windows_named(const std::string &display, const std::string &title) {
  std::vector<std::string> ids;
  std::istringstream lines(e2e::xdotool(display, "search --name '^" + title + "$'"));
  for (std::string id; std::getline(lines, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

std::vector<std::string> wait_for_windows(const std::string &display, const std::string &title,
                                          std::size_t count) {
  std::vector<std::string> ids;
  e2e::poll_until([&] { return (ids = windows_named(display, title)).size() >= count; }, 300s);
  return ids;
}

// Escape closes each viewer window.
void close_viewers(const e2e::PrivateDisplay &display) {
  const std::string d = display.name();
  for (const std::string &v : windows_named(d, "Torvane")) e2e::keys(d, v, "Escape");
  e2e::poll_until([&] { return windows_named(d, "Torvane").empty(); });
}

// The working files of a run left in the profile folder.
std::vector<std::string> working_files(const std::string &profile) {
  std::vector<std::string> left;
  for (const std::string &name : platform::list_folder(profile, "*"))
    if (name.rfind("_tmp_", 0) == 0 || name.rfind("_data_", 0) == 0 || name.rfind(".kill_stack", 0) == 0)
      left.push_back(name);
  return left;
}

// One editor on the display: keys and typed text go to its window.
class Editor {
 public:
  Editor(const std::string &display, const std::string &window) : d_(display), w_(window) {}
  void focus() const { e2e::focus(d_, w_); }
  void key(const std::string &keys) const { e2e::keys(d_, w_, keys); }
  void type(const std::string &text) const { e2e::type(d_, w_, text); }
  // Alt+S opens the Simulation menu, T chooses "S&tart simulation  ".
  void start_simulation() const {
    key("alt+s");
    key("t");
  }
  // Ctrl+Q; answers the program's exit code.
  int quit(Program &program) const {
    key("ctrl+q");
    return program.exit_code(120s);
  }
  std::string title(const std::string &expected) const { return wait_for_title(d_, w_, expected); }

 private:
  std::string d_, w_;
};

TEST(EndToEndMenus, OpenSaveAsSbmlReloadExportAndSimulate) {
  PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile;
  const std::string p = profile.path();
  profile.write(".plexa_rc", kSmartDialog);
  profile.write("model.ssa", kKineticModel);
  Program viridane(d, p, {});
  const std::string window = wait_for_window(d, "Viridane");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
  Editor editor(d, window);
  editor.focus();

  // Open: "m" names model.ssa alone in the dialog folder (the profile), which ends the question.
  editor.key("ctrl+o");
  editor.type("m");
  ASSERT_EQ(editor.title("model.ssa"), "model.ssa");

  // Save as SBML, then as native text: the tab now carries one.net.
  editor.key("ctrl+shift+s");
  editor.type("saved.xml");
  editor.key("Return");
  ASSERT_EQ(editor.title("saved.xml"), "saved.xml");
  EXPECT_EQ(sbml_errors(p + "/saved.xml"), std::vector<std::string>{});
  editor.key("ctrl+shift+s");
  editor.type("one.net");
  editor.key("Return");
  ASSERT_EQ(editor.title("one.net"), "one.net");

  // Load the SBML into a new tab ("s" names saved.xml alone), and save that tab as native text: the
  // same network as the first tab's.
  editor.key("ctrl+l");
  editor.type("s");
  ASSERT_EQ(editor.title(p + "/saved.xml"), p + "/saved.xml");
  editor.key("ctrl+shift+s");
  editor.type("two.net");
  editor.key("Return");
  ASSERT_EQ(editor.title("two.net"), "two.net");
  // The native XML of the annotation does not keep the multiple-concentration flag (";"); all the
  // rest reads back as it was.
  auto without_flag = [](std::string text) {
    for (std::size_t at; (at = text.find("%;")) != std::string::npos;) text.erase(at + 1, 1);
    return text;
  };
  const std::string one = read_file(p + "/one.net"), two = read_file(p + "/two.net");
  EXPECT_NE(one.find("{E1}"), std::string::npos) << one;
  EXPECT_EQ(without_flag(two), without_flag(one));

  // Exports under the offered names.
  editor.key("ctrl+shift+p");
  editor.key("Return");
  ASSERT_TRUE(wait_for_file(p + "/two.pdf"));
  editor.key("ctrl+g");
  editor.key("Return");
  ASSERT_TRUE(wait_for_file(p + "/two.svg"));
  std::string out;
  EXPECT_EQ(run("qpdf --check '" + p + "/two.pdf'", &out), 0) << out;
  EXPECT_EQ(run("pdffonts '" + p + "/two.pdf'", &out), 0) << out;
  EXPECT_EQ(run("pdftoppm -png -r 50 '" + p + "/two.pdf' '" + p + "/two'", &out), 0) << out;
  EXPECT_EQ(run("xmllint --noout '" + p + "/two.svg'", &out), 0) << out;
  EXPECT_EQ(run("rsvg-convert -o '" + p + "/two.png' '" + p + "/two.svg'", &out), 0) << out;

  // Simulation > Start simulation from the keyboard; the real viewer shows the results, which it was
  // given open, their name already gone. The tab's network came from SBML, which keeps no duration: it
  // is set first.
  editor.key("ctrl+d");
  editor.type("5");
  editor.key("Return");
  editor.start_simulation();
  const std::vector<std::string> viewers = wait_for_windows(d, "Torvane", 1);
  ASSERT_EQ(viewers.size(), 1u) << "the viewer did not start";
  const std::string pid = std::to_string(viridane.pid());
  EXPECT_FALSE(file_exists(p + "/_tmp_" + pid + ".ssa"));
  EXPECT_FALSE(file_exists(p + "/_data_" + pid + ".gz"));
  close_viewers(display);
  // The duration set is a change of the tab's file: saved, the tab quits without a question.
  EXPECT_EQ(editor.title("two.net*"), "two.net*");
  editor.focus();
  editor.key("ctrl+s");
  EXPECT_EQ(editor.title("two.net"), "two.net");
  EXPECT_NE(read_file(p + "/two.net").find("{E1}"), std::string::npos);
  EXPECT_EQ(editor.quit(viridane), 0);
  EXPECT_EQ(working_files(p), std::vector<std::string>{});
}

TEST(EndToEndMenus, TwoEditorsSimulatingInOneProfileFolderKeepTheirOwnFiles) {
  PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile, files;
  const std::string p = profile.path();
  profile.write(".plexa_rc", kSmartDialog);
  // The first simulation is still running when the other editor's results are shown, and ends with
  // its editor: its runs are held.
  const std::string long_model = files.write("long.ssa", kLongModel);
  const std::string short_model = files.write("short.ssa", kKineticModel);
  Program first(d, p, {long_model}, VIRIDANE_HELD_RUNS_BINARY);
  Program second(d, p, {short_model});
  const std::string first_window = wait_for_window(d, long_model),
                    second_window = wait_for_window(d, short_model);
  ASSERT_FALSE(first_window.empty());
  ASSERT_FALSE(second_window.empty());
  ASSERT_TRUE(e2e::wait_until_idle(display, first));
  ASSERT_TRUE(e2e::wait_until_idle(display, second));
  Editor one(d, first_window), two(d, second_window);
  const std::string first_model = p + "/_tmp_" + std::to_string(first.pid()) + ".ssa";
  const std::string second_data = p + "/_data_" + std::to_string(second.pid()) + ".gz";

  one.focus();
  one.start_simulation();
  ASSERT_TRUE(wait_for_file(first_model));
  two.focus();
  two.start_simulation();
  const std::vector<std::string> viewers = wait_for_windows(d, "Torvane", 1);
  ASSERT_EQ(viewers.size(), 1u);
  // The second editor has simulated and shown its results, which its viewer holds open with their
  // name gone: the first one's model is still there.
  EXPECT_TRUE(file_exists(first_model));
  EXPECT_FALSE(file_exists(second_data));
  // The first editor quits in the middle of its simulation: its own files go, the other editor's
  // viewer stays.
  EXPECT_EQ(one.quit(first), 0);
  EXPECT_FALSE(file_exists(first_model));
  EXPECT_EQ(windows_named(d, "Torvane").size(), 1u);
  close_viewers(display);
  EXPECT_EQ(two.quit(second), 0);
  e2e::poll_until([&] { return working_files(p).empty(); });
  EXPECT_EQ(working_files(p), std::vector<std::string>{});
}

// A quit while a simulation runs (held under way), by Ctrl+Q and by the window's close button: the
// simulation stops, its working files go, and the program ends with 0 at once.
TEST(EndToEndMenus, QuitWhileSimulatingStopsTheSimulationAndLeavesNoWorkingFile) {
  gui::TempFolder files;
  const std::string long_model = files.write("long.ssa", kLongModel);
  // Where the progress bar fills from: the zoom slider's place, which it takes while a simulation runs,
  // measured on the same window built in this process.
  int bar_x = -1, bar_y = -1;
  {
    gui::EditorSession editor({long_model});
    const Fl_Widget *slider = editor.record()->zoom_slider;
    bar_x = slider->x() + 2;
    bar_y = slider->y() + slider->h() / 2;
  }
  for (bool close_button : {false, true}) {
    SCOPED_TRACE(close_button ? "close button" : "Ctrl+Q");
    PrivateDisplay display;
    ASSERT_FALSE(display.name().empty());
    const std::string d = display.name();
    gui::TempFolder profile;
    const std::string p = profile.path();
    Program viridane(d, p, {long_model}, VIRIDANE_HELD_RUNS_BINARY);
    const std::string window = wait_for_window(d, long_model);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(e2e::wait_for_pixel(d, window, 5, 82, "#F0F000"));
    Editor editor(d, window);
    editor.focus();
    editor.key("Tab");
    const std::string model = p + "/_tmp_" + std::to_string(viridane.pid()) + ".ssa";
    ASSERT_TRUE(wait_for_file(model));
    // Under way: the progress bar, in the zoom slider's place, fills from its left end.
    ASSERT_TRUE(e2e::wait_for_pixel(d, window, bar_x, bar_y, "#1775C3"));
    const auto asked = std::chrono::steady_clock::now();
    if (close_button)
      ASSERT_TRUE(e2e::close_window(d, window));
    else
      editor.key("ctrl+q");
    EXPECT_EQ(viridane.exit_code(20s), 0);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    RecordProperty(close_button ? "close_button_exit_ms" : "ctrl_q_exit_ms", static_cast<int>(took.count()));
    std::vector<std::string> left;
    for (const std::string &name : platform::list_folder(p, "*"))
      if (name != ".plexa_rc" && name != ".fltk") left.push_back(name);
    EXPECT_EQ(left, std::vector<std::string>{});
    EXPECT_EQ(windows_named(d, "Torvane").size(), 0u) << "a viewer was started";
  }
}

}  // namespace
