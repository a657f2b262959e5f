#include <FL/Fl_Widget.H>

#include "editor/shell/main_window.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/commands/menu_table.h"

// "Emacs keys": switches the menu's shortcut set and the canvases' prefix keys together.
void emacs_keys_cb(Fl_Widget *, void *) {
  MainWindow *r = main_window;
  if (!r) return;
  r->emacs_keys = r->emacs_keys ? 0 : 1;
  emacs_state = r->emacs_keys;
  apply_shortcut_set(r->emacs_keys);
}
