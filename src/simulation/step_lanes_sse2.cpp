// The judgement's lanes on SSE2, which every x86-64 processor has: two runs in one 128-bit vector per
// species.
#include <cstddef>
#include <cstdint>

#include "simulation/sim_engine.h"
#include "simulation/step_lanes_work.h"

#if defined(__x86_64__)

#include <emmintrin.h>

#include "simulation/step_lanes_kernel.h"

namespace {

struct StepSse2 {
  static constexpr unsigned kLanes = kStepSse2Lanes;
  static constexpr unsigned kHeldVectors = 3;
  using D = __m128d;
  using M = __m128d;  // all ones in a lane that takes part

  static D load(const double *p) { return _mm_load_pd(p); }
  static void store(double *p, D v) { _mm_store_pd(p, v); }
  static D splat(double v) { return _mm_set1_pd(v); }
  static M at_least(D x, D floor) { return _mm_cmpnlt_pd(x, floor); }
  static M positive_too(M m, D f) { return _mm_and_pd(m, _mm_cmpgt_pd(f, _mm_setzero_pd())); }
  static bool any(M m) { return _mm_movemask_pd(m) != 0; }
  static D keep_mul(M m, D a, D b) { return _mm_and_pd(m, _mm_mul_pd(a, b)); }
  static D keep_min(M m, D a, D b) { return _mm_and_pd(m, _mm_min_pd(a, b)); }
  static D mul(D a, D b) { return _mm_mul_pd(a, b); }
  static D sub(D a, D b) { return _mm_sub_pd(a, b); }
  static D add(D a, D b) { return _mm_add_pd(a, b); }
  static D min(D a, D b) { return _mm_min_pd(a, b); }
};

}  // namespace

bool run_step_lanes_sse2(StepLaneWork &work) { return run_step_lanes_of<StepSse2>(work); }

#else

// Never called: the unit is supported on x86-64 only.
bool run_step_lanes_sse2(StepLaneWork &) { return false; }

#endif
