// The one record of the main window: its widgets, menu items, the 32 canvas slots with the current slot,
// and the user's interface flags. Built once by the editor's start-up and reached by every command.
#pragma once

#include <cstdint>
#include <string>

#include "editor/dialogs/dialog_host.h"

class Fl_Double_Window;
class Fl_Menu_Item;
class Fl_Light_Button;
class Fl_Toggle_Button;
class Fl_Choice;
class Fl_Value_Slider;
class Fl_Slider;
class Fl_Button;
class Fl_Box;
class My_Pack;
class My_TabGroup;
class TabBtn;
class MouseHelp;
class Query;
class Dialog;
class BioNetwork;
class GateSession;
class FormulaInput;
class GateExtraction;

constexpr int kCanvasSlots = 32;

struct MainWindow final : DialogHost {
  Fl_Double_Window *window = nullptr;
  My_Pack *outer_pack = nullptr;
  My_Pack *top_pack = nullptr;
  My_Pack *canvas_pack = nullptr;
  Fl_Menu_Item *font_menu = nullptr;
  Fl_Menu_Item *size_menu = nullptr;
  Fl_Menu_Item *colour_menu = nullptr;
  Fl_Menu_Item *duplicate_item = nullptr;
  Fl_Menu_Item *cut_item = nullptr;
  Fl_Menu_Item *copy_item = nullptr;
  Fl_Menu_Item *paste_item = nullptr;
  Fl_Button *bold_button = nullptr;
  Fl_Button *italic_button = nullptr;
  Fl_Choice *face_choice = nullptr;
  Fl_Choice *size_choice = nullptr;
  Fl_Choice *colour_choice = nullptr;
  std::uint32_t size_index = 3;  // the size menu item last chosen or shown
  Fl_Value_Slider *zoom_slider = nullptr;
  My_TabGroup *tab_bar = nullptr;
  Fl_Button *plus_button = nullptr;
  TabBtn *current_tab = nullptr;
  Fl_Box *status_box = nullptr;
  MouseHelp *mouse_help = nullptr;
  std::uint8_t mouse_help_flag = 0;
  std::uint8_t smart_dialog = 0;
  std::uint8_t default_yes = 0;
  std::uint8_t emacs_keys = 0;
  Query *dialog_line = nullptr;
  // One canvas per tab, null when free; a canvas frees its own slot when deleted.
  BioNetwork *canvas_slots[kCanvasSlots] = {};
  // The slot of the current canvas. Its address is the user data of every menu item, tool-bar button
  // and of the window: a callback reaches the current canvas by reading through it twice.
  BioNetwork **current_slot = nullptr;
  Fl_Slider *progress_slider = nullptr;
  Fl_Menu_Item *start_simulation_item = nullptr;
  Fl_Menu_Item *stochastic_item = nullptr;
  Fl_Menu_Item *deterministic_item = nullptr;
  Fl_Menu_Item *duration_item = nullptr;
  // The pop-up form, made on first use and kept; commands borrow it through command_form().
  Dialog *form = nullptr;
  std::uint32_t background = 0;  // GUI background 0xRRGGBB
  std::uint8_t stochastic = 1;
  std::uint8_t deterministic = 0;
  GateSession *gate_session = nullptr;
  FormulaInput *formula_dialog = nullptr;
  GateExtraction *gate_extraction = nullptr;  // the Formula menu's worker and wait window, made on first use
  Fl_Menu_Item *formula_item = nullptr;
  Fl_Menu_Item *previous_item = nullptr;
  Fl_Menu_Item *next_item = nullptr;
  // The working directory as it was when the program started, with its trailing '/'; file arguments
  // are resolved against it.
  std::string launch_directory;

  // The current canvas, or null.
  BioNetwork *current() const { return current_slot ? *current_slot : nullptr; }

  bool smart_dialogs() const override { return smart_dialog != 0; }
  bool yes_by_default() const override { return default_yes != 0; }
  Query *question_line() const override { return dialog_line; }
  Fl_Window *question_window() const override;
  Fl_Widget *keyboard_owner() const override;
  void *command_data() override { return &current_slot; }
};

// The main window of the run; null in the simulator and viewer modes and before start-up builds it.
extern MainWindow *main_window;

// What the menu items, tool-bar buttons and the window carry as user data: the address of the record's
// current-slot pointer. Reading through it twice gives the current canvas.
inline BioNetwork *canvas_of(void *user_data) {
  auto slot = static_cast<BioNetwork ***>(user_data);
  return slot && *slot ? **slot : nullptr;
}
