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

// Up to four vectors side by side: each reaction's chain of amounts waits on the one before, and the
// processor overlaps the chains of independent vectors.
constexpr unsigned kMostVectors = 4;

}  // namespace

unsigned step_lane_count(LaneUnit unit) { return step_vector_lanes(unit) * kMostVectors; }

bool sim_run_step_lanes(const LaneModel &model, LaneUnit unit, const std::uint32_t *const *counts,
                        unsigned count, double floor, StepLaneObserver observe, void *context,
                        ProgressCallback progress) {
  if (count > step_lane_count(unit)) count = step_lane_count(unit);
  // One run alone goes fastest as plain code.
  if (count <= 1) unit = LaneUnit::PORTABLE;
  const unsigned lanes = step_vector_lanes(unit);
  unsigned vectors = 1;
  while (lanes * vectors < count) vectors *= 2;
  const std::size_t width = static_cast<std::size_t>(lanes) * vectors;
  // Vectors of one species' lanes are loaded whole: the array starts on a 64-byte boundary.
  constexpr std::size_t kAlign = 64 / sizeof(double);
  std::vector<double> storage(static_cast<std::size_t>(model.species_count) * width + kAlign, 0.0);
  double *x = storage.data();
  x += (kAlign - reinterpret_cast<std::uintptr_t>(x) / sizeof(double) % kAlign) % kAlign;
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
