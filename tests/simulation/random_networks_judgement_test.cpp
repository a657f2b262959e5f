// Small random elementary networks, the kind a modeller sketches, in both engines, each result against
// the continuous model solved here by the tests' own solver (continuous_model.h): no result more than
// 5% off (of a species that reaches 1,000 molecules) goes without a note, and no result within 1% gets
// one. The test prints the table of what was found against what was said.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "continuous_model.h"
#include "sim_test_util.h"
#include "simulate_in_process.h"
#include "simulation/sim_model.h"
#include "simulation/sim_runs.h"
#include "simulation/simulator.h"

namespace random_networks_judgement_test {

using in_process::engine_name;
using in_process::Simulated;

constexpr int kNetworks = 320;
constexpr int kStochasticRuns = 4;

// 2 to 8 species, each starting at 0.01 to 1 mM; 2 to 12 reactions of one or two reactants (a species
// may bind itself) and one or two products, each at a rate log-uniform from 1e-4 to 0.5; 3 to 10 s;
// every species displayed.
std::string random_network(std::mt19937_64 &g) {
  auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(g); };
  auto log_uniform = [&](double low, double high) {
    return std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(g));
  };
  auto number = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", v);
    return std::string(text);
  };
  const int species = uniform(2, 8), reactions = uniform(2, 12);
  auto name = [&](int i) { return "S" + std::to_string(i); };
  std::string text, shown;
  for (int r = 0; r < reactions; ++r) {
    std::string reaction = name(uniform(0, species - 1));
    if (uniform(0, 1)) reaction += " + " + name(uniform(0, species - 1));
    reaction += " -> " + name(uniform(0, species - 1));
    if (uniform(0, 1)) reaction += " + " + name(uniform(0, species - 1));
    text += reaction + " | " + number(log_uniform(1e-4, 0.5)) + ";\n";
  }
  for (int i = 0; i < species; ++i) {
    text += "[" + name(i) + "] = " + number(log_uniform(0.01, 1)) + " mM;\n";
    shown += (i ? ", " : "") + name(i);
  }
  return text + "display (" + shown + ");\nduration = " + std::to_string(uniform(3, 10)) + ";\n";
}

// What the results are, against the continuous model, over the seconds it was solved.
enum class Found {
  over,      // a species of 1,000 molecules or more is more than 5% of its largest value off
  between,   // neither
  within,    // every species within 1% at every second
  unsolved,  // the continuous model stops before the end (an amount passes the largest count)
};
const char *const kFound[] = {"more than 5% off", "1% to 5% off", "within 1%", "solved in part"};

// What the simulation said of it.
enum class Said { inexact, unjudged, nothing };
const char *const kSaid[] = {"said inexact", "said not judged", "said nothing"};

Said said_of(const Simulated &s) {
  for (const std::string &line : s.said)
    if (line.find(": inexact") != std::string::npos) return Said::inexact;
  for (const std::string &line : s.said)
    if (line.find("Results not judged") != std::string::npos) return Said::unjudged;
  return Said::nothing;
}

// The results of one engine against the continuous model: the mean of the runs, and as far as the
// runs' spread leaves it unsure (three standard errors of their mean) counted against the verdict.
Found found_of(const Simulated &s, const std::vector<double> &exact, std::uint32_t points,
               std::uint32_t solved) {
  const ResultsData &r = s.results;
  bool over = false, within = true;
  for (unsigned k = 0; k < r.curves; ++k) {
    std::vector<double> mean(solved), unsure(solved);
    double largest = 0;
    for (std::uint32_t p = 0; p < solved; ++p) {
      double sum = 0, squares = 0;
      for (unsigned run = 0; run < r.runs; ++run) {
        const double x = static_cast<double>(r.at(run, k, p));
        sum += x;
        squares += x * x;
      }
      mean[p] = sum / r.runs;
      const double variance = r.runs > 1 ? std::max(0.0, squares - sum * mean[p]) / (r.runs - 1) : 0;
      unsure[p] = 3 * std::sqrt(variance / r.runs);
      largest = std::max({largest, mean[p], exact[k * points + p]});
    }
    for (std::uint32_t p = 0; p < solved; ++p) {
      const double off = std::fabs(mean[p] - exact[k * points + p]);
      if (largest >= 1000 && off - unsure[p] > 0.05 * largest) over = true;
      if (off + unsure[p] > 0.01 * largest) within = false;
    }
  }
  if (over) return Found::over;
  if (solved < points) return Found::unsolved;
  return within ? Found::within : Found::between;
}

// The runs' seeds from the start of the sequence, whatever ran before in the process, so that the
// stochastic runs and the table are the same every time; the sequence is put back where it was.
class SeedsFromTheStart {
 public:
  SeedsFromTheStart() : was_(sim_seeder().place()) { sim_seeder().go_to(SimSeeder::Place()); }
  ~SeedsFromTheStart() { sim_seeder().go_to(was_); }
  SeedsFromTheStart(const SeedsFromTheStart &) = delete;
  SeedsFromTheStart &operator=(const SeedsFromTheStart &) = delete;

 private:
  SimSeeder::Place was_;
};

}  // namespace random_networks_judgement_test

TEST(RandomNetworksJudgement, NoResultMoreThanFivePercentOffGoesUnsaidAndNoneWithinOnePercentIsSaid) {
  using namespace random_networks_judgement_test;
  const auto start = std::chrono::steady_clock::now();
  const SeedsFromTheStart seeds;
  std::mt19937_64 g(20240577);
  int table[2][4][3] = {};
  for (int n = 0; n < kNetworks; ++n) {
    const std::string text = random_network(g);
    SCOPED_TRACE("network " + std::to_string(n) + ":\n" + text);
    SimModel m;
    ASSERT_TRUE(sim_parse_text(text, m));
    const std::uint32_t points = m.steps / kSimStepsPerSecond;
    std::uint32_t solved = 0;
    const std::vector<double> exact = continuous_model::amounts(m, points, 1e-10, &solved);
    for (bool stochastic : {false, true}) {
      SCOPED_TRACE(engine_name(stochastic));
      const Simulated s = in_process::simulate(
          stochastic ? text + "[Runs] = " + repeated_values("0 mM", kStochasticRuns) + ";\n" : text,
          stochastic);
      ASSERT_EQ(s.outcome, SimulationOutcome::simulated);
      ASSERT_TRUE(s.results.ok);
      const Found found = found_of(s, exact, points, solved);
      const Said said = said_of(s);
      ++table[stochastic][static_cast<int>(found)][static_cast<int>(said)];
      if (found == Found::over) {
        EXPECT_EQ(said, Said::inexact);
      }
      if (found == Found::within) {
        EXPECT_NE(said, Said::inexact);
      }
      // Where the continuous model stops, the results are judged on the seconds before, and what is left
      // is said unless the runs held their counts, which is said of them.
      if (found == Found::unsolved && said == Said::nothing) {
        EXPECT_NE(
            std::find_if(s.said.begin(), s.said.end(),
                         [](const std::string &line) { return line.find("were held") != std::string::npos; }),
            s.said.end());
      }
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%d random networks in %.1f s\n", kNetworks, seconds);
  for (int engine = 0; engine < 2; ++engine) {
    std::printf("%-16s%16s%16s%16s\n", engine_name(engine), kSaid[0], kSaid[1], kSaid[2]);
    for (int f = 0; f < 4; ++f)
      std::printf("%-16s%16d%16d%16d\n", kFound[f], table[engine][f][0], table[engine][f][1],
                  table[engine][f][2]);
  }
}
