// The search engine of one extraction run: element codes for enzymes and species, equation rows per
// enzyme, the run's evaluator, and the found gates grouped by their key.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gates/equation_row.h"
#include "gates/found_gate.h"
#include "gates/reaction.h"

class Circuit;
class GateEvaluator;

class CircuitSearch {
 public:
  CircuitSearch(std::uint32_t reactionsPerGate, int runCount, int runIndex, std::ostream *log);
  ~CircuitSearch();
  CircuitSearch(const CircuitSearch &) = delete;
  CircuitSearch &operator=(const CircuitSearch &) = delete;

  // Gives codes to the enzymes (a reaction without enzyme gets its own name as enzyme, which changes
  // the record) and the species, and builds the equation rows. log may be null.
  void insertElements(std::vector<Reaction> &reactions, const std::map<std::string, int> &elementTable,
                      std::ostream *log);

  // Circuit enumeration: one primary circuit per enzyme code, grown one enzyme code at a time.
  void createPrimaryCircuits(std::ostream *log);
  // One extension step from parent; available is the caller's copy of the rows still usable.
  void createSecondaryCircuits(const Circuit &parent, RowSet available, std::ostream *log);

  // Counts the gates and fork gates of every group, and lists them when log is not null.
  void printGates(std::ostream *log);

  static const char *reverseSuffix() { return "_R"; }

  // A run searches only when its model has between 1 and this many enzyme codes; above it no row is
  // built either, since the rows of a large model would be made only to be thrown away.
  static constexpr int maxEnzymeCodes = 240;

  // Takes ownership of a found gate and numbers it in creation order. Gates stay owned by the search
  // even when they leave their group (circuits still refer to them).
  FoundGate *addFoundGate(std::unique_ptr<FoundGate> gate);

  // Frees every found gate and empties every group; the groups' entries stay.
  void deleteGates();

  std::uint32_t reactionsPerGate;
  std::int32_t elementCount = 0;
  std::int32_t catalystCoefficient = 2;
  std::int32_t inhibitionCoefficient = 2;
  std::int32_t circuitCount = 0;
  std::int32_t gateCount = 0;
  std::int32_t forkGateCount = 0;
  std::int32_t depth = 0;
  std::map<std::string, int> enzymeCodes;  // forward and "_R" names
  std::map<std::string, int> elementCodes;
  std::map<int, std::string> codeNames;
  std::map<int, std::vector<const EquationRow *>> equationsByEnzyme;  // creation order per code
  std::map<const EquationRow *, int, RowOrder> equationEnzyme;
  std::map<int, int> reverseCodes;  // both ways
  std::vector<const EquationRow *> primaryEquations;
  RowSet availableEquations;
  std::unique_ptr<GateEvaluator> evaluator;
  std::map<std::string, GateGroup> gateGroups;  // by gate key

  // Every row, in creation order (the owner of the rows).
  const std::vector<std::unique_ptr<EquationRow>> &rows() const { return rows_; }

 private:
  const EquationRow *registerRow(std::vector<int> values, int enzymeCode, bool mayBePrimary);

  std::vector<std::unique_ptr<EquationRow>> rows_;
  std::vector<std::unique_ptr<FoundGate>> ownedGates_;
  long nextSerial_ = 0;
};
