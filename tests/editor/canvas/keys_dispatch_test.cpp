// The canvas's key dispatcher: every key of the idle, Ctrl-X, Escape and Emacs-off tables, the prefix
// state machine shared by all canvases, Num Lock and other lock bits, control codes and accented
// letters in each state, the modifier keys themselves, and the current field's keys that leave the
// prefix alone.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/line.h"
#include "document/status.h"
#include "editor/commands/menu_table.h"
#include "harness.h"
#include "keys_support.h"

using canvas_test::CanvasWindow;
using canvas_test::StatusLog;
using canvas_test::WorkFolder;
using keys_test::command_calls;
using keys_test::ctrl;
using keys_test::press;

namespace {

// What a key did besides calling a command.
enum Effect { kNothing, kScrolled, kTyped };

class KeyDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::open_display());
    saved_state_ = emacs_state;
    // Which menu callbacks the dispatcher calls, with what user data.
    recorded_ = std::make_unique<keys_test::RecordedCommands>();
    window_ = std::make_unique<CanvasWindow>();
    window_->show();
  }
  void TearDown() override {
    recorded_.reset();
    emacs_state = saved_state_;
  }
  BioNetwork &canvas() { return window_->canvas(); }
  Network &net() { return *canvas().network; }

  // A node "ab" with the text cursor before its "b".
  Line *cursor_in_label() {
    canvas().load_text("", false);
    Node *node = canvas_test::add_node(net(), "ab", 9, 100, 60);
    auto *label = static_cast<Line *>(node->label.get());
    label->set_cursor(label->child(1));
    label->child(1)->set_selected(true);
    canvas().selection = {label->child(1)};
    canvas().edited_line = label;
    canvas().edit_mode = 2;
    EXPECT_TRUE(canvas().journal_snapshot());
    return label;
  }

  WorkFolder folder_;
  std::unique_ptr<CanvasWindow> window_;
  std::unique_ptr<keys_test::RecordedCommands> recorded_;
  std::int32_t saved_state_ = 1;
};

struct KeyRow {
  int state;  // emacs_state before the key
  int keysym;
  std::string text;
  int event_state;
  int answer;
  int state_after;
  const char *status;  // status line afterwards; null: cleared
  int command;         // index into menu_callbacks, -1 none
  Effect effect;
};

std::string describe(const KeyRow &r) {
  char text[160];
  std::snprintf(text, sizeof text, "state %d, keysym 0x%x, text \"%s\" (%zu), event state 0x%x", r.state,
                r.keysym, r.text.c_str(), r.text.size(), r.event_state);
  return text;
}

constexpr int kNumLock = FL_NUM_LOCK;

TEST_F(KeyDispatch, EveryKeyOfTheTablesInEachState) {
  const std::string accented = "\xc3\xa9";  // e acute as the toolkit types it, in UTF-8: a negative key code
  const std::vector<KeyRow> rows = {
      // Idle: the prefixes.
      {1, 'x', ctrl('x'), FL_CTRL, 1, 2, "^X", -1, kNothing},
      {1, 'x', ctrl('x'), FL_CTRL | kNumLock, 0, 1, nullptr, -1, kNothing},
      {1, 'x', ctrl('x'), FL_CTRL | FL_SHIFT, 0, 1, nullptr, -1, kNothing},
      {1, 'x', ctrl('x'), FL_CTRL | FL_BUTTON1, 0, 1, nullptr, -1, kNothing},
      {1, FL_Escape, "\x1b", 0, 1, 3, "Esc-", -1, kNothing},
      {1, FL_Escape, "\x1b", kNumLock, 0, 1, nullptr, -1, kNothing},
      {1, FL_Escape, "\x1b", FL_SHIFT, 0, 1, nullptr, -1, kNothing},
      // Ctrl+Escape goes to the selection (here the text cursor, which it keeps in its line).
      {1, FL_Escape, "\x1b", FL_CTRL, 1, 1, nullptr, -1, kNothing},
      // Control codes without Ctrl alone are left to the toolkit.
      {1, FL_BackSpace, "\b", 0, 0, 1, nullptr, -1, kNothing},
      // Tab, which the toolkit would spend on moving the focus, is offered to the window's shortcuts
      // (none in this window) and kept.
      {1, FL_Tab, "\t", 0, 1, 1, nullptr, -1, kNothing},
      {1, FL_Enter, "\r", 0, 0, 1, nullptr, -1, kNothing},
      {1, 'b', ctrl('b'), FL_CTRL | kNumLock, 0, 1, nullptr, -1, kNothing},
      // An accented letter is text: it goes into the label that has the text cursor.
      {1, 0xe9, accented, 0, 1, 1, nullptr, -1, kTyped},
      {1, 0xe9, accented, FL_SHIFT, 1, 1, nullptr, -1, kTyped},
      // With Ctrl alone it is no text: it reaches the label as a key, which the label ignores.
      {1, 0xe9, accented, FL_CTRL, 0, 1, nullptr, -1, kNothing},
      // Idle: the Emacs motion keys scroll even with a selection.
      {1, 'b', ctrl('b'), FL_CTRL, 1, 1, nullptr, -1, kScrolled},
      {1, 'f', ctrl('f'), FL_CTRL, 1, 1, nullptr, -1, kScrolled},
      {1, 'n', ctrl('n'), FL_CTRL, 1, 1, nullptr, -1, kScrolled},
      {1, 'p', ctrl('p'), FL_CTRL, 1, 1, nullptr, -1, kScrolled},
      {1, 'v', ctrl('v'), FL_CTRL, 1, 1, nullptr, -1, kScrolled},
      {1, '=', "=", FL_CTRL, 1, 1, nullptr, 13, kNothing},
      {1, '=', "=", 0, 1, 1, nullptr, -1, kTyped},
      {1, 'q', "q", 0, 1, 1, nullptr, -1, kTyped},
      {1, '-', "-", FL_CTRL, 0, 1, nullptr, -1, kNothing},
      {1, 'q', "q", FL_ALT, 0, 1, nullptr, -1, kNothing},
      // Other Ctrl letters go to the label (Ctrl-A moves the cursor to the start).
      {1, 'a', ctrl('a'), FL_CTRL, 1, 1, nullptr, -1, kNothing},
      {1, FL_Home, "", 0, 1, 1, nullptr, -1, kScrolled},
      {1, FL_End, "", 0, 1, 1, nullptr, -1, kScrolled},
      {1, FL_Page_Up, "", 0, 1, 1, nullptr, -1, kScrolled},
      {1, FL_Page_Down, "", 0, 1, 1, nullptr, -1, kScrolled},
      // The modifier keys themselves: unused, and the prefix waits on.
      {2, FL_Shift_L, "", FL_SHIFT, 0, 2, "^X", -1, kNothing},
      {2, FL_Control_R, "", FL_CTRL, 0, 2, "^X", -1, kNothing},
      {3, FL_Alt_L, "", FL_ALT, 0, 3, "Esc-", -1, kNothing},
      {3, FL_Meta_R, "", FL_META, 0, 3, "Esc-", -1, kNothing},
      // Ctrl-X then the second key.
      {2, 'c', ctrl('c'), FL_CTRL, 1, 1, "^X", 11, kNothing},
      {2, 'd', ctrl('d'), FL_CTRL, 1, 1, "^X", 29, kNothing},
      {2, 'f', ctrl('f'), FL_CTRL, 1, 1, "^X", 1, kNothing},
      {2, 'i', ctrl('i'), FL_CTRL, 1, 1, "^X", 3, kNothing},
      {2, FL_Tab, "\t", 0, 1, 1, "^X", 3, kNothing},
      {2, 'p', ctrl('p'), FL_CTRL, 1, 1, "^X", 4, kNothing},
      {2, 'r', ctrl('r'), FL_CTRL, 1, 1, "^X", 0, kNothing},
      {2, 's', ctrl('s'), FL_CTRL, 1, 1, "^X", 5, kNothing},
      {2, 'v', ctrl('v'), FL_CTRL, 1, 1, "^X", 2, kNothing},
      {2, 'w', ctrl('w'), FL_CTRL, 1, 1, "^X", 6, kNothing},
      // The code decides, whatever the modifiers: Num Lock does not spoil a second key.
      {2, 's', ctrl('s'), FL_CTRL | kNumLock, 1, 1, "^X", 5, kNothing},
      {2, 's', "s", 0, 1, 1, "Invalid keyboard command", -1, kNothing},
      {2, 0xe9, accented, 0, 1, 1, "Invalid keyboard command", -1, kNothing},
      {2, 'x', ctrl('x'), FL_CTRL, 1, 1, "Invalid keyboard command", -1, kNothing},
      // Escape then the second key.
      {3, FL_Escape, "\x1b", 0, 1, 1, "Esc-", 48, kNothing},
      {3, '+', "+", FL_SHIFT, 1, 1, "Esc-", 25, kNothing},
      {3, '=', "=", 0, 1, 1, "Esc-", 25, kNothing},
      {3, '-', "-", 0, 1, 1, "Esc-", 26, kNothing},
      {3, '0', "0", 0, 1, 1, "Esc-", 27, kNothing},
      {3, '<', "<", FL_SHIFT, 1, 1, "Esc-", -1, kScrolled},
      {3, '>', ">", FL_SHIFT, 1, 1, "Esc-", -1, kScrolled},
      {3, 'd', "d", 0, 1, 1, "Esc-", 19, kNothing},
      {3, 'k', "k", 0, 1, 1, "Esc-", 17, kNothing},
      {3, 's', "s", 0, 1, 1, "Esc-", 10, kNothing},
      {3, 'v', "v", 0, 1, 1, "Esc-", -1, kScrolled},
      {3, 'z', "z", 0, 1, 1, "Esc-", 9, kNothing},
      {3, 'x', "x", 0, 1, 1, "Invalid keyboard command", -1, kNothing},
      {3, 0xe9, accented, 0, 1, 1, "Invalid keyboard command", -1, kNothing},
      {3, 'D', "D", FL_SHIFT, 1, 1, "Invalid keyboard command", -1, kNothing},
      // Emacs keys off: no prefixes, and control codes and accented letters reach the label.
      {0, 'x', ctrl('x'), FL_CTRL, 0, 0, nullptr, -1, kNothing},
      {0, FL_Escape, "\x1b", 0, 1, 0, nullptr, -1, kNothing},
      {0, FL_BackSpace, "\b", 0, 1, 0, nullptr, -1, kTyped},
      {0, 0xe9, accented, 0, 1, 0, nullptr, -1, kTyped},
      {0, 'q', "q", 0, 1, 0, nullptr, -1, kTyped},
      // A character typed with Ctrl or Alt held is not text: it is left to the menu's shortcuts.
      {0, '=', "=", FL_CTRL, 0, 0, nullptr, -1, kNothing},
      {0, '-', "-", FL_CTRL, 0, 0, nullptr, -1, kNothing},
      {0, '+', "+", FL_CTRL | FL_SHIFT, 0, 0, nullptr, -1, kNothing},
      {0, 'q', "q", FL_ALT, 0, 0, nullptr, -1, kNothing},
      {0, 'b', ctrl('b'), FL_CTRL, 1, 0, nullptr, -1, kNothing},
      {0, FL_Home, "", 0, 1, 0, nullptr, -1, kScrolled},
  };
  StatusLog log;
  for (const KeyRow &r : rows) {
    SCOPED_TRACE(describe(r));
    Line *label = cursor_in_label();
    const std::string text_before = label->raw_text();
    net().x = net().y = -40;
    command_calls.clear();
    emacs_state = r.state;
    status_message(r.state == 2 ? "^X" : r.state == 3 ? "Esc-" : "left over");
    EXPECT_EQ(press(canvas(), r.keysym, r.text, r.event_state), r.answer);
    EXPECT_EQ(emacs_state, r.state_after);
    EXPECT_EQ(status_text(), std::string(r.status ? r.status : ""));
    if (r.command >= 0) {
      // As the menu calls it: the current-slot address, except for the help window.
      ASSERT_EQ(command_calls.size(), 1u);
      EXPECT_EQ(command_calls[0].index, r.command);
      EXPECT_EQ(command_calls[0].data, nullptr);
    } else {
      EXPECT_TRUE(command_calls.empty());
    }
    EXPECT_EQ(net().x != -40 || net().y != -40, r.effect == kScrolled);
    EXPECT_EQ(label->raw_text() != text_before, r.effect == kTyped) << label->raw_text();
  }
}

TEST_F(KeyDispatch, ThePrefixIsSharedByEveryCanvas) {
  CanvasWindow other;
  other.show();
  emacs_state = 1;
  press(canvas(), 'x', ctrl('x'), FL_CTRL);
  EXPECT_EQ(emacs_state, 2);
  EXPECT_EQ(press(other.canvas(), 's', ctrl('s'), FL_CTRL), 1);
  ASSERT_EQ(command_calls.size(), 1u);
  EXPECT_EQ(command_calls[0].index, 5);
  EXPECT_EQ(emacs_state, 1);
}

TEST_F(KeyDispatch, TheCurrentFieldTakesEveryKeyAndLeavesThePrefixAlone) {
  canvas().load_text("", false);
  Node *s = canvas_test::add_node(net(), "S", 13, 60, 100);
  Node *p = canvas_test::add_node(net(), "P", 13, 260, 100);
  Arque *reaction = s->add_arc(p, kArcReaction);
  reaction->show_kinetics(false);
  net().set_layout_dirty();
  net().draw(0, 0, false);
  ASSERT_TRUE(canvas().journal_snapshot());
  canvas().current_field = static_cast<Line *>(reaction->label.get());
  for (int state : {1, 2, 3}) {
    SCOPED_TRACE(state);
    emacs_state = state;
    // An arrow moves the field; Ctrl-X or Escape would otherwise be prefixes or commands.
    EXPECT_EQ(press(canvas(), FL_Right, "", 0), 1);
    EXPECT_EQ(press(canvas(), 'x', ctrl('x'), FL_CTRL), 0);
    EXPECT_EQ(press(canvas(), 's', ctrl('s'), FL_CTRL), 0);
    EXPECT_EQ(emacs_state, state);
    EXPECT_TRUE(command_calls.empty());
  }
  EXPECT_EQ(reaction->label->x, 3.0f);
}

}  // namespace
