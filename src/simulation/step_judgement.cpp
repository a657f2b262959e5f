/*
 * Judges one run of the fixed step against the continuous model. StepJudge reads the exact amounts
 * either from a ContinuousSolution it builds from the run's starting counts or from a
 * SolvedSeconds solved beforehand. For each shown species it keeps the largest value and the
 * farthest the written result is off. at is fed the recorded points in turn and verdict reads what
 * they gathered. verdict picks the worst shown species, asks step_named_reaction for a reaction
 * using every species' peak amount, and copies in the solution's state.
 */
#include "simulation/step_judgement.h"

#include <algorithm>
#include <cmath>
#include <utility>

StepJudge::StepJudge(const StepJudging &judging, const std::uint32_t *counts)
    : StepJudge(judging, std::make_unique<ContinuousSolution>(*judging.continuous, counts), nullptr) {}

StepJudge::StepJudge(const StepJudging &judging, const SolvedSeconds &solved)
    : StepJudge(judging, nullptr, &solved) {}

// The public constructors set exactly one of solution and solved. Every tally starts at zero: one
// entry per shown species, or per species for the peaks.
StepJudge::StepJudge(const StepJudging &judging, std::unique_ptr<ContinuousSolution> solution,
                     const SolvedSeconds *solved)
    : judging_(judging),
      solution_(std::move(solution)),
      solved_(solved),
      largest_(judging.shown.size(), 0.0),
      farthest_(judging.shown.size(), 0.0),
      peak_(judging.continuous->species(), 0.0) {}

void StepJudge::at(std::uint32_t p, const double *amounts, std::size_t stride) {
  for (std::size_t s = 0; s < peak_.size(); ++s) peak_[s] = std::max(peak_[s], amounts[s * stride]);
  // Where the solution gives nothing for p, the point still counts toward the peaks but not toward
  // the errors.
  const double *exact = solution_ ? solution_->at(p) : solved_->at(p);
  if (!exact) return;
  for (std::size_t j = 0; j < judging_.shown.size(); ++j) {
    const std::uint32_t s = judging_.shown[j];
    const double amount = amounts[s * stride], truth = exact[s];
    // The error is taken on the stored result, but the molecule test below uses the unrounded
    // amount. Amount 10.4 against truth 10.0 is less than a molecule off, so rounding it to 10
    // never counts.
    const double result = static_cast<double>(stored_amount(amount));
    largest_[j] = std::max({largest_[j], result, truth});
    if (std::fabs(amount - truth) >= 1.0) farthest_[j] = std::max(farthest_[j], std::fabs(result - truth));
  }
}

StepVerdict StepJudge::verdict(const EngineModel &model) const {
  StepVerdict verdict;
  for (std::size_t j = 0; j < judging_.shown.size(); ++j) {
    // The error is relative to the larger of result and truth: farthest 3 with largest 100 gives
    // 0.03. Only a strictly larger error replaces, so the first shown species keeps a tie.
    if (farthest_[j] > 0 && farthest_[j] / largest_[j] > verdict.off) {
      verdict.off = farthest_[j] / largest_[j];
      verdict.species = judging_.shown[j];
    }
  }
  // A reaction is named only for an inexact verdict.
  if (verdict.inexact()) verdict.reaction = step_named_reaction(model, peak_, verdict.species);
  const ContinuousSolution::Outcome &outcome = solution_ ? solution_->outcome() : solved_->outcome();
  switch (outcome.state) {
    case ContinuousSolution::State::solving:
      break;
    case ContinuousSolution::State::failed:
      verdict.unsolved = StepVerdict::Unsolved::failed;
      break;
    case ContinuousSolution::State::past_maximum:
      verdict.unsolved = StepVerdict::Unsolved::past_maximum;
      break;
  }
  verdict.unsolved_from = outcome.stopped_at;
  verdict.reason = outcome.reason;
  return verdict;
}

std::uint32_t step_named_reaction(const EngineModel &model, const std::vector<double> &peak,
                                  std::uint32_t species) {
  const std::uint32_t count = model.species_count;
  // A species out of range, or a taker table that is not count + 1 offsets, names nothing.
  if (species >= count || model.taker_start.size() != count + 1) return StepVerdict::kNone;
  // The species and what it is made from, two reactions back (a product, its enzyme's complex, the
  // substrate and enzyme that bind into it), each once: one pass over the table for each step back.
  std::vector<std::uint32_t> looked = {species};
  // Products are looked up in front unchecked while reactants are checked below count, so one
  // entry past the species keeps index count in range.
  std::vector<bool> seen(count + 1, false), front(count + 1, false);
  seen[species] = front[species] = true;
  std::size_t from = 0;
  // front holds what the previous pass found. For product P: pass one finds complex C (C -> E +
  // P), and pass two finds E and S (E + S -> C).
  for (int back = 0; back < 2; ++back) {
    const std::size_t to = looked.size();
    for (const EngineReaction &r : model.reactions) {
      bool makes = front[r.p0] || front[r.p1];
      if (r.kind == ENGINE_MONO_EXTRA)
        for (int i = 0; i < EngineModel::kExtraEntries; ++i)
          makes |= front[model.extra_products[r.extra + i]];
      if (!makes) continue;
      for (std::uint16_t reactant : {r.r1, r.r2}) {
        if (reactant < count && !seen[reactant]) {
          seen[reactant] = true;
          looked.push_back(reactant);
        }
      }
    }
    // The front moves on to only the species this pass added.
    for (std::size_t i = from; i < to; ++i) front[looked[i]] = false;
    for (std::size_t i = to; i < looked.size(); ++i) front[looked[i]] = true;
    from = to;
  }
  std::uint32_t named = StepVerdict::kNone;
  double most = -1.0;
  for (std::uint32_t s : looked) {
    // takers[taker_start[s] .. taker_start[s + 1]) lists the reactions that take s.
    for (std::uint32_t i = model.taker_start[s]; i < model.taker_start[s + 1]; ++i) {
      const std::uint32_t t = model.takers[i];
      const EngineReaction &r = model.reactions[t];
      double fraction = static_cast<double>(r.k);
      if (r.kind == ENGINE_BI_SAME)
        fraction *= 2 * peak[s];
      else if (r.kind == ENGINE_BI)
        fraction *= peak[r.r1 == s ? r.r2 : r.r1];
      // Amounts that rounding left a hair apart take the same.
      const bool same = std::fabs(fraction - most) <= 1e-9 * most;
      // The initial -1 makes the first reaction win. Ties within a part in a billion go to the
      // lower reaction index.
      if ((fraction > most && !same) || (same && t < named)) {
        most = fraction;
        named = t;
      }
    }
  }
  // kNone where no looked species has a taker.
  return named;
}
