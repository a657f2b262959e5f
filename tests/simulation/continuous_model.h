// The continuous-time model that the engines' fixed step approximates: the compiled model's elementary
// reactions as mass-action equations, each per-step rate times 10000 per second (a binding's times
// ALPHA, A + A over its ordered pairs), integrated by the Dormand-Prince pair with its step chosen for
// a relative error of 1e-10. What the results are judged against.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "simulation/sim_engine.h"
#include "simulation/sim_model.h"

namespace continuous_model {

// Every species' amount at each whole second from 0 to points - 1: species i at point p at
// i * points + p.
inline std::vector<double> amounts(const SimModel &m, std::uint32_t points, double tolerance = 1e-10) {
  const std::size_t n = m.sink() + 1;
  std::vector<double> y(n, 0.0), out(m.sink() * points);
  for (std::size_t i = 0; i < m.species.size(); ++i) y[i] = m.species[i].copies[0];
  auto derivative = [&](const std::vector<double> &v, std::vector<double> &d) {
    d.assign(n, 0.0);
    for (const SimReaction &r : m.reactions) {
      double flux = r.r2 == kSimNone ? static_cast<double>(r.rate) * v[r.r1]
                                     : static_cast<double>(r.rate * ALPHA) * v[r.r1];
      if (r.r2 == r.r1)
        flux *= v[r.r1] - 1;
      else if (r.r2 != kSimNone)
        flux *= v[r.r2];
      d[r.r1] -= flux;
      if (r.r2 != kSimNone) d[r.r2] -= flux;
      for (std::uint16_t p : {r.p0, r.p1, r.p2, r.p3, r.p4}) d[p] += flux;
    }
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
  std::vector<std::vector<double>> k(7);
  std::vector<double> t(n), next(n);
  double h = 1e-3;  // in steps of 1/10000 s
  derivative(y, k[0]);
  for (std::uint32_t p = 0; p < points; ++p) {
    for (std::size_t i = 0; i < m.species.size(); ++i) out[i * points + p] = y[i];
    double left = kSimStepsPerSecond;
    while (left > 0) {
      const double step = std::min(h, left);
      for (int s = 1; s < 7; ++s) {
        for (std::size_t i = 0; i < n; ++i) {
          double sum = 0;
          for (int j = 0; j < s; ++j) sum += c[s][j] * k[j][i];
          t[i] = y[i] + step * sum;
        }
        derivative(t, k[s]);
      }
      next = t;  // the last stage is the fifth-order solution
      double error = 0;
      for (std::size_t i = 0; i < n; ++i) {
        double d = 0;
        for (int j = 0; j < 7; ++j) d += e[j] * k[j][i];
        const double scale = 1e-6 + tolerance * std::max(std::fabs(y[i]), std::fabs(next[i]));
        error = std::max(error, std::fabs(step * d) / scale);
      }
      if (error <= 1) {
        left -= step;
        y = next;
        k[0] = k[6];
      }
      h = step * std::min(5.0, std::max(0.2, 0.9 * std::pow(std::max(error, 1e-10), -0.2)));
    }
  }
  return out;
}

}  // namespace continuous_model
