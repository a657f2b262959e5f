// The pop-up form Dialog, in which commands ask for up to five values while the smart-dialog flag is
// off, and the yes/no question, which asks on the dialog line or in a choice box by that flag.
#pragma once

#include <FL/Fl_Double_Window.H>

#include <functional>
#include <string>

class Fl_Box;
class Fl_Button;
class Fl_Pack;
class Fl_Return_Button;
class TextInput;
class DialogHost;

// The form is shared: each command borrows it for one use, which begin() starts on a clean form and
// which ends whatever closes the form (Ok, Return, Cancel, Ctrl+G, Escape, the window's close button,
// hide(), or the next command's begin()), so that nothing of one command reaches the next.
class Dialog : public Fl_Double_Window {
 public:
  static constexpr int max_fields = 5;

  // What one command does with the form. Each handler carries the context it reads (what a lambda
  // captures): nothing is passed through the form untyped.
  struct Use {
    // Ok or Return: the shown fields' texts.
    std::function<void(const char *const *values, int count)> ok;
    // Every other way the use ends.
    std::function<void()> cancel;
    // After each insertion or Backspace in a field: the shown fields' texts and the key's character.
    // The fields report their changes only while this is set.
    std::function<void(const char *const *values, int count, int character)> change;
    // Up, Down, Page Up, Page Down, Ctrl+P or Ctrl+N in a field.
    std::function<void(int key, int state)> navigate;
  };

  // A modal window width wide showing the first field_count fields (1 to 5); title may be null.
  Dialog(int width, int field_count, const char *title);

  // Ends the use in progress (as cancelled) and starts use on a clean form: text fields that report
  // their changes only for a change handler, no handler of an earlier use.
  void begin(Use use);
  // Whether a use was begun and has not ended yet.
  bool in_use() const { return in_use_; }
  // Ends the use in progress, hiding the form first: with its ok handler and the fields' texts when
  // accepted, else with its cancel handler. The handler runs on a clean form, which it may show again.
  void close(bool accepted);
  // Hiding the form, however it comes, ends the use in progress as cancelled.
  void hide() override;
  // Ctrl+G anywhere in the form is its Cancel, and is used up by it: it reaches no menu shortcut of the
  // window beneath.
  int handle(int event) override;

  // Input types of the fields (0 text, 1 floating-point, 2 integer): with count below 2 the first field
  // takes types[0], else fields 1 to count take theirs.
  void set_input_types(const int *types, int count);
  void set_input_type(int type) { set_input_types(&type, 1); }
  // Shows count fields (1 to 5) with their labels and texts, the first under the pointer; does not
  // wait: the answer comes through the use's handlers.
  void show_form(const char *const *labels, const char *const *values, int count);
  void show_form(const char *label, const char *value) { show_form(&label, &value, 1); }
  // Shows the first count fields, leaving 6 pixels per character of the longest label plus 40.
  void layout(int count, int longest_label);
  // The information line under the fields (for instance a count of matches).
  void set_info(const char *text);
  const char *info() const { return info_text.c_str(); }

  // "Ok" and Return accept; "Cancel", a field's Ctrl+G and the window's own close (Escape, the close
  // button) cancel.
  static void ok_cb(Fl_Widget *button, void *dialog);
  static void cancel_cb(Fl_Widget *button, void *dialog);
  static void window_close_cb(Fl_Widget *dialog, void *);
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

 private:
  void fill_values();

  Use use_;
  bool in_use_ = false;
};

// Asks a yes/no question on the dialog line ("%s %s" with line_suffix) or in a choice box ("%s %s"
// with box_suffix and the buttons "OK" and "Cancel"), as the record's smart-dialog flag says; true for
// yes. The record's default-yes flag chooses the default answer in both: on the line "Yes" or "No" is
// preselected, in the box "OK" or "Cancel" is the button Enter presses. Escape and Ctrl+G answer no.
bool ask_yes_no(const char *question, const char *line_suffix, const char *box_suffix, DialogHost *record);

// A modal box with the question and the buttons "Yes" and "No"; Enter presses the default one, Escape
// and closing the box answer no. True for yes.
bool ask_yes_no_box(const char *question, bool default_yes);
