// One simulation run: where its results go, its initial molecule counts and its random generator.
#pragma once

#include <cstdint>

// What the fixed step made inexact in one run, by the index of the first elementary reaction of each
// kind (kNone for none): one of which more than a tenth of a reactant reacted in one step, and a
// binding whose expected events reached the molecules available, so that it took them all.
struct StepMarks {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // Above this fraction of a reactant in one step a reaction's result is more than about 5% off.
  static constexpr float kFastFraction = 0.1f;
  std::uint32_t fast = kNone;
  std::uint32_t clamped = kNone;

  void note(std::uint32_t reaction, bool clamp) {
    if (reaction < fast) fast = reaction;
    if (clamp && reaction < clamped) clamped = reaction;
  }
};

struct SimRun {
  // species count x point count values, species-major (species i, point p at i * points + p).
  std::uint32_t *results = nullptr;
  // species count + 1 values; the last slot belongs to the sink index.
  std::uint32_t *counts = nullptr;
  // xorshift128+ state.
  std::uint64_t rng[2] = {0, 0};
  // Written by the engines at the end of the run.
  StepMarks marks;
};
