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
  // ENGINE_MONO on a species of which the reactions of one reactant take more than a tenth
  // (StepMarks::kFastFraction) per step between them, which the step makes inexact wherever it fires.
  ENGINE_MONO_FAST = 4,
};

// One elementary reaction as the engines see it: 16 bytes, laid out in one contiguous table.
struct EngineReaction {
  float k;  // the per-step rate; for bimolecular reactions already multiplied by ALPHA
  std::uint16_t r1, r2, p0, p1;
  // ENGINE_MONO_EXTRA: where its entries in EngineModel::extra_products start. A binding: its share
  // (binding_share) as the top half of a float.
  std::uint16_t extra;
  std::uint16_t kind;  // EngineKind
};

// A binding may take up to this fraction of either reactant in one step before the step's judgement
// looks at the species (step_judgement.h): the room the tenth leaves beside the reactions of one
// reactant that take the same species, shared among its bindings. Below it, no species of the binding
// can be over the tenth.
inline float binding_share(const EngineReaction &r) {
  const std::uint32_t bits = static_cast<std::uint32_t>(r.extra) << 16;
  float share;
  std::memcpy(&share, &bits, sizeof share);
  return share;
}

// One elementary reaction as the step's judgement sees it: its rate as EngineReaction::k and its
// reactants (r2 NO_SPECIES for one).
struct Taking {
  float k;
  std::uint16_t r1, r2;
};

// The reactions that take each species s, in table order: takers[start[s] .. start[s + 1]).
struct TakerTables {
  const Taking *takings;
  const std::uint32_t *start;
  const std::uint32_t *takers;
};

// One run's judgement so far, each entry at its index times stride (lanes keep theirs side by side):
// the species found over the tenth, the reactions named for them, and the bindings clamped.
struct JudgedFlags {
  std::uint8_t *species;
  std::uint8_t *named;
  std::uint8_t *clamped;
  std::uint32_t stride;
};

// The marks of a run's judgement: the reactions named and clamped, in table order.
StepMarks step_marks(const std::uint8_t *named, const std::uint8_t *clamped, std::size_t reactions,
                     std::uint32_t stride = 1);

struct EngineModel {
  std::uint32_t species_count = 0;  // also the sink index
  std::uint32_t point_count = 0;
  std::vector<EngineReaction> reactions;
  // For each ENGINE_MONO_EXTRA reaction, kExtraEntries entries: its three further products, then 1 when
  // it takes a species as ENGINE_MONO_FAST does, else 0.
  static constexpr std::uint16_t kExtraEntries = 4;
  std::vector<std::uint16_t> extra_products;

  // Appends one elementary reaction; absent products are given as species_count (the sink) and an
  // absent second reactant as NO_SPECIES. Answers false when the species indexes do not fit or the rate
  // is negative or not a number. Set species_count first.
  bool add(std::uint32_t r1, std::uint32_t r2, const std::uint32_t products[5], float rate);

  // What add() keeps for the step's judgement: every reaction as it takes, and the reactions that take
  // each species (TakerTables). Read-only elsewhere.
  std::vector<Taking> takings;
  std::vector<std::uint32_t> taker_start, takers;
  TakerTables taker_tables() const { return {takings.data(), taker_start.data(), takers.data()}; }

 private:
  void enter_taker(std::uint32_t species, std::uint32_t reaction);
  // Sets the form of every reaction that takes the species, and the share of every binding among them.
  void retune(std::uint32_t species);
  double binding_room(std::uint32_t species) const;

  // Per species: the rates of the reactions of one reactant that take it, summed; and its bindings.
  std::vector<double> first_order;
  std::vector<std::uint32_t> bindings;
};

// Whether a reaction asks for the step's judgement wherever it fires: an ENGINE_MONO_FAST, or an
// ENGINE_MONO_EXTRA whose entry in extra_products says it takes a species as one does.
inline bool takes_fast(const EngineReaction &r, const std::uint16_t *extra_products) {
  return r.kind == ENGINE_MONO_FAST || (r.kind == ENGINE_MONO_EXTRA && extra_products[r.extra + 3]);
}

// The engines' table of a compiled model recorded over point_count points. False when a reaction names
// a species that does not exist.
bool build_engine_model(const SimModel &model, std::uint32_t point_count, EngineModel &out);

// Called by the engines once per recorded point with the number of steps that point stands for.
using ProgressCallback = void (*)(float steps);

// The engines look at the stop request (sim_progress.h) before every this many double sweeps: a run
// ends within milliseconds of the request, and the cost of the look is lost among the sweeps. It
// divides the double sweeps of a point.
constexpr std::uint32_t kSweepsPerStopCheck = 250;
static_assert(STEPS_PER_POINT / 2 % kSweepsPerStopCheck == 0, "a point is made of whole blocks");

// One whole run: records point p at p seconds, point_count points, on private counts. Both engines
// hold a count (the deterministic engine an amount) that would pass kMaxCount there, and answer whether
// they did; both leave in run.marks what the step made inexact, judged alike (step_judgement.h). A
// stop request ends a run early, its results incomplete.
bool sim_run_stochastic(const EngineModel &model, SimRun &run, ProgressCallback progress);
bool sim_run_deterministic(const EngineModel &model, SimRun &run, ProgressCallback progress);
// Two stochastic runs interleaved on the calling thread: the same results as one after the other, in
// less time. Bit 0 (a) and bit 1 (b) of the answer tell which runs held a count at kMaxCount.
unsigned sim_run_stochastic_pair(const EngineModel &model, SimRun &a, SimRun &b, ProgressCallback progress);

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
