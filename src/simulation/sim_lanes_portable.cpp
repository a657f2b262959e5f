// The lanes in plain C++: what runs where no vector unit is known, and the reference for the others
// (each lane does what sim_run_stochastic does, operation for operation).
#include <cstdint>
#include <cstring>

#include "simulation/sim_engine.h"
#include "simulation/sim_lanes_kernel.h"
#include "simulation/sim_lanes_work.h"

namespace {

struct Portable {
  static constexpr unsigned kLanes = 4;
  static constexpr bool kNeedsWide = false;
  struct C {
    std::uint32_t v[kLanes];
  };
  struct F {
    float v[kLanes];
  };
  using M = unsigned;     // bit j: lane j's first reactant is absent
  using Held = unsigned;  // bit j: lane j held a count

  static C load(const std::uint32_t *p) {
    C c;
    std::memcpy(c.v, p, sizeof c.v);
    return c;
  }
  static void store(std::uint32_t *p, const C &c) { std::memcpy(p, c.v, sizeof c.v); }
  static M zero_lanes(const C &c) {
    M m = 0;
    for (unsigned j = 0; j < kLanes; ++j) m |= static_cast<unsigned>(c.v[j] == 0) << j;
    return m;
  }
  static bool all(M m) { return m == (1u << kLanes) - 1; }
  static bool any_wide(const C &, const C &) { return false; }
  template <bool>
  static F to_float(const C &c) {
    F f;
    for (unsigned j = 0; j < kLanes; ++j) f.v[j] = static_cast<float>(c.v[j]);
    return f;
  }
  static F splat(float k) {
    F f;
    for (float &v : f.v) v = k;
    return f;
  }
  static F mul(const F &a, const F &b) {
    F f;
    for (unsigned j = 0; j < kLanes; ++j) f.v[j] = a.v[j] * b.v[j];
    return f;
  }
  static F min(const F &a, const F &b) {
    F f;
    for (unsigned j = 0; j < kLanes; ++j) f.v[j] = a.v[j] < b.v[j] ? a.v[j] : b.v[j];
    return f;
  }
  static C min_u(const C &a, const C &b) {
    C c;
    for (unsigned j = 0; j < kLanes; ++j) c.v[j] = a.v[j] < b.v[j] ? a.v[j] : b.v[j];
    return c;
  }
  static C sub(const C &a, const C &b) {
    C c;
    for (unsigned j = 0; j < kLanes; ++j) c.v[j] = a.v[j] - b.v[j];
    return c;
  }
  static C add(const C &a, const C &b) {
    C c;
    for (unsigned j = 0; j < kLanes; ++j) c.v[j] = a.v[j] + b.v[j];
    return c;
  }
  static C half(const C &a) {
    C c;
    for (unsigned j = 0; j < kLanes; ++j) c.v[j] = a.v[j] >> 1;
    return c;
  }
  static C dec(const C &a) {
    C c;
    for (unsigned j = 0; j < kLanes; ++j) c.v[j] = a.v[j] - 1;
    return c;
  }
  // min(trunc(pr) + (fraction > u), avail), with pr first limited to cap, the float of avail: pr may be
  // infinite or not a number when a constant was zero, and then the limit is what counts.
  template <bool>
  static C events(const F &pr, const F &cap, const F &u, const C &avail) {
    C n;
    for (unsigned j = 0; j < kLanes; ++j) {
      const float p = pr.v[j] < cap.v[j] ? pr.v[j] : cap.v[j];
      const std::int64_t whole = static_cast<std::int64_t>(p);
      const std::int64_t e = whole + (p - static_cast<float>(whole) > u.v[j]);
      n.v[j] = e > avail.v[j] ? avail.v[j] : static_cast<std::uint32_t>(e);
    }
    return n;
  }
  static C add_held(const C &x, const C &n, Held &held) {
    C c;
    for (unsigned j = 0; j < kLanes; ++j) {
      const std::uint32_t sum = x.v[j] + n.v[j];
      const bool over = sum < n.v[j];
      c.v[j] = over ? kMaxCount : sum;
      held |= static_cast<unsigned>(over) << j;
    }
    return c;
  }
  static Held no_held() { return 0; }
  static unsigned held_lanes(Held held) { return held; }

  struct Rng {
    std::uint64_t s[kLanes][2];
    Rng(const std::uint64_t *s0, const std::uint64_t *s1) {
      for (unsigned j = 0; j < kLanes; ++j) {
        s[j][0] = s0[j];
        s[j][1] = s1[j];
      }
    }
    void save(std::uint64_t *s0, std::uint64_t *s1) const {
      for (unsigned j = 0; j < kLanes; ++j) {
        s0[j] = s[j][0];
        s1[j] = s[j][1];
      }
    }
    F draw(M zero) {
      F u;
      for (unsigned j = 0; j < kLanes; ++j) u.v[j] = zero >> j & 1 ? 0.0f : unit_float(xorshift128plus(s[j]));
      return u;
    }
  };
};

}  // namespace

unsigned run_lanes_portable(LaneWork &work) { return run_lanes<Portable>(work); }
