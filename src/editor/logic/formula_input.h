// The formula dialog: the species of the current gate session that may be formula inputs and outputs,
// buttons that insert the operators, the formula field, and Ok, which hands the formula and the chosen
// output to the result callback.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Item.H>

#include <string>
#include <vector>

class Fl_Button;
class Fl_Choice;
class Fl_Input;
class Fl_Return_Button;
class Fl_Widget;
class GateSession;

class FormulaInput : public Fl_Double_Window {
 public:
  using ResultCallback = void (*)(FormulaInput *dialog, const char *formula, const char *output);

  explicit FormulaInput(int width);
  ~FormulaInput() override;

  // Rebuilds both choices from the session's species table; a null session empties them. The entries
  // refer to the session's names: call again with null before the session goes.
  void set_species(GateSession *session);

  Fl_Choice *input_choice = nullptr;
  Fl_Choice *output_choice = nullptr;
  std::vector<Fl_Menu_Item> input_entries;
  std::vector<Fl_Menu_Item> output_entries;
  Fl_Input *formula_field = nullptr;
  std::string formula_text;  // the field's text at the last Ok, kept apart from the field's own buffer
  Fl_Return_Button *ok_button = nullptr;
  Fl_Button *cancel_button = nullptr;
  ResultCallback result_callback = nullptr;
  GateSession **gate_slot = nullptr;
};

void formula_input_cb(Fl_Widget *widget, void *dialog);
void formula_or_cb(Fl_Widget *widget, void *dialog);
void formula_and_cb(Fl_Widget *widget, void *dialog);
void formula_not_cb(Fl_Widget *widget, void *dialog);
void formula_open_cb(Fl_Widget *widget, void *dialog);
void formula_close_cb(Fl_Widget *widget, void *dialog);
void formula_ok_cb(Fl_Widget *widget, void *dialog);
void formula_cancel_cb(Fl_Widget *widget, void *dialog);
