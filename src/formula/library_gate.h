// One gate of the formula builder's library, as read from the gate database or derived from a gate
// read there (mirror, input ordering, fan-out).
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gates/reaction.h"

// What every gate made from one database line has in common. A three-input line gives six gates and a
// two-input line two: they share one body instead of six copies of its sets and its line.
struct GateBody {
  std::vector<std::string> enzymes;
  std::string output;
  std::set<std::string> necessary;
  std::set<std::string> absent;
  std::set<std::string> internal;
  std::set<std::string> boundary;
  std::set<std::string> reactionEnzymes;
  std::string line;   // the database line, or "DEMUTIPLICATOR " and the species of a fan-out gate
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
  const std::set<std::string> &necessary() const { return shared().necessary; }
  const std::set<std::string> &absent() const { return shared().absent; }
  const std::set<std::string> &internal() const { return shared().internal; }
  const std::set<std::string> &boundary() const { return shared().boundary; }
  const std::set<std::string> &reactionEnzymes() const { return shared().reactionEnzymes; }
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
