// The judgement's lanes on AVX2: four runs in one 256-bit vector per species.
#include <cstddef>
#include <cstdint>

#include "simulation/sim_engine.h"
#include "simulation/step_lanes_work.h"

#if defined(__x86_64__)

#include <immintrin.h>

// Everything from here on is compiled for the unit; nothing of the libraries is.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "simulation/step_lanes_kernel.h"

namespace {

struct StepAvx2 {
  static constexpr unsigned kLanes = kStepAvx2Lanes;
  static constexpr unsigned kHeldVectors = 3;
  using D = __m256d;
  using M = __m256d;  // all ones in a lane that takes part

  static D load(const double *p) { return _mm256_load_pd(p); }
  static void store(double *p, D v) { _mm256_store_pd(p, v); }
  static D splat(double v) { return _mm256_set1_pd(v); }
  static M at_least(D x, D floor) { return _mm256_cmp_pd(x, floor, _CMP_NLT_UQ); }
  static M positive_too(M m, D f) {
    return _mm256_and_pd(m, _mm256_cmp_pd(f, _mm256_setzero_pd(), _CMP_GT_OQ));
  }
  static bool any(M m) { return _mm256_movemask_pd(m) != 0; }
  static D keep_mul(M m, D a, D b) { return _mm256_and_pd(m, _mm256_mul_pd(a, b)); }
  static D keep_min(M m, D a, D b) { return _mm256_and_pd(m, _mm256_min_pd(a, b)); }
  static D mul(D a, D b) { return _mm256_mul_pd(a, b); }
  static D sub(D a, D b) { return _mm256_sub_pd(a, b); }
  static D add(D a, D b) { return _mm256_add_pd(a, b); }
  static D min(D a, D b) { return _mm256_min_pd(a, b); }
};

}  // namespace

bool run_step_lanes_avx2(StepLaneWork &work) { return run_step_lanes_of<StepAvx2>(work); }

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

// Never called: the unit is supported on x86-64 only.
bool run_step_lanes_avx2(StepLaneWork &) { return false; }

#endif
