#include "editor/shell/menu_keys.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Window.H>

namespace {

Fl_Event_Dispatch dispatch_after_menu_keys = nullptr;

// Whether the key event now being handled is one that an open menu must not see.
bool menu_key_refused(int event) {
  if (event != FL_KEYDOWN && event != FL_KEYUP && event != FL_SHORTCUT) return false;
  // Every menu of the toolkit (menu bar, choice, pop-up) runs in a menu window that takes the grab.
  if (!dynamic_cast<Fl_Menu_Window *>(Fl::grab())) return false;
  const int key = Fl::event_key();
  return key == FL_BackSpace || (key == FL_Tab && Fl::event_shift());
}

int filter_menu_keys(int event, Fl_Window *window) {
  if (menu_key_refused(event)) return 1;
  return dispatch_after_menu_keys ? dispatch_after_menu_keys(event, window) : Fl::handle_(event, window);
}

}  // namespace

void install_menu_key_filter() {
  if (Fl::event_dispatch() == filter_menu_keys) return;
  dispatch_after_menu_keys = Fl::event_dispatch();
  Fl::event_dispatch(filter_menu_keys);
}
