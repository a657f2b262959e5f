// The engines against known solutions, on models written in the reaction-model language.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim_test_util.h"
#include "simulation/simulator.h"

namespace {

ResultsData simulate(const std::string &model_text, bool stochastic) {
  ScratchFolder dir;
  write_file(dir.file("model.ssa"), model_text);
  EXPECT_EQ(simulate_model(dir.file("model.ssa"), dir.file("data.gz"), false, false, false, stochastic),
            SimulationOutcome::simulated);
  ResultsData r = parse_results(read_gz(dir.file("data.gz")));
  EXPECT_TRUE(r.ok);
  return r;
}

// Mean and variance of one curve at one point over all runs.
struct Moments {
  double mean = 0, variance = 0;
};
Moments moments(const ResultsData &r, unsigned curve, unsigned point) {
  Moments m;
  for (unsigned run = 0; run < r.runs; ++run) m.mean += r.at(run, curve, point);
  m.mean /= r.runs;
  for (unsigned run = 0; run < r.runs; ++run) {
    const double d = r.at(run, curve, point) - m.mean;
    m.variance += d * d;
  }
  m.variance /= r.runs - 1;
  return m;
}

// Checks sample moments against a law's mean, variance and fourth central moment, within 4 standard
// errors.
void expect_moments(const Moments &sample, double mean, double variance, double mu4, unsigned runs,
                    const std::string &where) {
  const double se_mean = std::sqrt(variance / runs);
  const double se_variance = std::sqrt((mu4 - variance * variance) / runs);
  EXPECT_NEAR(sample.mean, mean, 4 * se_mean + 1e-12) << where;
  EXPECT_NEAR(sample.variance, variance, 4 * se_variance + 1e-12) << where;
}

// Two species that only multiply the runs: 100 x 100 value combinations.
const char kTenThousandRuns[] = "[D1] = 1 mM -> 100 mM : 1 mM;\n[D2] = 1 mM -> 100 mM : 1 mM;\n";
const char kTwoThousandFiveHundredRuns[] = "[D1] = 1 mM -> 50 mM : 1 mM;\n[D2] = 1 mM -> 50 mM : 1 mM;\n";

}  // namespace

TEST(KnownSolutions, StochasticFirstOrderDecayIsBinomial) {
  // Every molecule survives a step with probability 1 - k, so the count at t seconds is binomial.
  const float k = 0.0001f;
  const ResultsData r = simulate(std::string(kTwoThousandFiveHundredRuns) +
                                     "A -> B | 0.0001;\n[A] = 0.2 uM;\ndisplay (A);\nduration = 3;\n",
                                 true);
  ASSERT_EQ(r.runs, 2500u);
  ASSERT_EQ(r.points, 3u);
  const unsigned n = static_cast<unsigned>(r.at(0, 0, 0));
  EXPECT_EQ(n, 120u);  // trunc(0.0002 mM x 602252)
  for (unsigned p = 0; p < r.points; ++p) {
    const double survive = std::pow(1.0 - static_cast<double>(k), 10000.0 * p);
    const double q = survive * (1 - survive);
    const double mean = n * survive, variance = n * q;
    const double mu4 = n * q * (1 + 3 * (n - 2.0) * q);
    expect_moments(moments(r, 0, p), mean, variance, mu4, r.runs, "second " + std::to_string(p));
  }
}

TEST(KnownSolutions, StochasticBirthDeathMatchesThePoissonLaw) {
  // G -> G + X makes X at a constant rate b per step (G is unchanged by its own reaction), and
  // X -> Z removes each molecule at rate d: from X = 0, X(t) is Poisson with mean
  // (b / d) (1 - exp(-d t)), t in steps. Two seconds keep 10000 runs quick enough.
  const ResultsData r = simulate(std::string(kTenThousandRuns) +
                                     "G -> G + X | 3.32e-6;\nX -> Z | 0.0002;\n[G] = 1 uM;\n"
                                     "display (G, X);\nduration = 2;\n",
                                 true);
  ASSERT_EQ(r.runs, 10000u);
  ASSERT_EQ(r.points, 2u);
  const double g = static_cast<double>(r.at(0, 0, 0));
  EXPECT_EQ(g, 602);
  const double b = static_cast<double>(static_cast<float>(g) * 3.32e-6f);
  const double d = static_cast<double>(0.0002f);
  for (unsigned p = 0; p < r.points; ++p) {
    const Moments source = moments(r, 0, p);
    EXPECT_EQ(source.mean, g);
    EXPECT_EQ(source.variance, 0);
    const double lambda = b / d * (1 - std::pow(1 - d, 10000.0 * p));
    expect_moments(moments(r, 1, p), lambda, lambda, lambda + 3 * lambda * lambda, r.runs,
                   "second " + std::to_string(p));
  }
}

TEST(KnownSolutions, DeterministicDecayFollowsTheExponential) {
  const ResultsData r = simulate("A -> B | 0.0001;\n[A] = 10 mM;\ndisplay (A, B);\nduration = 6;\n", false);
  ASSERT_EQ(r.runs, 1u);
  ASSERT_EQ(r.points, 6u);
  const double a0 = static_cast<double>(r.at(0, 0, 0));
  EXPECT_NEAR(a0, 6022520, 1);
  for (unsigned p = 0; p < r.points; ++p) {
    const double exact = a0 * std::exp(-1.0 * p);  // 0.0001 per step is 1 per second
    EXPECT_NEAR(r.at(0, 0, p) / exact, 1.0, 1e-3) << p;
    EXPECT_NEAR(static_cast<double>(r.at(0, 0, p) + r.at(0, 1, p)), a0, 2.0) << p;  // truncations
  }
}

TEST(KnownSolutions, DeterministicEnzymaticReactionMatchesAReferenceIntegration) {
  // E : S -> P with KM = 1 mM and Kcat = 100 becomes E + S <-> F -> E + P with the constants below;
  // the reference integrates those mass-action equations (per step) with fourth-order Runge-Kutta.
  const ResultsData r = simulate(
      "E : S -> P | 1 mM - 100;\n[E] = 1 uM;\n[S] = 1 mM;\ndisplay (S, P);\nduration = 30;\n", false);
  ASSERT_EQ(r.points, 30u);
  const double kcat = 100, km = 1;
  const double koff = kcat / 100000;
  const double s = kcat / 10000 + kcat / 100000;
  const double gain = (s * s + 1) * 0.448;
  const double kon = s / (km * gain) * 7.4e-7;
  const double kstep = kcat / 10000;
  double y[4] = {602, 602252, 0, 0};  // E, S, F, P
  auto rates = [&](const double v[4], double out[4]) {
    const double bind = kon * v[0] * v[1], unbind = koff * v[2], cat = kstep * v[2];
    out[0] = -bind + unbind + cat;
    out[1] = -bind + unbind;
    out[2] = bind - unbind - cat;
    out[3] = cat;
  };
  for (unsigned p = 0; p < r.points; ++p) {
    EXPECT_NEAR(r.at(0, 0, p), y[1], 0.005 * 602252) << "S at " << p << " s";
    EXPECT_NEAR(r.at(0, 1, p), y[3], 0.005 * 602252) << "P at " << p << " s";
    for (int step = 0; step < 10000; ++step) {
      double k1[4], k2[4], k3[4], k4[4], t[4];
      rates(y, k1);
      for (int i = 0; i < 4; ++i) t[i] = y[i] + 0.5 * k1[i];
      rates(t, k2);
      for (int i = 0; i < 4; ++i) t[i] = y[i] + 0.5 * k2[i];
      rates(t, k3);
      for (int i = 0; i < 4; ++i) t[i] = y[i] + k3[i];
      rates(t, k4);
      for (int i = 0; i < 4; ++i) y[i] += (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]) / 6;
    }
  }
  // The substrate is mostly converted by the end, so the comparison covered the whole curve.
  EXPECT_LT(r.at(0, 0, r.points - 1), 602252 / 5);
}

TEST(KnownSolutions, SpeciesTwiceInAReactionIsCountedTwice) {
  // A + A -> B: every event takes two A, so A + 2 B stays at its initial value, in both engines; the
  // deterministic flux follows k A (A - 1).
  for (bool stochastic : {true, false}) {
    const ResultsData r =
        simulate("A + A -> B | 0.5;\n[A] = 1 uM;\ndisplay (A, B);\nduration = 4;\n", stochastic);
    ASSERT_EQ(r.points, 4u);
    const unsigned long a0 = r.at(0, 0, 0);
    EXPECT_EQ(a0, 602u);
    for (unsigned p = 0; p < r.points; ++p) {
      EXPECT_LE(r.at(0, 0, p), a0) << stochastic;
      EXPECT_NEAR(static_cast<double>(r.at(0, 0, p) + 2 * r.at(0, 1, p)), a0, stochastic ? 0 : 2)
          << stochastic << " at " << p;
    }
    EXPECT_LT(r.at(0, 0, r.points - 1), a0 / 2) << stochastic;
  }
  // The deterministic solution of dA/dstep = -2 k A (A - 1) with k = 0.5 x ALPHA.
  const ResultsData r = simulate("A + A -> B | 0.5;\n[A] = 1 uM;\ndisplay (A);\nduration = 4;\n", false);
  double a = 602;
  const double k = static_cast<double>(0.5f * 7.4e-7f);
  for (unsigned p = 0; p < r.points; ++p) {
    EXPECT_NEAR(r.at(0, 0, p), a, 0.01 * 602) << p;
    for (int step = 0; step < 10000; ++step) a -= 2 * k * a * (a - 1);
  }
}
