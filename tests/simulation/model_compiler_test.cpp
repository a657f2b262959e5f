// Compilation of enzymatic reactions and inhibitions into elementary reactions, and of
// concentrations into molecule counts.
#include "simulation/model_compiler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "common/message_names.h"
#include "read_test_support.h"
#include "simulation/sim_model.h"
#include "step_limit_cases.h"

namespace {

SimModel compile(const std::string &text) {
  StatusCapture status;
  SimModel model;
  EXPECT_TRUE(sim_parse_text(text, model)) << status.message();
  return model;
}

std::string name(const SimModel &m, std::uint16_t i) { return i < m.species.size() ? m.species[i].name : ""; }

// Strips the statement number from a complex name: "E01_cplx_7" -> "E01".
std::string shape_name(const SimModel &m, std::uint16_t i) {
  std::string n = name(m, i);
  std::size_t at = n.find("_cplx_");
  if (at == std::string::npos) at = n.find("cplx_");
  return at == std::string::npos ? n : n.substr(0, at);
}

// One line per reaction: "X + Y -> Z rate" with the rate named by role.
std::string shape(const SimModel &m, const std::map<float, std::string> &rates) {
  std::string out;
  for (const SimReaction &r : m.reactions) {
    out += shape_name(m, r.r1);
    if (r.r2 != kSimNone) out += " + " + shape_name(m, r.r2);
    out += " -> " + shape_name(m, r.p0);
    for (std::uint16_t p : {r.p1, r.p2, r.p3, r.p4})
      if (p != m.sink()) out += " + " + shape_name(m, p);
    auto it = rates.find(r.rate);
    out += " " + (it == rates.end() ? std::to_string(r.rate) : it->second) + "\n";
  }
  return out;
}

// The constants of an enzymatic reaction, each in the precision the simulator uses.
float koff_of(float kcat) { return static_cast<float>(static_cast<double>(kcat) / 100000.0); }
float kon_of(float kcat, float km) { return step_limit_cases::enzyme_binding_rate(kcat, km); }

TEST(ModelCompiler, ElementaryReactionsPerEnzymaticForm) {
  struct Case {
    const char *text;
    std::size_t reactions;
    std::size_t complexes;
  } cases[] = {
      {"E : a -> p | 1 mM - 10;", 3, 1},
      {"E : a + b -> p | 1 mM, 1 mM - 10;", 9, 3},
      {"E : a + b + c -> p | 1 mM, 1 mM, 1 mM - 10;", 25, 7},
      {"E : a + b + c + d -> p | 1 mM, 1 mM, 1 mM, 1 mM - 10;", 65, 15},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::uint32_t n = sim_statement_count() + 1;
    SimModel m = compile(c.text);
    EXPECT_EQ(m.reactions.size(), c.reactions);
    std::size_t complexes = 0;
    for (const SimSpecies &s : m.species) {
      std::size_t at = s.name.find("cplx_");
      if (at == std::string::npos) continue;
      ++complexes;
      EXPECT_EQ(s.name.substr(at + 5), std::to_string(n));
      EXPECT_EQ(s.count, 1u);
      EXPECT_EQ(s.copies[0], 0u);
      EXPECT_EQ(s.display, 0);
    }
    EXPECT_EQ(complexes, c.complexes);
    // The last step is always the catalysis back to the free enzyme.
    EXPECT_EQ(name(m, m.reactions.back().p0), "E");
    EXPECT_EQ(name(m, m.reactions.back().p1), "p");
  }
}

TEST(ModelCompiler, ConstantsInTheirPrecision) {
  struct Case {
    float kcat;
    float km;
  } cases[] = {{100.0f, 1.0f},       {3.0f, 0.7f},      {1.0f, 0.002f},
               {9999.99902f, 50.0f}, {10000.0f, 50.0f}, {0.5f, 1e-5f}};
  for (const Case &c : cases) {
    char text[128];
    std::snprintf(text, sizeof text, "E : S -> P | %.9g mM - %.9g;", static_cast<double>(c.km),
                  static_cast<double>(c.kcat));
    SCOPED_TRACE(text);
    SimModel m = compile(text);
    ASSERT_EQ(m.reactions.size(), 3u);
    EXPECT_EQ(m.reactions[0].rate, kon_of(c.kcat, c.km));
    EXPECT_EQ(m.reactions[1].rate, koff_of(c.kcat));
    EXPECT_EQ(m.reactions[2].rate, c.kcat / 10000.0f);
  }
  // The written example: Kcat 100 and KM 1 mM.
  SimModel m = compile("E : S -> P | 1 mM - 100;");
  EXPECT_EQ(m.reactions[1].rate, 0.001f);
  EXPECT_EQ(m.reactions[2].rate, 0.01f);
  EXPECT_NEAR(m.reactions[0].rate, 0.02455, 0.000005);
  EXPECT_EQ(name(m, m.reactions[0].r1), "E");
  EXPECT_EQ(name(m, m.reactions[0].r2), "S");
  EXPECT_EQ(m.reactions[1].r2, kSimNone);
}

TEST(ModelCompiler, InhibitionThroughItsComplex) {
  for (float k : {1.0f, 0.002f, 37.5f}) {
    char text[64];
    std::snprintf(text, sizeof text, "E : I | %.9g mM;", static_cast<double>(k));
    SCOPED_TRACE(text);
    std::uint32_t n = sim_statement_count() + 1;
    SimModel m = compile(text);
    ASSERT_EQ(m.reactions.size(), 2u);
    EXPECT_EQ(m.reactions[0].rate, static_cast<float>(0.001 / (static_cast<double>(k) * 0.448000448)));
    EXPECT_EQ(m.reactions[1].rate, 0.001f);
    EXPECT_EQ(name(m, m.reactions[0].p0), "Icplx_" + std::to_string(n));
    EXPECT_EQ(name(m, m.reactions[1].p0), "E");
    EXPECT_EQ(name(m, m.reactions[1].p1), "I");
  }
}

TEST(ModelCompiler, TwoAndThreeSubstrateBindingOrder) {
  // Distinct KMs tell the binding rates of the substrates apart.
  const float kcat = 10.0f;
  std::map<float, std::string> rates = {{kon_of(kcat, 1.0f), "kon(a)"},
                                        {kon_of(kcat, 2.0f), "kon(b)"},
                                        {kon_of(kcat, 4.0f), "kon(c)"},
                                        {koff_of(kcat), "koff"},
                                        {kcat / 10000.0f, "kcat"}};
  EXPECT_EQ(shape(compile("E : a + b -> p + q | 1 mM, 2 mM - 10;"), rates),
            "E + a -> E0 kon(a)\n"
            "E0 -> E + a koff\n"
            "E0 + b -> F kon(b)\n"
            "F -> E0 + b koff\n"
            "E + b -> E1 kon(b)\n"
            "E1 -> E + b koff\n"
            "E1 + a -> F kon(a)\n"
            "F -> E1 + a koff\n"
            "F -> E + p + q kcat\n");
  // The pair complex of the second and third substrates is named E03.
  EXPECT_EQ(shape(compile("E : a + b + c -> p | 1 mM, 2 mM, 4 mM - 10;"), rates),
            "E + a -> E0 kon(a)\n"
            "E0 -> E + a koff\n"
            "E0 + b -> E01 kon(b)\n"
            "E01 -> E0 + b koff\n"
            "E0 + c -> E02 kon(c)\n"
            "E02 -> E0 + c koff\n"
            "E03 + a -> F kon(a)\n"
            "F -> E03 + a koff\n"
            "E + b -> E1 kon(b)\n"
            "E1 -> E + b koff\n"
            "E1 + a -> E01 kon(a)\n"
            "E01 -> E1 + a koff\n"
            "E1 + c -> E03 kon(c)\n"
            "E03 -> E1 + c koff\n"
            "E02 + b -> F kon(b)\n"
            "F -> E02 + b koff\n"
            "E + c -> E2 kon(c)\n"
            "E2 -> E + c koff\n"
            "E2 + a -> E02 kon(a)\n"
            "E02 -> E2 + a koff\n"
            "E2 + b -> E03 kon(b)\n"
            "E03 -> E2 + b koff\n"
            "E01 + c -> F kon(c)\n"
            "F -> E01 + c koff\n"
            "F -> E + p kcat\n");
}

TEST(ModelCompiler, FourSubstratesConserveWhatIsBound) {
  SimModel m = compile("E : a + b + c + d -> p | 1 mM, 2 mM, 4 mM, 8 mM - 10;");
  ASSERT_EQ(m.reactions.size(), 65u);
  // What each species holds: bit 4 the enzyme, bits 0-3 the substrates a-d; products apart.
  auto holds = [&](std::uint16_t i) -> unsigned {
    std::string n = name(m, i);
    if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'd') return 1u << (n[0] - 'a');
    if (n == "E") return 0x10;
    if (n.rfind("Fcplx_", 0) == 0) return 0x1F;
    unsigned set = 0x10;
    for (std::size_t k = 1; k < n.size() && n[k] != '_'; ++k) set |= 1u << (n[k] - '0');
    return set;
  };
  for (std::size_t k = 0; k + 1 < m.reactions.size(); ++k) {
    const SimReaction &r = m.reactions[k];
    SCOPED_TRACE(k);
    unsigned left = holds(r.r1) + (r.r2 != kSimNone ? holds(r.r2) : 0);
    unsigned right = holds(r.p0) + (r.p1 != m.sink() ? holds(r.p1) : 0);
    EXPECT_EQ(left, right);
  }
  std::map<float, std::string> rates = {{kon_of(10, 1), "kon(a)"}, {kon_of(10, 2), "kon(b)"},
                                        {kon_of(10, 4), "kon(c)"}, {kon_of(10, 8), "kon(d)"},
                                        {koff_of(10), "koff"},     {0.001f, "kcat"}};
  std::string all = shape(m, rates);
  // Stage 1 begins, stage 2 begins after eight steps, stage 3 after 32, stage 4 after 56.
  EXPECT_EQ(all.substr(0, all.find("E1 -> ")), "E + a -> E0 kon(a)\nE0 -> E + a koff\nE + b -> E1 kon(b)\n");
  std::size_t stage2 = 0, stage3 = 0, stage4 = 0;
  for (int line = 0, at = 0; line < 56; ++line) {
    at = static_cast<int>(all.find('\n', at)) + 1;
    if (line == 7) stage2 = at;
    if (line == 31) stage3 = at;
    if (line == 55) stage4 = at;
  }
  EXPECT_EQ(all.substr(stage2, all.find('\n', stage2) - stage2), "E0 + b -> E01 kon(b)");
  EXPECT_EQ(all.substr(stage3),
            "E01 + c -> E012 kon(c)\nE01 + d -> E013 kon(d)\nE012 -> E01 + c koff\nE013 -> E01 + d koff\n" +
                all.substr(stage3 + 88));
  EXPECT_EQ(all.substr(stage4),
            "E123 + a -> F kon(a)\nF -> E123 + a koff\nE023 + b -> F kon(b)\nF -> E023 + b koff\n"
            "E013 + c -> F kon(c)\nF -> E013 + c koff\nE012 + d -> F kon(d)\nF -> E012 + d koff\n"
            "F -> E + p kcat\n");
}

TEST(ModelCompiler, MoleculeCounts) {
  SimModel m = compile("[A] = 1 uM, 1 mM, 0 mM; [B] = 7131 mM;");
  EXPECT_EQ(m.species[0].count, 3u);
  EXPECT_EQ(m.species[0].copies[0], 602u);
  EXPECT_EQ(m.species[0].copies[1], 602252u);
  EXPECT_EQ(m.species[0].copies[2], 0u);
  EXPECT_EQ(m.species[1].copies[0], 4294659011u);
  std::uint32_t count = 0;
  EXPECT_FALSE(sim_molecule_count(7132.0f, count));
  EXPECT_FALSE(sim_molecule_count(INFINITY, count));
}

TEST(ModelCompiler, SpeciesTable) {
  SimModel m;
  std::string message;
  EXPECT_EQ(sim_species_lookup(m, "A", 1, true, message), -1);
  EXPECT_EQ(sim_species_lookup(m, "A", 1, false, message), 0);
  EXPECT_EQ(sim_species_lookup(m, "AB", 2, false, message), 1);
  EXPECT_EQ(sim_species_lookup(m, "A", 1, true, message), 0);
  // The empty name hashes to slot 11.
  EXPECT_EQ(sim_species_lookup(m, "", 0, false, message), 2);
  EXPECT_EQ(m.species[2].slot, 11u);
  EXPECT_EQ(m.species[0].colour, 0xFFFFFFFFu);
  EXPECT_EQ(m.species[0].next, kSimNone);
}

TEST(ModelCompiler, DumpAndPrint) {
  SimModel m = compile("[A] = 1 mM, 2 mM; E : A -> P + Q | 1 mM - 100; A + A -> B | 0.5;");
  // A + A keeps both reactants.
  EXPECT_EQ(m.reactions.back().r1, m.reactions.back().r2);
  std::string dump = written([&](std::FILE *f) { sim_dump_model(m, f); });
  const std::string f = m.species[4].name;
  EXPECT_EQ(dump, "init (A) = 602252, 1204504\ninit (E) = 0\ninit (P) = 0\ninit (Q) = 0\ninit (" + f +
                      ") = 0\ninit (B) = 0\n\n"
                      "E + A -> " +
                      f + " [0.0245506];\n" + f + " -> E + A [0.001];\n" + f +
                      " -> E + P + Q [0.01];\nA + A -> B [0.5];\n\n");
}

}  // namespace

// Every elementary reaction whose rate is a fraction of its reactant per step (a first-order mass-action
// reaction, every unbinding, the catalytic step, the inhibitor's unbinding) is at most 1, the whole
// count, at the largest value of its constant; the next value up is refused. Bindings are bounded only
// by a finite rate. With the catalytic step bounded, an enzyme's complexes unbind at no more than a
// tenth per step.
TEST(ModelCompiler, EveryKindOfElementaryReactionStaysWithinTheStepAtItsLargestValue) {
  EXPECT_EQ(sim_max_fraction_rate(), 1.0f);
  EXPECT_EQ(sim_max_kcat(), 10000.0f);
  EXPECT_EQ(sim_max_kcat() / 10000.0f, 1.0f);
  EXPECT_GT(std::nextafter(sim_max_kcat(), 1e9f) / 10000.0f, 1.0f);
  for (const step_limit_cases::Case &c : step_limit_cases::cases()) {
    SCOPED_TRACE(c.kind);
    // The refused value is the float next to the largest taken, up for a rate, down for a constant
    // that divides one.
    const float taken = std::strtof(c.accepted.c_str(), nullptr),
                next = std::strtof(c.refused.c_str(), nullptr);
    EXPECT_TRUE(next == std::nextafter(taken, INFINITY) || next == std::nextafter(taken, 0.0f)) << next;
    SimModel m;
    ModelRefusal refusal;
    ASSERT_TRUE(sim_compile_text(c.model(c.accepted), m, refusal)) << refusal.message();
    ASSERT_FALSE(m.reactions.empty());
    for (std::size_t k = 0; k < m.reactions.size(); ++k) {
      const SimReaction &r = m.reactions[k];
      EXPECT_TRUE(std::isfinite(r.rate));
      if (r.r2 != kSimNone) continue;
      EXPECT_LE(r.rate, 1.0f) << k;
      // Before an enzyme's catalytic step, its last, come its unbindings.
      if (c.holder == step_limit_cases::Case::kcat && k + 1 < m.reactions.size()) {
        EXPECT_LE(r.rate, 0.1f) << k;
      }
    }
    EXPECT_FALSE(sim_compile_text(c.model(c.refused), m, refusal));
    EXPECT_EQ(refusal.line, c.line);
    EXPECT_EQ(plain_message(refusal.subject.text), c.reaction);
    EXPECT_EQ(plain_message(refusal.reason), c.refusal);
  }
}
