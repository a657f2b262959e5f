// One simulation run: where its results go, its initial molecule counts and its random generator.
#pragma once

#include <cstdint>
#include <vector>

// What the fixed step made inexact in one run, by elementary reaction, each once and in table order.
struct StepMarks {
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  // Above this fraction of a species taken in one step, by all the reactions that take it, a result is
  // more than about 5% off.
  static constexpr float kFastFraction = 0.1f;
  // For each species of which more than that was taken, the first reaction that took from it.
  std::vector<std::uint32_t> fast;
  // The bindings whose expected events reached the molecules available, so that they took them all.
  std::vector<std::uint32_t> clamped;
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
