// Every kind of elementary reaction the model compiler makes, each with the largest value of its
// constant that the fixed step of 1/10000 s takes and the first one it refuses: the refusal, and what
// is said after the runs at the largest (where the step puts P more than 5% off). Shared by the
// simulator's command-line tests and the editor's Start simulation tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace step_limit_cases {

// The binding rates of an enzyme and of an inhibitor, each in the precision the simulator uses,
// computed apart from the compiler.
inline float enzyme_binding_rate(float kcat, float km) {
  const float s =
      static_cast<float>(static_cast<double>(kcat) / 10000.0 + static_cast<double>(kcat) / 100000.0);
  volatile float s2 = s * s;
  volatile float g1 = s2 + 1.0f;
  const double g = static_cast<double>(g1) * 0.448;
  return static_cast<float>(static_cast<double>(s) / (static_cast<double>(km) * g));
}
inline float inhibitor_binding_rate(float constant) {
  return static_cast<float>(0.001 / (static_cast<double>(constant) * 0.448000448));
}

// The smallest positive single-precision value whose rate is finite: rate falls as the value rises.
template <class Rate>
float smallest_finite(Rate rate) {
  std::uint32_t low = 1, high = 0x3F800000u;  // the least denormal, and 1
  while (low < high) {
    const std::uint32_t middle = low + (high - low) / 2;
    float v;
    std::memcpy(&v, &middle, sizeof v);
    if (std::isfinite(rate(v)))
      high = middle;
    else
      low = middle + 1;
  }
  float v;
  std::memcpy(&v, &low, sizeof v);
  return v;
}

inline std::string written(float v, const char *unit = "") {
  char text[48];
  std::snprintf(text, sizeof text, "%.9g%s", static_cast<double>(v), unit);
  return text;
}

struct Case {
  std::string kind;
  // The model: before, the value as written, after. Its statement under test stands on `line`.
  std::string before, after;
  int line = 1;
  std::string reaction;  // the statement's words
  std::string accepted, refused;
  std::string refusal;  // why the refused value is refused
  std::string said;     // what the largest value's runs say of the statement ("" for nothing)
  // The line `viridane -a` writes to standard error after the runs at the largest value.
  std::string said_line() const {
    return said.empty() ? "" : std::to_string(line) + ": " + reaction + ": " + said + "\n";
  }
  // Where the editor holds the value: none for a statement it never writes (a mass-action reaction),
  // else the KM of a substrate (its index), the Kcat, or an inhibition's constant.
  enum Holder { none, km, kcat, inhibition } holder = none;
  int substrate = 0;

  std::string model(const std::string &value) const { return before + value + after; }
};

constexpr const char kInexact[] = "results over 5% off at the 1/10000 s step in 1 of 1 runs: inexact";
constexpr const char kConcentrations[] =
    ";\n[S] = 1 mM;\n[T] = 1 mM;\n[U] = 1 mM;\n[V] = 1 mM;\n[E] = 0.01 mM;\n[I] = 1 mM;\n[A] = 1 mM;\n"
    "[B] = 1 mM;\ndisplay (P);\nduration = 2;\n";

// The substrates of an enzyme, in order. One letter each: the words of a four-substrate enzyme's
// refusal then fill the status line but for three characters.
inline std::string substrate(int i) { return std::string(1, "STUV"[i]); }

// An enzyme of n substrates turning them into P, its text up to its constants.
inline std::string enzyme_words(int n) {
  std::string words = "reaction \"E\" :";
  for (int i = 0; i < n; ++i) words += std::string(i ? " + " : " ") + "\"" + substrate(i) + "\"";
  return words + " -> \"P\"";
}
inline std::string enzyme_statement(int n) {
  std::string text = "E :";
  for (int i = 0; i < n; ++i) text += std::string(i ? " + " : " ") + substrate(i);
  return text + " -> P | ";
}

inline std::vector<Case> cases() {
  std::vector<Case> all;
  // A fraction of a reactant per step is at most the whole count, taken in the step.
  Case mono;
  mono.kind = "mass action, one reactant";
  mono.before = "A -> B | ";
  mono.after = kConcentrations;
  mono.reaction = "reaction \"A\" -> \"B\"";
  mono.accepted = "1";
  mono.refused = "1.0000001";  // the next float
  mono.refusal = "rate 1.0000001 too large for the 1/10000 s step (max = 1)";
  all.push_back(mono);

  Case bi;
  bi.kind = "mass action, two reactants";
  bi.before = "A + B -> P | ";
  bi.after = kConcentrations;
  bi.reaction = "reaction \"A\" + \"B\" -> \"P\"";
  bi.accepted = written(3.40282347e38f);
  bi.refused = "3.40282357e38";  // rounds to infinity
  bi.refusal = "number too large: 3.40282357e38";
  all.push_back(bi);

  // Every substrate of an enzyme binds at a rate that grows as its KM falls (at a Kcat of 10): the
  // smallest KM whose rate is finite, and the next float below it. At the smallest, the binding takes
  // all the free enzyme in every step, which the continuous model does within the step: nothing is
  // said.
  const float kcat = 10.0f;
  const float km_min = smallest_finite([&](float km) { return enzyme_binding_rate(kcat, km); });
  for (int n = 1; n <= 4; ++n) {
    for (int i = 0; i < n; ++i) {
      Case binding;
      binding.kind = "binding of substrate " + std::to_string(i + 1) + " of " + std::to_string(n);
      binding.before = enzyme_statement(n);
      for (int k = 0; k < i; ++k) binding.before += "1 mM, ";
      for (int k = i + 1; k < n; ++k) binding.after += ", 1 mM";
      binding.after += " - 10" + std::string(kConcentrations);
      binding.reaction = enzyme_words(n);
      binding.accepted = written(km_min, " mM");
      binding.refused = written(std::nextafter(km_min, 0.0f), " mM");
      binding.refusal = "KM " + binding.refused + " of \"" + substrate(i) + "\" gives no finite binding rate";
      binding.holder = Case::km;
      binding.substrate = i;
      all.push_back(binding);
    }
    // Every complex unbinds at Kcat / 100000 and the full one is catalysed at Kcat / 10000: the
    // largest Kcat keeps both at most 1. Catalysing the whole complex in a step, the enzyme has all of
    // S in P within the first second, as the continuous model has: nothing is said.
    Case catalysis;
    catalysis.kind = "unbindings and catalysis of " + std::to_string(n) + " substrates";
    catalysis.before = enzyme_statement(n);
    for (int k = 0; k < n; ++k) catalysis.before += k ? ", 1 mM" : "1 mM";
    catalysis.before += " - ";
    catalysis.after = kConcentrations;
    catalysis.reaction = enzyme_words(n);
    catalysis.accepted = "10000";
    catalysis.refused = "10000.001";  // the next float
    catalysis.refusal = "Kcat 10000.001 too large for the 1/10000 s step (max = 10000)";
    catalysis.holder = Case::kcat;
    all.push_back(catalysis);
  }

  // An inhibitor binds its enzyme at a rate that grows as its constant falls, and unbinds at 0.001
  // per step whatever the constant. At its fastest it takes every free enzyme at once in the continuous
  // model, so that no P is made; the sweep lets S bind some first.
  const float constant_min = smallest_finite(inhibitor_binding_rate);
  Case inhibitor;
  inhibitor.kind = "the inhibitor's binding and unbinding";
  inhibitor.before = "E : S -> P | 1 mM - 10;\nE : I | ";
  inhibitor.after = kConcentrations;
  inhibitor.line = 2;
  inhibitor.reaction = "inhibition \"E\" : \"I\"";
  inhibitor.accepted = written(constant_min, " mM");
  inhibitor.refused = written(std::nextafter(constant_min, 0.0f), " mM");
  inhibitor.refusal = "constant " + inhibitor.refused + " gives no finite binding rate";
  inhibitor.said = kInexact;
  inhibitor.holder = Case::inhibition;
  all.push_back(inhibitor);
  return all;
}

}  // namespace step_limit_cases
