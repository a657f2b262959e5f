/*
 * Defines the main window record pointer, null until start-up assigns it.
 */
#include "editor/main_window.h"

MainWindow *main_window = nullptr;
