// One simulation run: where its results go, its initial molecule counts and its random generator.
#pragma once

#include <cstdint>

// What the step's judgement (step_judgement.h) found of one run: how far the fixed step puts its results
// off the continuous-time model, by its own estimate, and what the note says of it.
struct StepVerdict {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // Above this fraction of a displayed species' largest value a result is inexact; within 1% of it the
  // estimate never comes near it (the table of StepJudgement tests).
  static constexpr double kInexact = 0.05;
  // The displayed species whose estimated distance is the largest, and that distance as a fraction of its
  // largest value over the run; kNone and 0 when no displayed species is off by a molecule or more.
  std::uint32_t species = kNone;
  double off = 0.0;
  // The elementary reaction the note names for it: of the reactions that take it (or, for a species that
  // nothing takes, that take what makes it), the one that takes the most of its reactant per step;
  // kNone where none does.
  std::uint32_t reaction = kNone;

  bool inexact() const { return off > kInexact; }
};

struct SimRun {
  // species count x point count values, species-major (species i, point p at i * points + p).
  std::uint32_t *results = nullptr;
  // species count + 1 values; the last slot belongs to the sink index.
  std::uint32_t *counts = nullptr;
  // xorshift128+ state.
  std::uint64_t rng[2] = {0, 0};
  // Written where the run is judged.
  StepVerdict step;
};
