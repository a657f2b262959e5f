// A logic gate found in a candidate circuit: its inputs and output (element codes), the library gate
// type it realises, the species held present or absent for it to work, and the rows that realise it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gates/equation_row.h"

class FoundGate {
 public:
  // Copies the current assignment of the evaluator and builds the key; equations start empty.
  FoundGate(const std::vector<int> &inputs, int output, const std::string &typeName,
            const std::set<int> &necessary, const std::set<int> &absent, const std::set<int> &fork);

  std::vector<int> inputs;  // ascending element codes
  int output = 0;
  std::string typeName;
  std::set<int> necessary;  // species held present
  std::set<int> absent;     // candidate inputs held at 0 tokens
  std::set<int> fork;       // shared substrates the assignment does not hold present
  RowSet equations;         // rows of the circuit in which the gate was found
  std::string key;          // inputs joined by "+", "=", output: "3+7=12"
  long serial = 0;          // creation order within its search (set when the search adopts it)
};

// The input codes in decimal joined by "+", then "=", then the output code.
std::string gateKey(const std::vector<int> &inputs, int output);

// The gate in names, "A+B=C"; a code without a name reads as empty and is added to the map.
std::string equationText(const FoundGate &gate, std::map<int, std::string> &codeNames);

// Orders the records of a gate group by creation.
struct GateOrder {
  bool operator()(const FoundGate *a, const FoundGate *b) const { return a->serial < b->serial; }
};

using GateGroup = std::set<FoundGate *, GateOrder>;
