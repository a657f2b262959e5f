// The judgement's lanes in plain C++: one double a vector, up to four runs side by side for the
// processor to overlap. What runs where no vector unit is known, and for a group of one run.
#include <cstddef>
#include <cstdint>

#include "simulation/sim_engine.h"
#include "simulation/step_lanes_kernel.h"
#include "simulation/step_lanes_work.h"

namespace {

struct StepPortable {
  static constexpr unsigned kLanes = kStepPortableLanes;
  static constexpr unsigned kHeldVectors = 3;
  using D = double;
  using M = bool;

  static D load(const double *p) { return *p; }
  static void store(double *p, D v) { *p = v; }
  static D splat(double v) { return v; }
  static M at_least(D x, D floor) { return !(x < floor); }
  static M positive_too(M m, D f) { return m && f > 0.0; }
  static bool any(M m) { return m; }
  static D keep_mul(M m, D a, D b) { return m ? a * b : 0.0; }
  static D keep_min(M m, D a, D b) { return m ? (a < b ? a : b) : 0.0; }
  static D mul(D a, D b) { return a * b; }
  static D sub(D a, D b) { return a - b; }
  static D add(D a, D b) { return a + b; }
  static D min(D a, D b) { return a < b ? a : b; }
};

}  // namespace

bool run_step_lanes_portable(StepLaneWork &work) { return run_step_lanes_of<StepPortable>(work); }
