// The canvas's keys, pop-ups and creation commands in the real main window: the prefix commands
// called as the menu calls them, the Emacs state at start-up and after the "Emacs keys" toggle, Ctrl
// with the arrows walking the tabs, the colour pop-up holding the tool bar's colours, the tool bar's
// creation buttons building a pathway, and the keys a new user presses in either shortcut set: the
// standard set's shortcuts reach the menu over the canvas, and a key held with Ctrl or Alt is never
// typed into a label.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "canvas_fixture.h"
#include "document/line.h"
#include "document/network.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/dialog.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_table.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor/dialogs/text_input.h"
#include "editor/shell/tool_bar.h"
#include "editor_fixture.h"
#include "harness.h"
#include "keys_support.h"
#include "network_files.h"

using keys_test::command_calls;
using keys_test::ctrl;
using keys_test::describe;
using keys_test::press;
using keys_test::RecordedCommands;

namespace {

// The tool-bar button with this tooltip.
Fl_Button *tool_button(Fl_Group *group, const std::string &tooltip) {
  return dynamic_cast<Fl_Button *>(gui::find_tooltipped(group, tooltip));
}

void click(MainWindow *r, const std::string &tooltip) {
  Fl_Button *b = tool_button(r->window, tooltip);
  ASSERT_NE(b, nullptr) << tooltip;
  gui::click(r->window, b->x() + b->w() / 2, b->y() + b->h() / 2);
}

// A preferences file with the Emacs keys preference "true" or "false".
std::string emacs_preferences(const char *preference) {
  return std::string("<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"x\" lastupdate=\"1\">\n") +
         "<pref emacs_keys=\"" + preference + "\">\n</plexaprefs>\n";
}

TEST(KeysInTheMainWindow, PrefixCommandsAsTheMenuCallsThem) {
  gui::EditorSession editor({}, emacs_preferences("true"));
  MainWindow *r = editor.record();
  RecordedCommands recorded;
  BioNetwork *canvas = editor.canvas();
  EXPECT_EQ(emacs_state, 1);
  const std::pair<std::string, int> second_keys[] = {{ctrl('s'), 5}, {ctrl('w'), 6}, {ctrl('c'), 11}};
  for (const auto &[text, index] : second_keys) {
    command_calls.clear();
    EXPECT_EQ(press(*canvas, 'x', ctrl('x'), FL_CTRL), 1);
    EXPECT_EQ(status_text(), "^X");
    EXPECT_EQ(press(*canvas, text[0] + 0x60, text, FL_CTRL), 1);
    ASSERT_EQ(command_calls.size(), 1u);
    EXPECT_EQ(command_calls[0].index, index);
    EXPECT_EQ(command_calls[0].data, &r->current_slot);
  }
  command_calls.clear();
  press(*canvas, FL_Escape, "\x1b", 0);
  press(*canvas, 'z', "z", 0);
  press(*canvas, FL_Escape, "\x1b", 0);
  press(*canvas, FL_Escape, "\x1b", 0);
  ASSERT_EQ(command_calls.size(), 2u);
  EXPECT_EQ(command_calls[0].index, 9);
  EXPECT_EQ(command_calls[0].data, &r->current_slot);
  // The help window is opened without user data.
  EXPECT_EQ(command_calls[1].index, 48);
  EXPECT_EQ(command_calls[1].data, nullptr);
}

// The canvas's prefixes follow the shortcut set: from the preference at start-up, and with the toggle.
TEST(KeysInTheMainWindow, PrefixesAtStartUpFollowThePreferenceAndTheToggle) {
  for (const char *preference : {"false", "true"}) {
    SCOPED_TRACE(preference);
    gui::EditorSession editor({}, emacs_preferences(preference));
    const bool on = preference[0] == 't';
    EXPECT_EQ(editor.record()->emacs_keys, on ? 1 : 0);
    EXPECT_EQ(emacs_state, on ? 1 : 0);
    RecordedCommands recorded;
    BioNetwork *canvas = editor.canvas();
    EXPECT_EQ(press(*canvas, 'x', ctrl('x'), FL_CTRL), on ? 1 : 0);
    press(*canvas, 's', ctrl('s'), FL_CTRL);
    ASSERT_EQ(command_calls.size(), on ? 1u : 0u);
    if (on) {
      EXPECT_EQ(command_calls[0].index, 5);
    }
  }
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  Fl_Callback *toggle = menu_table[kMenuEmacsKeys].callback();
  ASSERT_NE(toggle, nullptr);
  toggle(nullptr, &r->current_slot);
  EXPECT_EQ(emacs_state, 1);
  toggle(nullptr, &r->current_slot);
  EXPECT_EQ(emacs_state, 0);
  RecordedCommands recorded;
  BioNetwork *canvas = editor.canvas();
  EXPECT_EQ(press(*canvas, 'x', ctrl('x'), FL_CTRL), 0);
  EXPECT_EQ(press(*canvas, 's', ctrl('s'), FL_CTRL), 0);
  EXPECT_TRUE(command_calls.empty());
  EXPECT_EQ(emacs_state, 0);
}

TEST(KeysInTheMainWindow, CtrlArrowsWalkTheTabsEvenWithASelection) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  ASSERT_EQ(r->tab_bar->new_tab(nullptr), 1);
  ASSERT_EQ(r->tab_bar->new_tab(nullptr), 1);
  gui::pump();
  ASSERT_EQ(r->tab_bar->tab_count(), 3);
  BioNetwork *third = editor.canvas();
  EXPECT_EQ(third, r->tab_bar->tab(2)->canvas);
  third->new_node("n", 9, 67, 0);
  Node *node = third->network->nodes().front();
  keys_test::select(*third, {node});
  const float x = node->x;
  EXPECT_EQ(press(*third, FL_Right, "", FL_CTRL), 1);
  EXPECT_EQ(editor.canvas(), r->tab_bar->tab(0)->canvas);
  EXPECT_EQ(node->x, x);
  EXPECT_EQ(press(*editor.canvas(), FL_Left, "", FL_CTRL), 1);
  EXPECT_EQ(editor.canvas(), third);
  EXPECT_EQ(press(*third, FL_Left, "", FL_CTRL), 1);
  EXPECT_EQ(editor.canvas(), r->tab_bar->tab(1)->canvas);
  // Without Ctrl the arrow moves the selection.
  EXPECT_EQ(press(*third, FL_Right, "", 0), 1);
  EXPECT_EQ(node->x, x + 1);
}

TEST(KeysInTheMainWindow, TheColourPopUpHoldsTheToolBarsColours) {
  gui::EditorSession editor;
  std::vector<std::string> shown, offered;
  for (int i = 0; Node::menus[2][i].label(); ++i) {
    shown.push_back(Node::menus[2][i].label());
    EXPECT_EQ(Node::menus[2][i].callback(), nullptr);
    EXPECT_EQ(Node::menus[2][i].user_data(), colour_menu[i].user_data());
  }
  for (int i = 0; colour_menu[i].label(); ++i) offered.push_back(colour_menu[i].label());
  EXPECT_EQ(shown, offered);
  EXPECT_EQ(shown.size(), 19u);
  // The second item, "Custom", names an RGB colour of the element it pops up for.
  BioNetwork *canvas = editor.canvas();
  canvas->new_node("n", 9, 67, 0);
  Node *node = canvas->network->nodes().front();
  node->bg_color = 0xA0A0A000;
  gui::move(editor.window(), 300, 300);
  canvas->modifier_state = FL_CTRL;
  {
    keys_test::MenuAnswer answer(-1);
    canvas->popup_menu(300, 300, 300, 300, node, kind_node, nullptr, nullptr);
    EXPECT_TRUE(answer.answered());
  }
  EXPECT_STREQ(Node::menus[2][1].label(), "#a0a0a0");
  EXPECT_STREQ(Node::menus[2][0].label(), "Pick Color");
  // Down twice and Enter: "Custom" opens the colour chooser from the element's colour.
  static std::uint32_t asked = 0;
  canvas->colour_callback = [](std::uint32_t from) -> std::uint32_t {
    asked = from;
    return 0x11223300;
  };
  {
    // The keys that answered the last menu may have reached the canvas since: Ctrl again.
    canvas->modifier_state = FL_CTRL;
    keys_test::MenuAnswer answer(2);
    canvas->popup_menu(300, 300, 300, 300, node, kind_node, nullptr, nullptr);
  }
  EXPECT_EQ(asked, 0xA0A0A000u);
  EXPECT_EQ(node->bg_color, 0x11223300u);
}

// The menu's Tab shortcut, "Start simulation", reached from the canvas in either shortcut set and
// Emacs state; the canvas keeps the key even while the item is inactive, so Tab never moves the focus.
TEST(KeysInTheMainWindow, TabOverTheCanvasStartsTheSimulation) {
  static int started = 0;
  static void *started_with = nullptr;
  for (const char *preference : {"false", "true"}) {
    SCOPED_TRACE(preference);
    gui::EditorSession editor({}, emacs_preferences(preference));
    MainWindow *r = editor.record();
    BioNetwork *canvas = editor.canvas();
    Fl_Menu_Item *item = r->start_simulation_item;
    ASSERT_NE(item, nullptr);
    Fl_Callback *real = item->callback();
    void *real_data = item->user_data();
    item->callback([](Fl_Widget *, void *data) {
      ++started;
      started_with = data;
    });
    started = 0;
    for (int state : {1, 0}) {
      emacs_state = state;
      EXPECT_EQ(press(*canvas, FL_Tab, "\t", 0), 1);
    }
    EXPECT_EQ(started, 2);
    // The menu bar's own call: its user data, the main window's current slot.
    EXPECT_EQ(started_with, real_data);
    item->deactivate();
    EXPECT_EQ(press(*canvas, FL_Tab, "\t", 0), 1);
    EXPECT_EQ(started, 2);
    item->activate();
    item->callback(real, real_data);
    emacs_state = 1;
  }
}

TEST(KeysInTheMainWindow, TheToolBarBuildsAPathway) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *canvas = editor.canvas();
  click(r, "new reaction");
  EXPECT_EQ(keys_test::selection_names(*canvas), (std::vector<std::string>{"s", "p", "E"}));
  EXPECT_EQ(canvas->document().modified(), 1);
  // With the three nodes selected, no reaction is selected: nothing to add to.
  click(r, "add substrate");
  EXPECT_EQ(canvas->network->node_count(), 3);
  keys_test::select(*canvas, {keys_test::arc_named(*canvas->network, "s>p")});
  click(r, "add substrate");
  click(r, "add product");
  current_font_attribute = 0x4b;
  current_colour = 1;
  click(r, "new protein");
  click(r, "new molecule");
  click(r, "new gene");
  click(r, "new membrane receptor");
  click(r, "new complex");
  const std::vector<std::string> lines = describe(*canvas->network);
  auto has = [&lines](const std::string &start) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string &l) { return l.rfind(start, 0) == 0; });
  };
  for (const char *expected :
       {"s t13 bg3", "p t13 bg3", "E t9 bg247", "sub t13 bg3", "prod t13 bg3", "protein t9 bg247",
        "molecule t13 bg3", "gene t5 bg7", "receptor t17 bg207", "[A|B] t9 bg215", "s>p 0x110",
        "E>(s>p) 0x20", "sub>(s>p) 0x200", "prod>(s>p) 0x401"})
    EXPECT_TRUE(has(expected)) << expected;
  // The single nodes take the tool bar's style.
  Node *protein = keys_test::node_named(*canvas->network, "protein");
  EXPECT_EQ(static_cast<Line &>(*protein->label).child(0)->font, 0x4bu);
  EXPECT_EQ(static_cast<Line &>(*protein->label).child(0)->colour, 1u);
  // Nine steps, each undone alone.
  for (int i = 0; i < 9; ++i) canvas->undo();
  EXPECT_EQ(canvas->network->node_count(), 0);
}

// Two species, "AB" and "C", with room around them.
const char kNetwork[] = "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 60 60 0 7 9{AB}-]\n[S2 0 260 60 0 7 9{C}-]\n]\n";

// The pointer over the canvas, as the user's hand is: the canvas takes the keyboard focus.
void point_at_canvas(gui::EditorSession &editor) {
  editor.point_at_canvas();
  ASSERT_EQ(Fl::focus(), editor.canvas());
}

std::string label_of(BioNetwork *c, int index) {
  return static_cast<Line &>(*c->network->nodes()[index]->label).raw_text();
}

struct Step {
  const char *what;
  std::function<void()> before;  // prepares the canvas, when set
  int keysym;
  std::string text;
  int state;
  std::function<void()> check;
};

// Presses each step's key in the main window; the canvas has the focus.
void run_steps(gui::EditorSession &editor, const std::vector<Step> &steps) {
  for (const Step &s : steps) {
    SCOPED_TRACE(s.what);
    if (s.before) s.before();
    gui::key(editor.window(), s.keysym, s.text, s.state);
    gui::pump();
    s.check();
    // A key gone astray may have opened a question that the next keys would answer.
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(KeysInTheMainWindow, TheStandardSetReachesTheMenuFromTheStart) {
  gui::TempFolder files;
  const std::string path = files.write("two.net", kNetwork);
  gui::EditorSession editor({path});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  EXPECT_EQ(emacs_state, 0);
  point_at_canvas(editor);
  const std::string before = canvas_test::content_text(*c);
  const std::uint32_t loaded = c->document().journal().position();
  const std::vector<Step> steps = {
      {"Ctrl+A selects all", nullptr, 'a', "\x01", FL_CTRL,
       [&] {
         EXPECT_EQ(keys_test::selection_names(*c), (std::vector<std::string>{"AB", "C"}));
       }},
      {"Ctrl+C copies", nullptr, 'c', "\x03", FL_CTRL, [&] { EXPECT_EQ(c->network->node_count(), 2); }},
      {"Ctrl+V pastes", nullptr, 'v', "\x16", FL_CTRL,
       [&] {
         EXPECT_EQ(c->network->node_count(), 4);
         EXPECT_STREQ(r->window->label(), "two.net*");
       }},
      {"Ctrl+X cuts", nullptr, 'x', "\x18", FL_CTRL,
       [&] {
         EXPECT_EQ(c->network->node_count(), 2);
         EXPECT_EQ(emacs_state, 0);
       }},
      {"Ctrl+F asks for a reactant", nullptr, 'f', "\x06", FL_CTRL,
       [&] {
         ASSERT_NE(r->form, nullptr);
         EXPECT_TRUE(r->form->shown());
         EXPECT_STREQ(r->form->fields[0]->label(), "Search Reactant");
         r->form->hide();
       }},
      {"BackSpace rubs out in the label", [&] { keys_test::cursor_in(*c, c->network->nodes()[0], 1); },
       FL_BackSpace, "\b", 0, [&] { EXPECT_EQ(label_of(c, 0), "B"); }},
      {"Ctrl+- zooms out, the label unchanged", nullptr, '-', "-", FL_CTRL,
       [&] {
         EXPECT_FLOAT_EQ(c->zoom, 0.95f);
         EXPECT_EQ(label_of(c, 0), "B");
       }},
      {"Ctrl++ zooms in, the label unchanged", nullptr, '+', "+", FL_CTRL | FL_SHIFT,
       [&] {
         EXPECT_FLOAT_EQ(c->zoom, 1.0f);
         EXPECT_EQ(label_of(c, 0), "B");
       }},
      {"Alt+x is no text", nullptr, 'x', "x", FL_ALT, [&] { EXPECT_EQ(label_of(c, 0), "B"); }},
      {"a letter alone is typed", nullptr, 'z', "z", 0, [&] { EXPECT_EQ(label_of(c, 0), "zB"); }},
  };
  run_steps(editor, steps);
  // Back through the journal to the file as it was loaded.
  while (c->document().journal().position() > loaded) c->undo();
  EXPECT_EQ(canvas_test::content_text(*c), before);
}

TEST(KeysInTheMainWindow, TheEmacsSetHasItsPrefixesFromTheStart) {
  gui::TempFolder files;
  const std::string path = files.write("two.net", kNetwork);
  gui::EditorSession editor({path}, emacs_preferences("true"));
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  EXPECT_EQ(emacs_state, 1);
  point_at_canvas(editor);
  const std::string before = canvas_test::content_text(*c);
  const std::vector<Step> steps = {
      {"a letter is typed", [&] { keys_test::cursor_in(*c, c->network->nodes()[0], 1); }, 'q', "q", 0,
       [&] {
         EXPECT_EQ(label_of(c, 0), "AqB");
         EXPECT_STREQ(r->window->label(), "two.net*");
       }},
      {"Ctrl-X waits", nullptr, 'x', "\x18", FL_CTRL, [&] { EXPECT_EQ(emacs_state, 2); }},
      {"Ctrl-S saves", nullptr, 's', "\x13", FL_CTRL,
       [&] {
         EXPECT_NE(canvas_test::read_file(path).find("9{AqB}"), std::string::npos);
         EXPECT_STREQ(r->window->label(), "two.net");
       }},
      {"Ctrl+- undoes, the label unchanged by the key",
       [&] { keys_test::cursor_in(*c, c->network->nodes()[0], 1); }, '-', "-", FL_CTRL,
       [&] {
         EXPECT_EQ(label_of(c, 0), "AB");
         EXPECT_EQ(canvas_test::content_text(*c), before);
       }},
  };
  run_steps(editor, steps);
}

}  // namespace
