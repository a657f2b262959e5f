#include "simulation/step_judgement.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this the logarithm of an amount of the runs after a vanished species says nothing: the floor
// is near.
constexpr double kLogFloor = 1e-50;
// A species vanished that falls below one molecule from at least this many: 5% of it is a molecule.
constexpr double kVanishedFrom = 20;

// The estimate from a result at the step (a) and at twice it (b): their distance, and, where both are
// at least `floor`, the result times its ratio to the one at twice the step, which grows or decays as
// the continuous model does where the step gets a rate of growth or decay wrong.
double estimate(double a, double b, double floor) {
  const double d = std::fabs(a - b);
  return a >= floor && b >= floor ? std::max(d, std::fabs(a - a * (a / b))) : d;
}

// Takes a distance of species s, as a fraction of its largest value, where it is a molecule or more and
// the farthest yet.
void consider(StepVerdict &verdict, std::uint32_t s, double distance, double largest) {
  if (distance >= 1.0 && distance / largest > verdict.off) {
    verdict.off = distance / largest;
    verdict.species = s;
  }
}

}  // namespace

void StepRecord::record(const StepJudging &judging, std::uint32_t p, const double *step, const double *twice,
                        const double *twice_reversed, std::uint32_t species) {
  for (std::size_t j = 0; j < judging.shown.size(); ++j) {
    const std::uint32_t s = judging.shown[j];
    const double a = step[s], b = twice[s], c = twice_reversed[s];
    largest[j] = std::max({largest[j], a, b, c});
    farthest[j] = std::max({farthest[j], estimate(a, b, 1.0), std::fabs(a - c) / 2});
    if (vanished[j] == StepVerdict::kNone) {
      if (a < 1.0 && seen[j] >= kVanishedFrom) vanished[j] = p;
      seen[j] = std::max(seen[j], a);
    }
  }
  for (std::uint32_t s = 0; s < species; ++s) peak[s] = std::max(peak[s], step[s]);
}

std::uint32_t StepRecord::last_vanished() const {
  std::uint32_t last = 0;
  for (std::uint32_t p : vanished)
    if (p != StepVerdict::kNone) last = std::max(last, p);
  return last;
}

StepVerdict step_verdict(const EngineModel &model, const StepJudging &judging, const StepRecord &record) {
  StepVerdict verdict;
  for (std::size_t j = 0; j < judging.shown.size(); ++j)
    consider(verdict, judging.shown[j], record.farthest[j], record.largest[j]);
  if (verdict.inexact()) verdict.reaction = step_named_reaction(model, record.peak, verdict.species);
  return verdict;
}

void step_vanished_distances(const StepJudging &judging, const StepRecord &record, std::uint32_t p,
                             const double *step, const double *twice, std::vector<double> &distance) {
  for (std::size_t j = 0; j < judging.shown.size(); ++j) {
    const std::uint32_t s = judging.shown[j];
    if (record.vanished[j] == p) distance[j] = estimate(step[s], twice[s], kLogFloor);
  }
}

StepVerdict step_vanished_verdict(const EngineModel &model, const StepJudging &judging,
                                  const StepRecord &record, const std::vector<double> &distance,
                                  StepVerdict verdict) {
  for (std::size_t j = 0; j < judging.shown.size(); ++j)
    if (record.vanished[j] != StepVerdict::kNone)
      consider(verdict, judging.shown[j], distance[j], record.largest[j]);
  if (verdict.inexact()) verdict.reaction = step_named_reaction(model, record.peak, verdict.species);
  return verdict;
}

std::uint32_t step_named_reaction(const EngineModel &model, const std::vector<double> &peak,
                                  std::uint32_t species) {
  const std::uint32_t count = model.species_count;
  if (species >= count || model.taker_start.size() != count + 1) return StepVerdict::kNone;
  // The species and what it is made from, two reactions back (a product, its enzyme's complex, the
  // substrate and enzyme that bind into it), each once: one pass over the table for each step back.
  std::vector<std::uint32_t> looked = {species};
  std::vector<bool> seen(count + 1, false), front(count + 1, false);
  seen[species] = front[species] = true;
  std::size_t from = 0;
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
    for (std::size_t i = from; i < to; ++i) front[looked[i]] = false;
    for (std::size_t i = to; i < looked.size(); ++i) front[looked[i]] = true;
    from = to;
  }
  std::uint32_t named = StepVerdict::kNone;
  double most = -1.0;
  for (std::uint32_t s : looked) {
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
      if ((fraction > most && !same) || (same && t < named)) {
        most = fraction;
        named = t;
      }
    }
  }
  return named;
}
