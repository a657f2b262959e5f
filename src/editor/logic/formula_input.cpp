#include "editor/logic/formula_input.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>

#include <string>

#include "common/status_line.h"
#include "editor/logic/gate_session.h"

namespace {

Fl_Button *operator_button(int x, const char *label, const char *tooltip, Fl_Callback *callback,
                           void *dialog) {
  auto *button = new Fl_Button(x, 8, 12, 25, label);
  if (tooltip) button->tooltip(tooltip);
  button->callback(callback, dialog);
  return button;
}

// Replaces the field's selection by text, leaving the cursor behind it; the field keeps the focus so
// that typing goes on where the text went.
void insert_text(void *dialog, const char *text) {
  Fl_Input *field = static_cast<FormulaInput *>(dialog)->formula_field;
  field->replace(field->position(), field->mark(), text);
  // The focus comes back with the insertion point after the text, never with the whole field
  // selected, as a focus that follows a Tab key would have it: the next insertion must not replace it.
  const int after = field->position();
  field->take_focus();
  field->position(after);
}

void fill_choice(Fl_Choice *choice, std::vector<Fl_Menu_Item> &entries, const GateSession *session,
                 std::uint8_t role) {
  entries.assign(1 + (session ? session->species.size() : 0), Fl_Menu_Item{});
  std::size_t next = 0;
  if (session)
    for (const SpeciesEntry &entry : session->species)
      if (entry.role & role) entries[next++].text = entry.name.c_str();
  choice->menu(entries.data());
  choice->redraw();
}

}  // namespace

FormulaInput::FormulaInput(int width) : Fl_Double_Window(width, 100, "") {
  output_choice = new Fl_Choice(80, 8, 215, 25, "&Output: ");
  output_choice->tooltip("Output metabolites");
  output_choice->labeltype(FL_EMBOSSED_LABEL);
  input_choice = new Fl_Choice(350, 8, 215, 25, "&Input: ");
  input_choice->tooltip("Input metabolites");
  input_choice->labeltype(FL_EMBOSSED_LABEL);
  input_choice->callback(formula_input_cb, this);
  // Every pick inserts, the entry already shown included: a choice calls back on changes only.
  input_choice->when(FL_WHEN_RELEASE | FL_WHEN_NOT_CHANGED);
  operator_button(575, "+", "OR", formula_or_cb, this);
  operator_button(589, ".", "AND", formula_and_cb, this);
  operator_button(603, "!", "NOT", formula_not_cb, this);
  operator_button(617, "(", nullptr, formula_open_cb, this);
  operator_button(631, ")", nullptr, formula_close_cb, this);
  formula_field = new Fl_Input(80, 41, 565, 25, "Formula: ");
  formula_field->type(FL_NORMAL_INPUT);
  formula_field->labeltype(FL_EMBOSSED_LABEL);
  ok_button = new Fl_Return_Button(565, 74, 80, 25, "Ok");
  ok_button->labeltype(FL_EMBOSSED_LABEL);
  ok_button->callback(formula_ok_cb, this);
  cancel_button = new Fl_Button(10, 74, 80, 25, "Cancel");
  cancel_button->labeltype(FL_EMBOSSED_LABEL);
  cancel_button->callback(formula_cancel_cb, this);
  end();
  set_modal();
  resize(x(), y(), 655, 107);
  set_species(nullptr);
}

FormulaInput::~FormulaInput() {
  // The choices must not keep pointing at entries about to go.
  input_choice->menu(nullptr);
  output_choice->menu(nullptr);
}

void FormulaInput::set_species(GateSession *session) {
  fill_choice(input_choice, input_entries, session, kRoleInput);
  fill_choice(output_choice, output_entries, session, kRoleOutput);
}

void formula_input_cb(Fl_Widget *, void *dialog) {
  const Fl_Menu_Item *chosen = static_cast<FormulaInput *>(dialog)->input_choice->mvalue();
  if (!chosen || !chosen->text) return;
  // Quoted, a name with blanks or operator characters stays one name.
  insert_text(dialog, ("'" + std::string(chosen->text) + "'").c_str());
}

void formula_or_cb(Fl_Widget *, void *dialog) { insert_text(dialog, "+"); }
void formula_and_cb(Fl_Widget *, void *dialog) { insert_text(dialog, "."); }
void formula_not_cb(Fl_Widget *, void *dialog) { insert_text(dialog, "!"); }
void formula_open_cb(Fl_Widget *, void *dialog) { insert_text(dialog, "("); }
void formula_close_cb(Fl_Widget *, void *dialog) { insert_text(dialog, ")"); }

void formula_ok_cb(Fl_Widget *, void *data) {
  auto *dialog = static_cast<FormulaInput *>(data);
  const Fl_Menu_Item *output = dialog->output_choice->mvalue();
  // The formula builder needs an output species; without one the dialog stays up to be cancelled.
  if (!output || !output->text) {
    status_message("No species can be the output of this model.");
    return;
  }
  dialog->hide();
  if (!dialog->result_callback) return;
  dialog->formula_text = dialog->formula_field->value();
  dialog->result_callback(dialog, dialog->formula_text.c_str(), output->text);
}

void formula_cancel_cb(Fl_Widget *, void *dialog) { static_cast<FormulaInput *>(dialog)->hide(); }
