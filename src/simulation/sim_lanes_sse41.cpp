// The lanes on SSE4.1: four runs, their counts in one 128-bit vector per species, with the conversions
// of the AVX2 unit on half the width.
#include <cstddef>
#include <cstdint>

#include "simulation/sim_engine.h"
#include "simulation/sim_lanes_work.h"

#if defined(__x86_64__)

#include <immintrin.h>

// Everything from here on is compiled for the unit; nothing of the libraries is.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse4.1"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse4.1")
#endif

#include "simulation/sim_lanes_kernel.h"

namespace {

// Two generator outputs rounded to single precision and scaled by 2^-64, in the low half: exact below
// 2^52 as doubles, above with the low 12 bits folded into a sticky bit that rounding to 24 bits cannot
// tell from them.
SIM_LANES_INLINE __m128 unit_floats(__m128i out) {
  const __m128i low12 = _mm_set1_epi64x(0xFFF);
  const __m128i small = _mm_cmpeq_epi64(_mm_srli_epi64(out, 52), _mm_setzero_si128());
  const __m128i sticky = _mm_srli_epi64(_mm_add_epi64(_mm_and_si128(out, low12), low12), 12);
  const __m128i folded = _mm_or_si128(_mm_srli_epi64(out, 12), sticky);
  const __m128i v = _mm_blendv_epi8(folded, out, small);
  const __m128d d =
      _mm_sub_pd(_mm_castsi128_pd(_mm_or_si128(v, _mm_set1_epi64x(0x4330000000000000))), _mm_set1_pd(0x1p52));
  const __m128d scale = _mm_blendv_pd(_mm_set1_pd(0x1p-52), _mm_set1_pd(0x1p-64), _mm_castsi128_pd(small));
  return _mm_cvtpd_ps(_mm_mul_pd(d, scale));
}

// xorshift128+ on two lanes; the lanes set in `idle` (64-bit masks) keep their state.
SIM_LANES_INLINE __m128 xorshift_step(__m128i &s0, __m128i &s1, __m128i idle) {
  const __m128i v = s1;
  __m128i t = s0;
  t = _mm_xor_si128(t, _mm_slli_epi64(t, 23));
  const __m128i next =
      _mm_xor_si128(_mm_xor_si128(t, v), _mm_xor_si128(_mm_srli_epi64(t, 17), _mm_srli_epi64(v, 26)));
  const __m128i out = _mm_add_epi64(next, v);
  s0 = _mm_blendv_epi8(v, s0, idle);
  s1 = _mm_blendv_epi8(next, s1, idle);
  return unit_floats(out);
}

struct Sse41 {
  static constexpr unsigned kLanes = 4;
  static constexpr bool kNeedsWide = true;
  using C = __m128i;
  using F = __m128;
  using M = __m128i;     // all ones in the lanes whose first reactant is absent
  using Held = __m128i;  // non-zero in the lanes that held a count

  static C load(const std::uint32_t *p) { return _mm_load_si128(reinterpret_cast<const __m128i *>(p)); }
  static void store(std::uint32_t *p, C c) { _mm_store_si128(reinterpret_cast<__m128i *>(p), c); }
  static M zero_lanes(C c) { return _mm_cmpeq_epi32(c, _mm_setzero_si128()); }
  static bool all(M m) { return _mm_movemask_ps(_mm_castsi128_ps(m)) == 0xF; }
  static bool any_wide(C a, C b) { return _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(a, b))) != 0; }
  template <bool kWide>
  static F to_float(C c) {
    if (!kWide) return _mm_cvtepi32_ps(c);
    const F high = _mm_mul_ps(_mm_cvtepi32_ps(_mm_srli_epi32(c, 16)), _mm_set1_ps(65536.0f));
    return _mm_add_ps(high, _mm_cvtepi32_ps(_mm_and_si128(c, _mm_set1_epi32(0xFFFF))));
  }
  static F splat(float k) { return _mm_set1_ps(k); }
  static F mul(F a, F b) { return _mm_mul_ps(a, b); }
  static F min(F a, F b) { return _mm_min_ps(a, b); }
  static C min_u(C a, C b) { return _mm_min_epu32(a, b); }
  static C sub(C a, C b) { return _mm_sub_epi32(a, b); }
  static C add(C a, C b) { return _mm_add_epi32(a, b); }
  static C half(C c) { return _mm_srli_epi32(c, 1); }
  static C dec(C c) { return _mm_sub_epi32(c, _mm_set1_epi32(1)); }
  template <bool kWide>
  static C events(F pr, F cap, F u, C avail) {
    const F p = _mm_min_ps(pr, cap);
    const F whole = _mm_round_ps(p, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const C up = _mm_castps_si128(_mm_cmpgt_ps(_mm_sub_ps(p, whole), u));
    C n = _mm_cvttps_epi32(whole);
    if (kWide) {
      const C above = _mm_cvttps_epi32(_mm_sub_ps(whole, _mm_set1_ps(0x1p31f)));
      const C full = _mm_castps_si128(_mm_cmpge_ps(whole, _mm_set1_ps(0x1p32f)));
      n = _mm_or_si128(_mm_or_si128(n, _mm_max_epi32(above, _mm_setzero_si128())), full);
    }
    return _mm_min_epu32(_mm_sub_epi32(n, up), avail);
  }
  static C add_held(C x, C n, Held &held) {
    const C room = _mm_xor_si128(x, _mm_set1_epi32(-1));
    const C added = _mm_min_epu32(n, room);
    held = _mm_or_si128(held, _mm_sub_epi32(n, added));
    return _mm_add_epi32(x, added);
  }
  static Held no_held() { return _mm_setzero_si128(); }
  static unsigned held_lanes(Held held) {
    return 0xFu & ~static_cast<unsigned>(
                      _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(held, _mm_setzero_si128()))));
  }

  struct Rng {
    __m128i a0, a1, b0, b1;  // lanes 0-1 and 2-3
    Rng(const std::uint64_t *s0, const std::uint64_t *s1)
        : a0(_mm_load_si128(reinterpret_cast<const __m128i *>(s0))),
          a1(_mm_load_si128(reinterpret_cast<const __m128i *>(s1))),
          b0(_mm_load_si128(reinterpret_cast<const __m128i *>(s0 + 2))),
          b1(_mm_load_si128(reinterpret_cast<const __m128i *>(s1 + 2))) {}
    void save(std::uint64_t *s0, std::uint64_t *s1) const {
      _mm_store_si128(reinterpret_cast<__m128i *>(s0), a0);
      _mm_store_si128(reinterpret_cast<__m128i *>(s1), a1);
      _mm_store_si128(reinterpret_cast<__m128i *>(s0 + 2), b0);
      _mm_store_si128(reinterpret_cast<__m128i *>(s1 + 2), b1);
    }
    F draw(M zero) {
      const __m128 lo = xorshift_step(a0, a1, _mm_cvtepi32_epi64(zero));
      const __m128 hi = xorshift_step(b0, b1, _mm_cvtepi32_epi64(_mm_srli_si128(zero, 8)));
      return _mm_movelh_ps(lo, hi);
    }
  };
};

}  // namespace

unsigned run_lanes_sse41(LaneWork &work) { return run_lanes<Sse41>(work); }

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

// Never called: the unit is supported on x86-64 only.
unsigned run_lanes_sse41(LaneWork &) { return 0; }

#endif
