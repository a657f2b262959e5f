// One gate of the formula builder's library, as read from the gate database or derived from a gate
// read there (mirror, input ordering, fan-out).
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "gates/reaction.h"

// A set of species names held flat: in byte order, each name once. A gate holds a handful in each of
// its five sets, and a library tens of thousands of gates.
using NameSet = std::vector<std::string>;

// Makes names a NameSet.
inline void makeNameSet(NameSet &names) {
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

// What every gate made from one database line has in common. A three-input line gives six gates and a
// two-input line two: they share one body instead of six copies of its sets and its line.
struct GateBody {
  std::vector<std::string> enzymes;
  std::string output;
  NameSet necessary;
  NameSet absent;
  NameSet internal;
  NameSet boundary;
  NameSet reactionEnzymes;
  std::string line;  // the database line, or "DEMUTIPLICATOR " and the species of a fan-out gate
  // Model name of the database when the gate was read, shared by every gate read under it; null
  // reads as empty.
  std::shared_ptr<const std::string> model;
  // The records of the gate's reaction blocks, in block order; owned by the library.
  std::vector<const Reaction *> reactions;
};

struct LibraryGate {
  std::vector<std::string> inputs;  // positions matter: operand k of a node feeds input k
  std::string type;                 // a gateTypeNames entry for the gates the search can find
  // Shared by the gates derived from the same line; null reads as a body with every field empty.
  std::shared_ptr<const GateBody> body;
  // Filing order in the library: the stable order of gates and, through them, of reactions.
  std::size_t serial = 0;

  const std::vector<std::string> &enzymes() const { return shared().enzymes; }
  const std::string &output() const { return shared().output; }
  const NameSet &necessary() const { return shared().necessary; }
  const NameSet &absent() const { return shared().absent; }
  const NameSet &internal() const { return shared().internal; }
  const NameSet &boundary() const { return shared().boundary; }
  const NameSet &reactionEnzymes() const { return shared().reactionEnzymes; }
  const std::string &line() const { return shared().line; }
  const std::string &model() const {
    static const std::string none;
    return shared().model ? *shared().model : none;
  }
  const std::vector<const Reaction *> &reactions() const { return shared().reactions; }

  void prepare() {}

 private:
  const GateBody &shared() const {
    static const GateBody empty;
    return body ? *body : empty;
  }
};
