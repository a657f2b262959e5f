// One enzymatic network that computes a formula: the library gates chosen for the nodes of one
// equivalent tree, with its species, reactions, logic roles and thresholds, and its SBML text.
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "formula/library_gate.h"
#include "gates/reaction.h"

struct Thresholds {
  double s1 = 0;
  double s2 = 0;
};

class Implementation {
 public:
  Implementation() = default;
  virtual ~Implementation() = default;
  Implementation(const Implementation &) = delete;
  Implementation &operator=(const Implementation &) = delete;

  // Gives every species reached backwards from the output a pair of thresholds.
  void computeThresholds(double s1, double s2);

  // Stores a newly written text. Every text handed out stays readable until the implementation is
  // released: an equal text already kept is reused, a different one is kept beside the others.
  void storeText(std::string written);

  const char *textPointer = nullptr;  // the text as last written
  std::string text;                   // the text as last written
  std::set<std::string> species;
  // The reactions of its gates, in the order the library made them, one record per reaction name.
  std::vector<const Reaction *> reactions;
  std::set<std::string> reactionNames;
  std::vector<const LibraryGate *> gates;  // in filing order
  std::set<std::string> inputs;
  std::set<std::string> absent;
  std::set<std::string> necessary;
  std::string output;
  std::map<std::string, Thresholds> thresholds;

 private:
  std::deque<std::string> handedOut_;
};
