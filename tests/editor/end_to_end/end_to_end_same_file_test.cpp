// What a save leaves on disk, as a user meets it: the viridane executable on displays of its own,
// driven with xdotool, with the dialog line asking. Undo after Save as keeps the new name; a file
// another editor or another tab wrote since is overwritten only on an explicit yes; the same file
// opened and saved in fresh editors gives the same bytes each time.
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor_fixture.h"
#include "end_to_end_support.h"
#include "harness.h"
#include "network_files.h"
#include "support/scratch_folder.h"

// A namespace of its own: the end-to-end files compile together.
namespace same_file_end_to_end {

using namespace std::chrono_literals;
using e2e::xdotool;
using test_support::read_file;

struct Spot {
  int x = -1, y = -1;
};

// Where the main window lays out the widget with this tooltip.
Spot tool_spot(MainWindow *r, const std::string &tooltip) {
  Fl_Widget *w = gui::find_tooltipped(r->window, tooltip);
  if (!w) return {};
  return {w->x() + w->w() / 2, w->y() + w->h() / 2};
}

// The places the tests press, measured on the same window built in this process: the tool-bar buttons
// and a point of each tab, which shows yellow while its tab is the current one.
struct Places {
  Spot protein, molecule, gene;
  std::vector<Spot> tabs;
};

Places measure(const std::vector<std::string> &arguments) {
  gui::EditorSession editor(arguments);
  MainWindow *r = editor.record();
  Places p;
  p.protein = tool_spot(r, "new protein");
  p.molecule = tool_spot(r, "new molecule");
  p.gene = tool_spot(r, "new gene");
  for (int i = 0; i < r->tab_bar->tab_count(); ++i) {
    const TabBtn *t = r->tab_bar->tab(i);
    p.tabs.push_back({t->x() + 5, t->y() + 1});
  }
  return p;
}

// One editor on a display, with a profile whose dialog line asks every question; each step returns
// once the program has handled it.
class Editor {
 public:
  Editor(const e2e::PrivateDisplay &display, const std::vector<std::string> &arguments,
         const std::string &title, Spot current_tab)
      : display_(display), d_(display.name()) {
    profile_.write(".plexa_rc", e2e::kSmartDialog);
    program_ = std::make_unique<e2e::Program>(d_, profile_.path(), arguments);
    window_ = e2e::wait_for_window(d_, title);
    EXPECT_FALSE(window_.empty()) << "no window titled " << title;
    if (window_.empty()) return;
    EXPECT_TRUE(e2e::wait_for_pixel(d_, window_, current_tab.x, current_tab.y, "#F0F000"));
    xdotool(d_, "windowfocus --sync " + window_);
    idle();
  }
  bool started() const { return !window_.empty(); }
  void keys(const std::string &names) {
    xdotool(d_, "key --delay 20 --window " + window_ + " " + names);
    idle();
  }
  void type(const std::string &text) {
    xdotool(d_, "type --delay 10 --window " + window_ + " '" + text + "'");
    idle();
  }
  void click(Spot s) {
    xdotool(d_, "mousemove --sync --window " + window_ + " " + std::to_string(s.x) + " " +
                    std::to_string(s.y) + " click 1");
    idle();
  }
  std::string title(const std::string &expected) { return e2e::wait_for_title(d_, window_, expected); }
  // Closed as a window manager's close button does, which quits as Ctrl+Q does.
  int quit() {
    EXPECT_TRUE(e2e::close_window(d_, window_));
    return exit_code();
  }
  // A key the program may end on: not waited for.
  void last_key(const std::string &name) { xdotool(d_, "key --window " + window_ + " " + name); }
  int exit_code() { return program_->exit_code(60s); }

 private:
  void idle() { EXPECT_TRUE(e2e::wait_until_idle(display_, *program_)); }

  const e2e::PrivateDisplay &display_;
  std::string d_;
  gui::TempFolder profile_;
  std::unique_ptr<e2e::Program> program_;
  std::string window_;
};

// Load orig.net, add a protein, Save as copy.net, add a molecule, Ctrl+Z: the tab is still copy.net,
// and Ctrl+S writes copy.net, never orig.net.
TEST(EndToEndSameFile, UndoAfterSaveAsKeepsTheNewName) {
  gui::TempFolder files;
  const std::string orig = files.network("orig.net", "O"), copy = files.path() + "/copy.net";
  const std::string orig_bytes = read_file(orig);
  const Places places = measure({orig});
  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  Editor editor(display, {orig}, orig, places.tabs[0]);
  ASSERT_TRUE(editor.started());
  editor.click(places.protein);
  EXPECT_EQ(editor.title("orig.net*"), "orig.net*");
  editor.keys("ctrl+shift+s");
  editor.type(copy);
  editor.keys("Return");
  EXPECT_EQ(editor.title("copy.net"), "copy.net");
  editor.click(places.molecule);
  EXPECT_EQ(editor.title("copy.net*"), "copy.net*");
  // Back to what Save as wrote, then to before the protein: still copy.net's, with its star.
  editor.keys("ctrl+z");
  EXPECT_EQ(editor.title("copy.net"), "copy.net");
  editor.keys("ctrl+z");
  EXPECT_EQ(editor.title("copy.net*"), "copy.net*");
  editor.keys("ctrl+s");
  EXPECT_EQ(editor.title("copy.net"), "copy.net");
  EXPECT_EQ(read_file(orig), orig_bytes);
  EXPECT_EQ(read_file(copy).find("{protein}"), std::string::npos);
  EXPECT_NE(read_file(copy).find("{O'}"), std::string::npos);
  EXPECT_EQ(editor.quit(), 0);
}

// Two editors on one file: A saves a protein; B's save of a gene asks first, and Return (No) keeps A's
// work; only an explicit yes overwrites it.
TEST(EndToEndSameFile, TwoEditorsOnOneFileTheSecondSaveAsks) {
  gui::TempFolder files;
  const std::string shared = files.network("shared.net", "S");
  const Places places = measure({shared});
  e2e::PrivateDisplay display_a, display_b;
  ASSERT_FALSE(display_a.name().empty());
  ASSERT_FALSE(display_b.name().empty());
  Editor a(display_a, {shared}, shared, places.tabs[0]);
  Editor b(display_b, {shared}, shared, places.tabs[0]);
  ASSERT_TRUE(a.started() && b.started());
  a.click(places.protein);
  a.keys("ctrl+s");
  EXPECT_EQ(a.title("shared.net"), "shared.net");
  const std::string by_a = read_file(shared);
  ASSERT_NE(by_a.find("{protein}"), std::string::npos);

  b.click(places.gene);
  EXPECT_EQ(b.title("shared.net*"), "shared.net*");
  b.keys("ctrl+s");
  b.keys("Return");
  EXPECT_EQ(read_file(shared), by_a);
  EXPECT_EQ(b.title("shared.net*"), "shared.net*");
  b.keys("ctrl+s");
  b.type("y");
  b.keys("Return");
  EXPECT_EQ(b.title("shared.net"), "shared.net");
  const std::string by_b = read_file(shared);
  EXPECT_NE(by_b.find("{gene}"), std::string::npos);
  EXPECT_EQ(by_b.find("{protein}"), std::string::npos);
  EXPECT_EQ(a.quit(), 0);
  EXPECT_EQ(b.quit(), 0);
}

// One editor, two tabs: tab 2 saves as the file tab 1 shows (answering yes to the overwrite); tab 1's
// next plain save asks, and Return keeps what tab 2 saved.
TEST(EndToEndSameFile, SaveAsOverTheFileOfAnotherTabMakesItsSaveAsk) {
  gui::TempFolder files;
  const std::string one = files.network("one.net", "A"), two = files.network("two.net", "B");
  const Places places = measure({one, two});
  ASSERT_EQ(places.tabs.size(), 2u);
  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  Editor editor(display, {one, two}, two, places.tabs[1]);
  ASSERT_TRUE(editor.started());
  editor.keys("ctrl+shift+s");
  editor.type(one);
  editor.keys("Return");
  editor.type("y");
  editor.keys("Return");
  EXPECT_EQ(editor.title("one.net"), "one.net");
  const std::string by_two = read_file(one);
  ASSERT_NE(by_two.find("{B}"), std::string::npos);
  editor.click(places.tabs[0]);
  EXPECT_EQ(editor.title(one), one);
  editor.click(places.protein);
  EXPECT_EQ(editor.title("one.net*"), "one.net*");
  editor.keys("ctrl+s");
  editor.keys("Return");
  EXPECT_EQ(read_file(one), by_two);
  // Still modified: quitting asks, and yes quits.
  editor.keys("ctrl+q");
  editor.type("y");
  editor.last_key("Return");
  EXPECT_EQ(editor.exit_code(), 0);
}

// An SBML file the program wrote, opened and saved as native text in fresh editors started with it:
// the same bytes every time, whenever the window got its size. (Each editor takes over a second; the
// origin's independence of the first size is tested in-process, CanvasView.)
constexpr int kFreshEditors = 3;

TEST(EndToEndSameFile, AFileOpenedAndSavedInFreshEditorsGivesTheSameBytes) {
  gui::TempFolder files;
  const std::string net = files.write("m.net",
                                      "# Plexa: 1.2\n[N3 0 2 40 17\n[S1 0 60 40 0 7 9{Alpha}-]\n"
                                      "[S2 0 260 90 0 7 9{Beta}-]\n[S3 0 160 380 0 7 9{Gamma}-]\n]\n");
  const std::string xml = files.path() + "/m.xml";
  const Places places = measure({net});
  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  // Opens the file in a fresh editor, saves it under the other name (beside it, where the question
  // starts) and quits; the next editor starts once the window has gone.
  auto save_as = [&](const std::string &from, const std::string &to) {
    {
      Editor editor(display, {from}, from, places.tabs[0]);
      ASSERT_TRUE(editor.started());
      editor.keys("ctrl+shift+s");
      editor.type(to.substr(to.rfind('/') + 1));
      editor.keys("Return");
      EXPECT_TRUE(e2e::wait_for_file(to, 20s));
      EXPECT_EQ(editor.quit(), 0);
    }
    EXPECT_TRUE(
        e2e::poll_until([&] { return xdotool(display.name(), "search --name '^" + from + "$'").empty(); }));
  };
  save_as(net, xml);
  ASSERT_NE(read_file(xml).find("<sbml"), std::string::npos);
  std::string first;
  for (int run = 1; run <= kFreshEditors; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string saved = files.path() + "/saved" + std::to_string(run) + ".net";
    save_as(xml, saved);
    const std::string bytes = read_file(saved);
    ASSERT_NE(bytes.find("{Gamma}"), std::string::npos);
    if (first.empty())
      first = bytes;
    else
      EXPECT_EQ(bytes, first);
  }
}

}  // namespace same_file_end_to_end
