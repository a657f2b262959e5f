// One gate of the gate library: its type name and its truth table.
#pragma once

#include <string>
#include <vector>

struct LogicGate {
  // One row per truth-table line, in library order: the n input bits, then the expected output
  // (values past n + 1 are ignored by the evaluator).
  std::vector<std::vector<int>> rows;
  std::string name;
};
