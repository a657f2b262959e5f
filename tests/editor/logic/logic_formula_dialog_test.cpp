// The formula dialog and the wait window on their own: layout, the species lists of a session, the
// insertions into the formula field, and what Ok and Cancel hand on.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/logic/formula_input.h"
#include "editor/logic/gate_session.h"
#include "editor/dialogs/please_wait.h"
#include "harness.h"
#include "logic_test_support.h"

namespace {

using logic::entries_of;

struct Result {
  int calls = 0;
  std::string formula, output;
};
Result last_result;

void remember_result(FormulaInput *, const char *formula, const char *output) {
  ++last_result.calls;
  last_result.formula = formula;
  last_result.output = output;
}

Fl_Button *button_labelled(FormulaInput &dialog, const char *label) {
  return dynamic_cast<Fl_Button *>(gui::find_labelled(&dialog, label));
}

}  // namespace

TEST(FormulaDialog, LayoutOfTheWindows) {
  ASSERT_TRUE(gui::open_display());
  FormulaInput dialog(640);
  EXPECT_EQ(dialog.w(), 655);
  EXPECT_EQ(dialog.h(), 107);
  EXPECT_TRUE(dialog.modal());
  struct Row {
    const char *label;
    int x, y, w, h;
    const char *tooltip;
    bool embossed;
  };
  const Row rows[] = {
      {"&Output: ", 80, 8, 215, 25, "Output metabolites", true},
      {"&Input: ", 350, 8, 215, 25, "Input metabolites", true},
      {"+", 575, 8, 12, 25, "OR", false},
      {".", 589, 8, 12, 25, "AND", false},
      {"!", 603, 8, 12, 25, "NOT", false},
      {"(", 617, 8, 12, 25, nullptr, false},
      {")", 631, 8, 12, 25, nullptr, false},
      {"Formula: ", 80, 41, 565, 25, nullptr, true},
      {"Ok", 565, 74, 80, 25, nullptr, true},
      {"Cancel", 10, 74, 80, 25, nullptr, true},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.label);
    Fl_Widget *w = gui::find_labelled(&dialog, row.label);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x(), row.x);
    EXPECT_EQ(w->y(), row.y);
    EXPECT_EQ(w->w(), row.w);
    EXPECT_EQ(w->h(), row.h);
    EXPECT_STREQ(w->tooltip(), row.tooltip);
    EXPECT_EQ(w->labeltype() == FL_EMBOSSED_LABEL, row.embossed);
  }
  EXPECT_EQ(dialog.formula_field->type(), FL_NORMAL_INPUT);
  EXPECT_TRUE(entries_of(dialog.input_choice).empty());
  EXPECT_TRUE(entries_of(dialog.output_choice).empty());

  PleaseWait wait(300);
  EXPECT_EQ(wait.w(), 300);
  EXPECT_EQ(wait.h(), 40);
  EXPECT_TRUE(wait.modal());
  EXPECT_EQ(wait.message->w(), 300);
  EXPECT_EQ(wait.message->labelsize(), 16);
  EXPECT_EQ(wait.message->align(), FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  EXPECT_EQ(wait.message->labeltype(), FL_EMBOSSED_LABEL);
}

TEST(FormulaDialog, SpeciesListsFollowTheSession) {
  ASSERT_TRUE(gui::open_display());
  FormulaInput dialog(640);
  {
    GateSession session(logic::data("logic_roles.xml").c_str());
    dialog.set_species(&session);
    // Species of a reversible reaction are in both lists; the others by their role.
    EXPECT_EQ(entries_of(dialog.input_choice),
              (std::vector<std::string>{"R1", "R2", "glucose 6P", "noname"}));
    EXPECT_EQ(entries_of(dialog.output_choice), (std::vector<std::string>{"R1", "R2", "a&b", "noname"}));
    EXPECT_STREQ(dialog.output_choice->text(), "R1");
    dialog.set_species(nullptr);
  }
  EXPECT_TRUE(entries_of(dialog.input_choice).empty());
  EXPECT_TRUE(entries_of(dialog.output_choice).empty());

  // A model without catalysed reactions: empty choices.
  logic::ScratchFolder folder;
  const std::string plain = folder.write(
      "plain.xml",
      "<listOfReactions>\n<reaction id=\"r\">\n<listOfReactants>\n</listOfReactants>\n</reaction>\n"
      "</listOfReactions>\n");
  GateSession session(plain.c_str());
  ASSERT_TRUE(session.model_loaded);
  dialog.set_species(&session);
  EXPECT_TRUE(entries_of(dialog.input_choice).empty());
  EXPECT_EQ(dialog.output_choice->mvalue()->text, nullptr);
  dialog.set_species(nullptr);
}

TEST(FormulaDialog, InsertionsReplaceTheSelection) {
  ASSERT_TRUE(gui::open_display());
  GateSession session(logic::data("logic_roles.xml").c_str());
  FormulaInput dialog(640);
  dialog.set_species(&session);
  dialog.show();
  gui::wait_for_expose(&dialog);
  Fl_Input *field = dialog.formula_field;

  // The species chosen at the end of "A." goes in quoted.
  field->value("A.");
  field->position(2, 2);
  dialog.input_choice->value(2);
  dialog.input_choice->do_callback();
  EXPECT_STREQ(field->value(), "A.'glucose 6P'");
  EXPECT_EQ(field->position(), 14);
  EXPECT_EQ(field->mark(), 14);

  struct Case {
    const char *start;
    int position, mark;
    const char *button;
    const char *result;
    int cursor;
  };
  const Case cases[] = {
      {"A.B", 0, 3, "!", "!", 1},     // the selection goes
      {"A.B", 2, 0, "(", "(B", 1},    // whichever end the cursor is at
      {"A.B", 3, 3, "+", "A.B+", 4},  // at the cursor without a selection
      {"A+B", 1, 2, ".", "A.B", 2},  {"(A.B", 4, 4, ")", "(A.B)", 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.button);
    field->value(c.start);
    field->position(c.position, c.mark);
    // A real click on the operator button.
    Fl_Button *b = button_labelled(dialog, c.button);
    ASSERT_NE(b, nullptr);
    gui::click(&dialog, b->x() + 5, b->y() + 10);
    EXPECT_STREQ(field->value(), c.result);
    EXPECT_EQ(field->position(), c.cursor);
    EXPECT_EQ(field->mark(), c.cursor);
    EXPECT_EQ(Fl::focus(), field) << "typing goes on in the field";
  }
  dialog.hide();
  dialog.set_species(nullptr);
}

TEST(FormulaDialog, OkHandsOnTheFormulaAndOutputCancelDoesNot) {
  ASSERT_TRUE(gui::open_display());
  logic::StatusCapture status;
  GateSession session(logic::data("logic_roles.xml").c_str());
  FormulaInput dialog(640);
  dialog.set_species(&session);
  last_result = Result();

  // Without a result callback Ok only hides.
  dialog.show();
  dialog.formula_field->value("R1");
  formula_ok_cb(dialog.ok_button, &dialog);
  EXPECT_FALSE(dialog.shown());
  EXPECT_EQ(last_result.calls, 0);

  dialog.result_callback = remember_result;
  dialog.show();
  dialog.formula_field->value("R1.!noname");
  formula_cancel_cb(dialog.cancel_button, &dialog);
  EXPECT_FALSE(dialog.shown());
  EXPECT_EQ(last_result.calls, 0);
  EXPECT_STREQ(dialog.formula_field->value(), "R1.!noname") << "Cancel keeps the text";

  // Ok without touching the output choice passes its first entry; the Enter key is Ok.
  dialog.show();
  gui::wait_for_expose(&dialog);
  dialog.formula_field->take_focus();
  gui::key(&dialog, FL_Enter, "\r");
  EXPECT_FALSE(dialog.shown());
  EXPECT_EQ(last_result.calls, 1);
  EXPECT_EQ(last_result.formula, "R1.!noname");
  EXPECT_EQ(last_result.output, "R1");
  EXPECT_EQ(dialog.formula_text, "R1.!noname");

  dialog.output_choice->value(2);
  dialog.show();
  formula_ok_cb(dialog.ok_button, &dialog);
  EXPECT_EQ(last_result.calls, 2);
  EXPECT_EQ(last_result.output, "a&b");

  // No species can be an output: Ok is refused with a message, the dialog stays for Cancel.
  dialog.set_species(nullptr);
  dialog.show();
  formula_ok_cb(dialog.ok_button, &dialog);
  EXPECT_TRUE(dialog.shown());
  EXPECT_EQ(last_result.calls, 2);
  EXPECT_EQ(status_text(), "No species can be the output of this model.");
  formula_cancel_cb(dialog.cancel_button, &dialog);
  EXPECT_FALSE(dialog.shown());
}

// Every pick in the input choice inserts its species, the one it already shows included: from the
// start, the first species can be inserted, and the same species twice in a row.
TEST(FormulaDialog, EveryPickInserts) {
  ASSERT_TRUE(gui::open_display());
  GateSession session(logic::data("logic_roles.xml").c_str());
  FormulaInput dialog(640);
  dialog.set_species(&session);
  dialog.show();
  gui::wait_for_expose(&dialog);
  Fl_Input *field = dialog.formula_field;
  field->value("");
  Fl_Choice *input = dialog.input_choice;
  ASSERT_STREQ(input->text(), "R1");
  // The menu's pick of the entry the choice already shows, twice; then of another entry, twice.
  input->picked(input->mvalue());
  EXPECT_STREQ(field->value(), "'R1'");
  input->picked(input->mvalue());
  EXPECT_STREQ(field->value(), "'R1''R1'");
  input->picked(&dialog.input_entries[2]);
  EXPECT_STREQ(field->value(), "'R1''R1''glucose 6P'");
  input->picked(&dialog.input_entries[2]);
  EXPECT_STREQ(field->value(), "'R1''R1''glucose 6P''glucose 6P'");
  dialog.hide();
  dialog.set_species(nullptr);
}
