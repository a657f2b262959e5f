#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/dialogs/dialog.h"
#include "editor/dialogs/text_input.h"
#include "query_script.h"
#include "query_window.h"

namespace {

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
      EXPECT_EQ(ui->query->input->mark(), c.default_yes ? 3 : 2);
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
      {"Enter", false, script::modal_key(FL_Enter, "\r"), true},
  };
  for (BoxCase &c : cases) {
    ui->record.default_yes = c.default_yes;
    std::string message;
    const bool yes = ask({[&] {
                            Fl_Window *box = Fl::modal();
                            ASSERT_NE(box, nullptr);
                            for (int i = 0; i < box->children(); ++i) {
                              const char *l = box->child(i)->label();
                              if (l && std::strstr(l, "still quit")) message = l;
                            }
                          },
                          c.answer});
    EXPECT_EQ(yes, c.yes) << c.what;
    EXPECT_EQ(message, "Modified network, still quit ?") << c.what;
    EXPECT_FALSE(ui->query->visible());
  }
}

}  // namespace
