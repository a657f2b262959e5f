// What the engines' fixed step of 1/10000 s can take. A reaction whose rate is a fraction of its
// reactant per step is refused past a fraction of 1, the whole count; up to that, a result the step
// puts more than 5% off the continuous model of the same reactions is said after the runs. Each case of
// a modeller's check is here against its analytic answer, or against the model's elementary reactions
// integrated exactly, in both engines: refused, said, or accurate.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/message_names.h"
#include "common/text_input.h"
#include "continuous_model.h"
#include "read_test_support.h"
#include "sim_test_util.h"
#include "simulate_in_process.h"
#include "simulation/model_refusal.h"
#include "simulation/sim_engine.h"
#include "simulation/sim_model.h"
#include "simulation/simulator.h"

namespace step_limits {

using in_process::engine_name;
using in_process::simulate;
using in_process::Simulated;

// Simulates the text in each engine, expects what it said and whether it was refused, and hands every
// simulation that was not to check.
template <class Check>
void in_both_engines(const std::string &text, const std::vector<std::string> &said, bool refused,
                     Check check) {
  for (bool stochastic : {true, false}) {
    SCOPED_TRACE(engine_name(stochastic));
    const Simulated s = simulate(text, stochastic);
    EXPECT_EQ(s.said, said);
    EXPECT_EQ(s.outcome, refused ? SimulationOutcome::refused : SimulationOutcome::simulated);
    if (refused) continue;
    ASSERT_TRUE(s.results.ok);
    check(s);
  }
}

// What is said of the statements named for every run of `runs` that the step put off.
std::string inexact(const std::string &line_and_reaction, unsigned runs = 1) {
  return line_and_reaction + ": results over 5% off at the 1/10000 s step in " + std::to_string(runs) +
         " of " + std::to_string(runs) + " runs: inexact";
}

// The compiled model's elementary reactions as mass-action equations in continuous time: what the
// engines approximate. Answers every species' amount after a whole number of seconds.
std::vector<double> exact_amounts(const std::string &text, std::uint32_t seconds) {
  SimModel m;
  EXPECT_TRUE(sim_parse_text(text, m));
  const std::vector<double> all = continuous_model::amounts(m, seconds + 1);
  std::vector<double> at;
  for (std::uint32_t i = 0; i < m.sink(); ++i) at.push_back(all[i * (seconds + 1) + seconds]);
  return at;
}

constexpr double kMolecules = 602252;  // 1 mM

}  // namespace step_limits

using namespace step_limits;

// A <-> B with A -> B four times as fast as B -> A: A settles at a fifth of 1 mM, 120450 molecules,
// and B at 481802. At 2 and 0.5 per step the step cannot take it; at 0.5 and 0.125 A is 28% off and
// said, naming the reaction that takes the most of it; at a hundredth of that it is within 0.1%, and
// nothing is said.
TEST(StepLimits, TwoWayReactionSettlesAtItsEquilibrium) {
  const struct {
    const char *forward, *backward;
    std::vector<std::string> said;  // empty: accurate
    bool refused;
  } cases[] = {
      {"2", "0.5", {"1: reaction \"A\" -> \"B\": rate 2 too large for the 1/10000 s step (max = 1)"}, true},
      {"0.5", "0.125", {inexact("1: reaction \"A\" -> \"B\"")}, false},
      {"0.002", "0.0005", {}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.forward);
    const std::string text = std::string("A -> B | ") + c.forward + ";\nB -> A | " + c.backward +
                             ";\n[A] = 1 mM;\ndisplay (A, B);\nduration = 3;\n";
    in_both_engines(text, c.said, c.refused, [&](const Simulated &s) {
      const double a = static_cast<double>(s.at(0, 2)), b = static_cast<double>(s.at(1, 2));
      EXPECT_NEAR(a + b, kMolecules, 2);
      if (c.said.empty()) {
        EXPECT_NEAR(a, 120450, 120);
        EXPECT_NEAR(b, 481802, 120);
      } else {
        EXPECT_GT(std::fabs(a - 120450), 0.05 * 120450) << a;  // what was said holds
      }
    });
  }
}

// A -> B and A -> C at the same rate share A in equal halves, 301126 each: at a rate of 1 the first in
// the sweep takes the whole count, at 0.5 it takes 60%, and either is said; at 0.002 each takes its half
// within 0.05%.
TEST(StepLimits, TwoWaysOutOfOneSpeciesTakeEqualHalves) {
  const struct {
    const char *rate;
    std::vector<std::string> said;
    bool refused;
  } cases[] = {
      {"1", {inexact("1: reaction \"A\" -> \"B\"")}, false},
      {"0.5", {inexact("1: reaction \"A\" -> \"B\"")}, false},
      {"0.002", {}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rate);
    const std::string text = std::string("A -> B | ") + c.rate + ";\nA -> C | " + c.rate +
                             ";\n[A] = 1 mM;\ndisplay (B, C);\nduration = 2;\n";
    in_both_engines(text, c.said, c.refused, [&](const Simulated &s) {
      const double b = static_cast<double>(s.at(0, 1)), c_ = static_cast<double>(s.at(1, 1));
      if (c.said.empty()) {
        EXPECT_NEAR(b, kMolecules / 2, 0.0005 * kMolecules / 2);
        EXPECT_NEAR(c_, kMolecules / 2, 0.0005 * kMolecules / 2);
      } else {
        EXPECT_GT(b - c_, 0.1 * kMolecules) << b << " " << c_;
      }
    });
  }
}

// A saturated enzyme makes Kcat * E * S / (KM + S) product a second. Its full complex is catalysed at
// Kcat / 10000 per step: from 10000 on the step cannot take it, and the product falls short as Kcat
// rises, by about half the fraction catalysed per step. Where that puts the product more than 5% below
// the continuous model of the enzyme's reactions (from Kcat 1000 up) it is said, naming the enzyme;
// the product at 1 s, over its analytic value, is the same in both engines and is the table of the
// README.
TEST(StepLimits, TheCatalyticStepFallsShortOfMichaelisMentenAsKcatRises) {
  const struct {
    const char *kcat;
    double ratio;  // product over Kcat E S / (KM + S); 0: refused
    bool said;
  } cases[] = {{"99999.9922", 0, false}, {"10000.001", 0, false}, {"10000", 0.4504, true},
               {"5000", 0.7132, true},   {"2000", 0.8829, true},  {"1000", 0.9414, true},
               {"500", 0.9710, false},   {"100", 0.9949, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kcat);
    const std::string text = std::string("E : S -> P | 1 mM - ") + c.kcat +
                             ";\n[S] = 1000 mM;\n[E] = 1 uM;\ndisplay (P);\nduration = 2;\n";
    const std::string reaction = "1: reaction \"E\" : \"S\" -> \"P\"";
    const bool refused = c.ratio == 0;
    std::vector<std::string> said;
    if (refused)
      said = {reaction + ": Kcat " + c.kcat + " too large for the 1/10000 s step (max = 10000)"};
    else if (c.said)
      said = {inexact(reaction)};
    in_both_engines(text, said, refused, [&](const Simulated &s) {
      const double e = 602, substrate = 1000 * kMolecules, km = kMolecules;
      const double analytic = std::stod(c.kcat) * e * substrate / (km + substrate);
      EXPECT_NEAR(s.at(0, 1) / analytic, c.ratio, 0.002);
    });
  }
}

// Below saturation the same enzyme at Kcat 100 (a hundredth of its complex catalysed per step, and
// about a hundredth of the free enzyme bound) follows its elementary reactions within 1%, about half
// the fraction catalysed per step, and Michaelis-Menten within 1.5%.
TEST(StepLimits, AnEnzymeTheStepTakesFollowsMichaelisMenten) {
  const std::string text =
      "E : S -> P | 1 mM - 100;\n[S] = 1 mM;\n[E] = 1 uM;\ndisplay (S, P);\nduration = 4;\n";
  // dS/dt = -Kcat E S / (KM + S), S in mM, a millionth of a second at a time: P at each second.
  std::vector<double> michaelis_menten = {0};
  for (double s = 1; michaelis_menten.size() < 4; michaelis_menten.push_back((1 - s) * kMolecules))
    for (int i = 0; i < 1000000; ++i) s -= 100 * 602 / kMolecules * s / (1 + s) * 1e-6;
  in_both_engines(text, {}, false, [&](const Simulated &s) {
    for (unsigned p = 1; p < 4; ++p) {
      const double product = static_cast<double>(s.at(1, p));
      EXPECT_NEAR(product / exact_amounts(text, p)[2], 1.0, 0.01) << p << " s";  // P, the third species
      EXPECT_NEAR(product / michaelis_menten[p], 1.0, 0.015) << p << " s";
    }
  });
}

// A + B -> C and A + D -> E at the same rate, B and D alike, share A in equal halves. At a rate of 10
// the first of them in the sweep takes all of A at once, which is said, naming it; at 0.01 both take
// their half.
TEST(StepLimits, BindingsThatShareASpeciesTakeEqualHalves) {
  const struct {
    const char *rate;
    std::vector<std::string> said;
  } cases[] = {
      {"10", {inexact("1: reaction \"A\" + \"B\" -> \"C\"")}},
      {"0.01", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.rate);
    const std::string text = std::string("A + B -> C | ") + c.rate + ";\nA + D -> E | " + c.rate +
                             ";\n[A] = 0.5 mM;\n[B] = 1 mM;\n[D] = 1 mM;\ndisplay (C, E);\nduration = 2;\n";
    in_both_engines(text, c.said, false, [&](const Simulated &s) {
      const double half = 301126 / 2.0;
      if (c.said.empty()) {
        EXPECT_NEAR(static_cast<double>(s.at(0, 1)), half, 0.001 * half);
        EXPECT_NEAR(static_cast<double>(s.at(1, 1)), half, 0.001 * half);
      } else {
        EXPECT_EQ(s.at(0, 1), 301126u);
        EXPECT_EQ(s.at(1, 1), 0u);
      }
    });
  }
}

// E : S -> P inhibited by I. With a constant of 0.01 mM the inhibitor binds 99% of the free enzyme in
// each step (and, at 10 mM of S, S binds 11% of it), so the product at 1 s falls to an eighth of what
// the model's own reactions give: said, naming the inhibition, whose binding takes the most of the
// enzyme. With a constant of 1 mM
// the engines follow the model's reactions within 1%: the step alone puts both 0.44% above them, and
// the stochastic runs stay within 0.25% of that, whichever seeds they draw.
TEST(StepLimits, AnInhibitorThatBindsMostOfTheEnzymeInOneStepIsSaid) {
  const std::string fast =
      "E : S -> P | 1 mM - 100;\nE : I | 0.01 mM;\n[S] = 10 mM;\n[E] = 0.001 mM;\n[I] = 10 mM;\n"
      "display (P);\nduration = 2;\n";
  const std::string slow =
      "E : S -> P | 1 mM - 100;\nE : I | 1 mM;\n[S] = 1 mM;\n[E] = 0.01 mM;\n[I] = 1 mM;\ndisplay (P);\n"
      "duration = 2;\n";
  // P is the third species of both models.
  const double fast_exact = exact_amounts(fast, 1)[2], slow_exact = exact_amounts(slow, 1)[2];
  // The analytic rate of competitive inhibition, Kcat E S / (KM (1 + I / Ki) + S), at the start.
  EXPECT_NEAR(100 * 602 * 10 / (1 * (1 + 10 / 0.01) + 10), 596, 1);
  EXPECT_NEAR(fast_exact, 596, 0.1 * 596);
  for (bool stochastic : {true, false}) {
    SCOPED_TRACE(engine_name(stochastic));
    const Simulated inhibited = simulate(fast, stochastic);
    EXPECT_EQ(inhibited.said, std::vector<std::string>{inexact("2: inhibition \"E\" : \"I\"")});
    ASSERT_TRUE(inhibited.results.ok);
    EXPECT_LT(static_cast<double>(inhibited.at(0, 1)), fast_exact / 5);
    const Simulated accurate = simulate(slow, stochastic);
    EXPECT_EQ(accurate.said, std::vector<std::string>{});
    ASSERT_TRUE(accurate.results.ok);
    EXPECT_NEAR(static_cast<double>(accurate.at(0, 1)) / slow_exact, 1.0, 0.01);
  }
}

// A model the step takes exactly says nothing: a plain model, and an enzyme at Kcat 500 with S at its
// KM (5% of the complex catalysed, 5.5% of the free enzyme bound per step) or at twice its KM (10.9%
// bound per step), within 0.2% of the continuous model.
TEST(StepLimits, AModelTheStepTakesSaysNothing) {
  const struct {
    std::string text;
    std::vector<std::string> said;
  } cases[] = {
      {"A + B -> C | 0.5;\nC -> A + B | 0.001;\n[A] = 1 uM, 2 uM;\n[B] = 1 uM -> 3 uM : 1 uM;\n"
       "display (A, C #ff8000);\nduration = 3;\n",
       {}},
      {"[S] = 1 mM;\n[E] = 0.01 mM;\nE : S -> P | 1 mM - 500;\ndisplay (S, P);\nduration = 2;\n", {}},
      {"[S] = 1 mM;\n[E] = 0.01 mM;\nE : S -> P | 0.5 mM - 500;\ndisplay (S, P);\nduration = 2;\n", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    in_both_engines(c.text, c.said, false, [](const Simulated &) {});
  }
}

// What the step made inexact is said once per simulation, after the runs, naming the statements named
// for the runs it put off and counting those runs: X's births feeding its deaths where there is X, the
// first of two bindings that share C taking all of it where C is 1 mM (at 2 mM each takes its whole
// partner of 1 mM, as the continuous model has it). The editor's model file is never named by its
// lines. Both engines judge every run and say the same.
TEST(StepLimits, WhatTheStepMadeInexactIsSaidOnceWithTheRunsItTouched) {
  const std::string bindings = "C + D -> E | 10;\nC + F -> G | 10;\n";
  const std::string text =
      "A -> B | 0.05;\nX -> X + X | 0.01;\nX -> Y | 0.0099;\n" + bindings +
      "[X] = 0 uM, 1 mM;\n[C] = 0 mM, 1 mM, 2 mM;\n[D] = 1 mM;\n[F] = 1 mM;\n[A] = 1 mM;\n"
      "display (B, X, E, G);\nduration = 2;\n";
  const std::string bindings_only =
      bindings + "[C] = 0 mM, 1 mM, 2 mM;\n[D] = 1 mM;\n[F] = 1 mM;\ndisplay (E, G);\nduration = 2;\n";
  const std::string off = ": results over 5% off at the 1/10000 s step in ";
  // Without its first line number.
  const std::string said =
      "reaction \"X\" -> \"X\" + \"X\", 4: reaction \"C\" + \"D\" -> \"E\"" + off + "4 of 6 runs: inexact";
  const std::vector<std::string> bindings_said = {"1: reaction \"C\" + \"D\" -> \"E\"" + off +
                                                  "1 of 3 runs: inexact"};
  for (bool stochastic : {false, true}) {
    SCOPED_TRACE(engine_name(stochastic));
    EXPECT_EQ(simulate(text, stochastic).said, std::vector<std::string>{"2: " + said});
    std::string unlined = said;
    unlined.erase(unlined.find("4: "), 3);
    EXPECT_EQ(simulate(text, stochastic, ModelFile::editors).said, std::vector<std::string>{unlined});
    EXPECT_EQ(simulate(bindings_only, stochastic).said, bindings_said);
  }
}

// What is said of a statement keeps its words whole on the status line, however long the names: the
// names, marked as the readers mark them, lose bytes from their middle, never a UTF-8 character's.
TEST(StepLimits, WordsAboutAStatementKeepTheirReasonWhole) {
  const std::string reason =
      "took all of a reactant in one 1/10000 s step in 4294967295 of 4294967295 runs: inexact";
  std::string alphas;
  for (int i = 0; i < 100; ++i) alphas += "\xce\xb1";
  auto quoted = [](const std::string &name) { return "\"" + message_name(name) + "\""; };
  const struct {
    std::string before, subject, said;  // said: "" where it is shortened
  } cases[] = {
      // The longest first: a name of 200 bytes, then one of a hundred Greek letters, two bytes each.
      {"4094: ", "reaction " + quoted(std::string(200, 'x')) + " + " + quoted("B") + " -> " + quoted("C"),
       ""},
      {"", "reaction " + quoted(alphas) + " -> " + quoted("B"), ""},
      {"", "reaction " + quoted("A") + " -> " + quoted("B"), "reaction \"A\" -> \"B\": " + reason},
      {"", "", reason},
  };
  for (const auto &c : cases) {
    const std::string said = statement_message(c.before, c.subject, reason);
    SCOPED_TRACE(said);
    EXPECT_LE(said.size(), platform::kStatusRoom);
    EXPECT_EQ(said.substr(0, c.before.size()), c.before);
    ASSERT_GE(said.size(), reason.size());
    EXPECT_EQ(said.substr(said.size() - reason.size()), reason);
    if (!c.said.empty()) {
      EXPECT_EQ(said, c.said);
    }
    const std::string whole = plain_message(c.subject);
    if (whole.size() + c.before.size() + 2 + reason.size() > platform::kStatusRoom) {
      EXPECT_NE(said.find("\xe2\x80\xa6"), std::string::npos);
      EXPECT_EQ(said.substr(c.before.size(), 12), whole.substr(0, 12));  // the words, then the name
      EXPECT_EQ(said.find_first_of("\x0E\x0F"), std::string::npos);
      EXPECT_EQ(shown_utf8(said), said);  // no character cut in two
    }
  }
}
