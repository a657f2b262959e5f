// Hands a run's share of a gate library to the run's evaluator.
#include <cstdio>

#include "gates/circuit_search.h"
#include "gates/gate_evaluator.h"
#include "gates/gate_library.h"

bool gateNoticeReader(CircuitSearch &search, const std::string &path, int runCount, int runIndex) {
  std::vector<std::string> lines;
  if (!libraryFileLines(path, lines)) {
    std::printf("gateNoticeReader: Impossible d'ouvrir le fichier en lecture.\n");
    // An unreadable file still gives the evaluator an empty share before false is returned.
    search.evaluator->setLibrary(GateLibraryShare());
    return false;
  }
  // runCount and runIndex are passed through unchanged, together with the reader's name for
  // messages.
  search.evaluator->setLibrary(readGateLibraryShare(lines, runCount, runIndex, "gateNoticeReader"));
  return true;
}

bool gateNoticeTextReader(CircuitSearch &search, const char *text, int runCount, int runIndex) {
  // Text needs no opening, so this reader always answers true.
  search.evaluator->setLibrary(
      readGateLibraryShare(libraryTextLines(text), runCount, runIndex, "gateNoticeTextReader"));
  return true;
}
