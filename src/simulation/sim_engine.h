// The stochastic and deterministic engines and the flat reaction table they sweep.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "simulation/sim_model.h"
#include "simulation/sim_run.h"

// Scale of bimolecular rates: rate x ALPHA x count1 x count2 is the expected number of events per step.
constexpr float ALPHA = 7.4e-7f;
constexpr std::uint32_t STEPS_PER_POINT = 10000;
// Molecule counts are held at this value instead of wrapping.
constexpr std::uint32_t kMaxCount = 0xFFFFFFFFu;
// Marks an absent second reactant in EngineReaction::r2.
constexpr std::uint16_t NO_SPECIES = 0xFFFF;

enum EngineKind : std::uint16_t {
  ENGINE_MONO = 0,        // r1 -> p0 + p1
  ENGINE_MONO_EXTRA = 1,  // r1 -> p0 + p1 + three further products
  ENGINE_BI = 2,          // r1 + r2 -> p0 + p1, two different species
  ENGINE_BI_SAME = 3,     // r1 + r1 -> p0 + p1
  // ENGINE_MONO at a rate above 1, which no model compiles to (a table built by hand): the events it
  // draws are held to the count there is.
  ENGINE_MONO_CAPPED = 4,
};

// One elementary reaction as the engines see it: 16 bytes, laid out in one contiguous table.
struct EngineReaction {
  float k;  // the per-step rate; for bimolecular reactions already multiplied by ALPHA
  std::uint16_t r1, r2, p0, p1;
  std::uint16_t extra;  // ENGINE_MONO_EXTRA: where its entries in EngineModel::extra_products start
  std::uint16_t kind;   // EngineKind
};

struct EngineModel {
  std::uint32_t species_count = 0;  // also the sink index
  std::uint32_t point_count = 0;
  std::vector<EngineReaction> reactions;
  // For each ENGINE_MONO_EXTRA reaction, its three further products.
  static constexpr std::uint16_t kExtraEntries = 3;
  std::vector<std::uint16_t> extra_products;
  // The reactions that take each species s, in table order: takers[taker_start[s] .. taker_start[s + 1]),
  // made by index_takers (build_engine_model calls it). The step's judgement reads them.
  std::vector<std::uint32_t> taker_start, takers;

  // Appends one elementary reaction; absent products are given as species_count (the sink) and an
  // absent second reactant as NO_SPECIES. Answers false when the species indexes do not fit or the rate
  // is negative or not a number. Set species_count first.
  bool add(std::uint32_t r1, std::uint32_t r2, const std::uint32_t products[5], float rate);
  // Lists the reactions that take each species, once every reaction is added, in time linear in them.
  void index_takers();
};

// The engines' table of a compiled model recorded over point_count points, its takers listed. False
// when a reaction names a species that does not exist.
bool build_engine_model(const SimModel &model, std::uint32_t point_count, EngineModel &out);

// Called by the engines once per recorded point with the number of steps that point stands for.
using ProgressCallback = void (*)(float steps);

// The engines look at the stop request (sim_progress.h) before every this many double sweeps: a run
// ends within milliseconds of the request, and the cost of the look is lost among the sweeps. It
// divides the double sweeps of a point, in pairs.
constexpr std::uint32_t kSweepsPerStopCheck = 250;
static_assert(STEPS_PER_POINT / 2 % kSweepsPerStopCheck == 0, "a point is made of whole blocks");
static_assert(kSweepsPerStopCheck % 2 == 0, "a block is made of whole pairs of double sweeps");

class ContinuousModel;

// What the step's judgement (step_judgement.h) needs beyond the table: the species the results show,
// and the continuous-time model their runs are measured against.
struct StepJudging {
  std::vector<std::uint32_t> shown;
  const ContinuousModel *continuous = nullptr;
};

// One whole run: records point p at p seconds, point_count points, on private counts. Both engines
// hold a count (the deterministic engine an amount) that would pass kMaxCount there, and answer whether
// they did. A stop request ends a run early, its results incomplete. Given what to judge, the
// deterministic engine judges the run as it goes (step_judgement.h) and leaves the verdict in run.step;
// its results are the same, bit for bit, either way.
bool sim_run_stochastic(const EngineModel &model, SimRun &run, ProgressCallback progress);
bool sim_run_deterministic(const EngineModel &model, SimRun &run, ProgressCallback progress,
                           const StepJudging *judging = nullptr);
// Two stochastic runs interleaved on the calling thread: the same results as one after the other, in
// less time. Bit 0 (a) and bit 1 (b) of the answer tell which runs held a count at kMaxCount.
unsigned sim_run_stochastic_pair(const EngineModel &model, SimRun &a, SimRun &b, ProgressCallback progress);

// The recorded count of a deterministic amount (never above kMaxCount): its whole part.
inline std::uint32_t stored_amount(double a) { return a > 0 ? static_cast<std::uint32_t>(a) : 0; }

// One step of each engine on counts (species count + 1 entries): one sweep over the reaction table,
// first to last or last to first. The whole runs above are made of these. Each answers whether a count
// was held at kMaxCount.
bool sim_sweep_stochastic(const EngineModel &model, std::uint32_t *counts, std::uint64_t rng[2],
                          bool backward);
bool sim_sweep_deterministic(const EngineModel &model, double *amounts, bool backward);

// A generator output as the engines draw it: rounded to single precision and scaled by 2^-64. The usual
// unsigned conversion branches on the top bit, which is a coin toss here; both halves are converted and
// one is picked by mask instead. Values from 2^63 up convert exactly through the halved value with its
// low bit kept as a sticky bit.
inline float unit_float(std::uint64_t out) {
  const float low = static_cast<float>(static_cast<std::int64_t>(out));
  const float high = static_cast<float>(static_cast<std::int64_t>((out >> 1) | (out & 1))) * 2.0f;
  std::uint32_t lo_bits, hi_bits;
  std::memcpy(&lo_bits, &low, 4);
  std::memcpy(&hi_bits, &high, 4);
  const std::uint32_t mask = 0u - static_cast<std::uint32_t>(out >> 63);
  const std::uint32_t bits = (hi_bits & mask) | (lo_bits & ~mask);
  float f;
  std::memcpy(&f, &bits, 4);
  return f * 0x1p-64f;
}

// The xorshift128+ step: advances the state and answers the output.
inline std::uint64_t xorshift128plus(std::uint64_t s[2]) {
  std::uint64_t t = s[0];
  const std::uint64_t v = s[1];
  s[0] = v;
  t ^= t << 23;
  s[1] = t ^ v ^ (t >> 17) ^ (v >> 26);
  return s[1] + v;
}
