// One simulation run: where its results go, its initial molecule counts and its random generator.
#pragma once

#include <cstdint>
#include <string>

// What the step's judgement (step_judgement.h) found of one run: how far the fixed step puts its results
// off the continuous-time model, solved from the run's starting counts, and what the note says of it.
struct StepVerdict {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // Above this fraction of a displayed species' largest value a result is inexact.
  static constexpr double kInexact = 0.05;
  // The displayed species farthest off, and that distance as a fraction of its largest value over the
  // run (in the results or the continuous model, the larger), at the recorded seconds where the run's
  // amount is a molecule or more off; kNone and 0 where there is none.
  std::uint32_t species = kNone;
  double off = 0.0;
  // The elementary reaction the note names for it: of the reactions that take it (or, for a species that
  // nothing takes, that take what makes it), the one that takes the most of its reactant per step;
  // kNone where none does.
  std::uint32_t reaction = kNone;
  // Where the continuous model could not be solved to the end: why, from which second on, and the
  // solver's reason. The seconds before are judged all the same.
  enum class Unsolved : std::uint8_t { no, failed, past_maximum };
  Unsolved unsolved = Unsolved::no;
  std::uint32_t unsolved_from = 0;
  std::string reason;

  bool inexact() const { return off > kInexact; }
  // Not inexact as far as it was judged, but not judged to the end.
  bool unjudged() const { return !inexact() && unsolved != Unsolved::no; }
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
  // Whether the run held a count at the largest u32; written by the runs.
  bool held = false;
};
