// The reaction-model text of a network (".ssa" files and the simulator's model): initial
// concentrations, the displayed species, the duration, and one statement per catalyst of each
// reaction with the reaction's inhibitions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

class Network;
class Node;

// Writes every statement to the open file. A duration of 0 writes none, any other is written as it is
// (the simulator says when it is too long); the node whose label's name_text is multi_conc_name
// (when not empty) has its initial concentration written last. Names are the labels' plain text with
// each letter of the Symbol face as the Greek letter it shows, in UTF-8, and Latin-1 as its bytes (but
// for a byte that would read as part of a UTF-8 character, written in UTF-8 itself). A species name that
// the language cannot hold (one with a double quote or a line feed, or a keyword of the language)
// writes nothing: false, with "Species name '<name>' cannot be written in a reaction model" on the
// status line. A model to be simulated (`simulated`) is also refused, naming it, at the first enzymatic
// reaction without a KM for every substrate and a Kcat, or inhibition without its constant: the
// simulator reads no such statement (the import does, with zero constants). Any other model is refused,
// with "A reaction model cannot hold <reaction>: <why>", at the first reaction given some of its
// constants but not all, or a KM or inhibition constant of 0: neither reader reads those back.
bool save_ssa(Network &net, std::FILE *file, std::uint32_t duration, const char *multi_conc_name,
              bool simulated = false);
// The same statements as text, in out; false with the same refusals.
bool ssa_text(Network &net, std::uint32_t duration, const char *multi_conc_name, bool simulated, std::string &out);

// What a reaction model of the network leaves out besides the layout and the labels: the reactions that
// write no statement (without an enzyme, or without a named substrate or product) and the species (the
// shaped nodes, a clone counted with its leader) that no statement names.
struct SsaOmissions {
  int reactions = 0;
  int species = 0;
  bool any() const { return reactions > 0 || species > 0; }
};
SsaOmissions ssa_omissions(Network &net);

// Whether save_ssa would write the network's statements: false, with its message, when it would refuse.
bool check_ssa_names(Network &net);

// One initial-concentration statement; a list of 3 to 16 values in arithmetic series is written as a
// range (when it reads back whole, see common/concentration_range.h).
void save_initial_concentration(std::FILE *file, const char *name, const char *text);

// Diagnostic: gives every node reached from start its distance as its second label.
void label_distances(Network &net, Node *start);
