// The editor's one-line text field: the toolkit's standard input behaviour, plus Shift+Down and Shift+Up
// for the subscript and superscript groups "_{}" and "^{}", Emacs-style cursor keys, and hooks through
// which the owner follows typing (change), Ctrl+G (cancel) and the navigation keys.
#pragma once

#include <FL/Fl_Input_.H>

class TextInput : public Fl_Input_ {
 public:
  // inserted is 1 after a typed insertion and 0 after Backspace; character is the key's first text byte
  // (or the key code when the key typed no text).
  using ChangeHook = void (*)(TextInput *field, void *data, int inserted, int character);
  using CancelHook = void (*)(TextInput *field, void *data);
  // key is the toolkit's key code; state the modifier bits.
  using NavigationHook = void (*)(TextInput *field, void *data, int key, int state);

  TextInput(int x, int y, int w, int h, const char *label = nullptr);

  // The change hook runs only while this is set.
  bool notify_changes = false;
  void *hook_data = nullptr;
  ChangeHook change_hook = nullptr;
  CancelHook cancel_hook = nullptr;
  NavigationHook navigation_hook = nullptr;

  void draw() override;
  int handle(int event) override;
  // 1 when the key was used, 0 when it is left to the parents (shortcuts, a default button).
  int handle_key();
  // Selects the whole text, cursor at the start.
  int kf_select_all();

 private:
  // The press inside the selection that may start dragging the selected text, or -1.
  int drag_start = -1;
  // While a drag passes over the field: the selection and the focus to give back when it leaves.
  int dnd_save_position = 0;
  int dnd_save_mark = 0;
  Fl_Widget *dnd_save_focus = nullptr;

  int inner_x() const;
  int inner_y() const;
  int inner_w() const;
  int inner_h() const;
  // Moves the cursor to p; with Shift held the anchor stays, so the selection grows.
  int move_to(int p, bool shift);
  // The answer of a cursor key that could not move.
  static int cannot_move();
  int previous_char(int p) const;
  int next_char(int p) const;
  int insert_group(const char *group);
  int text_input(int deleted);
  int control_character(char c);
  void notify(int inserted, int character);
  bool numeric() const;
};
