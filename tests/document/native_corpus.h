// The networks that every format test writes and reads back: every node and arc type, compartments,
// label networks (whole node labels and networks inside label lines), arcs onto later reactions,
// stoichiometry labels with offsets, pictures, escaped user data, fog and flags, clones.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/network.h"

namespace format_test {

struct CorpusEntry {
  const char *name;
  std::function<std::unique_ptr<Network>()> build;
  int species;    // expected SBML species
  int reactions;  // expected SBML reactions
};

const std::vector<CorpusEntry> &corpus();

// Lays the network out as a repaint does, so that positions computed by the layout are current.
void lay_out(Network &net);

// Builders.
Node *add_node(Network &net, const char *label, std::uint32_t type, float x, float y);
Arque *add_arc(Node *source, GraphBase *destination, std::uint32_t type);
// A label line read from label syntax in the given style, parented to owner.
CharPtr label_line(const char *text, Char *owner, std::uint32_t font = 67, std::uint32_t colour = 0);
void set_arc_label(CharPtr &slot, Arque *arc, const char *text, float x = 0, float y = 0);

// A generated network of n nodes in chains of reactions (about two arcs per node), with catalysts,
// kinetic labels and a few compartments, for the benchmarks and size tests.
std::unique_ptr<Network> generated_network(int nodes);

// Writers into strings.
std::string native_text(Network &net);
std::string native_xml(Network &net);
std::string sbml_text(Network &net, const char *model_id = "corpus");
std::string ssa_text(Network &net, int duration = 0, const char *multi = "");

}  // namespace format_test
