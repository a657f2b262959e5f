/*
 * Tests ask_yes_no in both of its forms. On the dialog line, the answer is typed over a
 * preselected Yes or No. In a choice box, used when smart_dialog is off, Enter presses the default
 * button. The tests also check that a new question leaves the earlier search question's handlers
 * silent, counted through stray_calls, and that closing a modified tab or quitting follows the
 * box's default under Enter.
 */
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Return_Button.H>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/canvas/bio_network.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/dialogs/dialog.h"
#include "editor/dialogs/text_input.h"
#include "editor/shell/main_window.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor_fixture.h"
#include "query_script.h"
#include "query_window.h"

namespace {

// Counts calls that reach the handlers of a question that has already ended; SetUp resets it.
int stray_calls = 0;

class YesNo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::open_display());
    ui = std::make_unique<QueryWindow>();
    stray_calls = 0;
  }
  bool ask(std::vector<ModalScript::Step> steps) {
    ModalScript script(std::move(steps));
    // The script is set up before the call so its steps answer the question. The line shows the
    // first two strings joined, "Modified network, still quit [y/n]: ", and the box shows the
    // first and third, "Modified network, still quit ?".
    return ask_yes_no("Modified network, still quit", "[y/n]: ", "?", &ui->record);
  }
  std::unique_ptr<QueryWindow> ui;
};

struct LineCase {
  const char *what;
  bool default_yes;
  std::vector<std::string> typed;  // "\r" Enter, "\b" Backspace, "^G" Ctrl+G, else text
  bool yes;
};

TEST_F(YesNo, OnTheDialogLine) {
  const LineCase cases[] = {
      {"Enter at once, default no", false, {"\r"}, false},
      {"Enter at once, default yes", true, {"\r"}, true},
      {"y then Enter", false, {"y", "\r"}, true},
      {"Y then Enter", false, {"Y", "\r"}, true},
      {"Yes typed", false, {"Yes", "\r"}, true},
      {"n over a default yes", true, {"n", "\r"}, false},
      {"nothing left, default yes", true, {"\b", "\r"}, false},
      {"other text", false, {"ok", "\r"}, false},
      {"Ctrl+G, default yes", true, {"^G"}, false},
  };
  Fl_Window *w = ui->win();
  for (const LineCase &c : cases) {
    ui->record.default_yes = c.default_yes;
    // An earlier question's handlers (a search's, say) end with it.
    bool earlier_over = false;
    {
      ModalScript script({script::type(w, "A"), script::key(w, FL_Down), script::ctrl_g(w)});
      Query::Use use;
      // earlier_over is false while the search runs, so only calls made after it ended are
      // counted.
      use.change = [&](const char *) { stray_calls += earlier_over; };
      use.navigate = [&](int, int) { stray_calls += earlier_over; };
      ui->query->ask(w, "Search Reactant: ", Query::incremental_mode, nullptr, nullptr, true, false,
                     std::move(use));
    }
    earlier_over = true;
    std::vector<ModalScript::Step> steps;
    steps.push_back([&] {
      EXPECT_TRUE(ui->query->visible()) << c.what;
      EXPECT_STREQ(ui->query->input->label(), "Modified network, still quit [y/n]: ");
      EXPECT_STREQ(ui->query->input->value(), c.default_yes ? "Yes" : "No");
      EXPECT_EQ(ui->query->input->position(), 0);  // preselected: the first key replaces it
      // The mark spans all of "Yes" (3) or "No" (2), so the first key replaces the word. In the
      // "nothing left" case, Backspace deletes it, and the empty answer reads as no even over a
      // default of yes.
      EXPECT_EQ(ui->query->input->mark(), c.default_yes ? 3 : 2);
      // This Down would reach the search's navigate handler if its use had lived on.
      gui::key(w, FL_Down);
    });
    for (const std::string &t : c.typed) {
      if (t == "\r")
        steps.push_back(script::enter(w));
      else if (t == "\b")
        steps.push_back(script::backspace(w));
      else if (t == "^G")
        steps.push_back(script::ctrl_g(w));
      else
        steps.push_back(script::type(w, t));
    }
    EXPECT_EQ(ask(std::move(steps)), c.yes) << c.what;
    EXPECT_FALSE(ui->query->visible()) << c.what;
    EXPECT_EQ(stray_calls, 0) << c.what;
  }
}

// The box's default button (the one Enter presses) keeps the work unless yes is asked for by default.
TEST_F(YesNo, InAChoiceBox) {
  ui->record.smart_dialog = 0;
  struct BoxCase {
    const char *what;
    bool default_yes;
    ModalScript::Step answer;
    bool yes;
  } cases[] = {
      {"OK", false, script::modal_click("OK"), true},
      {"Cancel", true, script::modal_click("Cancel"), false},
      {"Escape", true, script::modal_key(FL_Escape, "\x1b"), false},
      {"Enter, default no", false, script::modal_key(FL_Enter, "\r"), false},
      {"Enter, default yes", true, script::modal_key(FL_Enter, "\r"), true},
  };
  for (BoxCase &c : cases) {
    ui->record.default_yes = c.default_yes;
    std::string message, default_button;
    const bool yes = ask({[&] {
                            Fl_Window *box = Fl::modal();
                            ASSERT_NE(box, nullptr);
                            for (int i = 0; i < box->children(); ++i) {
                              const char *l = box->child(i)->label();
                              if (l && std::strstr(l, "still quit")) message = l;
                              // The Fl_Return_Button is the one Enter presses, so its label names
                              // the default answer.
                              if (dynamic_cast<Fl_Return_Button *>(box->child(i)))
                                default_button = l ? l : "";
                            }
                            // The buttons stand as they always did: OK, then Cancel on the right.
                            Fl_Button *ok = script::modal_button("OK"),
                                      *cancel = script::modal_button("Cancel");
                            ASSERT_TRUE(ok && cancel);
                            EXPECT_LT(ok->x(), cancel->x());
                          },
                          c.answer});
    EXPECT_EQ(yes, c.yes) << c.what;
    EXPECT_EQ(message, "Modified network, still quit ?") << c.what;
    // OK is the default only when default_yes is set; otherwise Enter presses Cancel.
    EXPECT_EQ(default_button, c.default_yes ? "OK" : "Cancel") << c.what;
    EXPECT_FALSE(ui->query->visible());
  }
}

// Return on the box of a modified network's question: the tab stays and the editor goes on, unless
// yes is asked for by default.
TEST(YesNoModified, ReturnKeepsTheWorkUnlessYesIsTheDefault) {
  const auto enter = [](Fl_Window *box) { gui::key(box, FL_Enter, "\r"); };
  for (bool default_yes : {false, true}) {
    SCOPED_TRACE(default_yes ? "default yes" : "default no");
    gui::EditorSession editor;  // a fresh profile: questions in a box
    MainWindow *r = editor.record();
    ASSERT_FALSE(r->smart_dialog);
    r->default_yes = default_yes;
    // This adds a second tab; closing it with yes leaves one tab, keeping it leaves two.
    r->tab_bar->new_tab(nullptr);
    r->current()->mark_modified();
    {
      gui::ModalScript answers({enter});
      TabBtn::close_cb(nullptr, r->current_tab);
      ASSERT_EQ(answers.handled(), 1);
      EXPECT_EQ(answers.texts().front(), "Modified network, still close ?");
    }
    EXPECT_EQ(r->tab_bar->tab_count(), default_yes ? 1 : 2);
    r->current()->mark_modified();
    {
      gui::ModalScript answers({enter});
      quit_cb(nullptr, &r->current_slot);
      ASSERT_EQ(answers.handled(), 1);
      EXPECT_EQ(answers.texts().front(), "Modified network, still quit ?");
    }
    // 0 when the quit went ahead, -1 when the answer kept the editor running.
    EXPECT_EQ(gui::EditorSession::exit_code(), default_yes ? 0 : -1);
  }
}

}  // namespace
