// The judgement's lanes on AVX-512: eight runs in one 512-bit vector per species, the lanes that take
// part in a mask register.
#include <cstddef>
#include <cstdint>

#include "simulation/sim_engine.h"
#include "simulation/step_lanes_work.h"

#if defined(__x86_64__)

#include <immintrin.h>

// Everything from here on is compiled for the unit; nothing of the libraries is.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f")
// GCC 12's AVX-512 intrinsics start some results from a deliberately undefined vector and warn about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "simulation/step_lanes_kernel.h"

namespace {

struct StepAvx512 {
  static constexpr unsigned kLanes = kStepAvx512Lanes;
  static constexpr unsigned kHeldVectors = 6;
  using D = __m512d;
  using M = __mmask8;

  static D load(const double *p) { return _mm512_load_pd(p); }
  static void store(double *p, D v) { _mm512_store_pd(p, v); }
  static D splat(double v) { return _mm512_set1_pd(v); }
  static M at_least(D x, D floor) { return _mm512_cmp_pd_mask(x, floor, _CMP_NLT_UQ); }
  static M positive_too(M m, D f) { return _mm512_mask_cmp_pd_mask(m, f, _mm512_setzero_pd(), _CMP_GT_OQ); }
  static bool any(M m) { return m != 0; }
  static D keep_mul(M m, D a, D b) { return _mm512_maskz_mul_pd(m, a, b); }
  static D keep_min(M m, D a, D b) { return _mm512_maskz_min_pd(m, a, b); }
  static D mul(D a, D b) { return _mm512_mul_pd(a, b); }
  static D sub(D a, D b) { return _mm512_sub_pd(a, b); }
  static D add(D a, D b) { return _mm512_add_pd(a, b); }
  static D min(D a, D b) { return _mm512_min_pd(a, b); }
};

}  // namespace

bool run_step_lanes_avx512(StepLaneWork &work) { return run_step_lanes_of<StepAvx512>(work); }

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

#else

// Never called: the unit is supported on x86-64 only.
bool run_step_lanes_avx512(StepLaneWork &) { return false; }

#endif
