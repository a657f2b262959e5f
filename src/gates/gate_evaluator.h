// The truth-table evaluator of one extraction run: decides which library gates a candidate circuit
// realises by simulating every truth-table row for every choice of inputs and every present/absent
// assignment of the circuit's other substrates, and records the gates it finds.
#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "gates/equation_row.h"
#include "gates/found_gate.h"
#include "gates/gate_library.h"
#include "gates/logic_gate.h"

class Circuit;
class CircuitSearch;

class GateEvaluator {
 public:
  GateEvaluator(int runCount, int runIndex);

  // Hands a run's share of the library to the evaluator (replacing any earlier one).
  void setLibrary(GateLibraryShare share);

  // Tests one circuit against every group; found gates go to the circuit's foundGates and to the
  // search, which owns them. log is passed down and not written.
  void testCircuit(Circuit &circuit, CircuitSearch &search, std::ostream *log);
  // Chooses every set of depth + 1 distinct members among the first count candidates, exactly once.
  void tryAssignments(std::set<int> &chosen, int count, int depth, const std::set<int> &candidates,
                      Circuit &circuit, CircuitSearch &search, std::ostream *log);
  // The innermost step for one complete set of inputs: every present/absent assignment of the rest.
  void enumerateInputs(const std::set<int> &chosen, const std::set<int> &candidates, Circuit &circuit,
                       CircuitSearch &search);
  // Tries every gate of the current group on the current assignment.
  void evaluateAssignment(Circuit &circuit, CircuitSearch &search);

  // "[AND , OR][NOT , YES]": the gate names of each group.
  std::string gateTypesText() const;

  int runCount;
  int runIndex;
  double testTime = 0;    // seconds in testCircuit
  double rowTime = 0;     // seconds simulating truth-table rows
  double recordTime = 0;  // seconds recording found gates
  bool weightedMode = true;
  int inputLevel = 10;        // plain mode: tokens of a 1 bit
  int intThreshold = 6;       // plain mode: output threshold
  double realThreshold = 10;  // weighted mode: output threshold, and the target of the weight tables
  int presentLevel = 1000000;
  std::int64_t assignmentsTried = 0;
  std::int64_t simulations = 0;
  std::vector<std::vector<LogicGate>> groupGates;  // per group, in library order
  std::vector<int> groupInputs;
  int groupCount = 0;
  std::vector<int> groupSizes;
  bool sumMode = false;
  bool allowFork = false;

  // A circuit whose present/absent loops would together run over more than assignmentLimit assignments
  // (summed over groups, outputs and choices of inputs) is not evaluated; it is counted in
  // skippedCircuits. The loops double with every substrate, so this bounds the time of one circuit.
  std::int64_t assignmentLimit = std::int64_t{1} << 20;
  std::int64_t skippedCircuits = 0;
  // Circuits handed to testCircuit so far, and the position of each skipped one in that order. Every
  // run of an extraction is handed the same circuits in the same order, but skips according to its
  // own share of the library; the positions tell which circuits two runs both skipped.
  std::int64_t circuitsTested = 0;
  std::vector<std::int64_t> skippedPositions;

  // The current assignment, as a found gate copies it.
  std::vector<int> inputs;  // ascending
  int output = -1;
  std::string gateName;
  int groupIndex = 0;
  std::set<int> necessary;
  std::set<int> absent;
  std::set<int> fork;

 private:
  bool gateUsable(const LogicGate &gate, int inputCount) const;
  double assignmentCount(const Circuit &circuit) const;
  void prepareCircuit(const Circuit &circuit, const CircuitSearch &search);
  void prepareInputs(Circuit &circuit);
  void evaluatePrepared(Circuit &circuit, CircuitSearch &search);
  int outputBit(Circuit &circuit, const CircuitSearch &search, const std::vector<int> &row);
  void recordGate(Circuit &circuit, CircuitSearch &search);

  // Per circuit: local indices of each row's enzyme, and its rows as a found gate holds them.
  std::vector<int> enzymeLocals_;
  RowSet circuitRows_;
  bool listEveryGate_ = true;              // make dominated records too, for the circuit's list of gates
  bool insideTest_ = false;                // testCircuit has prepared the circuit
  std::vector<std::vector<char>> usable_;  // per group and gate: whether its truth table can be read
  double recordingTime_ = 0;
  // Per choice of inputs: local index and weight of each input, the output's local index, the rest of
  // the substrates.
  std::vector<int> inputLocals_;
  std::vector<double> inputWeights_;
  int outputLocal_ = -1;
  int watchLocal_ = -1;  // the output, when no row consumes it: simulations stop once it reaches watchLevel_
  int watchLevel_ = 0;
  std::vector<int> rest_;
  // Per assignment; reused.
  std::vector<int> necessaryLocals_;
  std::vector<int> necessaryCodes_;
  std::vector<int> absentCodes_;
  // Output bit per input pattern, for the current assignment or, when sharedMemo_, for every assignment
  // of the current choice (indexed by the relevant rest bits, then the pattern).
  std::vector<signed char> memo_;
  bool sharedMemo_ = false;
  std::size_t memoBase_ = 0;
  std::vector<int> relevantBits_;  // positions in rest_ whose presence can change the output
  // The gate key of the current choice and its group in the search (null until it exists).
  std::vector<int> keyInputs_;
  int keyOutput_ = -1;
  std::string key_;
  GateGroup *group_ = nullptr;
  std::vector<FoundGate *> leaving_;
};
