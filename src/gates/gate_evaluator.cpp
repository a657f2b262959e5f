#include "gates/gate_evaluator.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <memory>
#include <utility>

#include "gates/circuit.h"
#include "gates/circuit_search.h"
#include "gates/found_gate.h"

namespace {

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A truncated token amount that stays inside int whatever the library's bits or the weights.
int tokens(double amount) {
  if (!(amount > INT_MIN)) return amount != amount ? 0 : INT_MIN;
  if (amount >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(amount);
}

// Memoised input patterns: beyond this many inputs the table would outgrow its use.
constexpr int kMemoInputs = 16;

}  // namespace

GateEvaluator::GateEvaluator(int runCount, int runIndex) : runCount(runCount), runIndex(runIndex) {}

void GateEvaluator::setLibrary(GateLibraryShare share) {
  groupInputs = std::move(share.groupInputs);
  groupGates = std::move(share.groupGates);
  const std::size_t groups = std::min(groupInputs.size(), groupGates.size());
  groupInputs.resize(groups);
  groupGates.resize(groups);
  groupCount = static_cast<int>(groups);
  groupSizes.clear();
  for (const auto &gates : groupGates) groupSizes.push_back(static_cast<int>(gates.size()));
}

std::string GateEvaluator::gateTypesText() const {
  std::string text;
  for (const auto &gates : groupGates) {
    text += "[";
    for (std::size_t k = 0; k < gates.size(); ++k) {
      if (k) text += " , ";
      text += gates[k].name;
    }
    text += "]";
  }
  return text;
}

// A gate can be evaluated when it has 2^m rows of at least m + 1 values; any other gate never matches.
bool GateEvaluator::gateUsable(const LogicGate &gate, int inputCount) const {
  if (inputCount < 1 || inputCount > 30) return false;
  const std::size_t rowCount = std::size_t{1} << inputCount;
  if (gate.rows.size() < rowCount) return false;
  for (std::size_t r = 0; r < rowCount; ++r) {
    if (gate.rows[r].size() < static_cast<std::size_t>(inputCount) + 1) return false;
  }
  return true;
}

bool GateEvaluator::overAssignmentBound(const Circuit &circuit) const {
  const int substrateCount = static_cast<int>(circuit.substrates.size());
  const std::size_t groups = std::min(groupInputs.size(), groupGates.size());
  for (std::size_t g = 0; g < groups; ++g) {
    const int m = groupInputs[g];
    if (m < 1 || substrateCount - m <= assignmentBitLimit) continue;
    for (const auto &entry : circuit.predecessorSets) {
      if (static_cast<int>(entry.second.size()) >= m) return true;
    }
  }
  return false;
}

void GateEvaluator::testCircuit(Circuit &circuit, CircuitSearch &search, std::ostream *log) {
  const double t0 = now();
  if (overAssignmentBound(circuit)) {
    ++skippedCircuits;
    testTime += now() - t0;
    return;
  }
  enzymeLocals_.clear();
  for (const EquationRow *row : circuit.equations) {
    auto found = search.equationEnzyme.find(row);
    const int local = circuit.localIndex(found == search.equationEnzyme.end() ? 0 : found->second);
    if (local >= 0) enzymeLocals_.push_back(local);
  }
  const std::size_t groups = std::min(groupInputs.size(), groupGates.size());
  for (std::size_t g = 0; g < groups; ++g) {
    const int m = groupInputs[g];
    inputs.assign(static_cast<std::size_t>(std::max(m, 0)), -1);
    groupIndex = static_cast<int>(g);
    if (m < 1) continue;
    for (int o : circuit.outputs) {
      output = o;
      const std::set<int> candidates = circuit.predecessorSets[o];
      std::set<int> chosen;
      tryAssignments(chosen, static_cast<int>(candidates.size()), m - 1, candidates, circuit, search, log);
    }
  }
  testTime += now() - t0;
}

void GateEvaluator::tryAssignments(std::set<int> &chosen, int count, int depth,
                                   const std::set<int> &candidates, Circuit &circuit,
                                   CircuitSearch &search, std::ostream *log) {
  if (count <= 0) return;
  auto it = candidates.begin();
  for (int idx = 0; idx < count && it != candidates.end(); ++idx, ++it) {
    const int x = *it;
    chosen.insert(x);
    if (depth > 0) {
      // The remaining inputs come from the members before x, so each set is made once.
      tryAssignments(chosen, idx, depth - 1, candidates, circuit, search, log);
    } else {
      enumerateInputs(chosen, candidates, circuit, search);
    }
    chosen.erase(x);
  }
}

void GateEvaluator::enumerateInputs(const std::set<int> &chosen, const std::set<int> &candidates,
                                    Circuit &circuit, CircuitSearch &search) {
  inputs.assign(chosen.begin(), chosen.end());
  rest_.clear();
  for (int code : circuit.substrates) {
    if (!chosen.count(code)) rest_.push_back(code);
  }
  const int r = static_cast<int>(rest_.size());
  if (r > assignmentBitLimit || r > 62) return;

  prepareInputs(circuit);
  bool sharedInput = false;
  for (int code : inputs) {
    if (circuit.sharedSubstrates.count(code)) sharedInput = true;
  }
  std::uint64_t sharedMask = 0;
  std::vector<int> restLocals(rest_.size());
  std::vector<char> restCandidate(rest_.size());
  for (std::size_t j = 0; j < rest_.size(); ++j) {
    restLocals[j] = circuit.localIndex(rest_[j]);
    restCandidate[j] = candidates.count(rest_[j]) ? 1 : 0;
    if (circuit.sharedSubstrates.count(rest_[j])) sharedMask |= std::uint64_t{1} << j;
  }

  const std::uint64_t assignments = std::uint64_t{1} << r;
  for (std::uint64_t v = 0; v < assignments; ++v) {
    ++assignmentsTried;
    // Every shared substrate that is not held present is a fork species.
    const bool forkFree = !sharedInput && (v & sharedMask) == sharedMask;
    if (!allowFork && !forkFree) continue;
    necessaryCodes_.clear();
    necessaryLocals_.clear();
    absentCodes_.clear();
    for (int j = 0; j < r; ++j) {
      if (v >> j & 1) {
        necessaryCodes_.push_back(rest_[static_cast<std::size_t>(j)]);
        necessaryLocals_.push_back(restLocals[static_cast<std::size_t>(j)]);
      } else if (restCandidate[static_cast<std::size_t>(j)]) {
        absentCodes_.push_back(rest_[static_cast<std::size_t>(j)]);
      }
    }
    evaluatePrepared(circuit, search);
  }
}

void GateEvaluator::prepareInputs(Circuit &circuit) {
  const std::map<int, double> &table = circuit.weights[output];
  inputLocals_.clear();
  inputWeights_.clear();
  for (int code : inputs) {
    inputLocals_.push_back(circuit.localIndex(code));
    auto w = table.find(code);
    inputWeights_.push_back(w == table.end() ? 0.0 : w->second);
  }
  outputLocal_ = circuit.localIndex(output);
}

void GateEvaluator::evaluateAssignment(Circuit &circuit, CircuitSearch &search) {
  enzymeLocals_.clear();
  for (const EquationRow *row : circuit.equations) {
    auto found = search.equationEnzyme.find(row);
    const int local = circuit.localIndex(found == search.equationEnzyme.end() ? 0 : found->second);
    if (local >= 0) enzymeLocals_.push_back(local);
  }
  prepareInputs(circuit);
  necessaryCodes_.assign(necessary.begin(), necessary.end());
  necessaryLocals_.clear();
  for (int code : necessaryCodes_) necessaryLocals_.push_back(circuit.localIndex(code));
  absentCodes_.assign(absent.begin(), absent.end());
  evaluatePrepared(circuit, search);
}

void GateEvaluator::evaluatePrepared(Circuit &circuit, CircuitSearch &search) {
  if (groupIndex < 0 || static_cast<std::size_t>(groupIndex) >= groupGates.size()) return;
  const double t0 = now();
  double recording = 0;
  const int m = static_cast<int>(inputs.size());
  // One assignment gives the same initial counts to every gate's row with the same input bits, so each
  // bit pattern is simulated once; the counters still count every row evaluated.
  if (m <= kMemoInputs) {
    memo_.assign(std::size_t{1} << m, -1);
  } else {
    memo_.clear();
  }
  for (const LogicGate &gate : groupGates[static_cast<std::size_t>(groupIndex)]) {
    if (!gateUsable(gate, m)) continue;
    const std::size_t rowCount = std::size_t{1} << m;
    bool match = true;
    for (std::size_t r = 0; r < rowCount && match; ++r) {
      const std::vector<int> &row = gate.rows[r];
      ++simulations;
      match = outputBit(circuit, search, row) == row[static_cast<std::size_t>(m)];
    }
    if (!match) continue;
    const double t1 = now();
    gateName = gate.name;
    recordGate(circuit, search);
    recording += now() - t1;
  }
  recordTime += recording;
  rowTime += now() - t0 - recording;
}

int GateEvaluator::outputBit(Circuit &circuit, const CircuitSearch &search, const std::vector<int> &row) {
  const int m = static_cast<int>(inputs.size());
  std::size_t pattern = 0;
  bool memoised = !memo_.empty();
  for (int j = 0; j < m && memoised; ++j) {
    const int bit = row[static_cast<std::size_t>(j)];
    if (bit != 0 && bit != 1) memoised = false;
    pattern |= static_cast<std::size_t>(bit == 1) << j;
  }
  if (memoised && memo_[pattern] >= 0) return memo_[pattern];

  std::vector<int> &counts = circuit.counts;
  std::fill(counts.begin(), counts.end(), 0);
  for (int j = 0; j < m; ++j) {
    const int local = inputLocals_[static_cast<std::size_t>(j)];
    if (local < 0) continue;
    const double bit = row[static_cast<std::size_t>(j)];
    counts[static_cast<std::size_t>(local)] =
        weightedMode ? tokens(bit * inputWeights_[static_cast<std::size_t>(j)]) : tokens(bit * inputLevel);
  }
  for (int local : enzymeLocals_) counts[static_cast<std::size_t>(local)] = search.catalystCoefficient;
  for (int local : necessaryLocals_) {
    if (local >= 0) counts[static_cast<std::size_t>(local)] = presentLevel;
  }
  circuit.simulateCounts(sumMode);
  const int final = outputLocal_ >= 0 ? counts[static_cast<std::size_t>(outputLocal_)] : 0;
  const int bit = weightedMode ? (static_cast<double>(final) >= realThreshold) : (final >= intThreshold);
  if (memoised) memo_[pattern] = static_cast<signed char>(bit);
  return bit;
}

void GateEvaluator::recordGate(Circuit &circuit, CircuitSearch &search) {
  necessary = std::set<int>(necessaryCodes_.begin(), necessaryCodes_.end());
  absent = std::set<int>(absentCodes_.begin(), absentCodes_.end());
  fork.clear();
  for (int code : circuit.sharedSubstrates) {
    if (!necessary.count(code)) fork.insert(code);
  }
  auto made = std::make_unique<FoundGate>(inputs, output, gateName, necessary, absent, fork);
  made->equations.insert(circuit.equations.begin(), circuit.equations.end());
  FoundGate *found = search.addFoundGate(std::move(made));
  circuit.foundGates[found->key] = found;

  auto existing = search.gateGroups.find(found->key);
  if (existing == search.gateGroups.end()) {
    search.gateGroups[found->key].insert(found);
    return;
  }
  GateGroup &group = existing->second;
  const std::vector<FoundGate *> snapshot(group.begin(), group.end());
  std::vector<FoundGate *> leaving;
  bool dominated = false;
  const RowOrder byRow;
  for (FoundGate *other : snapshot) {
    if (other->typeName != found->typeName) continue;
    const RowSet &mine = found->equations, &theirs = other->equations;
    const bool theirsInMine = std::includes(mine.begin(), mine.end(), theirs.begin(), theirs.end(), byRow);
    const bool mineInTheirs = std::includes(theirs.begin(), theirs.end(), mine.begin(), mine.end(), byRow);
    if (theirsInMine && !mineInTheirs) {
      dominated = true;
    } else if (mineInTheirs && !theirsInMine) {
      leaving.push_back(other);
    } else if (mineInTheirs && theirsInMine) {
      const std::set<int> &nf = found->necessary, &ng = other->necessary;
      if (std::includes(ng.begin(), ng.end(), nf.begin(), nf.end())) {
        leaving.push_back(other);
      } else if (std::includes(nf.begin(), nf.end(), ng.begin(), ng.end())) {
        dominated = true;
      }
    }
  }
  // Records that leave the group stay owned by the search: circuits still list them.
  for (FoundGate *other : leaving) group.erase(other);
  if (!dominated) group.insert(found);
}
