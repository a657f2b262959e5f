// How the engines judge, species by species, what the fixed step makes inexact in a run. During a
// sweep a reaction that may take too much notes itself: a reaction of one reactant of a species that
// such reactions take more than a tenth of between them, a binding past its share (binding_share).
// After the sweep the species it takes are judged on the counts the sweep left: where the reactions
// that take a species take more than a tenth of it in one step between them, each by its rate (a
// binding its rate times the other reactant's count), the run is marked with the first of them in
// table order; a binding whose expected events reached the molecules available marks the run itself.
// Fractions, not molecules counted: a species made and taken within one step is judged by the rates
// that take it, not by the nothing it started the step with.
//
// Shared by the one-run engines and the lanes, so that all mark alike.
#pragma once

#include <cstdint>

#include "simulation/sim_engine.h"

namespace {

// The fraction of species s that reaction t takes in one step at these counts (or amounts): a reaction
// of one reactant its rate, a binding its rate times the count of the other reactant (two of s: twice
// its rate times the others of s). Nothing where a reactant is below one molecule, which no engine
// fires.
template <class Count>
inline double taken_fraction(const Taking &t, std::uint32_t s, Count count) {
  const double k = static_cast<double>(t.k);
  if (t.r2 == NO_SPECIES) return k;
  if (t.r1 == t.r2) {
    const double others = count(s) - 1.0;
    return others > 0.0 ? 2.0 * k * others : 0.0;
  }
  const double other = count(t.r1 == s ? t.r2 : t.r1);
  return other >= 1.0 ? k * other : 0.0;
}

// Judges species s, as its reactions stand: marks the run when they take more than a tenth of it.
template <class Count>
inline void judge_species(const TakerTables &tables, const JudgedFlags &flags, std::uint32_t s, Count count) {
  std::uint8_t &judged = flags.species[s * flags.stride];
  if (judged) return;
  double taken = 0.0;
  std::uint32_t first = StepMarks::kNone;
  for (std::uint32_t i = tables.start[s]; i < tables.start[s + 1]; ++i) {
    const std::uint32_t t = tables.takers[i];
    const double fraction = taken_fraction(tables.takings[t], s, count);
    if (!(fraction > 0.0)) continue;
    taken += fraction;
    if (first == StepMarks::kNone) first = t;
  }
  if (taken > static_cast<double>(StepMarks::kFastFraction)) {
    judged = 1;
    flags.named[first * flags.stride] = 1;
  }
}

// A reaction that noted itself in the sweep: a binding clamped to the molecules available marks the
// run itself; otherwise the species it takes are judged.
template <class Count>
inline void judge_noted(const TakerTables &tables, const JudgedFlags &flags, std::uint32_t reaction,
                        bool clamped, Count count) {
  if (clamped) {
    flags.clamped[reaction * flags.stride] = 1;
    return;
  }
  const Taking &t = tables.takings[reaction];
  judge_species(tables, flags, t.r1, count);
  if (t.r2 != NO_SPECIES && t.r2 != t.r1) judge_species(tables, flags, t.r2, count);
}

}  // namespace
