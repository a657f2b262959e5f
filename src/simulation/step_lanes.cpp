/*
 * Builds the judgement lanes' model and runs groups of deterministic runs on one vector unit.
 * build_step_lane_model turns the lane model's reactions into double-rate StepLaneReactions,
 * groups them into steps, and attaches conserving weights. sim_run_step_lanes lays the runs'
 * starting counts out as species rows with one lane per run and fills a StepLaneWork. It then
 * hands the work to the unit's kernel, which sweeps the steps and shows each recorded point to the
 * observer.
 */
#include "simulation/step_lanes.h"

#include <cstdint>
#include <vector>

#include "simulation/continuous_solution.h"
#include "simulation/sim_progress.h"
#include "simulation/step_lanes_work.h"

namespace {

// Doubles in one vector of the unit.
unsigned step_vector_lanes(LaneUnit unit) {
  // SSE4.1 runs the SSE2-width lanes and kernel.
  switch (unit) {
    case LaneUnit::AVX512:
      return kStepAvx512Lanes;
    case LaneUnit::AVX2:
      return kStepAvx2Lanes;
    case LaneUnit::SSE41:
      return kStepSse2Lanes;
    default:
      return kStepPortableLanes;
  }
}

// Both first-order kinds qualify as an unbinding or a catalysis in a step.
bool of_one_reactant(const StepLaneReaction &r) {
  return r.kind == STEP_MONO_AT_MOST_ONE || r.kind == STEP_MONO;
}

// The table in steps: every binding X + S -> Y that its unbinding Y -> X + S follows, with the
// reaction of Y alone after them if there is one.
std::vector<StepLaneStep> step_lane_steps(const std::vector<StepLaneReaction> &reactions) {
  std::vector<StepLaneStep> steps;
  const std::size_t n = reactions.size();
  // i advances by each step's count, so every reaction falls in exactly one step, in table order.
  // For [E + S -> C, C -> E + S, C -> E + P], one step of count 3 is made, with held = {kHeldX,
  // kInMemory} for E and P.
  for (std::size_t i = 0; i < n;) {
    StepLaneStep step{};
    step.first = static_cast<std::uint32_t>(i);
    step.count = 1;
    const StepLaneReaction &binding = reactions[i];
    const std::uint16_t x = binding.r1, s = binding.r2, y = binding.p[0];
    // Y must differ from X and S, since the step keeps the three in separate registers and stores
    // each back in turn.
    if (binding.kind == STEP_BI && binding.products == 1 && y != x && y != s && i + 1 < n) {
      const StepLaneReaction &unbinding = reactions[i + 1];
      if (of_one_reactant(unbinding) && unbinding.r1 == y && unbinding.products == 2 &&
          ((unbinding.p[0] == x && unbinding.p[1] == s) || (unbinding.p[0] == s && unbinding.p[1] == x))) {
        step.count = 2;
        if (i + 2 < n && of_one_reactant(reactions[i + 2]) && reactions[i + 2].r1 == y) {
          const StepLaneReaction &third = reactions[i + 2];
          step.count = 3;
          for (unsigned p = 0; p < third.products; ++p)
            step.held[p] = third.p[p] == x   ? StepLaneStep::kHeldX
                           : third.p[p] == s ? StepLaneStep::kHeldS
                           : third.p[p] == y ? StepLaneStep::kHeldY
                                             : StepLaneStep::kInMemory;
        }
      }
    }
    // A reaction that starts no binding stays a step of count 1.
    steps.push_back(step);
    i += step.count;
  }
  return steps;
}

}  // namespace

StepLaneModel build_step_lane_model(const EngineModel &model, const std::vector<double> *weights) {
  StepLaneModel out;
  out.species_count = model.species_count;
  out.point_count = model.point_count;
  const LaneModel lanes = build_lane_model(model);
  for (const LaneReaction &l : lanes.reactions) {
    StepLaneReaction r{};
    r.k = static_cast<double>(l.k);
    r.r1 = l.r1;
    r.r2 = l.r2;
    switch (l.kind) {
      case LANE_BI:
        r.kind = STEP_BI;
        break;
      case LANE_BI_SAME:
        r.kind = STEP_BI_SAME;
        break;
      default:
        // With k at most 1, k x1 never passes x1, so the kernel skips the min for this kind.
        r.kind = r.k <= 1.0 ? STEP_MONO_AT_MOST_ONE : STEP_MONO;
        break;
    }
    r.products = l.products;
    for (unsigned i = 0; i < l.products; ++i) r.p[i] = l.p[i];
    out.reactions.push_back(r);
  }
  out.steps = step_lane_steps(out.reactions);
  // Weights given are copied; otherwise they are found from the model.
  out.weights = weights ? *weights : conserving_weights(model);
  return out;
}

unsigned step_lane_count(LaneUnit unit) { return step_vector_lanes(unit) * kStepMostVectors; }

bool sim_run_step_lanes(const StepLaneModel &model, LaneUnit unit, const std::uint32_t *const *counts,
                        unsigned count, double floor, StepLaneObserver observe, void *context,
                        ProgressCallback progress) {
  // Runs beyond the unit's capacity are dropped from the group.
  if (count > step_lane_count(unit)) count = step_lane_count(unit);
  // One run alone goes fastest as plain code.
  if (count <= 1) unit = LaneUnit::PORTABLE;
  const unsigned lanes = step_vector_lanes(unit);
  unsigned vectors = 1;
  while (lanes * vectors < count) vectors *= 2;
  if (vectors > 4) vectors = kStepMostVectors;
  const std::size_t width = static_cast<std::size_t>(lanes) * vectors;
  std::vector<double> storage;
  // Species i of run j sits at x[i * width + j]; lanes past count get no counts here.
  double *x = aligned_lanes(storage, static_cast<std::size_t>(model.species_count) * width);
  for (unsigned j = 0; j < count; ++j) {
    for (std::uint32_t i = 0; i < model.species_count; ++i) x[i * width + j] = counts[j][i];
  }
  StepLaneWork work;
  work.reactions = model.reactions.data();
  work.steps = model.steps.data();
  work.step_count = static_cast<std::uint32_t>(model.steps.size());
  work.species_count = model.species_count;
  work.point_count = model.point_count;
  work.count = count;
  work.vectors = vectors;
  work.floor = floor;
  // The hold at kMaxCount is left out only if the weights keep every run in the group far below
  // it.
  work.bounded = true;
  for (unsigned j = 0; j < count; ++j)
    work.bounded = work.bounded && held_far_below_maximum(model.weights, counts[j]);
  work.observe = observe;
  work.context = context;
  work.progress = progress;
  // The kernel polls this between blocks of sweeps.
  work.stopped = simulation_stop_requested;
  work.x = x;
  // The result is false when a stop was asked for.
  switch (unit) {
    case LaneUnit::AVX512:
      return run_step_lanes_avx512(work);
    case LaneUnit::AVX2:
      return run_step_lanes_avx2(work);
    case LaneUnit::SSE41:
      return run_step_lanes_sse2(work);
    default:
      return run_step_lanes_portable(work);
  }
}
