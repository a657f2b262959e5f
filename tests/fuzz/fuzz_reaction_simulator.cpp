// The simulator reader on arbitrary text: it must report and return, and a model it accepts must be
// safe for the engines (indexes in range, finite non-negative rates, a reaction of one reactant taking
// at most its whole count, counts within their arrays), which then sweep it once each way. A model it
// refuses keeps the words at the end of its reason wherever the refusal is shown.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/message_names.h"
#include "document/status.h"
#include "simulation/sim_engine.h"
#include "simulation/sim_model.h"

namespace {
void quiet(const char *) {}

void check_model(const SimModel &m) {
  const std::uint32_t species = m.species.size();
  if (species > kSimMaxSpecies || m.reactions.size() > kSimMaxReactions) std::abort();
  for (const SimReaction &r : m.reactions) {
    if (r.r1 >= species || r.p0 >= species) std::abort();
    if (r.r2 != kSimNone && r.r2 >= species) std::abort();
    for (std::uint16_t p : {r.p1, r.p2, r.p3, r.p4})
      if (p > species) std::abort();
    if (!std::isfinite(r.rate) || r.rate < 0) std::abort();
    if (r.r2 == kSimNone && !(r.rate <= 1.0f)) std::abort();
  }
  for (const SimSpecies &s : m.species) {
    if (s.count < 1 || s.count > kSimMaxValues) std::abort();
    if ((s.next != kSimNone && s.next >= species) || (s.previous != kSimNone && s.previous >= species))
      std::abort();
  }
  // Forward links never loop back.
  for (std::uint32_t i = 0; i < species; ++i) {
    std::uint32_t steps = 0;
    for (std::uint16_t k = m.species[i].next; k != kSimNone; k = m.species[k].next)
      if (++steps > species) std::abort();
  }
}
// The engines' table lists, for each species, exactly the reactions that take it, in table order; one
// sweep each way of either engine stays within the counts.
void sweep_once(const SimModel &m) {
  EngineModel engine;
  if (!build_engine_model(m, 1, engine)) std::abort();
  const std::uint32_t species = m.sink();
  if (engine.taker_start.size() != (m.reactions.empty() ? 0 : species + 1)) std::abort();
  for (std::uint32_t s = 0; s < species && !m.reactions.empty(); ++s) {
    std::uint32_t at = engine.taker_start[s];
    for (std::uint32_t r = 0; r < m.reactions.size(); ++r)
      if (m.reactions[r].r1 == s || m.reactions[r].r2 == s)
        if (at >= engine.taker_start[s + 1] || engine.takers[at++] != r) std::abort();
    if (at != engine.taker_start[s + 1]) std::abort();
  }
  std::vector<std::uint32_t> counts(species + 1, 0);
  for (std::uint32_t i = 0; i < species; ++i) counts[i] = m.species[i].copies[0];
  std::vector<double> amounts(counts.begin(), counts.end());
  std::uint64_t rng[2] = {1, 2};
  for (bool backward : {false, true}) {
    sim_sweep_stochastic(engine, counts.data(), rng, backward);
    sim_sweep_deterministic(engine, amounts.data(), backward);
  }
}

// The words after the reason's last name end the refusal, on the status line as on standard error.
void check_refusal(const ModelRefusal &refusal) {
  const std::string reason = plain_message(refusal.reason);
  const std::string marked = refusal.reason;
  const std::size_t last = marked.rfind('\x0F');
  const std::string tail = last == std::string::npos ? reason : marked.substr(last + 1);
  for (std::size_t room : {127, 255}) {
    const std::string shown = fitted_message(refusal.message(), room);
    if (shown.size() <= room && shown.compare(shown.size() - tail.size(), tail.size(), tail) != 0)
      std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  set_status_sink(quiet);
  SimModel model;
  ModelRefusal refusal;
  std::string text(reinterpret_cast<const char *>(data), size);
  if (sim_compile_text(text, model, refusal)) {
    check_model(model);
    static std::FILE *sink = std::fopen("/dev/null", "w");
    if (sink) sim_dump_model(model, sink);
    sweep_once(model);
  } else {
    check_refusal(refusal);
  }
  set_status_sink(nullptr);
  return 0;
}
