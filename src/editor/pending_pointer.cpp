// Stand-ins for operations that other parts of the editor are building now. Each keeps the declared
// signature, does only what it says, and goes when the real one is merged.
#include "document/status.h"
#include "editor/bio_network.h"

// No pop-up menu is built yet.
void BioNetwork::popup_menu(int, int, float, float, Char *, int, Line *, Char *) {
  status_message("pop-up menus: not available in this build yet");
}
