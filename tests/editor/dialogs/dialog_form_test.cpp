#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Pack.H>
#include <FL/Fl_Return_Button.H>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/dialogs/dialog.h"
#include "editor/dialogs/text_input.h"
#include "harness.h"

namespace {

struct FormEvents {
  std::vector<std::string> events;
};
FormEvents seen;

std::string joined(const char *const *values, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::string(i ? "|" : "") + values[i];
  return s;
}
void on_ok(Dialog *, const char *const *values, int count) {
  seen.events.push_back("ok " + joined(values, count));
}
void on_cancel(Dialog *) { seen.events.push_back("cancel"); }
void on_change(Dialog *, const char *const *values, int count, int character) {
  seen.events.push_back("change " + joined(values, count) + " " + std::to_string(character));
}
void on_navigate(Dialog *, int key, int state) {
  seen.events.push_back("navigate " + std::to_string(key) + " " + std::to_string(state));
}

class DialogForm : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::open_display());
    seen.events.clear();
    form = std::make_unique<Dialog>(500, 1, "Form");
  }
  void TearDown() override { form->hide(); }
  int key(int keysym, const std::string &text = "", int state = 0) {
    return gui::key(form.get(), keysym, text, state);
  }
  std::unique_ptr<Dialog> form;
};

TEST_F(DialogForm, GeometryAtConstructionAndAfterLayout) {
  EXPECT_EQ(form->w(), 500);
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
  EXPECT_EQ(form->ok_callback, nullptr);
  EXPECT_EQ(form->user_data(), nullptr);

  // "Duration": 6 pixels a character plus 40 from the left edge to the field.
  form->show_form("Duration", "10");
  gui::pump();
  EXPECT_EQ(form->field_pack->x(), 88);
  EXPECT_EQ(form->fields[0]->x(), 88);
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
  EXPECT_EQ(form->fields[2]->x(), 70);
  EXPECT_EQ(form->fields[1]->y(), 29);
  EXPECT_EQ(form->fields[2]->y(), 58);
  EXPECT_TRUE(form->fields[2]->visible());
  EXPECT_FALSE(form->fields[3]->visible());
  EXPECT_EQ(form->cancel_button->y(), 3 * 29 + 4);
}

TEST_F(DialogForm, EnterAnswersAsOk) {
  form->ok_callback = on_ok;
  form->show_form("Duration", "1");
  gui::type(form.get(), "25");
  key(FL_Enter, "\r");
  EXPECT_FALSE(form->shown());
  EXPECT_EQ(seen.events, (std::vector<std::string>{"ok 125"}));
  EXPECT_STREQ(form->values[0], "125");
}

TEST_F(DialogForm, OkSwitchesChangeNotificationOffOnlyWithAnOkCallback) {
  form->show_form("Find", "");
  form->fields[0]->notify_changes = true;
  gui::click(form.get(), form->ok_button->x() + 5, form->ok_button->y() + 5);
  EXPECT_FALSE(form->shown());
  EXPECT_TRUE(form->fields[0]->notify_changes);
  EXPECT_TRUE(seen.events.empty());
  form->ok_callback = on_ok;
  form->show_form("Find", "x");
  gui::click(form.get(), form->ok_button->x() + 5, form->ok_button->y() + 5);
  EXPECT_FALSE(form->fields[0]->notify_changes);
  EXPECT_EQ(seen.events, (std::vector<std::string>{"ok x"}));
}

TEST_F(DialogForm, CancelByButtonAndCtrlGInAnyField) {
  form->ok_callback = on_ok;
  form->cancel_callback = on_cancel;
  const char *labels[] = {"A", "B"};
  const char *values[] = {"1", "2"};
  form->show_form(labels, values, 2);
  gui::click(form.get(), form->cancel_button->x() + 5, form->cancel_button->y() + 5);
  EXPECT_FALSE(form->shown());
  form->show_form(labels, values, 2);
  Fl::focus(form->fields[1]);
  key('g', "\x07", FL_CTRL);
  EXPECT_FALSE(form->shown());
  EXPECT_EQ(seen.events, (std::vector<std::string>{"cancel", "cancel"}));
  // Cancel does not touch the notification flags.
  EXPECT_FALSE(form->fields[1]->notify_changes);
}

TEST_F(DialogForm, EscapeOnlyHides) {
  form->ok_callback = on_ok;
  form->cancel_callback = on_cancel;
  form->show_form("Value", "v");
  key(FL_Escape, "\x1b");
  EXPECT_FALSE(form->shown());
  EXPECT_TRUE(seen.events.empty());
}

TEST_F(DialogForm, CtrlGReachesNoOtherWindowsShortcut) {
  static int exported;
  exported = 0;
  Fl_Double_Window main_window(300, 100, "main");
  Fl_Button export_button(10, 10, 100, 25, "Export");
  export_button.shortcut(FL_CTRL + 'g');
  export_button.callback([](Fl_Widget *, void *) { ++exported; });
  main_window.end();
  main_window.show();
  form->cancel_callback = on_cancel;
  form->show_form("Value", "");
  key('g', "\x07", FL_CTRL);
  EXPECT_FALSE(form->shown());
  EXPECT_EQ(seen.events, (std::vector<std::string>{"cancel"}));
  EXPECT_EQ(exported, 0);
  main_window.hide();
}

TEST_F(DialogForm, ChangeAndNavigationReachTheCallbacks) {
  form->change_callback = on_change;
  form->navigate_callback = on_navigate;
  const char *labels[] = {"Search", "Other"};
  const char *values[] = {"", "o"};
  form->show_form(labels, values, 2);
  gui::type(form.get(), "ab");
  EXPECT_TRUE(seen.events.empty());  // notification starts off
  form->fields[0]->notify_changes = true;
  gui::type(form.get(), "c");
  key(FL_BackSpace, "\b");
  key(FL_Down);
  key('p', "\x10", FL_CTRL);
  EXPECT_EQ(seen.events, (std::vector<std::string>{"change abc|o 99", "change ab|o 8",
                                                   "navigate " + std::to_string(FL_Down) + " 0",
                                                   "navigate " + std::to_string(FL_Up) + " 0"}));
}

TEST_F(DialogForm, InputTypesFilterTheFields) {
  const int types[] = {FL_NORMAL_INPUT, FL_INT_INPUT, FL_FLOAT_INPUT};
  form->set_input_types(types, 3);
  const char *labels[] = {"Name", "Count", "Rate"};
  const char *values[] = {"", "", ""};
  form->show_form(labels, values, 3);
  for (int i = 0; i < 3; ++i) {
    Fl::focus(form->fields[i]);
    gui::type(form.get(), "x1.5e2");
  }
  EXPECT_STREQ(form->fields[0]->value(), "x1.5e2");
  EXPECT_STREQ(form->fields[1]->value(), "152");
  EXPECT_STREQ(form->fields[2]->value(), "1.5e2");
  // A single type goes to the first field.
  form->set_input_type(FL_INT_INPUT);
  EXPECT_EQ(form->fields[0]->input_type(), FL_INT_INPUT);
  EXPECT_EQ(form->fields[1]->input_type(), FL_INT_INPUT);
}

TEST_F(DialogForm, InformationLineIsEmptiedEachTimeTheFormShows) {
  form->show_form("Find", "");
  form->set_info("3 occurrences found");
  EXPECT_STREQ(form->info_box->label(), "3 occurrences found");
  form->hide();
  form->show_form("Find", "");
  EXPECT_STREQ(form->info(), "");
  EXPECT_STREQ(form->info_box->label(), "");
}

TEST_F(DialogForm, OkCallbackMayShowTheFormAgainAtOnce) {
  static int rounds;
  rounds = 0;
  form->ok_callback = [](Dialog *d, const char *const *values, int) {
    if (++rounds == 1) d->show_form("Again", values[0]);
  };
  form->show_form("First", "v");
  key(FL_Enter, "\r");
  EXPECT_TRUE(form->shown());
  EXPECT_STREQ(form->fields[0]->label(), "Again");
  EXPECT_STREQ(form->fields[0]->value(), "v");
  key(FL_Enter, "\r");
  EXPECT_FALSE(form->shown());
  EXPECT_EQ(rounds, 2);
}

}  // namespace
