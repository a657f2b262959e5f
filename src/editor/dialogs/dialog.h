// The pop-up form Dialog, in which commands ask for up to five values while the smart-dialog flag is
// off, and the yes/no question, which asks on the dialog line or in a choice box by that flag.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <string>

class Fl_Box;
class Fl_Button;
class Fl_Pack;
class Fl_Return_Button;
class TextInput;
class DialogHost;

class Dialog : public Fl_Double_Window {
 public:
  static constexpr int max_fields = 5;

  using NavigateCallback = void (*)(Dialog *dialog, int key, int state);
  using OkCallback = void (*)(Dialog *dialog, const char *const *values, int count);
  using CancelCallback = void (*)(Dialog *dialog);
  using ChangeCallback = void (*)(Dialog *dialog, const char *const *values, int count, int character);

  // A modal window width wide showing the first field_count fields (1 to 5); title may be null. The
  // callers' own pointer is the widget's user_data().
  Dialog(int width, int field_count, const char *title);

  // Input types of the fields (0 text, 1 floating-point, 2 integer): with count below 2 the first field
  // takes types[0], else fields 1 to count take theirs.
  void set_input_types(const int *types, int count);
  void set_input_type(int type) { set_input_types(&type, 1); }
  // Shows count fields (1 to 5) with their labels and texts, the first under the pointer; does not
  // wait: the answer comes through the callbacks.
  void show_form(const char *const *labels, const char *const *values, int count);
  void show_form(const char *label, const char *value) { show_form(&label, &value, 1); }
  // Shows the first count fields, leaving 6 pixels per character of the longest label plus 40.
  void layout(int count, int longest_label);
  // The information line under the fields (for instance a count of matches).
  void set_info(const char *text);
  const char *info() const { return info_text.c_str(); }

  static void ok_cb(Fl_Widget *button, void *dialog);
  static void cancel_cb(Fl_Widget *button, void *dialog);
  static void field_cancel_cb(TextInput *field, void *dialog);
  static void field_changed_cb(TextInput *field, void *dialog, int inserted, int character);
  static void field_key_cb(TextInput *field, void *dialog, int key, int state);

  Fl_Pack *field_pack = nullptr;
  std::string labels[max_fields];
  TextInput *fields[max_fields] = {};
  const char *values[max_fields] = {};
  int field_count = 1;
  Fl_Return_Button *ok_button = nullptr;
  Fl_Button *cancel_button = nullptr;
  Fl_Box *info_box = nullptr;
  std::string info_text;
  NavigateCallback navigate_callback = nullptr;
  OkCallback ok_callback = nullptr;
  CancelCallback cancel_callback = nullptr;
  ChangeCallback change_callback = nullptr;

 private:
  void fill_values();
  void cancel();
};

// Asks a yes/no question on the dialog line ("%s %s" with line_suffix) or in a choice box ("%s %s"
// with box_suffix and the buttons "OK" and "Cancel"), as the record's smart-dialog flag says; true for
// yes. The record's default-yes flag chooses the default answer in both: on the line "Yes" or "No" is
// preselected, in the box "OK" or "Cancel" is the button Enter presses. Escape and Ctrl+G answer no.
bool ask_yes_no(const char *question, const char *line_suffix, const char *box_suffix, DialogHost *record);

// A modal box with the question and the buttons "Yes" and "No"; Enter presses the default one, Escape
// and closing the box answer no. True for yes.
bool ask_yes_no_box(const char *question, bool default_yes);
