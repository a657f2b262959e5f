// The continuous-time model that the engines' fixed step approximates: the compiled model's elementary
// reactions as mass-action equations, each per-step rate times 10000 per second (a binding's times
// ALPHA, A + A over its ordered pairs), integrated by the Dormand-Prince pair with its step chosen for
// a relative error of 1e-10. What the results are judged against. It is the tests' own, apart from the
// solver the simulation judges with.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "simulation/sim_engine.h"
#include "simulation/sim_model.h"

// The tests are compiled without optimisation; this solver is their slowest part by far.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("O2")
#endif

namespace continuous_model {

// Every species' amount at each whole second from 0 to points - 1: species i at point p at
// i * points + p. Where `solved` is given, the solution stops at the first second that a displayed
// species or a reactant passes the largest count (as the engines hold it there), or once it has taken
// `most_steps` steps, and *solved tells how many seconds it reached; the amounts from there on are 0.
inline std::vector<double> amounts(const SimModel &m, std::uint32_t points, double tolerance = 1e-10,
                                   std::uint32_t *solved = nullptr, long most_steps = 4000000) {
  // Plain arrays in the loops: the containers' own functions are not optimised here.
  const std::size_t n = m.sink() + 1, species = m.species.size();
  std::vector<double> out(species * points), storage(10 * n, 0.0);
  double *y = storage.data(), *t = y + n, *next = t + n, *k[7];
  for (int s = 0; s < 7; ++s) k[s] = next + (s + 1) * n;
  for (std::size_t i = 0; i < species; ++i) y[i] = m.species[i].copies[0];
  std::vector<char> watched_storage(n, 0);
  char *watched = watched_storage.data();
  for (std::size_t i = 0; i < species; ++i) watched[i] = m.species[i].display;
  struct Reaction {
    double k;
    std::uint16_t r1, r2, p[5];
  };
  std::vector<Reaction> reaction_storage;
  for (const SimReaction &r : m.reactions) {
    watched[r.r1] = 1;
    if (r.r2 != kSimNone) watched[r.r2] = 1;
    reaction_storage.push_back(
        {r.r2 == kSimNone ? static_cast<double>(r.rate) : static_cast<double>(r.rate * ALPHA),
         r.r1,
         r.r2,
         {r.p0, r.p1, r.p2, r.p3, r.p4}});
  }
  const Reaction *reactions = reaction_storage.data();
  const std::size_t reaction_count = reaction_storage.size();
  if (solved) *solved = points;
  long steps = 0;
  auto derivative = [&](const double *v, double *d) {
    for (std::size_t i = 0; i < n; ++i) d[i] = 0;
    for (std::size_t j = 0; j < reaction_count; ++j) {
      const Reaction &r = reactions[j];
      double flux = r.k * v[r.r1];
      if (r.r2 == r.r1)
        flux *= v[r.r1] - 1;
      else if (r.r2 != kSimNone)
        flux *= v[r.r2];
      d[r.r1] -= flux;
      if (r.r2 != kSimNone) d[r.r2] -= flux;
      for (std::uint16_t p : r.p) d[p] += flux;
    }
  };
  auto over = [&] {
    for (std::size_t i = 0; i < species; ++i)
      if (watched[i] && !(y[i] <= 4294967295.0)) return true;
    return false;
  };
  // The Dormand-Prince tableau: the fifth-order solution and the difference from the fourth-order one.
  static const double c[7][6] = {{},
                                 {1 / 5.0},
                                 {3 / 40.0, 9 / 40.0},
                                 {44 / 45.0, -56 / 15.0, 32 / 9.0},
                                 {19372 / 6561.0, -25360 / 2187.0, 64448 / 6561.0, -212 / 729.0},
                                 {9017 / 3168.0, -355 / 33.0, 46732 / 5247.0, 49 / 176.0, -5103 / 18656.0},
                                 {35 / 384.0, 0, 500 / 1113.0, 125 / 192.0, -2187 / 6784.0, 11 / 84.0}};
  static const double e[7] = {71 / 57600.0,      0,          -71 / 16695.0, 71 / 1920.0,
                              -17253 / 339200.0, 22 / 525.0, -1 / 40.0};
  double h = 1e-3;  // in steps of 1/10000 s
  derivative(y, k[0]);
  for (std::uint32_t p = 0; p < points; ++p) {
    if (solved && steps > most_steps) {
      *solved = p;
      return out;
    }
    for (std::size_t i = 0; i < species; ++i) out[i * points + p] = y[i];
    double left = kSimStepsPerSecond;
    while (left > 0 && !(solved && steps > most_steps)) {
      ++steps;
      const double step = std::min(h, left);
      for (int s = 1; s < 7; ++s) {
        for (std::size_t i = 0; i < n; ++i) {
          double sum = 0;
          for (int j = 0; j < s; ++j) sum += c[s][j] * k[j][i];
          t[i] = y[i] + step * sum;
        }
        derivative(t, k[s]);
      }
      for (std::size_t i = 0; i < n; ++i) next[i] = t[i];  // the last stage is the fifth-order solution
      double error = 0;
      for (std::size_t i = 0; i < n; ++i) {
        double d = 0;
        for (int j = 0; j < 7; ++j) d += e[j] * k[j][i];
        const double scale = 1e-6 + tolerance * std::max(std::fabs(y[i]), std::fabs(next[i]));
        error = std::max(error, std::fabs(step * d) / scale);
      }
      if (error <= 1) {
        left -= step;
        for (std::size_t i = 0; i < n; ++i) {
          y[i] = next[i];
          k[0][i] = k[6][i];
        }
        if (solved && over()) {
          *solved = p + 1;
          return out;
        }
      }
      h = step * std::min(5.0, std::max(0.2, 0.9 * std::pow(std::max(error, 1e-10), -0.2)));
    }
  }
  return out;
}

}  // namespace continuous_model

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif
