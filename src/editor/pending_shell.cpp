// Temporary stand-ins for operations that other parts of the editor are building now. Each keeps the
// declared signature and does only what it says; each goes when the real one is merged.

#include "document/status.h"
#include "editor/bio_network.h"
#include "editor/menu_table.h"

std::int32_t emacs_state = 1;

namespace {
void report_missing(const char *what) { status_message("%s: not available in this build yet", what); }
}  // namespace

void BioNetwork::apply_text_style(std::uint32_t, std::uint32_t) {}

void BioNetwork::set_colour_menu(const Fl_Menu_Item *, int) {}

void BioNetwork::new_node(const char *, std::uint32_t, std::uint32_t, std::uint32_t) {
  report_missing("new node");
}

void BioNetwork::new_complex(const char *, const char *) { report_missing("new complex"); }

void BioNetwork::new_reaction(const char *, const char *, const char *) { report_missing("new reaction"); }

void BioNetwork::add_reaction_end(const char *, std::uint32_t) { report_missing("add substrate or product"); }
