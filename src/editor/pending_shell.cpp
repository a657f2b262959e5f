// Temporary stand-ins for operations that other parts of the editor are building now. Each keeps the
// declared signature and does only what it says; each goes when the real one is merged.
#include <cstdio>
#include <cstring>
#include <string>

#include "document/drawing.h"
#include "document/native_text.h"
#include "document/network.h"
#include "document/status.h"
#include "editor/bio_network.h"
#include "editor/menu_table.h"

std::int32_t emacs_state = 1;

namespace {
void report_missing(const char *what) { status_message("%s: not available in this build yet", what); }
}  // namespace

// Native text files only (".net", ".kvt").
bool BioNetwork::open_file(const char *path) {
  const std::size_t n = std::strlen(path);
  const bool native = n > 4 && (!std::strcmp(path + n - 4, ".net") || !std::strcmp(path + n - 4, ".kvt"));
  std::FILE *file = std::fopen(path, "rb");
  if (!file) return false;
  std::string text;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  if (!native) {
    report_missing("reading this file type");
    return false;
  }
  std::unique_ptr<Network> loaded = read_network_text(text.c_str());
  if (!loaded) return false;
  network = std::move(loaded);
  network->x = 8;
  network->y = 8;
  file_name = path;
  modified = 0;
  network->set_layout_dirty();
  redraw();
  return true;
}

void BioNetwork::apply_text_style(std::uint32_t, std::uint32_t) {}

void BioNetwork::set_colour_menu(const Fl_Menu_Item *, int) {}

bool BioNetwork::journal_snapshot() { return false; }

void BioNetwork::new_node(const char *, std::uint32_t, std::uint32_t, std::uint32_t) {
  report_missing("new node");
}

void BioNetwork::new_complex(const char *, const char *) { report_missing("new complex"); }

void BioNetwork::new_reaction(const char *, const char *, const char *) { report_missing("new reaction"); }

void BioNetwork::add_reaction_end(const char *, std::uint32_t) { report_missing("add substrate or product"); }
