// The menu bar's static table with its two shortcut sets, and the array of menu callbacks that the
// canvas's Emacs-style key dispatcher calls by index.
#pragma once

#include <FL/Fl_Menu_Item.H>

#include <cstdint>

// Positions in menu_table of the items that the main window keeps or sets.
enum MenuPosition : int {
  kMenuFile = 0,
  kMenuSaveSettings = 8,
  kMenuQuit = 12,
  kMenuEdit = 14,
  kMenuFindReactant = 17,
  kMenuCut = 19,
  kMenuCopy = 20,
  kMenuPaste = 21,
  kMenuDuplicate = 22,
  kMenuView = 29,
  kMenuSbmlAnnotation = 34,
  kMenuDarkMode = 35,
  kMenuShowBoundary = 36,
  kMenuShowMouseHelp = 37,
  kMenuShowKinetics = 38,
  kMenuShowStoichiometry = 39,
  kMenuDefaultYes = 40,
  kMenuEmacsKeys = 41,
  kMenuShowGrid = 42,
  kMenuSmartMove = 43,
  kMenuSmartDialog = 44,
  kMenuSimulation = 46,
  kMenuStochastic = 47,
  kMenuDeterministic = 48,
  kMenuStartSimulation = 49,
  kMenuDuration = 50,
  kMenuFormula = 52,
  kMenuEnterFormula = 55,
  kMenuPreviousImplementation = 56,
  kMenuNextImplementation = 57,
  kMenuHelp = 59,
  kMenuDocumentation = 61,
  kMenuTableEnd = 63,
};
constexpr int kMenuItemCount = 64;

extern Fl_Menu_Item menu_table[kMenuItemCount];

// The menu callbacks in the dispatcher's order (load_file_cb first, gui_background_cb last); null
// for a command not built yet.
constexpr int kMenuCallbackCount = 51;
using MenuCallback = void (*)(Fl_Widget *, void *);
extern MenuCallback menu_callbacks[kMenuCallbackCount];

// The canvases' Emacs prefix state (0 off, 1 idle, 2 after Ctrl-X, 3 after Escape), kept with the
// canvas's keyboard commands; the "Emacs keys" toggle sets it.
extern std::int32_t emacs_state;

// Every item's shortcut cleared.
void clear_shortcuts();
// The standard column written into the table (the other items keep theirs).
void set_standard_shortcuts();
// The Emacs column written into the table.
void set_emacs_shortcuts();
// Clears every shortcut, then writes the Emacs set when emacs is set, else the standard set.
void apply_shortcut_set(bool emacs);

// Puts every item's flags (checks, activity) back to what the table holds at the start of the run.
void restore_menu_flags();

// Runs before main: the standard shortcuts written into the table.
void static_init_main_window();
