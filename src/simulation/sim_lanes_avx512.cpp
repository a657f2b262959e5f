// The lanes on AVX-512: sixteen runs, their counts in one 512-bit vector per species. The unit has
// unsigned conversions both ways and compares into mask registers, so every step is one instruction.
#include <cstddef>
#include <cstdint>

#include "simulation/sim_engine.h"
#include "simulation/sim_lanes_work.h"

#if defined(__x86_64__)

#include <immintrin.h>

// Everything from here on is compiled for the unit; nothing of the libraries is.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq,avx512vl"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512vl")
// GCC 12's AVX-512 intrinsics start some results from a deliberately undefined vector and warn about it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "simulation/sim_lanes_kernel.h"

namespace {

// xorshift128+ on eight lanes; only the lanes in `active` move on. Answers every lane's output as a
// float times 2^-64, as the one-run engine draws it (round to nearest).
SIM_LANES_INLINE __m256 xorshift_step(__m512i &s0, __m512i &s1, __mmask8 active) {
  const __m512i v = s1;
  __m512i t = s0;
  t = _mm512_xor_si512(t, _mm512_slli_epi64(t, 23));
  const __m512i next = _mm512_xor_si512(_mm512_ternarylogic_epi64(t, v, _mm512_srli_epi64(t, 17), 0x96),
                                        _mm512_srli_epi64(v, 26));
  const __m512i out = _mm512_add_epi64(next, v);
  s0 = _mm512_mask_mov_epi64(s0, active, v);
  s1 = _mm512_mask_mov_epi64(s1, active, next);
  return _mm256_mul_ps(_mm512_cvtepu64_ps(out), _mm256_set1_ps(0x1p-64f));
}

struct Avx512 {
  static constexpr unsigned kLanes = 16;
  static constexpr bool kNeedsWide = false;
  using C = __m512i;
  using F = __m512;
  using M = __mmask16;
  using Held = __mmask16;

  static C load(const std::uint32_t *p) { return _mm512_load_si512(p); }
  static void store(std::uint32_t *p, C c) { _mm512_store_si512(p, c); }
  static M zero_lanes(C c) { return _mm512_testn_epi32_mask(c, c); }
  static bool all(M m) { return m == 0xFFFF; }
  static bool any_wide(C, C) { return false; }
  template <bool>
  static F to_float(C c) {
    return _mm512_cvtepu32_ps(c);
  }
  static F splat(float k) { return _mm512_set1_ps(k); }
  static F mul(F a, F b) { return _mm512_mul_ps(a, b); }
  static F min(F a, F b) { return _mm512_min_ps(a, b); }
  static C min_u(C a, C b) { return _mm512_min_epu32(a, b); }
  static C sub(C a, C b) { return _mm512_sub_epi32(a, b); }
  static C add(C a, C b) { return _mm512_add_epi32(a, b); }
  static C half(C c) { return _mm512_srli_epi32(c, 1); }
  static C dec(C c) { return _mm512_sub_epi32(c, _mm512_set1_epi32(1)); }
  // min(pr, cap) keeps cap when pr is not a number; a whole part of 2^32 converts to 2^32 - 1, which the
  // limit then brings to avail, as the one-run engine does.
  template <bool>
  static C events(F pr, F cap, F u, C avail) {
    const F p = _mm512_min_ps(pr, cap);
    const F whole = _mm512_roundscale_ps(p, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __mmask16 up = _mm512_cmp_ps_mask(_mm512_sub_ps(p, whole), u, _CMP_GT_OQ);
    C n = _mm512_cvttps_epu32(whole);
    n = _mm512_mask_add_epi32(n, up, n, _mm512_set1_epi32(1));
    return _mm512_min_epu32(n, avail);
  }
  static C add_held(C x, C n, Held &held) {
    const C room = _mm512_ternarylogic_epi32(x, x, x, 0x55);  // ~x
    held |= _mm512_cmpgt_epu32_mask(n, room);
    return _mm512_add_epi32(x, _mm512_min_epu32(n, room));
  }
  static Held no_held() { return 0; }
  static unsigned held_lanes(Held held) { return held; }

  struct Rng {
    __m512i a0, a1, b0, b1;  // lanes 0-7 and 8-15
    Rng(const std::uint64_t *s0, const std::uint64_t *s1)
        : a0(_mm512_load_si512(s0)),
          a1(_mm512_load_si512(s1)),
          b0(_mm512_load_si512(s0 + 8)),
          b1(_mm512_load_si512(s1 + 8)) {}
    void save(std::uint64_t *s0, std::uint64_t *s1) const {
      _mm512_store_si512(s0, a0);
      _mm512_store_si512(s1, a1);
      _mm512_store_si512(s0 + 8, b0);
      _mm512_store_si512(s1 + 8, b1);
    }
    F draw(M zero) {
      const unsigned active = ~static_cast<unsigned>(zero);
      const __m256 lo = xorshift_step(a0, a1, static_cast<__mmask8>(active));
      const __m256 hi = xorshift_step(b0, b1, static_cast<__mmask8>(active >> 8));
      return _mm512_insertf32x8(_mm512_castps256_ps512(lo), hi, 1);
    }
  };
};

}  // namespace

unsigned run_lanes_avx512(LaneWork &work) { return run_lanes<Avx512>(work); }

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

#else

// Never called: the unit is supported on x86-64 only.
unsigned run_lanes_avx512(LaneWork &) { return 0; }

#endif
