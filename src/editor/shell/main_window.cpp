/*
 * Defines the main window pointer, null until start-up, and the record's two out-of-line
 * DialogHost answers.
 */
#include "editor/shell/main_window.h"

#include <FL/Fl_Double_Window.H>

#include "editor/canvas/bio_network.h"

MainWindow *main_window = nullptr;

Fl_Window *MainWindow::question_window() const { return window; }

Fl_Widget *MainWindow::keyboard_owner() const { return current(); }
