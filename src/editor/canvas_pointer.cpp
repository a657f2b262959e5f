/*
 * Passes every canvas event unchanged to the toolkit's GL window handler.
 */
#include "editor/bio_network.h"

int BioNetwork::handle(int event) { return Fl_Gl_Window::handle(event); }
