#include "simulation/step_lanes.h"

#include <cstdint>
#include <vector>

#include "simulation/sim_progress.h"
#include "simulation/step_lanes_work.h"

namespace {

// Doubles in one vector of the unit.
unsigned step_vector_lanes(LaneUnit unit) {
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

}  // namespace

StepLaneModel build_step_lane_model(const EngineModel &model) {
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
        r.kind = r.k <= 1.0 ? STEP_MONO_AT_MOST_ONE : STEP_MONO;
        break;
    }
    r.products = l.products;
    for (unsigned i = 0; i < l.products; ++i) r.p[i] = l.p[i];
    out.reactions.push_back(r);
  }
  return out;
}

unsigned step_lane_count(LaneUnit unit) { return step_vector_lanes(unit) * kStepMostVectors; }

bool sim_run_step_lanes(const StepLaneModel &model, LaneUnit unit, const std::uint32_t *const *counts,
                        unsigned count, double floor, StepLaneObserver observe, void *context,
                        ProgressCallback progress) {
  if (count > step_lane_count(unit)) count = step_lane_count(unit);
  // One run alone goes fastest as plain code.
  if (count <= 1) unit = LaneUnit::PORTABLE;
  const unsigned lanes = step_vector_lanes(unit);
  unsigned vectors = 1;
  while (lanes * vectors < count) vectors *= 2;
  if (vectors > 4) vectors = kStepMostVectors;
  const std::size_t width = static_cast<std::size_t>(lanes) * vectors;
  std::vector<double> storage;
  double *x = aligned_lanes(storage, static_cast<std::size_t>(model.species_count) * width);
  for (unsigned j = 0; j < count; ++j) {
    for (std::uint32_t i = 0; i < model.species_count; ++i) x[i * width + j] = counts[j][i];
  }
  StepLaneWork work;
  work.reactions = model.reactions.data();
  work.reaction_count = static_cast<std::uint32_t>(model.reactions.size());
  work.species_count = model.species_count;
  work.point_count = model.point_count;
  work.count = count;
  work.vectors = vectors;
  work.floor = floor;
  work.observe = observe;
  work.context = context;
  work.progress = progress;
  work.stopped = simulation_stop_requested;
  work.x = x;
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
