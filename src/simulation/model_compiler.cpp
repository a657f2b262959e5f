/*
 * Turns statements of the reaction-model language into simulator species and elementary reactions
 * while the reader parses them. Every reaction passes through append, which checks its rate and
 * the reaction cap. Species, including the generated enzyme and inhibitor complexes, pass through
 * an open-addressed name table. Complex names carry the process-wide statement counter, so
 * sim_next_statement must come before an expansion to keep each statement's complexes apart.
 * Per-step fractions above 1 are refused, and sim_finish_model sends empty product slots to the
 * sink once reading ends.
 */
#include "simulation/model_compiler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "common/message_names.h"
#include "simulation/name_hash.h"
#include "simulation/read_message.h"

namespace {

// Counted by every simulator read, the editor's check of a model on its thread and a simulation's on
// its own.
std::atomic<std::uint32_t> statement_counter{0};

// NaN and infinities fail isfinite, so only finite non-negative rates pass.
bool valid_rate(float rate) { return std::isfinite(rate) && rate >= 0.0f; }

// The rate is checked before the capacity, so a bad rate is reported even when the table is also
// full; nothing is appended on failure.
bool append(SimModel &model, const SimReaction &reaction, std::string &message) {
  if (!valid_rate(reaction.rate)) {
    message =
        read_message("rate must be finite and not negative, got %g", static_cast<double>(reaction.rate));
    return false;
  }
  if (model.reactions.size() >= kSimMaxReactions) {
    message = read_message("too many elementary reactions (max = %d)", static_cast<int>(kSimMaxReactions));
    return false;
  }
  model.reactions.push_back(reaction);
  return true;
}

SimReaction make(std::uint16_t r1, std::uint16_t r2, std::uint16_t p0, std::uint16_t p1, float rate) {
  SimReaction r;
  r.r1 = r1;
  r.r2 = r2;
  r.p0 = p0;
  r.p1 = p1;
  r.rate = rate;
  return r;
}

// The unbinding rate per step of every complex of an enzyme, and its catalytic rate; the precision of
// each matters.
float unbinding_rate(float kcat) { return static_cast<float>(static_cast<double>(kcat) / 100000.0); }
// A Kcat of 10000 gives exactly 1.0 per step, the most a fraction may be.
float catalytic_rate(float kcat) { return kcat / 10000.0f; }

// The largest single-precision value, from `from` down, whose per-step fraction is at most 1.
template <class Fraction>
float largest_whole_fraction(float from, Fraction fraction) {
  float value = from;
  while (!(fraction(value) <= 1.0f)) value = std::nextafter(value, 0.0f);
  return value;
}

std::string too_large(const char *what, const std::string &written, float max) {
  // %.9g prints enough digits for the float limit to read back as the same value.
  return read_message("%s %s too large for the 1/10000 s step (max = %.9g)", what, written.c_str(),
                      static_cast<double>(max));
}

// The message of a binding constant that gives no finite rate (a zero one).
std::string infinite_binding(const std::string &what) {
  return what + " gives no finite binding rate";
}

// Finds or creates a complex species by its name.
bool complex_species(SimModel &model, const std::string &name, std::uint16_t &index, std::string &message) {
  // Since lookup_only is false, a name already present returns the existing species, so a reused
  // counter value would share its complex.
  int i = sim_species_lookup(model, name.data(), name.size(), false, message);
  if (i < 0) return false;
  index = static_cast<std::uint16_t>(i);
  return true;
}

}  // namespace

int sim_species_lookup(SimModel &model, const char *name, std::size_t length, bool lookup_only,
                       std::string &message) {
  // Open addressing: probing starts at the name's hash and advances by kNameHashStep modulo the
  // slot count, visiting at most kSimNameSlots slots.
  int slot = name_hash(name, length, static_cast<int>(kSimNameSlots));
  for (std::uint32_t probe = 0; probe < kSimNameSlots; ++probe) {
    int index = model.name_table[slot];
    // A negative entry marks an empty slot, which ends the probe: the name is absent, so it is
    // created here unless lookup_only.
    if (index < 0) {
      if (lookup_only) return -1;
      // Reaching the species cap breaks out of the loop and reaches the "too many species" message
      // below.
      if (model.species.size() >= kSimMaxSpecies) break;
      SimSpecies s;
      s.name.assign(name, length);
      s.slot = static_cast<std::uint32_t>(slot);
      model.species.push_back(std::move(s));
      index = static_cast<int>(model.species.size() - 1);
      model.name_table[slot] = static_cast<std::int16_t>(index);
      return index;
    }
    const std::string &stored = model.species[index].name;
    // Length is compared first so memcmp never reads past the shorter name.
    if (stored.size() == length && std::memcmp(stored.data(), name, length) == 0) return index;
    slot = (slot + kNameHashStep) % static_cast<int>(kSimNameSlots);
  }
  // Every slot was probed without a match or an empty slot; a pure lookup answers -1 without
  // setting a message.
  if (lookup_only) return -1;
  message = read_message("too many species (max = %d)", static_cast<int>(kSimMaxSpecies));
  return -1;
}

std::uint32_t sim_statement_count() { return statement_counter; }

// Pre-increment, so the first statement is numbered 1 and each call gives a new number even across
// threads.
std::uint32_t sim_next_statement() { return ++statement_counter; }

bool sim_add_mass_action(SimModel &model, std::uint16_t a, std::uint16_t b, std::uint16_t p1,
                         std::uint16_t p2, const Constant &rate, std::string &message) {
  // Only one-reactant reactions are capped at 1, since their rate is the fraction of A taken per
  // step; a NaN rate also fails this test and gets the "too large" message.
  if (b == kSimNone && !(rate.value <= 1.0f)) {
    message = too_large("rate", rate.text, sim_max_fraction_rate());
    return false;
  }
  return append(model, make(a, b, p1, p2, rate.value), message);
}

float sim_max_fraction_rate() {
  // The identity fraction is already 1 at 1.0f, so this answers 1.0 without stepping.
  return largest_whole_fraction(1.0f, [](float rate) { return rate; });
}

float sim_max_kcat() {
  // At 10000 the catalytic rate is 1.0 and the unbinding rate 0.1, both within 1, so the answer is
  // 10000.
  return largest_whole_fraction(
      10000.0f, [](float kcat) { return std::max(catalytic_rate(kcat), unbinding_rate(kcat)); });
}

std::string sim_km_refusal(const Constant &km, const std::string &substrate) {
  return infinite_binding("KM " + km.text + " of \"" + message_name(substrate) + "\"");
}

std::string sim_kcat_refusal(const Constant &kcat) {
  // An empty string means the Kcat is accepted. For example, Kcat 20000 gives a catalytic rate of
  // 2.0 and is refused with max 10000; a NaN Kcat fails both comparisons and is refused too.
  if (catalytic_rate(kcat.value) <= 1.0f && unbinding_rate(kcat.value) <= 1.0f) return "";
  return too_large("Kcat", kcat.text, sim_max_kcat());
}

std::string sim_inhibition_refusal(const Constant &constant) {
  return infinite_binding("constant " + constant.text);
}

float sim_enzyme_binding_rate(float kcat, float km) {
  // The precision of each step matters.
  const double kcat_d = static_cast<double>(kcat);
  // s is the sum of the catalytic and unbinding rates. For example, Kcat 100 and KM 1 give s =
  // 0.011, g ≈ 0.448054 and a binding rate of about 0.02455. A KM of 0 divides by zero and gives
  // an infinite rate, which callers refuse.
  const float s = static_cast<float>(kcat_d / 10000.0 + kcat_d / 100000.0);
  const float s_squared = s * s;
  const float s_squared_plus_one = s_squared + 1.0f;
  const double g = static_cast<double>(s_squared_plus_one) * 0.448;
  return static_cast<float>(static_cast<double>(s) / (static_cast<double>(km) * g));
}

float sim_inhibitor_binding_rate(float constant) {
  // Constant 1 gives about 0.002232 per step; a constant of 0 gives infinity.
  return static_cast<float>(0.001 / (static_cast<double>(constant) * 0.448000448));
}

bool sim_add_inhibition(SimModel &model, std::uint16_t enzyme, std::uint16_t inhibitor, const Constant &constant,
                        std::string &message) {
  const float binding = sim_inhibitor_binding_rate(constant.value);
  if (!std::isfinite(binding)) {
    message = sim_inhibition_refusal(constant);
    return false;
  }
  std::uint16_t complex;
  if (!complex_species(model, "Icplx_" + std::to_string(statement_counter), complex, message)) return false;
  // The second append runs only if the first succeeded. The complex falls apart at a fixed 0.001
  // per step, whatever the constant.
  return append(model, make(enzyme, inhibitor, complex, kSimNone, binding), message) &&
         append(model, make(complex, kSimNone, enzyme, inhibitor, 0.001f), message);
}

bool sim_expand_enzymatic_reaction(SimModel &model, std::uint16_t enzyme,
                                   const std::vector<std::uint16_t> &substrates, const std::vector<Constant> &km,
                                   const std::vector<std::uint16_t> &products, const Constant &written_kcat,
                                   std::string &message) {
  const std::size_t n = substrates.size();
  if (n > 4) {
    message = "reactions with more than 4 substrates are not implemented";
    return false;
  }
  // An empty substrate list passes the first test and is refused here, as is a KM list whose
  // length differs from the substrates.
  if (n == 0 || km.size() != n || products.empty()) {
    message = "enzymatic reaction without substrate or product";
    return false;
  }
  const float kcat = written_kcat.value;
  const float koff = unbinding_rate(kcat);
  float kon[4] = {};
  for (std::size_t i = 0; i < n; ++i) {
    kon[i] = sim_enzyme_binding_rate(kcat, km[i].value);
    // KM refusals are checked before the Kcat, so a zero KM is reported even when the Kcat is also
    // too large.
    if (!std::isfinite(kon[i])) {
      message = sim_km_refusal(km[i], model.species[substrates[i]].name);
      return false;
    }
  }
  // The message is left empty on acceptance, which the success path relies on.
  message = sim_kcat_refusal(written_kcat);
  if (!message.empty()) return false;
  const float kcat_step = catalytic_rate(kcat);

  const std::string suffix = "_cplx_" + std::to_string(statement_counter);
  std::uint16_t full;
  if (!complex_species(model, "Fcplx_" + std::to_string(statement_counter), full, message)) return false;
  std::uint16_t product[4] = {kSimNone, kSimNone, kSimNone, kSimNone};
  // Up to four products fill the catalysis slots; unused ones stay kSimNone until sim_finish_model
  // maps them to the sink.
  for (std::size_t i = 0; i < products.size() && i < 4; ++i) product[i] = products[i];

  // Once ok turns false, every later bind, unbind and complex creation does nothing, so the first
  // failure's message is the one returned.
  bool ok = true;
  // X + S -> Y at kon(i), then Y -> X + S at koff.
  auto bind = [&](std::uint16_t x, std::size_t i, std::uint16_t y) {
    ok = ok && append(model, make(x, substrates[i], y, kSimNone, kon[i]), message);
  };
  auto unbind = [&](std::uint16_t y, std::uint16_t x, std::size_t i) {
    ok = ok && append(model, make(y, kSimNone, x, substrates[i], koff), message);
  };
  auto complexes = [&](std::initializer_list<const char *> prefixes, std::uint16_t *out) {
    for (const char *p : prefixes)
      if (ok) ok = complex_species(model, p + suffix, *out++, message);
  };

  if (n == 1) {
    bind(enzyme, 0, full);
    unbind(full, enzyme, 0);
  } else if (n == 2) {
    std::uint16_t c[2];
    complexes({"E0", "E1"}, c);
    for (std::size_t i = 0; i < 2 && ok; ++i) {
      std::size_t j = 1 - i;
      bind(enzyme, i, c[i]);
      unbind(c[i], enzyme, i);
      bind(c[i], j, full);
      unbind(full, c[i], j);
    }
  } else if (n == 3) {
    std::uint16_t c[6];
    complexes({"E0", "E1", "E2", "E01", "E02", "E03"}, c);
    // Pair complexes: S0+S1, S0+S2, S1+S2.
    auto pair = [&](std::size_t i, std::size_t j) { return c[3 + i + j - 1]; };
    for (std::size_t i = 0; i < 3 && ok; ++i) {
      bind(enzyme, i, c[i]);
      unbind(c[i], enzyme, i);
      for (std::size_t j = 0; j < 3; ++j) {
        if (j == i) continue;
        bind(c[i], j, pair(i, j));
        unbind(pair(i, j), c[i], j);
      }
      // a and b are the two substrates other than i, e.g. i=1 gives a=0 and b=2; that pair complex
      // binds Si to form the full complex.
      std::size_t a = i == 0 ? 1 : 0, b = i == 2 ? 1 : 2;
      bind(pair(a, b), i, full);
      unbind(full, pair(a, b), i);
    }
  } else {
    std::uint16_t c[14];
    complexes(
        {"E0", "E1", "E2", "E3", "E01", "E02", "E03", "E12", "E13", "E23", "E012", "E013", "E023", "E123"},
        c);
    // Bit sets of bound substrates name the complexes.
    auto by_set = [&](unsigned set) -> std::uint16_t {
      // The masks follow the order of the names above; any mask not listed, namely 0xF, answers
      // the full complex.
      static const unsigned sets[14] = {0x1, 0x2, 0x4, 0x8, 0x3, 0x5, 0x9, 0x6, 0xA, 0xC, 0x7, 0xB, 0xD, 0xE};
      for (int k = 0; k < 14; ++k)
        if (sets[k] == set) return c[k];
      return full;
    };
    for (std::size_t i = 0; i < 4; ++i) {
      bind(enzyme, i, c[i]);
      unbind(c[i], enzyme, i);
    }
    for (std::size_t i = 0; i < 4; ++i)
      for (std::size_t j = 0; j < 4; ++j) {
        if (j == i) continue;
        std::uint16_t p = by_set(1u << i | 1u << j);
        bind(c[i], j, p);
        unbind(p, c[i], j);
      }
    static const unsigned pairs[6] = {0x3, 0x5, 0x9, 0x6, 0xA, 0xC};
    // For each pair, each of the two unbound substrates binds to form a triple; e.g. 0x5 (S0,S2)
    // leads to E012 via S1 and to E023 via S3.
    for (unsigned set : pairs) {
      std::size_t missing[2], m = 0;
      for (std::size_t k = 0; k < 4; ++k)
        if (!(set & 1u << k)) missing[m++] = k;
      std::uint16_t p = by_set(set);
      std::uint16_t ta = by_set(set | 1u << missing[0]), tb = by_set(set | 1u << missing[1]);
      bind(p, missing[0], ta);
      bind(p, missing[1], tb);
      unbind(ta, p, missing[0]);
      unbind(tb, p, missing[1]);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      // Masks out substrate i to get the triple that still lacks it, which then binds Si to form
      // the full complex.
      std::uint16_t t = by_set(0xFu & ~(1u << i));
      bind(t, i, full);
      unbind(full, t, i);
    }
  }
  if (!ok) return false;
  // Catalysis frees the enzyme into p0 and releases the products from p1 on.
  SimReaction catalysis = make(full, kSimNone, enzyme, product[0], kcat_step);
  catalysis.p2 = product[1];
  catalysis.p3 = product[2];
  catalysis.p4 = product[3];
  return append(model, catalysis, message);
}

bool sim_molecule_count(float millimolar, std::uint32_t &count) {
  // Scales by 602252 molecules per mM, so 1 mM gives 602252. Negative, NaN and too-large values
  // fail the range check, and the cast truncates toward zero.
  double molecules = static_cast<double>(millimolar) * 1000.0 * 602.252;
  if (!(molecules >= 0.0 && molecules < 4294967296.0)) return false;
  count = static_cast<std::uint32_t>(molecules);
  return true;
}

void sim_finish_model(SimModel &model) {
  const std::uint16_t sink = static_cast<std::uint16_t>(model.sink());
  // Only the p1 to p4 slots are rewritten; reactant slots and p0 keep their values.
  for (SimReaction &r : model.reactions)
    for (std::uint16_t *p : {&r.p1, &r.p2, &r.p3, &r.p4})
      if (*p == kSimNone) *p = sink;
}
