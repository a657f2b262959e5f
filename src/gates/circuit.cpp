/*
 * Builds a candidate circuit from equation rows and analyses it: the constructor sorts the rows'
 * species into inputs, outputs, substrates and enzymes, maps the circuit's element codes onto
 * dense local indices, and lays the rows out both as a dense coefficient matrix and as per-row
 * spans of local indices. closure drives predecessors, upstreamSet and buildTables, which derives
 * each output's input weights from the matrix. simulate and simulateCounts fire the spans in
 * synchronous steps on shared work arrays, whose consumed and produced entries must be zero
 * between calls. print renders the rows, predecessor sets and found gates as text.
 */
#include "gates/circuit.h"

#include <algorithm>
#include <climits>
#include <iostream>

#include "gates/circuit_search.h"
#include "gates/gate_evaluator.h"

namespace {

// Truncates toward zero like a plain conversion, but keeps the result inside int: weight sums can grow
// geometrically along long chains of shared substrates.
int truncatedInt(double value) {
  // NaN fails every comparison, so it lands here and yields 0; any value at or below INT_MIN
  // yields INT_MIN. Example: 3.9 gives 3 and -3.9 gives -3 through the last line.
  if (!(value > INT_MIN)) return value != value ? 0 : INT_MIN;
  if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(value);
}

// A field of width characters: the number followed by three blanks, cut to width.
std::string field(int number, std::size_t width) {
  std::string text = std::to_string(number) + "   ";
  // Example: 7 at width 3 gives "7  ", while 12345 at width 4 gives "1234", so wide numbers lose
  // their last digits.
  return text.substr(0, width);
}

}  // namespace

Circuit::Circuit(const std::vector<const EquationRow *> &rows, const CircuitSearch &owner)
    : equations(rows), search(&owner) {
  for (const EquationRow *row : equations) {
    auto found = owner.equationEnzyme.find(row);
    // A row absent from the search's enzyme map counts as enzyme code 0.
    enzymes.insert(found == owner.equationEnzyme.end() ? 0 : found->second);
    for (const auto &term : row->terms) {
      const int code = term.first;
      // Only -1 makes a species an input candidate; -2, 2 and other coefficients do not. A code
      // met at -1 a second time, in this row or a later one, becomes shared.
      if (term.second == -1) {
        if (inputs.count(code)) sharedSubstrates.insert(code);
        inputs.insert(code);
        substrates.insert(code);
      }
      if (term.second == 1) outputs.insert(code);
      // Every non-zero coefficient, catalysts and -2 included, makes the code an element of the
      // circuit.
      if (term.second != 0) elements.insert(code);
    }
  }
  // Species both consumed and produced are internal: neither inputs nor outputs.
  for (auto it = inputs.begin(); it != inputs.end();) {
    // erase returns how many outputs it removed, so a species both produced and consumed at -1
    // leaves both sets, while substrates and sharedSubstrates keep it.
    if (outputs.erase(*it)) {
      it = inputs.erase(it);
    } else {
      ++it;
    }
  }

  // Copying from the ordered set leaves localCodes_ ascending, which the binary search in
  // localIndex relies on; local order therefore matches code order.
  localCodes_.assign(elements.begin(), elements.end());
  const std::size_t width = localCodes_.size();
  // Row-major layout: the coefficient of row r at local index k sits at r * width + k, which is
  // how value reads it back.
  matrix_.assign(equations.size() * width, 0);
  localRows_.reserve(equations.size());
  for (std::size_t r = 0; r < equations.size(); ++r) {
    std::vector<int> sub, inh, cat, prod;
    for (const auto &term : equations[r]->terms) {
      if (term.second == 0) continue;
      // Never -1 here, since every non-zero code went into elements above.
      const int local = localIndex(term.first);
      matrix_[r * width + static_cast<std::size_t>(local)] = term.second;
      if (term.second == -1) sub.push_back(local);
      if (term.second == -2) inh.push_back(local);
      if (term.second == 2) cat.push_back(local);
      if (term.second == 1) prod.push_back(local);
    }
    // The four groups go into localTerms_ back to back, so each begin is also the end of the
    // previous group; coefficients other than -1, -2, 2 and 1 reach the matrix but no group.
    LocalRow lr;
    lr.subBegin = static_cast<int>(localTerms_.size());
    localTerms_.insert(localTerms_.end(), sub.begin(), sub.end());
    lr.inhBegin = static_cast<int>(localTerms_.size());
    localTerms_.insert(localTerms_.end(), inh.begin(), inh.end());
    lr.catBegin = static_cast<int>(localTerms_.size());
    localTerms_.insert(localTerms_.end(), cat.begin(), cat.end());
    lr.prodBegin = static_cast<int>(localTerms_.size());
    localTerms_.insert(localTerms_.end(), prod.begin(), prod.end());
    lr.end = static_cast<int>(localTerms_.size());
    localRows_.push_back(lr);
  }

  conditions_.assign(width, 0);
  for (const LocalRow &lr : localRows_) {
    // The range from subBegin to catBegin covers both -1 and -2, since both are consumed and
    // enable a row only while their count is above 0.
    for (int i = lr.subBegin; i < lr.catBegin; ++i)
      conditions_[static_cast<std::size_t>(localTerms_[static_cast<std::size_t>(i)])] |= kConsumedCondition;
    for (int i = lr.catBegin; i < lr.prodBegin; ++i)
      conditions_[static_cast<std::size_t>(localTerms_[static_cast<std::size_t>(i)])] |= kCatalystCondition;
  }

  for (int o : outputs) predecessorSets[o] = predecessors(o);
  // Without an evaluator the weight target falls back to 10.0.
  buildTables(owner.evaluator ? owner.evaluator->realThreshold : 10.0);

  maxFirings = static_cast<int>(equations.size()) + 20;
  // consumed and produced start at zero, because simulateCounts treats a zero pair as an element
  // not yet touched in the current step.
  consumed.assign(width, 0);
  produced.assign(width, 0);
  counts.assign(width, 0);
  firings.assign(equations.size(), 0);
  touched_.reserve(width);
  fired_.reserve(equations.size());
}

int Circuit::localIndex(int code) const {
  auto it = std::lower_bound(localCodes_.begin(), localCodes_.end(), code);
  // Returns -1 both past the end and when the search stops on a larger code instead.
  if (it == localCodes_.end() || *it != code) return -1;
  return static_cast<int>(it - localCodes_.begin());
}

// The fixpoint behind predecessors and upstreamSet, in local indices. A row joins when one of the set's
// members takes part in it (-1, +1, and -2 for predecessors); it then adds its consumed species (and,
// for predecessors, its enzymes).
std::vector<char> Circuit::closure(int output, bool predecessorRule) const {
  const int width = localSize();
  std::vector<char> in(static_cast<std::size_t>(width), 0);
  const int start = localIndex(output);
  // An output that no row touches gives an all-zero set.
  if (start < 0) return in;
  in[static_cast<std::size_t>(start)] = 1;
  // The set only grows and every pass that sets grew adds at least one index, so the loop ends
  // after at most width + 1 passes.
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t r = 0; r < equations.size(); ++r) {
      bool joins = false;
      for (int k = 0; k < width && !joins; ++k) {
        const int v = value(r, k);
        joins = in[static_cast<std::size_t>(k)] && (v == -1 || v == 1 || (predecessorRule && v == -2));
      }
      if (!joins) continue;
      for (int k = 0; k < width; ++k) {
        const int v = value(r, k);
        // Example: for a row with a at -1, b at +1 and e at 2, starting from output b the row
        // joins through b and adds a; under predecessorRule it adds e as well.
        const bool adds = v == -1 || (predecessorRule && (v == 2 || v == -2));
        if (adds && !in[static_cast<std::size_t>(k)]) {
          in[static_cast<std::size_t>(k)] = 1;
          grew = true;
        }
      }
    }
  }
  return in;
}

std::set<int> Circuit::predecessors(int output) const {
  const std::vector<char> in = closure(output, true);
  std::set<int> result;
  for (std::size_t k = 0; k < in.size(); ++k) {
    // Only members of inputs survive, so the output itself and internal species are dropped.
    if (in[k] && inputs.count(localCodes_[k])) result.insert(localCodes_[k]);
  }
  return result;
}

std::set<int> Circuit::upstreamSet(int output) const {
  const std::vector<char> in = closure(output, false);
  std::set<int> result;
  for (std::size_t k = 0; k < in.size(); ++k) {
    if (in[k]) result.insert(localCodes_[k]);
  }
  // An output that no row touches still belongs to its own upstream set.
  result.insert(output);
  return result;
}

void Circuit::buildTables(double target) {
  // Clearing first makes a rebuild with a new target replace every table instead of merging into
  // the old ones.
  weights.clear();
  const int width = localSize();
  const std::size_t rowCount = equations.size();
  for (int o : outputs) {
    std::map<int, double> &table = weights[o];
    // The output weighs target even when it has no local index.
    table[o] = target;
    const int lo = localIndex(o);
    if (lo < 0) continue;

    std::vector<double> w(static_cast<std::size_t>(width), 0.0);
    w[static_cast<std::size_t>(lo)] = target;
    const std::vector<char> x = closure(o, false);
    // s holds the codes to settle this pass, d the settled ones, n the next pass's codes, and t
    // the co-substrates of the code being settled; carried collects weight handed on to
    // co-substrates.
    std::vector<char> s(static_cast<std::size_t>(width), 0), d(s), n(s), t(s);
    std::vector<double> carried(static_cast<std::size_t>(width), 0.0);
    // Seeds s with the upstream substrates of every row that produces the output.
    for (std::size_t r = 0; r < rowCount; ++r) {
      if (value(r, lo) != 1) continue;
      for (int k = 0; k < width; ++k) {
        if (value(r, k) == -1 && x[static_cast<std::size_t>(k)]) s[static_cast<std::size_t>(k)] = 1;
      }
    }
    d[static_cast<std::size_t>(lo)] = 1;
    int forced = -1;

    auto any = [](const std::vector<char> &v) { return std::find(v.begin(), v.end(), 1) != v.end(); };
    // Each code settles at most twice and every second pass settles one, so this bound is never the
    // reason the loop stops; it only makes termination evident.
    for (int pass = 0; any(s) && pass < 4 * width + 4; ++pass) {
      std::fill(n.begin(), n.end(), 0);
      bool changed = false;
      for (int xi = 0; xi < width; ++xi) {
        if (!s[static_cast<std::size_t>(xi)]) continue;
        // A code is ready when every row consuming it has all its upstream products settled;
        // otherwise it waits for the next pass unless the previous pass forced it.
        bool ready = true;
        for (std::size_t r = 0; r < rowCount && ready; ++r) {
          if (value(r, xi) != -1) continue;
          for (int a = 0; a < width && ready; ++a) {
            const auto ua = static_cast<std::size_t>(a);
            if (value(r, a) == 1 && x[ua] && !d[ua]) ready = false;
          }
        }
        if (!ready && xi != forced) {
          n[static_cast<std::size_t>(xi)] = 1;
          continue;
        }
        // acc sums, over the rows consuming this code, the largest weight among each row's settled
        // upstream products, 0 when there are none. Example: two rows whose products weigh {10, 4}
        // and {10} give 20.
        int acc = 0;
        std::fill(t.begin(), t.end(), 0);
        for (std::size_t r = 0; r < rowCount; ++r) {
          const int vx = value(r, xi);
          if (vx == -1) {
            bool some = false;
            double most = 0.0;
            for (int a = 0; a < width; ++a) {
              const auto ua = static_cast<std::size_t>(a);
              if (value(r, a) == 1 && d[ua] && x[ua] && (!some || w[ua] > most)) {
                most = w[ua];
                some = true;
              }
            }
            acc = truncatedInt(acc + most);
            for (int a = 0; a < width; ++a) {
              const auto ua = static_cast<std::size_t>(a);
              // Co-substrates neither settled nor scheduled are queued and flagged in t to receive
              // this code's acc as carried weight.
              if (a != xi && value(r, a) == -1 && !d[ua] && !s[ua]) n[ua] = t[ua] = 1;
            }
          } else if (vx == 1) {
            for (int a = 0; a < width; ++a) {
              const auto ua = static_cast<std::size_t>(a);
              // Rows producing this code queue their unsettled upstream substrates, so settling
              // moves away from the output.
              if (value(r, a) == -1 && x[ua] && !d[ua]) n[ua] = 1;
            }
          }
        }
        // The weight is what co-substrates carried to it plus its own acc; d is set at once, so
        // codes later in the same pass already see it as settled.
        w[static_cast<std::size_t>(xi)] = carried[static_cast<std::size_t>(xi)] + acc;
        d[static_cast<std::size_t>(xi)] = 1;
        for (int a = 0; a < width; ++a) {
          if (t[static_cast<std::size_t>(a)]) carried[static_cast<std::size_t>(a)] += acc;
        }
        changed = true;
        forced = -1;
      }
      // After the swap n holds the old s, which the next pass clears before use.
      s.swap(n);
      if (!changed && any(s)) {
        // Nothing was ready: force the code with the most settled products (ties: the largest code).
        int best = -1, bestCount = -1;
        for (int xi = 0; xi < width; ++xi) {
          if (!s[static_cast<std::size_t>(xi)]) continue;
          int pairs = 0;
          for (std::size_t r = 0; r < rowCount; ++r) {
            if (value(r, xi) != -1) continue;
            for (int a = 0; a < width; ++a) {
              const auto ua = static_cast<std::size_t>(a);
              if (value(r, a) == 1 && d[ua] && x[ua]) ++pairs;
            }
          }
          // With >= the last candidate scanned wins a tie, and a candidate with no settled
          // products still counts 0 and can be chosen.
          if (pairs >= bestCount) {
            best = xi;
            bestCount = pairs;
          }
        }
        // The forced code settles in the next pass even when not ready, after which forced returns
        // to -1.
        forced = best;
      }
    }
    // Only settled codes get entries.
    for (int k = 0; k < width; ++k) {
      if (d[static_cast<std::size_t>(k)])
        table[localCodes_[static_cast<std::size_t>(k)]] = w[static_cast<std::size_t>(k)];
    }
  }
}

std::vector<int> Circuit::simulate(const std::vector<int> &initialCounts, bool sumMode) {
  // n is elementCount, or 0 without a search.
  const std::size_t n = static_cast<std::size_t>(std::max(search ? search->elementCount : 0, 0));
  std::vector<int> result(n, 0);
  // Initial entries beyond n are ignored and missing ones stay 0.
  std::copy_n(initialCounts.begin(), std::min(n, initialCounts.size()), result.begin());
  for (std::size_t k = 0; k < localCodes_.size(); ++k) {
    const auto code = static_cast<std::size_t>(localCodes_[k]);
    // A local code at or beyond n starts at 0 and is not written back.
    counts[k] = code < n ? result[code] : 0;
  }
  simulateCounts(sumMode);
  for (std::size_t k = 0; k < localCodes_.size(); ++k) {
    const auto code = static_cast<std::size_t>(localCodes_[k]);
    // Codes outside the circuit keep their initial counts in the result.
    if (code < n) result[code] = counts[k];
  }
  return result;
}

bool Circuit::consumedByAnyRow(int local) const {
  for (std::size_t r = 0; r < equations.size(); ++r) {
    if (value(r, local) == -1 || value(r, local) == -2) return true;
  }
  return false;
}

std::vector<char> Circuit::influencingElements(int outputLocal) const {
  const std::size_t width = localCodes_.size();
  std::vector<char> read(width, 0), feeding(equations.size(), 0);
  const auto reads = [](int v) { return v == -1 || v == -2 || v == 2; };
  const auto changes = [](int v) { return v == -1 || v == -2 || v == 1; };
  // feeding lets each row join at most once, so the loop ends after at most one pass per row plus
  // one.
  for (bool grew = true; grew;) {
    grew = false;
    for (std::size_t r = 0; r < equations.size(); ++r) {
      if (feeding[r]) continue;
      // A row joins by producing the output, or by changing (-1, -2 or +1) an element some joined
      // row reads.
      bool joins = value(r, outputLocal) == 1;
      for (std::size_t k = 0; k < width && !joins; ++k)
        joins = read[k] && changes(value(r, static_cast<int>(k)));
      if (!joins) continue;
      feeding[r] = 1;
      grew = true;
      for (std::size_t k = 0; k < width; ++k) {
        if (reads(value(r, static_cast<int>(k)))) read[k] = 1;
      }
    }
  }
  // The output itself is flagged only when a joined row reads it.
  return read;
}

// Synchronous steps: every row enabled by the counts at the start of a step fires once (catalysts at
// exactly 2 tokens, consumed elements above 0, firings below maxFirings), then consumption and production
// apply. While the set of firing rows stays the same, every step changes the counts by the same amounts,
// so the steps up to the next change of any enabling condition (or of the watched count) are applied in
// one go: the final counts are those of stepping one by one.
void Circuit::simulateCounts(bool sumMode, int watch, int level) {
  // Firing counts restart at zero on every call.
  std::fill(firings.begin(), firings.end(), 0);
  int *const tokens = counts.data();
  // Nothing runs when the watched count has already reached level.
  if (watch >= 0 && tokens[watch] >= level) return;
  const int *const terms = localTerms_.data();
  const std::size_t rowCount = localRows_.size();
  for (;;) {
    fired_.clear();
    for (std::size_t r = 0; r < rowCount; ++r) {
      if (firings[r] >= maxFirings) continue;
      const LocalRow &row = localRows_[r];
      bool enabled = true;
      for (int i = row.subBegin; i < row.catBegin && enabled; ++i) enabled = tokens[terms[i]] > 0;
      for (int i = row.catBegin; i < row.prodBegin && enabled; ++i) enabled = tokens[terms[i]] == 2;
      if (!enabled) continue;
      fired_.push_back(static_cast<int>(r));
      for (int i = row.subBegin; i < row.catBegin; ++i) {
        const int k = terms[i];
        // A zero pair means the element is first touched in this step; the pair is reset after
        // each step, so a local index enters touched_ once per step.
        if (consumed[k] == 0 && produced[k] == 0) touched_.push_back(k);
        ++consumed[k];
      }
      for (int i = row.prodBegin; i < row.end; ++i) {
        const int k = terms[i];
        if (consumed[k] == 0 && produced[k] == 0) touched_.push_back(k);
        ++produced[k];
      }
    }
    if (fired_.empty()) break;

    // How many identical steps: until a row runs out of firings, an enabling condition flips or the
    // watched count is reached.
    int steps = INT_MAX;
    // At least 1, since a row fires only below maxFirings and firings never pass maxFirings.
    for (int r : fired_) steps = std::min(steps, maxFirings - firings[static_cast<std::size_t>(r)]);
    for (int k : touched_) {
      // Outside sumMode an element moves by at most one token a step: +1 if any firing row
      // produces it, -1 if any consumes it, 0 if both. Example: two consumers and one producer
      // give -1 in sumMode and 0 otherwise.
      const int delta = sumMode ? produced[k] - consumed[k] : (produced[k] != 0) - (consumed[k] != 0);
      consumed[k] = delta;  // kept for the update below
      if (delta == 0) continue;
      const long long c = tokens[k];
      if (conditions_[static_cast<std::size_t>(k)] & kConsumedCondition) {
        if (delta < 0 && c > 0)
          steps = static_cast<int>(std::min<long long>(steps, (c - delta - 1) / -delta));
        // A count at or below 0 turns the test on after the first step that takes it above 0.
        // Example: c = -3, delta = 2 gives 2 steps, ending at 1.
        if (delta > 0 && c <= 0) steps = static_cast<int>(std::min<long long>(steps, -c / delta + 1));
      }
      if (conditions_[static_cast<std::size_t>(k)] & kCatalystCondition) {
        if (c == 2) {
          // Any nonzero change moves the count off 2 after one step, so the catalyst test flips at
          // once.
          steps = 1;
        } else if ((2 - c) % delta == 0 && (2 - c) / delta > 0) {
          // Stops on the step that lands exactly on 2. Example: c = 0, delta = 1 gives 2 steps; c
          // = 1, delta = 2 jumps over 2 and sets no limit.
          steps = static_cast<int>(std::min<long long>(steps, (2 - c) / delta));
        }
      }
      if (k == watch && delta > 0 && c < level) {
        // Steps until the watched count reaches level, rounded up. Example: level 10, c = 3, delta
        // = 3 gives 3 steps, ending at 12.
        steps = static_cast<int>(std::min<long long>(steps, (level - c + delta - 1) / delta));
      }
    }
    for (int r : fired_) firings[static_cast<std::size_t>(r)] += steps;
    for (int k : touched_) {
      // consumed holds the per-step delta here; zeroing both keeps the first-touch test valid for
      // the next step and the next call.
      tokens[k] += consumed[k] * steps;
      consumed[k] = produced[k] = 0;
    }
    touched_.clear();
    if (watch >= 0 && tokens[watch] >= level) return;
  }
  // Keeps consumed and produced at zero between calls.
  for (int k : touched_) consumed[k] = produced[k] = 0;
  touched_.clear();
}

std::string Circuit::print() const {
  std::string text =
      "Circuit : \nEquations internes utilis\xe9"
      "es : \nEntree ";
  const int n = search ? search->elementCount : 0;
  for (const EquationRow *row : equations) {
    int enzyme = 0;
    if (search) {
      auto found = search->equationEnzyme.find(row);
      if (found != search->equationEnzyme.end()) enzyme = found->second;
    }
    // Each row shows its enzyme code in 4 characters, then one 3-character field per element code
    // up to elementCount, with 0 past the row's size.
    text += field(enzyme, 4) + " : ";
    for (int e = 0; e < n; ++e) {
      text += field(e < row->size() ? (*row)[e] : 0, 3) + " ";
    }
    text += "\n";
  }
  text += "Pred : ";
  for (const auto &entry : predecessorSets) {
    text += std::to_string(entry.first) + "=[";
    for (int code : entry.second) text += std::to_string(code) + ", ";
    text += "], ";
  }
  text +=
      "\nPortes internes d\xe9t\xe9"
      "ct\xe9"
      "es : \n";
  for (const auto &entry : foundGates) {
    // A null gate pointer prints an empty type name.
    text += (entry.second ? entry.second->typeName : std::string()) + "\n" + entry.first + "\n";
    std::cout << entry.first << "\n";
  }
  return text;
}
