/*
 * Tests the Dialog form's layout and the life of a use. begin installs a Dialog::Use whose ok,
 * cancel, change and navigate handlers write lines into the global seen log, and show_form lays
 * out and shows the fields. However the form closes, the use must end through one of ok or cancel,
 * once. SetUp gives each test a fresh 500-pixel form and an empty log; the tests drive the form
 * with the harness's keys and clicks, then compare the logged lines.
 */
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Pack.H>
#include <FL/Fl_Return_Button.H>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/dialogs/dialog.h"
#include "editor/dialogs/text_input.h"
#include "harness.h"

namespace {

// The log is global because the handler lambdas in reporting_use capture nothing and can reach it
// only this way.
struct FormEvents {
  std::vector<std::string> events;
};
FormEvents seen;

// Joins the field values with "|". For example, {"ab", "o"} gives "ab|o", and a count of 0 gives
// "".
std::string joined(const char *const *values, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::string(i ? "|" : "") + values[i];
  return s;
}

// A use whose every handler reports into seen.
Dialog::Use reporting_use() {
  Dialog::Use use;
  // Each handler logs its kind and the values it got; change also logs the character code, so
  // typing 'a' into an empty first field next to "o" logs "change a|o 97".
  use.ok = [](const char *const *values, int count) { seen.events.push_back("ok " + joined(values, count)); };
  use.cancel = [] { seen.events.push_back("cancel"); };
  use.change = [](const char *const *values, int count, int character) {
    seen.events.push_back("change " + joined(values, count) + " " + std::to_string(character));
  };
  use.navigate = [](int key, int state) {
    seen.events.push_back("navigate " + std::to_string(key) + " " + std::to_string(state));
  };
  return use;
}

Dialog::Use ok_and_cancel_use() {
  Dialog::Use use = reporting_use();
  // Without change and navigate handlers, the form leaves notify_changes off, so typing reports
  // nothing (ChangeAndNavigationReachTheHandlers checks this).
  use.change = nullptr;
  use.navigate = nullptr;
  return use;
}

class DialogForm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::open_display());
    seen.events.clear();
    form = std::make_unique<Dialog>(500, 1, "Form");
  }
  // hide ends any use still open through its cancel handler. That line lands in seen after the
  // test's checks, and the next SetUp clears it.
  void TearDown() override { form->hide(); }
  int key(int keysym, const std::string &text = "", int state = 0) {
    return gui::key(form.get(), keysym, text, state);
  }
  std::unique_ptr<Dialog> form;
};

TEST_F(DialogForm, GeometryAtConstructionAndAfterLayout) {
  EXPECT_EQ(form->w(), 500);
  // One 29-pixel field row plus 33 pixels for the button strip; with three fields the height
  // becomes 3 * 29 + 33.
  EXPECT_EQ(form->h(), 29 + 33);
  EXPECT_TRUE(form->modal());
  EXPECT_EQ(form->field_pack->x(), 200);
  EXPECT_EQ(form->field_pack->w(), 290);
  EXPECT_EQ(form->cancel_button->x(), 10);
  EXPECT_EQ(form->ok_button->x(), 410);
  EXPECT_EQ(form->ok_button->y(), 33);
  EXPECT_STREQ(form->fields[0]->label(), "l1 ");
  EXPECT_TRUE(form->fields[0]->visible());
  EXPECT_FALSE(form->fields[1]->visible());
  EXPECT_EQ(form->fields[0]->labeltype(), FL_EMBOSSED_LABEL);
  EXPECT_EQ(form->ok_button->labeltype(), FL_EMBOSSED_LABEL);
  EXPECT_FALSE(form->in_use());
  EXPECT_EQ(form->user_data(), nullptr);

  // "Duration": 6 pixels a character plus 40 from the left edge to the field.
  form->show_form("Duration", "10");
  gui::pump();
  // "Duration" has 8 characters: 8 * 6 + 40 = 88.
  EXPECT_EQ(form->field_pack->x(), 88);
  EXPECT_EQ(form->fields[0]->x(), 88);
  // The 290-pixel field plus the 48 pixels of label plus 50 gives 388. OK sits at 298, and the
  // info box is 188 wide, starting at 100.
  EXPECT_EQ(form->w(), 290 + 48 + 50);
  EXPECT_EQ(form->h(), 62);
  EXPECT_EQ(form->ok_button->x(), 290 + 48 - 40);
  EXPECT_EQ(form->info_box->x(), 100);
  EXPECT_EQ(form->info_box->w(), 290 + 48 - 150);
  EXPECT_STREQ(form->fields[0]->label(), "Duration");
  EXPECT_STREQ(form->fields[0]->value(), "10");
  EXPECT_TRUE(form->shown());

  const char *labels[] = {"Name", "Count", "Rate"};
  const char *values[] = {"a", "1", "0.5"};
  form->show_form(labels, values, 3);
  gui::pump();
  EXPECT_EQ(form->h(), 3 * 29 + 33);
  // The longest label, "Count", has 5 characters: 5 * 6 + 40 = 70. All fields share the pack's x.
  EXPECT_EQ(form->fields[2]->x(), 70);
  EXPECT_EQ(form->fields[1]->y(), 29);
  EXPECT_EQ(form->fields[2]->y(), 58);
  EXPECT_TRUE(form->fields[2]->visible());
  EXPECT_FALSE(form->fields[3]->visible());
  // 3 * 29 + 4 = 91, four pixels below the last row.
  EXPECT_EQ(form->cancel_button->y(), 3 * 29 + 4);
}

TEST_F(DialogForm, EnterAnswersAsOk) {
  form->begin(ok_and_cancel_use());
  form->show_form("Duration", "1");
  // The preset "1" is not selected, so the typed "25" is appended and gives 125 rather than
  // replacing it.
  gui::type(form.get(), "25");
  key(FL_Enter, "\r");
  EXPECT_FALSE(form->shown());
  EXPECT_EQ(seen.events, (std::vector<std::string>{"ok 125"}));
  // values still holds the answered text after the form has hidden.
  EXPECT_STREQ(form->values[0], "125");
  EXPECT_FALSE(form->in_use());
}

// However the form closes, the use ends once, by its ok or its cancel handler, and leaves nothing
// behind: the fields no longer report, and typing in them afterwards reaches no handler.
TEST_F(DialogForm, EveryWayOutEndsTheUse) {
  struct Case {
    const char *what;
    std::function<void(Dialog *)> close;
    const char *ended;
    // Only the last case leaves a use in place: the empty one whose begin ended the old use.
    bool next_in_use = false;
  };
  const Case cases[] = {
      {"Ok", [](Dialog *d) { gui::click(d, d->ok_button->x() + 5, d->ok_button->y() + 5); }, "ok x"},
      {"Return", [](Dialog *d) { gui::key(d, FL_Enter, "\r"); }, "ok x"},
      {"Cancel", [](Dialog *d) { gui::click(d, d->cancel_button->x() + 5, d->cancel_button->y() + 5); },
       "cancel"},
      {"Ctrl+G", [](Dialog *d) { gui::key(d, 'g', "\x07", FL_CTRL); }, "cancel"},
      {"Escape", [](Dialog *d) { gui::key(d, FL_Escape, "\x1b"); }, "cancel"},
      {"the window's close request", [](Dialog *d) { Fl::handle(FL_CLOSE, d); }, "cancel"},
      {"hide()", [](Dialog *d) { d->hide(); }, "cancel"},
      {"the next use", [](Dialog *d) { d->begin(Dialog::Use()); }, "cancel", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    seen.events.clear();
    form->begin(reporting_use());
    EXPECT_TRUE(form->in_use());
    EXPECT_TRUE(form->fields[0]->notify_changes);
    form->show_form("Find", "");
    // Logs "change x 120"; 120 is the character code of 'x'.
    gui::type(form.get(), "x");
    c.close(form.get());
    EXPECT_FALSE(form->shown());
    EXPECT_EQ(form->in_use(), c.next_in_use);
    EXPECT_FALSE(form->fields[0]->notify_changes);
    EXPECT_EQ(seen.events, (std::vector<std::string>{"change x 120", c.ended}));
    // Shown again: its keys and buttons reach none of the old handlers.
    seen.events.clear();
    // In the "next use" case the empty Use has no handlers, so Enter still hides the form without
    // logging anything.
    form->show_form("Other", "");
    gui::type(form.get(), "y");
    key(FL_Up);
    key(FL_Enter, "\r");
    EXPECT_FALSE(form->shown());
    EXPECT_TRUE(seen.events.empty());
  }
}

TEST_F(DialogForm, CancelByButtonAndCtrlGInAnyField) {
  const char *labels[] = {"A", "B"};
  const char *values[] = {"1", "2"};
  form->begin(ok_and_cancel_use());
  form->show_form(labels, values, 2);
  gui::click(form.get(), form->cancel_button->x() + 5, form->cancel_button->y() + 5);
  EXPECT_FALSE(form->shown());
  form->begin(ok_and_cancel_use());
  form->show_form(labels, values, 2);
  // With the focus in the second field, Ctrl+G must still cancel: it works from any field, not
  // only the first.
  Fl::focus(form->fields[1]);
  key('g', "\x07", FL_CTRL);
  EXPECT_FALSE(form->shown());
  EXPECT_EQ(seen.events, (std::vector<std::string>{"cancel", "cancel"}));
}

// Ctrl+G is used up by the Cancel it makes: the menu shortcut of the window beneath (Export to SVG in
// the standard set) stays untouched, wherever the pointer is and whatever has the focus in the form.
TEST_F(DialogForm, CtrlGReachesNoOtherWindowsShortcut) {
  // Static so the captureless button callback can count without a capture; it is reset because it
  // keeps its value across runs.
  static int exported;
  exported = 0;
  Fl_Double_Window main_window(300, 100, "main");
  Fl_Button export_button(10, 10, 100, 25, "Export");
  export_button.shortcut(FL_CTRL + 'g');
  export_button.callback([](Fl_Widget *, void *) { ++exported; });
  main_window.end();
  main_window.show();
  for (const bool on_button : {false, true}) {
    SCOPED_TRACE(on_button ? "focus on a button" : "focus in the field");
    seen.events.clear();
    // The pointer was last seen over the other window: the form opens under it without a move.
    gui::move(&main_window, 20, 20);
    form->begin(ok_and_cancel_use());
    form->show_form("Value", "");
    // In the second pass the key reaches a button rather than a field, and the form must still
    // consume it.
    if (on_button) Fl::focus(form->ok_button);
    key('g', "\x07", FL_CTRL);
    EXPECT_FALSE(form->shown());
    EXPECT_EQ(seen.events, (std::vector<std::string>{"cancel"}));
    EXPECT_EQ(exported, 0);
  }
  main_window.hide();
}

TEST_F(DialogForm, ChangeAndNavigationReachTheHandlers) {
  const char *labels[] = {"Search", "Other"};
  const char *values[] = {"", "o"};
  // Without a change handler the fields do not report.
  form->begin(ok_and_cancel_use());
  form->show_form(labels, values, 2);
  EXPECT_FALSE(form->fields[0]->notify_changes);
  gui::type(form.get(), "ab");
  EXPECT_TRUE(seen.events.empty());
  form->begin(reporting_use());
  EXPECT_EQ(seen.events, (std::vector<std::string>{"cancel"}));  // the earlier use, ended
  seen.events.clear();
  form->show_form(labels, values, 2);
  gui::type(form.get(), "abc");
  key(FL_BackSpace, "\b");
  key(FL_Down);
  // Ctrl+P is logged as FL_Up with state 0, without the Ctrl flag, as the expected lines show.
  key('p', "\x10", FL_CTRL);
  // Backspace logs character 8 together with the text left after the key, "ab|o".
  EXPECT_EQ(seen.events,
            (std::vector<std::string>{"change a|o 97", "change ab|o 98", "change abc|o 99", "change ab|o 8",
                                      "navigate " + std::to_string(FL_Down) + " 0",
                                      "navigate " + std::to_string(FL_Up) + " 0"}));
}

// A handler that closes the form from inside (here the change handler hiding it) ends the use while
// it runs: nothing of it is called again, and the form is clean.
TEST_F(DialogForm, AHandlerMayEndItsOwnUse) {
  Dialog::Use use = reporting_use();
  Dialog *d = form.get();
  // The handler captures d so that it can hide the form during its own change call.
  use.change = [d](const char *const *, int, int) {
    seen.events.push_back("change, then hide");
    d->hide();
  };
  form->begin(std::move(use));
  form->show_form("Find", "");
  gui::type(form.get(), "a");
  EXPECT_FALSE(form->shown());
  EXPECT_FALSE(form->in_use());
  // cancel runs once after the hide, and no further change call follows.
  EXPECT_EQ(seen.events, (std::vector<std::string>{"change, then hide", "cancel"}));
}

TEST_F(DialogForm, InputTypesFilterTheFields) {
  const int types[] = {FL_NORMAL_INPUT, FL_INT_INPUT, FL_FLOAT_INPUT};
  form->set_input_types(types, 3);
  const char *labels[] = {"Name", "Count", "Rate"};
  const char *values[] = {"", "", ""};
  form->show_form(labels, values, 3);
  for (int i = 0; i < 3; ++i) {
    Fl::focus(form->fields[i]);
    // The same text goes into each field. The integer field keeps only the digits, 152, and the
    // float field keeps 1.5e2.
    gui::type(form.get(), "x1.5e2");
  }
  EXPECT_STREQ(form->fields[0]->value(), "x1.5e2");
  EXPECT_STREQ(form->fields[1]->value(), "152");
  EXPECT_STREQ(form->fields[2]->value(), "1.5e2");
  // A single type goes to the first field.
  form->set_input_type(FL_INT_INPUT);
  EXPECT_EQ(form->fields[0]->input_type(), FL_INT_INPUT);
  // fields[1] already had the integer type from set_input_types above. This shows the single type
  // leaves the other fields as they were.
  EXPECT_EQ(form->fields[1]->input_type(), FL_INT_INPUT);
  // A new use starts with text fields.
  form->begin(Dialog::Use());
  // Each begin resets every field to plain text.
  EXPECT_EQ(form->fields[0]->input_type(), FL_NORMAL_INPUT);
  EXPECT_EQ(form->fields[1]->input_type(), FL_NORMAL_INPUT);
}

TEST_F(DialogForm, InformationLineIsEmptiedEachTimeTheFormShows) {
  form->show_form("Find", "");
  form->set_info("3 occurrences found");
  EXPECT_STREQ(form->info_box->label(), "3 occurrences found");
  form->hide();
  form->show_form("Find", "");
  // Showing the form again empties both info() and the box's label.
  EXPECT_STREQ(form->info(), "");
  EXPECT_STREQ(form->info_box->label(), "");
}

TEST_F(DialogForm, AnOkHandlerMayBeginTheNextUseAtOnce) {
  // Static because again.ok captures nothing and still has to count.
  static int rounds;
  rounds = 0;
  Dialog *d = form.get();
  Dialog::Use first;
  first.ok = [d](const char *const *values, int) {
    ++rounds;
    // The use has ended before ok runs, which is what lets the handler begin another at once.
    EXPECT_FALSE(d->in_use());
    Dialog::Use again;
    again.ok = [](const char *const *, int) { ++rounds; };
    d->begin(std::move(again));
    // The first answer, "v", becomes the preset of the next form.
    d->show_form("Again", values[0]);
  };
  form->begin(std::move(first));
  form->show_form("First", "v");
  key(FL_Enter, "\r");
  // The form is still shown because the ok handler showed it again.
  EXPECT_TRUE(form->shown());
  EXPECT_TRUE(form->in_use());
  EXPECT_STREQ(form->fields[0]->label(), "Again");
  EXPECT_STREQ(form->fields[0]->value(), "v");
  key(FL_Enter, "\r");
  EXPECT_FALSE(form->shown());
  EXPECT_EQ(rounds, 2);
}

}  // namespace
