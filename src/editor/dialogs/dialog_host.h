// What the dialogs need of the window they ask in. The main window answers for itself; the dialogs
// stay below it and never see its other members.
#pragma once

class Fl_Widget;
class Fl_Window;
class Query;

class DialogHost {
 public:
  // Whether questions are asked on the dialog line (true) or in windows of their own.
  virtual bool smart_dialogs() const = 0;
  // The answer a yes/no question offers first.
  virtual bool yes_by_default() const = 0;
  virtual Query *question_line() const = 0;
  virtual Fl_Window *question_window() const = 0;
  // What takes the keyboard back once a question ends; null for nothing.
  virtual Fl_Widget *keyboard_owner() const = 0;
  // What the line hands to the commands it calls back.
  virtual void *command_data() = 0;

 protected:
  ~DialogHost() = default;
};
