// Stand-ins for operations that other parts of the editor are building now. Each keeps the declared
// signature, does only what it says, and goes when the real one is merged.
#include "editor/pending_pointer.h"

#include "document/status.h"
#include "editor/bio_network.h"

// No keyboard command is built yet: every key is left to the toolkit.
int BioNetwork::keyboard_command(int, int, int) { return 0; }

// No pop-up menu is built yet.
void BioNetwork::popup_menu(int, int, float, float, Char *, int, Line *, Char *) {
  status_message("pop-up menus: not available in this build yet");
}

// No zoom slider yet: the canvas's zoom is all there is to show.
void set_zoom_slider(BioNetwork *, float) {}

// No tab bar yet: a dropped file list opens nothing.
void open_dropped_files(MainWindow *, const char *) {
  status_message("dropped files: not available in this build yet");
}
