#include "editor/shell/editor_start.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Menu_Bar.H>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "document/drawing.h"
#include "document/picture.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/canvas/canvas_attachment.h"
#include "editor/dialogs/dialog.h"
#include "editor/dialogs/file_list.h"
#include "editor/commands/simulation_commands.h"
#include "editor/logic/formula_commands.h"
#include "editor/logic/gate_session.h"
#include "editor/shell/main_window.h"
#include "editor/shell/menu_keys.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/commands/menu_table.h"
#include "editor/shell/mouse_help.h"
#include "editor/dialogs/paths.h"
#include "editor/shell/pictures.h"
#include "editor/shell/preferences.h"
#include "editor/dialogs/query.h"
#include "editor/shell/status_line.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor/shell/tool_bar.h"
#include "platform/editor_session.h"
#include "platform/platform.h"
#include "platform/process_files.h"
#include "simulation/simulation_launch.h"
#include "widgets/my_pack.h"

std::string program_path;
void (*editor_exit)(int code) = std::exit;

namespace {
// Makes folder the dialogs' directory (remember_directory keeps the folder part of a path in it).
void set_dialog_directory(const std::string &folder) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path += '/';
  remember_directory((path + "xxx").c_str());
}

void set_check(int position, bool on) {
  if (on)
    menu_table[position].set();
  else
    menu_table[position].clear();
}

// The window tree, in its fixed order; each group collects the widgets made after it until it ends.
void build_widgets(MainWindow *r) {
  auto *window = new Fl_Double_Window(1031, 680, "Viridane");
  window->xclass("Plexa");
  window->callback(quit_cb, &r->current_slot);
  r->window = window;

  auto *outer = new My_Pack(0, 0, 1031, 680);
  outer->type(My_Pack::VERTICAL);
  r->outer_pack = outer;
  auto *top = new My_Pack(0, 0, 0, 76);
  top->type(My_Pack::HORIZONTAL);
  r->top_pack = top;
  auto *column = new My_Pack(0, 0, 0, 0);
  column->type(My_Pack::VERTICAL);
  top->resizable(column);
  auto *menu_bar = new Fl_Menu_Bar(0, 0, 0, 30);
  menu_bar->menu(menu_table);
  auto *row = new My_Pack(0, 0, 0, 25);
  row->type(My_Pack::HORIZONTAL);
  build_tool_bar(r);
  row->end();
  build_sliders(r);
  column->end();
  r->mouse_help = new MouseHelp(0, 0, 401, 74);
  top->end();
  outer->spacing(5);

  auto *tabs = new My_TabGroup(0, 0, 0, 18);
  tabs->type(My_Pack::HORIZONTAL);
  tabs->spacing(-2);
  tabs->main_record = r;
  r->tab_bar = tabs;
  auto *first = new TabBtn("new tab", 16);
  first->selected = 1;
  tabs->current_tab = first;
  r->current_tab = first;
  auto *plus = new Fl_Button(0, 0, 22, 14);
  plus->box(FL_NO_BOX);
  plus->down_box(FL_PLASTIC_ROUND_UP_BOX);
  plus->image(builtin_picture("plus.png"));
  plus->callback(new_tab_cb);
  r->plus_button = plus;
  tabs->end();

  auto *line = new Query(0, 0, 1031, 25);
  line->hide();
  auto *list = new FileList(0, 0, 1031, 350);
  list->hide();
  line->link(list, r);
  r->dialog_line = line;

  auto *canvases = new My_Pack(0, 26, 1031, 0);
  canvases->type(My_Pack::HORIZONTAL);
  r->canvas_pack = canvases;
  auto *canvas = new BioNetwork(0, 30, 1031, 680 - 76);
  attach_canvas(canvas, r);
  first->canvas = canvas;
  canvases->resizable(canvas);
  canvases->end();

  auto *status = new StatusBox(0, 0, 0, 20, "Status Line");
  status->labelcolor(0);
  r->status_box = status;
}

// The preference flags into the record and the menu's check marks; user data and shortcuts of the
// menu items; the record's pointers to menu items.
void set_up_menus(MainWindow *r) {
  r->default_yes = preference_flag(kPrefDefaultYes);
  set_check(kMenuDefaultYes, r->default_yes);
  r->emacs_keys = preference_flag(kPrefEmacsKeys);
  set_check(kMenuEmacsKeys, r->emacs_keys);
  // The canvas's prefix keys go with the shortcut set: idle in the Emacs set; off in the standard set,
  // whose Ctrl+V, Ctrl+F and Ctrl+X belong to the menu.
  emacs_state = r->emacs_keys;
  dark_mode = preference_flag(kPrefDarkMode);
  set_check(kMenuDarkMode, dark_mode);
  r->mouse_help_flag = preference_flag(kPrefMouseHelp);
  set_check(kMenuShowMouseHelp, r->mouse_help_flag);
  if (r->mouse_help_flag)
    r->mouse_help->show();
  else
    r->mouse_help->hide();
  r->smart_dialog = preference_flag(kPrefSmartDialog);
  set_check(kMenuSmartDialog, r->smart_dialog);
  const bool ode = preference_text(kPrefSimulation) == "ODE";
  r->deterministic = ode;
  r->stochastic = !ode;
  set_check(kMenuDeterministic, ode);
  set_check(kMenuStochastic, !ode);

  for (int i = 1; i < kMenuTableEnd; ++i) {
    Fl_Menu_Item &item = menu_table[i];
    item.user_data(i == kMenuDocumentation ? nullptr : &r->current_slot);
    // A command not built yet stays visible but cannot be chosen.
    if (item.label() && !(item.flags & FL_SUBMENU) && !item.callback()) item.deactivate();
  }
  apply_shortcut_set(r->emacs_keys);

  r->duplicate_item = &menu_table[kMenuDuplicate];
  r->cut_item = &menu_table[kMenuCut];
  r->copy_item = &menu_table[kMenuCopy];
  r->paste_item = &menu_table[kMenuPaste];
  r->start_simulation_item = &menu_table[kMenuStartSimulation];
  r->stochastic_item = &menu_table[kMenuStochastic];
  r->deterministic_item = &menu_table[kMenuDeterministic];
  r->duration_item = &menu_table[kMenuDuration];
  r->formula_item = &menu_table[kMenuEnterFormula];
  r->previous_item = &menu_table[kMenuPreviousImplementation];
  r->next_item = &menu_table[kMenuNextImplementation];
}

void open_file_arguments(MainWindow *r, int argc, char **argv) {
  if (argc < 2) return;
  BioNetwork *first = r->canvas_slots[0];
  set_dialog_directory(r->launch_directory);
  const std::string path = expand_path(argv[1]);
  remember_directory(path.c_str());
  if (!first->open_file(path.c_str()) && first->document().file_name().empty()) {
    // A name that holds no file yet is where the first Save writes; a file that exists but failed to
    // load is never taken as the name to overwrite, and says so as a later argument would (the canvas
    // answers false without a message when the file or its conversion is refused).
    if (!platform::file_status(path).exists)
      first->document().set_file_name(path);
    else
      status_message("%s", first->document().load_failure("Cannot load", argv[1]).c_str());
  }
  r->window->copy_label(first->document().file_name().empty() ? "Viridane" : first->document().file_name().c_str());
  if (!first->document().file_name().empty()) r->current_tab->set_label(after_last_slash(path).c_str());
  r->tab_bar->current_tab = r->current_tab;
  for (int i = 2; i < argc; ++i) {
    set_dialog_directory(r->launch_directory);
    const int opened = r->tab_bar->new_tab(argv[i]);
    if (opened == -1)
      status_message("no more than 32 tabs");
    else if (opened == 0)
      status_message("%s", r->current_tab->canvas->document().load_failure("Cannot load", argv[i]).c_str());
  }
}
}  // namespace

MainWindow *start_editor(int argc, char **argv) {
  std::string launch_directory = expand_path(nullptr);
  if (launch_directory.empty() || launch_directory.back() != '/') launch_directory += '/';
  program_path = platform::executable_path();
  if (program_path.empty() && argc > 0) program_path = expand_path(argv[0]);

  const std::string profile = platform::profile_folder();
  if (!profile.empty() && platform::change_directory(profile)) set_dialog_directory(profile);
  // Before the first canvas takes a journal number.
  BioNetwork::remove_abandoned_journals();
  // The working files of editors no longer running go as their journals do; this editor's lock then
  // keeps its own files from the others' clean-up.
  std::vector<platform::ProcessFileName> working_files = simulation_file_names();
  working_files.push_back(kinetics_file_names());
  platform::remove_abandoned_process_files(working_files);
  platform::hold_process_lock();
  // A save into a FIFO whose reader goes away fails and says so; the editor and its other tabs stay.
  platform::ignore_broken_pipes();

  auto *r = new MainWindow();
  r->launch_directory = std::move(launch_directory);
  main_window = r;

  load_preferences();

  r->background = preference_number(kPrefBackground);
  Fl::background((r->background >> 16) & 255, (r->background >> 8) & 255, r->background & 255);

  restore_menu_flags();
  build_widgets(r);
  install_status_line();
  set_up_menus(r);
  show_preferred_style(r);

  r->canvas_pack->parent()->resizable(r->canvas_pack);
  r->window->resizable(r->outer_pack);
  r->window->end();
  register_picture_reader();
  install_menu_key_filter();

  open_file_arguments(r, argc, argv);

  char *show_argv[2] = {argc > 0 ? argv[0] : const_cast<char *>("viridane"), nullptr};
  r->window->show(1, show_argv);
  if (BioNetwork *c = r->current()) c->take_focus();
  return r;
}

int run_editor() {
  platform::install_fault_trap();
  Fl::run();
  return 0;
}

int editor_main(int argc, char **argv) {
  start_editor(argc, argv);
  return run_editor();
}

void quit_editor(BioNetwork *canvas) {
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  MainWindow *r = canvas && canvas->owner_window ? canvas->owner_window : main_window;
  if (!r) {
    editor_exit(0);
    return;
  }
  int modified = 0;
  for (BioNetwork *c : r->canvas_slots)
    if (c) modified += c->document().modified() ? 1 : 0;
  if (modified && !ask_yes_no("Modified network, still quit", "[y/n]: ", "?", r)) return;
  // No worker outlives the editor: each stops at its next step, deletes its working files and is
  // joined before the process ends.
  end_simulation_threads();
  end_gate_extraction();
  if (r->tab_bar) {
    for (int i = 0; i < r->tab_bar->tab_count(); ++i) r->tab_bar->tab(i)->canvas = nullptr;
  }
  for (BioNetwork *&slot : r->canvas_slots) {
    if (BioNetwork *c = slot) {
      if (c->parent()) c->parent()->remove(c);
      delete c;  // frees its slot and removes its undo journal
      slot = nullptr;
    }
  }
  r->current_slot = nullptr;
  // Its files are gone: the lock goes with them (a viewer still showing results keeps it).
  platform::release_process_lock();
  editor_exit(0);
}

void quit_cb(Fl_Widget *, void *data) { quit_editor(canvas_of(data)); }
