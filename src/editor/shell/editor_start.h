// The editor's start-up and end: the working and launch directories, the main window built in its
// fixed order, the file arguments opened in tabs, the fault trap, the event loop and quitting.
#pragma once

#include <string>

class BioNetwork;
struct MainWindow;

// The program's own absolute path (the simulation starts it again in viewer mode).
extern std::string program_path;

// Builds and shows the main window: records the launch directory, moves to the profile folder,
// reads the preferences, builds the widget tree, opens argv[1] to argv[argc - 1] in tabs and shows
// the window. Answers the record, also published as main_window.
MainWindow *start_editor(int argc, char **argv);
// Installs the fault trap and runs the event loop; answers 0 when it returns.
int run_editor();
// The editor's run mode: start_editor, then run_editor.
int editor_main(int argc, char **argv);

// Ends the editor from the canvas's main window: asks first when a network is modified, deletes
// every canvas (each removes its undo journal) and ends the process with 0. Returns when the user
// declines, and does nothing for the window manager's close-on-Escape.
void quit_editor(BioNetwork *canvas);

// How quit_editor ends the process: std::exit, unless a test puts its own function here.
extern void (*editor_exit)(int code);
