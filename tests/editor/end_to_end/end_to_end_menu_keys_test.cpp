// Keys pressed in an open menu with the pointer off it, on the viridane executable driven with
// xdotool: BackSpace, Shift+Tab, and Tab then Up from the last title killed the editor there (the
// toolkit's menu stepped back through a menu numbered -1). Every kind of menu the editor opens: the
// menu bar (its first and its last title), the tool bar's font and size lists, a node's pop-up menu.
#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Bar.H>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "commands_support.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor_fixture.h"
#include "end_to_end_support.h"
#include "harness.h"
#include "network_files.h"
#include "window_spots.h"

namespace end_to_end_menu_keys_test {

using namespace std::chrono_literals;
using e2e::centre;
using e2e::PrivateDisplay;
using e2e::Program;
using e2e::Spot;
using e2e::xdotool;

// Where each menu opens, and a place off every menu: the same start-up in this process.
struct Places {
  Spot file_menu, help_menu, face_list, size_list, node, off;
};

Places places(const std::string &file) {
  gui::EditorSession editor({file});
  MainWindow *r = editor.record();
  Places p;
  if (Fl_Menu_Bar *bar = commands::menu_bar(editor.window())) {
    p.file_menu = {bar->x() + 12, bar->y() + bar->h() / 2};
    // The toolkit lays the titles out from 3 pixels in, each its text's width and 16 more.
    int x = bar->x() + 3;
    for (const Fl_Menu_Item *m = bar->menu()->first(); m && m->text; m = m->next()) {
      const int w = m->measure(nullptr, bar) + 16;
      p.help_menu = {x + w / 2, p.file_menu.y};
      x += w;
    }
  }
  p.face_list = centre(r->face_choice);
  p.size_list = centre(r->size_choice);
  BioNetwork *c = editor.canvas();
  p.node = e2e::beside_label(c, c->network->nodes()[0]);
  p.off = {c->x() + c->w() - 60, c->y() + c->h() - 60};
  return p;
}

TEST(EndToEndMenuKeys, KeysThatStepBackWithThePointerOffAMenuLeaveTheEditorAlive) {
  ASSERT_TRUE(gui::open_display());  // for measuring where the menus are
  gui::TempFolder files;
  const std::string net = files.write(
      "menus.net", "# Plexa: 1.2\n[N2 0 2 0 0\n[S1 1 80 80 0 7 9{Alpha}-%]\n[S2 1 260 80 0 7 9{Beta}-%]]\n");
  const Places at = places(net);
  ASSERT_GT(at.file_menu.y, 0);
  PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile;
  Program viridane(d, profile.path(), {net});
  const std::string window = e2e::wait_for_window(d, net);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(e2e::wait_until_idle(display, viridane)) << "the window was not drawn";
  ASSERT_TRUE(e2e::focus(d, window));
  const std::vector<std::string> closed = e2e::shown_windows(d);
  const std::string move = "mousemove --sync --window " + window + " ";

  const struct Menu {
    const char *what;
    Spot spot;
    int button;
  } menus[] = {{"the File menu", at.file_menu, 1},
               {"the Help menu", at.help_menu, 1},
               {"the font list", at.face_list, 1},
               {"the size list", at.size_list, 1},
               {"a node's pop-up menu", at.node, 3}};
  // The button stays down while the menu is open: however slowly the machine takes the events, the
  // press is no click that a late release would turn into a choice.
  const auto open = [&](const Menu &menu) {
    xdotool(d, move + menu.spot.str() + " mousedown " + std::to_string(menu.button));
    return e2e::poll_until([&] { return e2e::shown_windows(d).size() > closed.size(); });
  };
  for (const Menu &menu : menus)
    for (const char *key :
         {"BackSpace", "shift+Tab", "Tab", "ctrl+BackSpace", "ISO_Left_Tab", "Tab Up", "Up"}) {
      SCOPED_TRACE(std::string(menu.what) + ", " + key);
      ASSERT_TRUE(open(menu)) << "no menu opened";
      xdotool(d, move + at.off.str());
      xdotool(d, std::string("key ") + key);
      // Escape still closes the menu, and the editor is there to take it.
      xdotool(d, "key Escape");
      xdotool(d, "mouseup " + std::to_string(menu.button));
      EXPECT_TRUE(e2e::poll_until([&] { return e2e::shown_windows(d) == closed || !viridane.running(); }));
      ASSERT_TRUE(viridane.running());
      // The canvas takes a press of the same button soon after the last one for its second click: one
      // of another button on the empty canvas keeps the next pop-up press a press of its own.
      xdotool(d, "click 1");
      ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
    }
  // Letters still choose in an open menu: "q" is the File menu's Quit.
  ASSERT_TRUE(open(menus[0]));
  xdotool(d, move + at.off.str());
  xdotool(d, "key BackSpace");
  xdotool(d, "key q");
  xdotool(d, "mouseup 1");
  EXPECT_EQ(viridane.exit_code(120s), 0);
}

}  // namespace end_to_end_menu_keys_test
