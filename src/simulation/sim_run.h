// One simulation run: where its results go, its initial molecule counts and its random generator.
#pragma once

#include <cstdint>

struct SimRun {
  // species count x point count values, species-major (species i, point p at i * points + p).
  std::uint32_t *results = nullptr;
  // species count + 1 values; the last slot belongs to the sink index.
  std::uint32_t *counts = nullptr;
  // xorshift128+ state.
  std::uint64_t rng[2] = {0, 0};
};
