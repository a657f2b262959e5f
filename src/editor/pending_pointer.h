// Stand-ins for what the pointer code calls of the main window's tool bar and tab bar until they are
// merged; each goes with them.
#pragma once

class BioNetwork;
struct MainWindow;

void set_zoom_slider(BioNetwork *canvas, float zoom);
void open_dropped_files(MainWindow *owner, const char *text);
