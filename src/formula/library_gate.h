// One gate of the formula builder's library, as read from the gate database or derived from a gate
// read there (mirror, input ordering, fan-out).
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "gates/reaction.h"

struct LibraryGate {
  std::vector<std::string> inputs;  // positions matter: operand k of a node feeds input k
  std::vector<std::string> enzymes;
  std::string output;
  std::string type;  // a gateTypeNames entry for the gates the search can find
  std::set<std::string> necessary;
  std::set<std::string> absent;
  std::set<std::string> internal;
  std::set<std::string> boundary;
  std::set<std::string> reactionEnzymes;
  std::string line;   // the database line, or "DEMUTIPLICATOR " and the species of a fan-out gate
  std::string model;  // model name of the database when the gate was read
  // The records of the gate's reaction blocks, in block order; owned by the library and shared by
  // the gates derived from the same line.
  std::vector<const Reaction *> reactions;
  // Filing order in the library: the stable order of gates and, through them, of reactions.
  std::size_t serial = 0;

  void prepare() {}
};
