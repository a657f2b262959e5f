/*
 * Drives a TextInput inside a shown window with synthetic key and pointer events and checks its
 * text, its cursor (position) and anchor (mark), the hooks it calls and which keys it uses or
 * returns unused. Each key is a KeyStep (key code, typed text, modifier state) built by press,
 * ctrl_key or chars. send delivers steps through the window with gui::key, while answer calls the
 * field's own handle so the window never sees unused keys. start must run before keys in every
 * case: it sets the field's type, text and selection, gives it the focus and pumps events. Hook
 * calls land in a global vector that SetUp clears.
 */
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/dialogs/text_input.h"
#include "harness.h"

namespace {

// One key press: the key code, the text the key types (may be empty) and the modifier bits such as
// FL_SHIFT or FL_CTRL.
struct KeyStep {
  int keysym;
  std::string text;
  int state;
};
// text defaults to empty, so cursor keys type nothing; Backspace and Enter are given "\b" and "\r"
// explicitly by the callers.
KeyStep press(int keysym, int state = 0, std::string text = "") { return {keysym, std::move(text), state}; }
KeyStep ctrl_key(char letter, int more = 0) {
  // letter & 31 is the control character the letter types: 'a' (0x61) gives 1 and 'h' (0x68) gives
  // 8, the Backspace byte; more adds modifiers such as Shift.
  return {letter, std::string(1, static_cast<char>(letter & 31)), FL_CTRL | more};
}
std::vector<KeyStep> chars(const std::string &s) {
  std::vector<KeyStep> steps;
  // The key code is the byte taken as unsigned, so a byte from 0x80 is a code from 128 up rather
  // than a negative number.
  for (char c : s) steps.push_back({static_cast<unsigned char>(c), std::string(1, c), 0});
  return steps;
}
// Joins two step lists; a is taken by value so the left list is copied and extended.
std::vector<KeyStep> operator+(std::vector<KeyStep> a, const std::vector<KeyStep> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One recorded hook call: for 'c' a is the inserted flag and b the character, for 'n' a is the key
// and b the state, for 'x' both are zero. operator== lets EXPECT_EQ compare whole vectors of
// calls.
struct HookCall {
  char kind;  // 'c' change, 'x' cancel, 'n' navigation
  int a;
  int b;
  bool operator==(const HookCall &o) const { return kind == o.kind && a == o.a && b == o.b; }
};
// Global because the hooks are plain function pointers with nowhere else to write.
std::vector<HookCall> hook_calls;

void on_change(TextInput *, void *, int inserted, int character) {
  hook_calls.push_back({'c', inserted, character});
}
void on_cancel(TextInput *, void *) { hook_calls.push_back({'x', 0, 0}); }
void on_navigate(TextInput *, void *, int key, int state) { hook_calls.push_back({'n', key, state}); }

class TextInputKeys : public ::testing::Test {
 protected:
  // The field is created between the window's construction and end(), so it becomes the window's
  // child and goes when the window is destroyed; field is therefore a raw pointer.
  void SetUp() override {
    ASSERT_TRUE(gui::open_display());
    window = std::make_unique<Fl_Double_Window>(420, 200, "fields");
    field = new TextInput(60, 10, 340, 25, "Value");
    window->end();
    window->show();
    gui::wait_for_expose(window.get());
    gui::pump();
    // Cleared after the pumps so nothing from showing the window reaches a test's expectations.
    hook_calls.clear();
  }
  void TearDown() override {
    window->hide();
    // OPTION_ARROW_FOCUS is global to FLTK; KeysLeftToTheParents turns it on, and without this
    // reset later tests would see arrow keys give the focus away.
    Fl::option(Fl::OPTION_ARROW_FOCUS, false);
  }
  // Puts text in the field with the cursor and the anchor given, and the focus on it.
  void start(int type, const std::string &text, int cursor, int anchor) {
    // The type is set before the text so a number field is filled as that kind of field.
    field->type(static_cast<uchar>(type));
    field->value(text.c_str());
    field->position(cursor, anchor);
    Fl::focus(field);
    gui::pump();  // the field takes the column that Up and Down keep from the drawn cursor
  }
  // What the field answers for one key, without the window's own handling of unused keys.
  int answer(const KeyStep &s) {
    // Static because Fl::e_text keeps pointing at the buffer after answer returns.
    static std::string text;
    text = s.text;
    Fl::e_keysym = s.keysym;
    Fl::e_state = s.state;
    Fl::e_text = const_cast<char *>(text.c_str());
    Fl::e_length = static_cast<int>(text.size());
    // 1 means the field used the key, 0 that it left it to its parents.
    return field->handle(FL_KEYBOARD);
  }
  int send(const std::vector<KeyStep> &steps) {
    int used = 0;
    // Only the last key's result is returned, which the tests use with single-key lists.
    for (const KeyStep &s : steps) used = gui::key(window.get(), s.keysym, s.text, s.state);
    return used;
  }
  std::unique_ptr<Fl_Double_Window> window;
  TextInput *field = nullptr;
};

// One table row: cursor and anchor are the position and mark before the keys, result_cursor and
// result_anchor those expected after.
struct KeyCase {
  const char *what;
  int type;
  const char *text;
  int cursor, anchor;
  std::vector<KeyStep> steps;
  const char *result;
  int result_cursor, result_anchor;
};

TEST_F(TextInputKeys, TableOfKeySequences) {
  const int S = FL_SHIFT, C = FL_CTRL;
  const int ML = FL_MULTILINE_INPUT;
  // Groups replace the selection and put the cursor between the braces: "abcdef" with cursor 4 and
  // anchor 1 loses "bcd", gains "^{}", and the cursor lands at 1 + 2 = 3.
  const KeyCase cases[] = {
      // The additions: groups for subscripts and superscripts.
      {"Shift+Down in an empty field", FL_NORMAL_INPUT, "", 0, 0, {press(FL_Down, S)}, "_{}", 2, 2},
      {"then a digit", FL_NORMAL_INPUT, "", 0, 0, std::vector<KeyStep>{press(FL_Down, S)} + chars("2"),
       "_{2}", 3, 3},
      {"Shift+Up over a rightward selection",
       FL_NORMAL_INPUT,
       "abcdef",
       4,
       1,
       {press(FL_Up, S)},
       "a^{}ef",
       3,
       3},
      {"Shift+Up over a leftward selection",
       FL_NORMAL_INPUT,
       "abcdef",
       1,
       4,
       {press(FL_Up, S)},
       "a^{}ef",
       3,
       3},
      {"Shift+Ctrl+Down inserts nothing, moves to the line end",
       FL_NORMAL_INPUT,
       "abc",
       0,
       0,
       {press(FL_Down, S | C)},
       "abc",
       3,
       0},
      // Emacs-style keys.
      {"Ctrl+A to the line start", ML, "ab\ncdef", 5, 5, {ctrl_key('a')}, "ab\ncdef", 3, 3},
      {"Ctrl+Shift+A extends", ML, "ab\ncdef", 5, 5, {ctrl_key('a', S)}, "ab\ncdef", 3, 5},
      {"Ctrl+E to the line end", ML, "ab\ncdef", 0, 0, {ctrl_key('e')}, "ab\ncdef", 2, 2},
      {"Ctrl+B and Ctrl+F",
       FL_NORMAL_INPUT,
       "abc",
       1,
       1,
       {ctrl_key('f'), ctrl_key('f'), ctrl_key('b')},
       "abc",
       2,
       2},
      {"Ctrl+K to the line end", ML, "abc\ndef", 1, 1, {ctrl_key('k')}, "a\ndef", 1, 1},
      {"Ctrl+K with a selection", FL_NORMAL_INPUT, "abcdef", 1, 3, {ctrl_key('k')}, "adef", 1, 1},
      {"Ctrl+H deletes backwards", FL_NORMAL_INPUT, "abc", 2, 2, {{'h', "\b", C}}, "ac", 1, 1},
      // Standard editing keys.
      {"typing replaces the selection", FL_NORMAL_INPUT, "abcdef", 1, 5, chars("XY"), "aXYf", 3, 3},
      {"Backspace", FL_NORMAL_INPUT, "abc", 3, 3, {press(FL_BackSpace, 0, "\b")}, "ab", 2, 2},
      {"Backspace at the start", FL_NORMAL_INPUT, "abc", 0, 0, {press(FL_BackSpace, 0, "\b")}, "abc", 0, 0},
      {"Backspace over a selection",
       FL_NORMAL_INPUT,
       "abcdef",
       1,
       4,
       {press(FL_BackSpace, 0, "\b")},
       "aef",
       1,
       1},
      {"Ctrl+Backspace deletes the word",
       FL_NORMAL_INPUT,
       "one two",
       7,
       7,
       {press(FL_BackSpace, C, "\b")},
       "one ",
       4,
       4},
      {"Backspace steps over a whole UTF-8 character",
       FL_NORMAL_INPUT,
       "a\xc3\xa9",
       3,
       3,
       {press(FL_BackSpace, 0, "\b")},
       "a",
       1,
       1},
      {"Delete", FL_NORMAL_INPUT, "abc", 0, 0, {press(FL_Delete)}, "bc", 0, 0},
      {"Delete over a selection", FL_NORMAL_INPUT, "abcd", 3, 1, {press(FL_Delete)}, "ad", 1, 1},
      {"Ctrl+Delete to the word end", FL_NORMAL_INPUT, "one two", 4, 4, {press(FL_Delete, C)}, "one ", 4, 4},
      {"Left and Right",
       FL_NORMAL_INPUT,
       "abc",
       1,
       1,
       {press(FL_Right), press(FL_Right), press(FL_Left)},
       "abc",
       2,
       2},
      {"Shift+Left extends",
       FL_NORMAL_INPUT,
       "abc",
       3,
       3,
       {press(FL_Left, S), press(FL_Left, S)},
       "abc",
       1,
       3},
      {"Left collapses a selection", FL_NORMAL_INPUT, "abc", 3, 0, {press(FL_Left)}, "abc", 2, 2},
      {"Left over UTF-8",
       FL_NORMAL_INPUT,
       "\xc3\xa9t\xc3\xa9",
       5,
       5,
       {press(FL_Left), press(FL_Left)},
       "\xc3\xa9t\xc3\xa9",
       2,
       2},
      {"Ctrl+Left to the word start", FL_NORMAL_INPUT, "one two", 6, 6, {press(FL_Left, C)}, "one two", 4, 4},
      {"Ctrl+Right to the word end", FL_NORMAL_INPUT, "one two", 0, 0, {press(FL_Right, C)}, "one two", 3, 3},
      {"Home and End", FL_NORMAL_INPUT, "abc", 1, 1, {press(FL_End)}, "abc", 3, 3},
      {"Shift+Home extends", FL_NORMAL_INPUT, "abc", 2, 2, {press(FL_Home, S)}, "abc", 0, 2},
      {"Home in a multi-line field", ML, "ab\ncd", 4, 4, {press(FL_Home)}, "ab\ncd", 3, 3},
      {"Ctrl+Home and Ctrl+End", ML, "ab\ncd", 4, 4, {press(FL_Home, C)}, "ab\ncd", 0, 0},
      {"Ctrl+End", ML, "ab\ncd", 1, 1, {press(FL_End, C)}, "ab\ncd", 5, 5},
      {"Down keeps the column", ML, "abc\ndef", 1, 1, {press(FL_Down)}, "abc\ndef", 5, 5},
      {"Up keeps the column", ML, "abc\ndef", 6, 6, {press(FL_Up)}, "abc\ndef", 2, 2},
      {"Up on the first line", ML, "abc\ndef", 2, 2, {press(FL_Up)}, "abc\ndef", 2, 2},
      {"Ctrl+Up to the line start, then the previous",
       ML,
       "abc\ndef",
       6,
       6,
       {press(FL_Up, C), press(FL_Up, C)},
       "abc\ndef",
       0,
       0},
      {"Ctrl+Down to the line end, then the next",
       ML,
       "abc\ndef",
       0,
       0,
       {press(FL_Down, C), press(FL_Down, C)},
       "abc\ndef",
       7,
       7},
      {"Enter in a multi-line field", ML, "ab", 1, 1, {press(FL_Enter, 0, "\r")}, "a\nb", 2, 2},
      {"Ctrl+J types a line feed", FL_NORMAL_INPUT, "ab", 1, 1, {{'j', "\n", C}}, "a\nb", 2, 2},
      {"Ctrl+Z undoes typing", FL_NORMAL_INPUT, "ab", 2, 2, chars("cd") + std::vector<KeyStep>{ctrl_key('z')},
       "ab", 2, 2},
      // Number fields filter what is typed.
      {"integer: a sign only at the start", FL_INT_INPUT, "", 0, 0, chars("-1-2+"), "-12", 3, 3},
      {"integer: hexadecimal", FL_INT_INPUT, "", 0, 0, chars("0x1Fg"), "0x1F", 4, 4},
      {"integer: no point", FL_INT_INPUT, "", 0, 0, chars("1.5"), "15", 2, 2},
      {"float: exponents", FL_FLOAT_INPUT, "", 0, 0, chars("1.5e-3"), "1.5e-3", 6, 6},
      {"float: no letters", FL_FLOAT_INPUT, "", 0, 0, chars("2a"), "2", 1, 1},
      {"integer: control characters are not inserted", FL_INT_INPUT, "1", 1, 1, {{'j', "\n", C}}, "1", 1, 1},
  };
  for (const KeyCase &c : cases) {
    // Every row starts from its own text, type and selection, so rows do not depend on each other;
    // failures are tagged with what instead of a scoped trace.
    start(c.type, c.text, c.cursor, c.anchor);
    send(c.steps);
    EXPECT_STREQ(field->value(), c.result) << c.what;
    EXPECT_EQ(field->position(), c.result_cursor) << c.what;
    EXPECT_EQ(field->mark(), c.result_anchor) << c.what;
  }
}

TEST_F(TextInputKeys, ClipboardKeysRoundTrip) {
  gui::ClipboardLock lock;
  // Selects "hello" (0 to 5) so Ctrl+X cuts it.
  start(FL_NORMAL_INPUT, "hello world", 0, 5);
  send({ctrl_key('x')});
  EXPECT_STREQ(field->value(), " world");
  send({press(FL_End), ctrl_key('v')});
  EXPECT_STREQ(field->value(), " worldhello");
  field->position(0, 6);
  send({press(FL_Insert, FL_CTRL)});  // copy
  send({press(FL_End), press(FL_Insert, FL_SHIFT)});
  EXPECT_STREQ(field->value(), " worldhello world");
  field->position(0, 1);
  // Shift+Left from the end selects the last "d" and Shift+Delete cuts it, putting "d" on the
  // clipboard; the Ctrl+V after Home shows that.
  send({press(FL_End), press(FL_Left, FL_SHIFT), press(FL_Delete, FL_SHIFT)});  // cut
  EXPECT_STREQ(field->value(), " worldhello worl");
  send({press(FL_Home), ctrl_key('v')});
  EXPECT_STREQ(field->value(), "d worldhello worl");
  // Ctrl+K leaves the clipboard alone.
  send({press(FL_Home), ctrl_key('k'), ctrl_key('v')});
  // Ctrl+K from Home leaves the field empty, and the paste still gives the "d" cut earlier.
  EXPECT_STREQ(field->value(), "d");
}

TEST_F(TextInputKeys, HooksFollowTheTyping) {
  field->hook_data = this;
  field->change_hook = on_change;
  field->cancel_hook = on_cancel;
  field->navigation_hook = on_navigate;
  start(FL_NORMAL_INPUT, "", 0, 0);
  // Change notification is off after construction.
  send(chars("ab") + std::vector<KeyStep>{press(FL_BackSpace, 0, "\b")});
  EXPECT_TRUE(hook_calls.empty());
  field->notify_changes = true;
  send(chars("xy") + std::vector<KeyStep>{press(FL_BackSpace, 0, "\b"), press(FL_BackSpace, FL_CTRL, "\b")});
  // Both Backspace and Ctrl+Backspace report inserted 0 with character 8, the Backspace byte,
  // whatever they delete.
  EXPECT_EQ(hook_calls, (std::vector<HookCall>{{'c', 1, 'x'}, {'c', 1, 'y'}, {'c', 0, 8}, {'c', 0, 8}}));
  hook_calls.clear();
  // Bytes from 0x80 reach the hook as signed characters; keys that type nothing pass their key code.
  send({{0xe9, "\xe9", 0}});
  // 0xe9 is 233, which as a signed char is 233 - 256 = -23.
  EXPECT_EQ(hook_calls, (std::vector<HookCall>{{'c', 1, -23}}));
  hook_calls.clear();
  // Deletions other than Backspace, and groups, do not notify.
  send({press(FL_Delete), press(FL_Down, FL_SHIFT), {'h', "\b", FL_CTRL}});
  EXPECT_TRUE(hook_calls.empty());

  // Navigation keys: the state of Up and Down carries Shift, Page keys only the other modifiers.
  EXPECT_EQ(send({press(FL_Up)}), 1);
  send({press(FL_Down, FL_SHIFT | FL_CTRL), press(FL_Page_Up, FL_SHIFT | FL_ALT), press(FL_Page_Down)});
  // Ctrl+N and Ctrl+P reach the hook as Down and Up with state 0, yet the field returns 0 for
  // them.
  EXPECT_EQ(send({ctrl_key('n')}), 0);  // left to the parents
  EXPECT_EQ(send({ctrl_key('p')}), 0);
  EXPECT_EQ(hook_calls, (std::vector<HookCall>{{'n', FL_Up, 0},
                                               {'n', FL_Down, FL_SHIFT | FL_CTRL},
                                               {'n', FL_Page_Up, FL_ALT},
                                               {'n', FL_Page_Down, 0},
                                               {'n', FL_Down, 0},
                                               {'n', FL_Up, 0}}));
  hook_calls.clear();
  // Ctrl+G calls the cancel hook and is still left unused.
  EXPECT_EQ(send({ctrl_key('g')}), 0);
  EXPECT_EQ(hook_calls, (std::vector<HookCall>{{'x', 0, 0}}));
  // The number fields never call the change hook.
  hook_calls.clear();
  // The same field, hooks still set, now as an integer field.
  start(FL_INT_INPUT, "", 0, 0);
  send(chars("12"));
  EXPECT_TRUE(hook_calls.empty());
}

TEST_F(TextInputKeys, KeysLeftToTheParents) {
  start(FL_NORMAL_INPUT, "abc", 3, 3);
  // Each key must come back unused and change nothing.
  for (const KeyStep &s :
       {ctrl_key('g'), press(FL_Enter, 0, "\r"), press(FL_Tab, 0, "\t"), press(FL_Escape, 0, "\x1b"),
        KeyStep{'a', "a", FL_ALT}, KeyStep{'k', "k", FL_ALT}, press(FL_Left, FL_ALT), press(FL_F + 2),
        press(FL_Delete, FL_ALT), press(FL_Tab, FL_SHIFT, "\t")}) {
    EXPECT_EQ(answer(s), 0) << "key " << s.keysym << " state " << s.state;
  }
  EXPECT_STREQ(field->value(), "abc");
  // A cursor key that cannot move is used up, unless the arrow keys move the focus.
  EXPECT_EQ(answer(press(FL_Right)), 1);
  EXPECT_EQ(answer(press(FL_Up)), 1);
  // With the option on, Right and Down at the end return 0; Left can still move, so it is used.
  Fl::option(Fl::OPTION_ARROW_FOCUS, true);
  EXPECT_EQ(answer(press(FL_Right)), 0);
  EXPECT_EQ(answer(press(FL_Down)), 0);
  EXPECT_EQ(answer(press(FL_Left)), 1);
}

TEST_F(TextInputKeys, TabIsTypedOnlyInMultiLineFieldsWithoutTabNavigation) {
  start(FL_MULTILINE_INPUT, "ab", 1, 1);
  // Tab navigation is on by default, so Tab is left to the parents even in a multi-line field.
  EXPECT_EQ(answer(press(FL_Tab, 0, "\t")), 0);
  field->tab_nav(0);
  EXPECT_EQ(answer(press(FL_Tab, 0, "\t")), 1);
  EXPECT_STREQ(field->value(), "a\tb");
  // Right after focus by Tab selected everything, Tab only collapses the selection.
  field->position(field->size(), 0);
  // The selection 0 to 3 collapses to the cursor at 3 and no tab is inserted.
  EXPECT_EQ(answer(press(FL_Tab, 0, "\t")), 1);
  EXPECT_STREQ(field->value(), "a\tb");
  EXPECT_EQ(field->mark(), 3);
  field->tab_nav(1);
}

TEST_F(TextInputKeys, EnterWithTheEnterFlagSelectsAllAndCallsBack) {
  // Static so the capture-free lambda can count it while converting to a plain callback pointer.
  static int callbacks;
  callbacks = 0;
  field->when(FL_WHEN_ENTER_KEY_ALWAYS);
  field->callback([](Fl_Widget *, void *) { ++callbacks; });
  start(FL_NORMAL_INPUT, "abc", 1, 1);
  // Keypad Enter also counts as Enter: it calls back once and selects everything, cursor 3 and
  // anchor 0.
  EXPECT_EQ(send({press(FL_KP_Enter, 0, "\r")}), 1);
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(field->position(), 3);
  EXPECT_EQ(field->mark(), 0);
  field->when(FL_WHEN_ENTER_KEY);  // only when changed
  EXPECT_EQ(send({press(FL_Enter, 0, "\r")}), 1);
  EXPECT_EQ(callbacks, 1);
  // Enter left all of "abc" selected, so typing "d" replaces it, and the changed field then calls
  // back.
  send(chars("d") + std::vector<KeyStep>{press(FL_Enter, 0, "\r")});
  EXPECT_EQ(callbacks, 2);
  EXPECT_STREQ(field->value(), "d");
}

TEST_F(TextInputKeys, ReadOnlyFieldRefusesEditsButCopies) {
  gui::ClipboardLock lock;
  start(FL_NORMAL_OUTPUT, "fixed", 0, 5);
  for (const KeyStep &s : chars("x") + std::vector<KeyStep>{press(FL_BackSpace, 0, "\b"),
                                                            press(FL_Delete),
                                                            ctrl_key('x'),
                                                            ctrl_key('k'),
                                                            ctrl_key('z'),
                                                            press(FL_Down, FL_SHIFT),
                                                            press(FL_Insert),
                                                            {'h', "\b", FL_CTRL}}) {
    // A read-only field uses each of these keys, so none reach the parents, yet the text stays as
    // it was.
    EXPECT_EQ(send({s}), 1) << "key " << s.keysym;
  }
  EXPECT_STREQ(field->value(), "fixed");
  // Ctrl+C copies the selected "fixed" (0 to 5 from start), which the paste into the fresh
  // editable field then shows.
  send({ctrl_key('c')});
  start(FL_NORMAL_INPUT, "", 0, 0);
  send({ctrl_key('v')});
  EXPECT_STREQ(field->value(), "fixed");
}

TEST_F(TextInputKeys, SelectAllAndFocusByKey) {
  start(FL_NORMAL_INPUT, "answer", 2, 2);
  EXPECT_EQ(field->kf_select_all(), 1);
  EXPECT_EQ(field->position(), 0);
  EXPECT_EQ(field->mark(), 6);
  // Focus brought by Tab selects the whole text with the cursor at the end.
  Fl::focus(nullptr);
  // The FL_FOCUS handling reads the last key, so setting it to Tab makes the focus count as
  // brought by Tab.
  Fl::e_keysym = FL_Tab;
  field->position(1, 1);
  field->take_focus();
  field->handle(FL_FOCUS);
  EXPECT_EQ(field->position(), 6);
  EXPECT_EQ(field->mark(), 0);
}

TEST_F(TextInputKeys, PointerPlacesTheCursorAndDragSelects) {
  start(FL_NORMAL_INPUT, "abcdefghij", 0, 0);
  gui::pump();
  // Far right of the text: the cursor goes to the end.
  gui::click(window.get(), 390, 20);
  EXPECT_EQ(field->position(), 10);
  // x = 64 is just inside the field's left edge, so the drag from there to 390 selects the whole
  // text.
  gui::press(window.get(), 64, 20);
  gui::drag(window.get(), 390, 20);
  gui::release(window.get(), 390, 20);
  EXPECT_EQ(field->mark(), 0);
  EXPECT_EQ(field->position(), 10);
  // A click inside the selection places the cursor there.
  Fl::dnd_text_ops(1);
  gui::click(window.get(), 390, 20);
  EXPECT_EQ(field->position(), field->mark());
}

// A drag of selected text that leaves its own field (which never sees the drag enter it) gives the
// field back its selection and the focus, whatever an earlier drag over another field kept.
TEST_F(TextInputKeys, DragLeavingItsSourceKeepsTheSourceFocus) {
  // Reopens the window as the current group so the two new fields become its children.
  window->begin();
  auto *other = new TextInput(60, 60, 340, 25, "Other");
  auto *bystander = new TextInput(60, 110, 340, 25, "Third");
  window->end();
  gui::pump();
  Fl::dnd_text_ops(1);
  // An earlier drag passed over the other field while the third one had the focus.
  Fl::focus(bystander);
  // Enter then leave on the other field with no drop, while the bystander keeps the focus.
  other->handle(FL_DND_ENTER);
  other->handle(FL_DND_LEAVE);
  ASSERT_EQ(Fl::focus(), bystander);

  // The whole text selected, cursor 10 and anchor 0.
  start(FL_NORMAL_INPUT, "abcdefghij", 10, 0);
  gui::press(window.get(), 100, 20);  // inside the selection: the press may start a drag
  ASSERT_EQ(field->position(), 10);
  Fl::pushed(nullptr);  // no button held: the drag ends as soon as it starts
  Fl::event_is_click(0);
  // FL_DRAG with no button held starts and ends the drag at once, after which the field sees only
  // FL_DND_LEAVE.
  field->handle(FL_DRAG);
  field->handle(FL_DND_LEAVE);
  EXPECT_EQ(Fl::focus(), field);
  EXPECT_EQ(field->position(), 10);
  EXPECT_EQ(field->mark(), 0);
}

}  // namespace
