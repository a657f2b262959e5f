// The native text reader on arbitrary text: it must never read past the text, and whatever network
// it builds must write out, read back and write the same bytes again (one round settles what the
// reader makes of defaults, such as a compartment's default label).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/font_metrics.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/network.h"
#include "document/sbml_writer.h"
#include "document/ssa_writer.h"
#include "document/status.h"
#include "document/std_char.h"

namespace {

void quiet(const char *) {}

const std::string *current_input = nullptr;

[[noreturn]] void fail(const char *what, const std::string &a, const std::string &b) {
  std::fprintf(stderr, "fuzz_native_text: %s\n--- input:\n%s\n--- first:\n%s\n--- second:\n%s\n", what,
               current_input ? current_input->c_str() : "", a.c_str(), b.c_str());
  std::abort();
}

std::string written(Network &net, void (*writer)(std::FILE *, Network &)) {
  char *data = nullptr;
  std::size_t size = 0;
  std::FILE *f = open_memstream(&data, &size);
  if (!f) return std::string();
  writer(f, net);
  std::fclose(f);
  std::string out(data, size);
  std::free(data);
  return out;
}

void native(std::FILE *f, Network &net) { save_network_text(f, net); }
void sbml(std::FILE *f, Network &net) { save_sbml(net, f, "fuzz"); }
void ssa(std::FILE *f, Network &net) { save_ssa(net, f, 10, net.multi_conc_species().c_str()); }

// Whether "%g" writes the value so that it reads back exactly. Positions with more digits come back
// rounded, and what the layout derives from them (the places of networks in labels, the widths of
// compartments around them) may then differ in the last unit.
bool exact(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return std::strtof(text, nullptr) == value;
}

bool exact_positions(Char *item);

bool exact_positions(Network &net) {
  for (Compart *c : net.compartments())
    if (!exact(c->x) || !exact(c->y) || !exact(c->cached_width) || !exact_positions(c->label.get()))
      return false;
  for (Node *node : net.nodes()) {
    if (!exact(node->x) || !exact(node->y)) return false;
    if (!exact_positions(node->label.get()) || !exact_positions(node->residue.get())) return false;
    for (Arque *arc : node->arcs())
      for (CharPtr *slot : {&arc->label, &arc->residue, &arc->src_stoichiometry, &arc->dst_stoichiometry})
        if (*slot && (!exact((*slot)->x) || !exact((*slot)->y) || !exact_positions(slot->get())))
          return false;
  }
  return true;
}

bool exact_positions(Char *item) {
  if (!item) return true;
  if (item->kind() == kind_network) return exact_positions(*static_cast<Network *>(item));
  if (item->kind() == kind_line) {
    Line *line = static_cast<Line *>(item);
    for (int i = 0; i + 1 < line->count(); ++i)
      if (!exact_positions(line->child(i))) return false;
  }
  if (item->kind() == kind_std_char) {
    StdChar *c = static_cast<StdChar *>(item);
    return exact_positions(c->subscript.get()) && exact_positions(c->superscript.get());
  }
  return true;
}

// A read is judged by what the reader answers, never by its messages' words (a picture's name may hold
// any of them): whole when it reported no error.
std::unique_ptr<Network> read(const std::string &text, bool &whole) {
  return read_network_text(text.c_str(), &whole);
}

}  // namespace

// Called by libFuzzer only: every font is measured once before the run, so that the metrics cache,
// kept for the whole run by design, is not taken for a leak of the first input that uses a font.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  for (std::uint32_t attribute = 0; attribute < 1024; ++attribute) font_metrics(attribute);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const bool ready = [] {
    set_status_sink(quiet);
    install_network_reader();
    return true;
  }();
  (void)ready;
  std::string text(reinterpret_cast<const char *>(data), size);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  current_input = &text;
  bool whole = false;
  auto net = read(text, whole);
  if (net) {
    // A read with an error may have stopped and skipped its closing steps, and rounded positions
    // change what the layout derives: a round must give back the text it read only when neither
    // happened.
    bool checkable = whole && exact_positions(*net);
    std::string previous = written(*net, native);
    std::unique_ptr<Network> back;
    for (int round = 0; round < 2; ++round) {
      back = read(previous, whole);
      if (!back) fail("written text does not read back", previous, "");
      if (!whole) fail("written text reads back with an error", previous, "");
      const std::string next = written(*back, native);
      if (checkable && next != previous) fail("text changes on a round", previous, next);
      checkable = exact_positions(*back);
      previous = next;
    }
    // Selection, merge and the other writers on what was read.
    std::vector<Node *> nodes(back->nodes().begin(), back->nodes().end());
    std::string selection;
    std::uint32_t font = 67, colour = 0;
    write_selection(selection, *back, nodes.data(), static_cast<int>(nodes.size()), font, colour);
    merge_network(*back, selection.c_str(), false);
    written(*back, sbml);
    written(*back, ssa);
  }
  return 0;
}
