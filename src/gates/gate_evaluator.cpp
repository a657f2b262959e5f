/*
 * Tests candidate circuits against the library's logic gates. testCircuit skips a circuit whose
 * assignment count exceeds assignmentLimit; otherwise, for each gate group and each output,
 * tryAssignments chooses input sets of the group's size from the output's predecessors, and
 * enumerateInputs tries every present/absent assignment of the remaining substrates.
 * evaluatePrepared checks each gate's truth table through outputBit, and recordGate files each
 * match into the search's gate groups. prepareCircuit and prepareInputs fill the member state
 * these calls read (local indices, weights, watch level, memo table), so they must run first. The
 * timers split the time between simulation and recording.
 */
#include "gates/gate_evaluator.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "gates/circuit.h"
#include "gates/circuit_search.h"
#include "gates/found_gate.h"

namespace {

// Seconds on the steady clock; only differences of two readings are used.
double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A truncated token amount that stays inside int whatever the library's bits or the weights.
int tokens(double amount) {
  // The negated comparison is true for NaN and for amounts at or below INT_MIN: NaN gives 0, the
  // rest clamp to INT_MIN. Otherwise the value truncates toward zero, for example -3.7 gives -3
  // and 1e12 gives INT_MAX.
  if (!(amount > INT_MIN)) return amount != amount ? 0 : INT_MIN;
  if (amount >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(amount);
}

// Memoised input patterns: beyond this many inputs the table would outgrow its use.
constexpr int kMemoInputs = 16;

}  // namespace

// Stores the run count and index; the library comes later through setLibrary.
GateEvaluator::GateEvaluator(int runCount, int runIndex) : runCount(runCount), runIndex(runIndex) {}

void GateEvaluator::setLibrary(GateLibraryShare share) {
  groupInputs = std::move(share.groupInputs);
  groupGates = std::move(share.groupGates);
  // Both lists are trimmed to the shorter, so each group g has both an input count and a gate
  // list; groupSizes then holds each group's gate count.
  const std::size_t groups = std::min(groupInputs.size(), groupGates.size());
  groupInputs.resize(groups);
  groupGates.resize(groups);
  groupCount = static_cast<int>(groups);
  groupSizes.clear();
  for (const auto &gates : groupGates) groupSizes.push_back(static_cast<int>(gates.size()));
}

// Each group's gate names are joined by " , " inside brackets, for example "[AND , OR][XOR]".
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
  // The bound 30 keeps the shift below within size_t. Example: two inputs need 4 rows of at least
  // 3 values, the two input bits followed by the expected output at index 2.
  if (inputCount < 1 || inputCount > 30) return false;
  const std::size_t rowCount = std::size_t{1} << inputCount;
  if (gate.rows.size() < rowCount) return false;
  for (std::size_t r = 0; r < rowCount; ++r) {
    if (gate.rows[r].size() < static_cast<std::size_t>(inputCount) + 1) return false;
  }
  return true;
}

// The number of present/absent assignments that testing the circuit would enumerate.
double GateEvaluator::assignmentCount(const Circuit &circuit) const {
  // For each group of m inputs and each predecessor set of c candidates, it adds C(c, m) choices
  // times 2^(substrates − m) assignments, in double so that large circuits cannot overflow.
  // Example: c = 4, m = 2 and 5 substrates give 6 × 8 = 48.
  const int substrateCount = static_cast<int>(circuit.substrates.size());
  const std::size_t groups = std::min(groupInputs.size(), groupGates.size());
  double total = 0;
  for (std::size_t g = 0; g < groups; ++g) {
    const int m = groupInputs[g];
    if (m < 1) continue;
    for (const auto &entry : circuit.predecessorSets) {
      const int candidates = static_cast<int>(entry.second.size());
      if (candidates < m) continue;
      double choices = 1;
      // The binomial is built step by step and stays whole after each division: for c = 4, m = 2,
      // k = 0 gives 4 and k = 1 gives 4 × 3 / 2 = 6.
      for (int k = 0; k < m; ++k) choices = choices * (candidates - k) / (k + 1);
      total += choices * std::ldexp(1.0, substrateCount - m);
    }
  }
  return total;
}

void GateEvaluator::testCircuit(Circuit &circuit, CircuitSearch &search, std::ostream *log) {
  const double t0 = now();
  // The position is taken before the limit check, so skippedPositions holds the numbers of skipped
  // circuits in test order.
  const std::int64_t position = circuitsTested++;
  if (assignmentCount(circuit) > static_cast<double>(assignmentLimit)) {
    ++skippedCircuits;
    skippedPositions.push_back(position);
    // Time spent on a skipped circuit still counts as test time.
    testTime += now() - t0;
    return;
  }
  prepareCircuit(circuit, search);
  // Tells enumerateInputs that prepareCircuit has already run; calls from outside a test prepare
  // the circuit themselves.
  insideTest_ = true;
  // Without a log nobody reads a circuit's list of gates, so dominated records need not be made.
  listEveryGate_ = log != nullptr;
  const std::size_t groups = std::min(groupInputs.size(), groupGates.size());
  for (std::size_t g = 0; g < groups; ++g) {
    const int m = groupInputs[g];
    // inputs is reset to the group's size before the m check.
    inputs.assign(static_cast<std::size_t>(std::max(m, 0)), -1);
    groupIndex = static_cast<int>(g);
    if (m < 1) continue;
    for (int o : circuit.outputs) {
      output = o;
      const std::set<int> candidates = circuit.predecessorSets[o];
      std::set<int> chosen;
      // Starting with all candidates and depth m − 1 visits every m-element subset of the
      // predecessors once.
      tryAssignments(chosen, static_cast<int>(candidates.size()), m - 1, candidates, circuit, search, log);
    }
  }
  // Restores the defaults for direct calls, which list every gate and prepare the circuit on their
  // own.
  listEveryGate_ = true;
  insideTest_ = false;
  testTime += now() - t0;
}

// enzymeLocals_ takes the local index of each row's enzyme (code 0 for a row the search does not
// know), and rows whose enzyme has no local index are dropped. usable_ caches gateUsable for every
// gate with its group's input count, and the key cache is reset so that recordGate rebuilds the
// key for this circuit.
void GateEvaluator::prepareCircuit(const Circuit &circuit, const CircuitSearch &search) {
  enzymeLocals_.clear();
  for (const EquationRow *row : circuit.equations) {
    auto found = search.equationEnzyme.find(row);
    const int local = circuit.localIndex(found == search.equationEnzyme.end() ? 0 : found->second);
    if (local >= 0) enzymeLocals_.push_back(local);
  }
  circuitRows_ = RowSet(circuit.equations.begin(), circuit.equations.end());
  usable_.clear();
  for (std::size_t g = 0; g < groupGates.size(); ++g) {
    usable_.emplace_back();
    const int m = g < groupInputs.size() ? groupInputs[g] : 0;
    for (const LogicGate &gate : groupGates[g]) usable_.back().push_back(gateUsable(gate, m));
  }
  keyInputs_.clear();
  keyOutput_ = -1;
  group_ = nullptr;
}

void GateEvaluator::tryAssignments(std::set<int> &chosen, int count, int depth,
                                   const std::set<int> &candidates, Circuit &circuit, CircuitSearch &search,
                                   std::ostream *log) {
  // count is the number of members before the last pick; none left means no set can be completed
  // at this depth.
  if (count <= 0) return;
  auto it = candidates.begin();
  // Example: candidates {a, b, c} with two inputs. Picking a recurses into nothing, picking b
  // completes {a, b}, and picking c completes {a, c} and {b, c}: three sets, each once.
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
  if (!insideTest_) prepareCircuit(circuit, search);
  // chosen is a set, so inputs come out in ascending code order, which the key needs.
  inputs.assign(chosen.begin(), chosen.end());
  // rest_ holds the circuit substrates not chosen as inputs; bit j of each assignment decides
  // whether rest_[j] is present.
  rest_.clear();
  for (int code : circuit.substrates) {
    if (!chosen.count(code)) rest_.push_back(code);
  }
  const int r = static_cast<int>(rest_.size());
  // A choice needing more than assignmentLimit assignments is skipped without being counted; r >
  // 62 also guards the 64-bit shift below.
  if (r > 62 || std::ldexp(1.0, r) > static_cast<double>(assignmentLimit)) return;

  prepareInputs(circuit);
  bool sharedInput = false;
  for (int code : inputs) {
    // A shared substrate used as an input is never held present, so every assignment of this
    // choice has a fork species.
    if (circuit.sharedSubstrates.count(code)) sharedInput = true;
  }
  std::uint64_t sharedMask = 0;
  std::vector<int> restLocals(rest_.size());
  std::vector<char> restCandidate(rest_.size());
  for (std::size_t j = 0; j < rest_.size(); ++j) {
    restLocals[j] = circuit.localIndex(rest_[j]);
    restCandidate[j] = candidates.count(rest_[j]) ? 1 : 0;
    // Bit j of sharedMask is set when rest_[j] is a shared substrate.
    if (circuit.sharedSubstrates.count(rest_[j])) sharedMask |= std::uint64_t{1} << j;
  }

  // Only the rest members that some row feeding the output reads can change the output's final count;
  // when they are few, one table of outcomes serves every assignment of this choice.
  const int m = static_cast<int>(inputs.size());
  const std::vector<char> influencing =
      outputLocal_ >= 0 ? circuit.influencingElements(outputLocal_) : std::vector<char>();
  relevantBits_.clear();
  for (int j = 0; j < r; ++j) {
    const int local = restLocals[static_cast<std::size_t>(j)];
    if (local >= 0 && influencing[static_cast<std::size_t>(local)]) relevantBits_.push_back(j);
  }
  // The shared table is indexed by the relevant rest bits above the m input bits. Example: two
  // relevant bits and m = 2 give 16 entries; relevant bits 10b give memoBase_ 2 << 2 = 8, and
  // input pattern 01 then reads entry 9.
  sharedMemo_ = static_cast<int>(relevantBits_.size()) + m <= kMemoInputs;
  if (sharedMemo_) memo_.assign(std::size_t{1} << (relevantBits_.size() + static_cast<std::size_t>(m)), -1);

  const double t0 = now();
  recordingTime_ = 0;
  const std::uint64_t assignments = std::uint64_t{1} << r;
  // Bit j of v set means rest_[j] is held present.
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
    if (sharedMemo_) {
      std::size_t relevant = 0;
      for (std::size_t b = 0; b < relevantBits_.size(); ++b)
        relevant |= static_cast<std::size_t>(v >> relevantBits_[b] & 1) << b;
      memoBase_ = relevant << m;
    }
    evaluatePrepared(circuit, search);
  }
  recordTime += recordingTime_;
  // Recording time is kept out of the simulation time so that the two timers do not overlap.
  rowTime += now() - t0 - recordingTime_;
}

void GateEvaluator::prepareInputs(Circuit &circuit) {
  // Each input's weight toward the output; an input without an entry weighs 0.
  const std::map<int, double> &table = circuit.weights[output];
  inputLocals_.clear();
  inputWeights_.clear();
  for (int code : inputs) {
    inputLocals_.push_back(circuit.localIndex(code));
    auto w = table.find(code);
    inputWeights_.push_back(w == table.end() ? 0.0 : w->second);
  }
  outputLocal_ = circuit.localIndex(output);
  // The output can only grow while no row consumes it, so a simulation may stop once it is reached.
  watchLocal_ = -1;
  // In weighted mode the threshold is rounded up and must fit an int, since counts are integers: a
  // threshold of 2.5 is first met at 3.
  if (outputLocal_ >= 0 && !circuit.consumedByAnyRow(outputLocal_)) {
    if (!weightedMode) {
      watchLocal_ = outputLocal_;
      watchLevel_ = intThreshold;
    } else if (realThreshold > INT_MIN && realThreshold <= INT_MAX) {
      watchLocal_ = outputLocal_;
      watchLevel_ = static_cast<int>(std::ceil(realThreshold));
    }
  }
}

// Evaluates one assignment taken from the public necessary and absent members; inputs, output and
// groupIndex must already be set.
void GateEvaluator::evaluateAssignment(Circuit &circuit, CircuitSearch &search) {
  const double t0 = now();
  prepareCircuit(circuit, search);
  prepareInputs(circuit);
  necessaryCodes_.assign(necessary.begin(), necessary.end());
  necessaryLocals_.clear();
  for (int code : necessaryCodes_) necessaryLocals_.push_back(circuit.localIndex(code));
  absentCodes_.assign(absent.begin(), absent.end());
  recordingTime_ = 0;
  // Without the shared table, evaluatePrepared builds a fresh table for this call alone.
  sharedMemo_ = false;
  evaluatePrepared(circuit, search);
  recordTime += recordingTime_;
  rowTime += now() - t0 - recordingTime_;
}

void GateEvaluator::evaluatePrepared(Circuit &circuit, CircuitSearch &search) {
  // An unset or out-of-range group evaluates nothing.
  if (groupIndex < 0 ||
      static_cast<std::size_t>(groupIndex) >= std::min(groupGates.size(), groupInputs.size())) {
    return;
  }
  const int m = static_cast<int>(inputs.size());
  // One assignment gives the same initial counts to every gate's row with the same input bits, so each
  // bit pattern is simulated once; the counters still count every row evaluated.
  if (!sharedMemo_) {
    memoBase_ = 0;
    // A fresh table of 2^m entries per call; above kMemoInputs inputs the empty table turns
    // memoisation off in outputBit.
    if (m <= kMemoInputs) {
      memo_.assign(std::size_t{1} << m, -1);
    } else {
      memo_.clear();
    }
  }
  const std::vector<LogicGate> &gates = groupGates[static_cast<std::size_t>(groupIndex)];
  const std::vector<char> &usable = usable_[static_cast<std::size_t>(groupIndex)];
  for (std::size_t k = 0; k < gates.size(); ++k) {
    const LogicGate &gate = gates[k];
    // The group's input count is the gate's: a gate read for another count cannot be evaluated.
    if (!usable[k] || groupInputs[static_cast<std::size_t>(groupIndex)] != m) continue;
    const std::size_t rowCount = std::size_t{1} << m;
    bool match = true;
    // The check stops at the first row whose output differs from the gate's expected bit.
    for (std::size_t r = 0; r < rowCount && match; ++r) {
      const std::vector<int> &row = gate.rows[r];
      ++simulations;
      match = outputBit(circuit, search, row) == row[static_cast<std::size_t>(m)];
    }
    if (!match) continue;
    const double t1 = now();
    // Set before recordGate, which reads the name for the record and for the domination check.
    gateName = gate.name;
    recordGate(circuit, search);
    recordingTime_ += now() - t1;
  }
}

int GateEvaluator::outputBit(Circuit &circuit, const CircuitSearch &search, const std::vector<int> &row) {
  const int m = static_cast<int>(inputs.size());
  std::size_t pattern = 0;
  // The table is used only when it exists and every input bit of the row is 0 or 1; any other
  // value is simulated each time.
  bool memoised = !memo_.empty();
  for (int j = 0; j < m && memoised; ++j) {
    const int bit = row[static_cast<std::size_t>(j)];
    if (bit != 0 && bit != 1) memoised = false;
    pattern |= static_cast<std::size_t>(bit == 1) << j;
  }
  // memoBase_ holds the relevant rest bits above bit m, so each combination of them has its own
  // slice of the table.
  pattern += memoBase_;
  if (memoised && memo_[pattern] >= 0) return memo_[pattern];

  std::vector<int> &counts = circuit.counts;
  // The order of writes matters: inputs first, then enzymes at catalystCoefficient, then necessary
  // species at presentLevel, so a species in more than one list ends with the last value written.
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
  // Runs the circuit on counts in place; with a watched output the run may stop once watchLevel_
  // is reached.
  circuit.simulateCounts(sumMode, watchLocal_, watchLevel_);
  const int final = outputLocal_ >= 0 ? counts[static_cast<std::size_t>(outputLocal_)] : 0;
  // The output bit is 1 when the final count reaches the threshold, compared as double in weighted
  // mode.
  const int bit = weightedMode ? (static_cast<double>(final) >= realThreshold) : (final >= intThreshold);
  if (memoised) memo_[pattern] = static_cast<signed char>(bit);
  return bit;
}

void GateEvaluator::recordGate(Circuit &circuit, CircuitSearch &search) {
  // The key and its group stay the same for every assignment of one choice of inputs.
  if (keyOutput_ != output || keyInputs_ != inputs) {
    keyInputs_ = inputs;
    keyOutput_ = output;
    key_ = gateKey(inputs, output);
    group_ = nullptr;
  }
  // A group is only looked up here; it is created below once a record that is not dominated
  // arrives.
  if (!group_) {
    auto existing = search.gateGroups.find(key_);
    if (existing != search.gateGroups.end()) group_ = &existing->second;
  }

  // Compare with the group as it stands: same type only; fewer rows win, then fewer necessary species.
  bool dominated = false;
  leaving_.clear();
  if (group_) {
    const RowOrder byRow;
    const RowSet &mine = circuitRows_;
    const std::vector<int> &nf = necessaryCodes_;  // ascending
    // Only records of the same gate type compete. Fewer rows, contained in the other's rows, win;
    // with equal rows, the smaller necessary set wins. Example: a record with rows {r1, r2}
    // dominates a new one with {r1, r2, r3}. With equal rows and equal necessary sets the older
    // record leaves, so the newer replaces it.
    for (FoundGate *other : *group_) {
      if (other->typeName != gateName) continue;
      const RowSet &theirs = other->equations;
      if (theirs.size() < mine.size()) {
        if (std::includes(mine.begin(), mine.end(), theirs.begin(), theirs.end(), byRow)) dominated = true;
      } else if (mine.size() < theirs.size()) {
        if (std::includes(theirs.begin(), theirs.end(), mine.begin(), mine.end(), byRow))
          leaving_.push_back(other);
      } else if (std::equal(mine.begin(), mine.end(), theirs.begin())) {
        const std::set<int> &ng = other->necessary;
        if (std::includes(ng.begin(), ng.end(), nf.begin(), nf.end())) {
          leaving_.push_back(other);
        } else if (std::includes(nf.begin(), nf.end(), ng.begin(), ng.end())) {
          dominated = true;
        }
      }
    }
    // Records that leave the group stay owned by the search: circuits still list them.
    for (FoundGate *other : leaving_) group_->erase(other);
  }
  // A dominated record would only ever be listed by its circuit; without a log it is not made at all.
  if (dominated && !listEveryGate_) return;

  // The public necessary, absent and fork members are refilled here and copied into the record;
  // fork lists the shared substrates not held present.
  necessary = std::set<int>(necessaryCodes_.begin(), necessaryCodes_.end());
  absent = std::set<int>(absentCodes_.begin(), absentCodes_.end());
  fork.clear();
  for (int code : circuit.sharedSubstrates) {
    if (!necessary.count(code)) fork.insert(code);
  }
  auto made = std::make_unique<FoundGate>(inputs, output, gateName, necessary, absent, fork);
  made->equations = circuitRows_;
  FoundGate *found = search.addFoundGate(std::move(made));
  // Every record made, dominated or not, is listed by its circuit; a later record with the same
  // key replaces the earlier entry.
  circuit.foundGates[key_] = found;
  if (dominated) return;
  // The group is created on the first record that is not dominated.
  if (!group_) group_ = &search.gateGroups[key_];
  group_->insert(found);
}
