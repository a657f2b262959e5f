// The gate library: the built-in text and the readers that hand one run's share of a library to the
// run's evaluator.
#pragma once

#include <string>
#include <vector>

#include "gates/logic_gate.h"

class CircuitSearch;

// The library built into the program (13 gates).
extern const char builtinGateLibrary[];

// One run's share of a library: groups of gates with equal input count, in the order in which their
// input count first occurs among the kept gates; within a group the gates keep library order.
struct GateLibraryShare {
  std::vector<int> groupInputs;
  std::vector<std::vector<LogicGate>> groupGates;
};

// Keeps the gates whose ordinal (counting "GATE" lines from 1) modulo runCount is runIndex - 1.
// A malformed line (a row before any gate, a row shorter than the gate's inputs plus its output, a gate
// without a usable input count) is skipped with a message naming reader; so is a gate left with fewer
// than 2^n rows.
GateLibraryShare readGateLibraryShare(const std::vector<std::string> &lines, int runCount, int runIndex,
                                      const char *reader = "gateNoticeReader");

// The lines of a library file, without their line feeds; false when it cannot be opened.
bool libraryFileLines(const std::string &path, std::vector<std::string> &lines);
// The lines of a library text, each with its line feed (a last line without one is taken as it is).
std::vector<std::string> libraryTextLines(const char *text);

// Read the library file at path (or the text) and hand this run's share to search's evaluator. An
// unreadable file is reported and gives an empty share; the answer says whether the library was read.
bool gateNoticeReader(CircuitSearch &search, const std::string &path, int runCount, int runIndex);
bool gateNoticeTextReader(CircuitSearch &search, const char *text, int runCount, int runIndex);
