// The lanes on AVX2: eight runs, their counts in one 256-bit vector per species. AVX2 converts only
// signed 32-bit integers: counts below 2^31 take that conversion, larger ones a longer exact form, and
// the generator's 64-bit outputs reach single precision through doubles.
#include <cstddef>
#include <cstdint>

#include "simulation/sim_engine.h"
#include "simulation/sim_lanes_work.h"

#if defined(__x86_64__)

#include <immintrin.h>

// Everything from here on is compiled for the unit; nothing of the libraries is.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "simulation/sim_lanes_kernel.h"

namespace {

// Four generator outputs rounded to single precision and scaled by 2^-64. Below 2^52 a value is exact
// as a double; above, its low 12 bits fold into one sticky bit, which lies below the bit that rounding
// to 24 bits looks at, so the double rounds to the same float. The scale is exact either way.
SIM_LANES_INLINE __m128 unit_floats(__m256i out) {
  const __m256i low12 = _mm256_set1_epi64x(0xFFF);
  const __m256i small = _mm256_cmpeq_epi64(_mm256_srli_epi64(out, 52), _mm256_setzero_si256());
  const __m256i sticky = _mm256_srli_epi64(_mm256_add_epi64(_mm256_and_si256(out, low12), low12), 12);
  const __m256i folded = _mm256_or_si256(_mm256_srli_epi64(out, 12), sticky);
  const __m256i v = _mm256_blendv_epi8(folded, out, small);
  const __m256d d =
      _mm256_sub_pd(_mm256_castsi256_pd(_mm256_or_si256(v, _mm256_set1_epi64x(0x4330000000000000))),
                    _mm256_set1_pd(0x1p52));
  const __m256d scale =
      _mm256_blendv_pd(_mm256_set1_pd(0x1p-52), _mm256_set1_pd(0x1p-64), _mm256_castsi256_pd(small));
  return _mm256_cvtpd_ps(_mm256_mul_pd(d, scale));
}

// xorshift128+ on four lanes; the lanes set in `idle` (64-bit masks) keep their state.
SIM_LANES_INLINE __m128 xorshift_step(__m256i &s0, __m256i &s1, __m256i idle) {
  const __m256i v = s1;
  __m256i t = s0;
  t = _mm256_xor_si256(t, _mm256_slli_epi64(t, 23));
  const __m256i next = _mm256_xor_si256(_mm256_xor_si256(t, v),
                                        _mm256_xor_si256(_mm256_srli_epi64(t, 17), _mm256_srli_epi64(v, 26)));
  const __m256i out = _mm256_add_epi64(next, v);
  s0 = _mm256_blendv_epi8(v, s0, idle);
  s1 = _mm256_blendv_epi8(next, s1, idle);
  return unit_floats(out);
}

struct Avx2 {
  static constexpr unsigned kLanes = 8;
  static constexpr bool kNeedsWide = true;
  using C = __m256i;
  using F = __m256;
  using M = __m256i;     // all ones in the lanes whose first reactant is absent
  using Held = __m256i;  // non-zero in the lanes that held a count

  static C load(const std::uint32_t *p) { return _mm256_load_si256(reinterpret_cast<const __m256i *>(p)); }
  static void store(std::uint32_t *p, C c) { _mm256_store_si256(reinterpret_cast<__m256i *>(p), c); }
  static M zero_lanes(C c) { return _mm256_cmpeq_epi32(c, _mm256_setzero_si256()); }
  static bool all(M m) { return _mm256_movemask_ps(_mm256_castsi256_ps(m)) == 0xFF; }
  static bool any_wide(C a, C b) {
    return _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(a, b))) != 0;
  }
  // Exact: both halves convert exactly and one addition rounds their sum once.
  template <bool kWide>
  static F to_float(C c) {
    if (!kWide) return _mm256_cvtepi32_ps(c);
    const F high = _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(c, 16)), _mm256_set1_ps(65536.0f));
    return _mm256_add_ps(high, _mm256_cvtepi32_ps(_mm256_and_si256(c, _mm256_set1_epi32(0xFFFF))));
  }
  static F splat(float k) { return _mm256_set1_ps(k); }
  static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F min(F a, F b) { return _mm256_min_ps(a, b); }
  static C min_u(C a, C b) { return _mm256_min_epu32(a, b); }
  static C sub(C a, C b) { return _mm256_sub_epi32(a, b); }
  static C add(C a, C b) { return _mm256_add_epi32(a, b); }
  static C half(C c) { return _mm256_srli_epi32(c, 1); }
  static C dec(C c) { return _mm256_sub_epi32(c, _mm256_set1_epi32(1)); }
  // Whole parts up to 2^31 convert as signed numbers (2^31 itself comes out as 0x80000000, its unsigned
  // value). Wide: from 2^31 the part above converts separately, and 2^32 becomes 2^32 - 1, which the
  // limit brings to avail.
  template <bool kWide>
  static C events(F pr, F cap, F u, C avail) {
    const F p = _mm256_min_ps(pr, cap);
    const F whole = _mm256_round_ps(p, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const C up = _mm256_castps_si256(_mm256_cmp_ps(_mm256_sub_ps(p, whole), u, _CMP_GT_OQ));
    C n = _mm256_cvttps_epi32(whole);
    if (kWide) {
      const C above = _mm256_cvttps_epi32(_mm256_sub_ps(whole, _mm256_set1_ps(0x1p31f)));
      const C full = _mm256_castps_si256(_mm256_cmp_ps(whole, _mm256_set1_ps(0x1p32f), _CMP_GE_OQ));
      n = _mm256_or_si256(_mm256_or_si256(n, _mm256_max_epi32(above, _mm256_setzero_si256())), full);
    }
    return _mm256_min_epu32(_mm256_sub_epi32(n, up), avail);
  }
  static C add_held(C x, C n, Held &held) {
    const C room = _mm256_xor_si256(x, _mm256_set1_epi32(-1));
    const C added = _mm256_min_epu32(n, room);
    held = _mm256_or_si256(held, _mm256_sub_epi32(n, added));
    return _mm256_add_epi32(x, added);
  }
  static Held no_held() { return _mm256_setzero_si256(); }
  static unsigned held_lanes(Held held) {
    return 0xFFu & ~static_cast<unsigned>(_mm256_movemask_ps(
                       _mm256_castsi256_ps(_mm256_cmpeq_epi32(held, _mm256_setzero_si256()))));
  }

  struct Rng {
    __m256i a0, a1, b0, b1;  // lanes 0-3 and 4-7
    Rng(const std::uint64_t *s0, const std::uint64_t *s1)
        : a0(_mm256_load_si256(reinterpret_cast<const __m256i *>(s0))),
          a1(_mm256_load_si256(reinterpret_cast<const __m256i *>(s1))),
          b0(_mm256_load_si256(reinterpret_cast<const __m256i *>(s0 + 4))),
          b1(_mm256_load_si256(reinterpret_cast<const __m256i *>(s1 + 4))) {}
    void save(std::uint64_t *s0, std::uint64_t *s1) const {
      _mm256_store_si256(reinterpret_cast<__m256i *>(s0), a0);
      _mm256_store_si256(reinterpret_cast<__m256i *>(s1), a1);
      _mm256_store_si256(reinterpret_cast<__m256i *>(s0 + 4), b0);
      _mm256_store_si256(reinterpret_cast<__m256i *>(s1 + 4), b1);
    }
    F draw(M zero) {
      const __m128 lo = xorshift_step(a0, a1, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(zero)));
      const __m128 hi = xorshift_step(b0, b1, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(zero, 1)));
      return _mm256_insertf128_ps(_mm256_castps128_ps256(lo), hi, 1);
    }
  };
};

}  // namespace

unsigned run_lanes_avx2(LaneWork &work) { return run_lanes<Avx2>(work); }

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#else

// Never called: the unit is supported on x86-64 only.
unsigned run_lanes_avx2(LaneWork &) { return 0; }

#endif
