// The simulator reader on arbitrary text: it must report and return, and a model it accepts must be
// safe for the engines (indexes in range, finite non-negative rates, counts within their arrays).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "document/status.h"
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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  set_status_sink(quiet);
  SimModel model;
  std::string text(reinterpret_cast<const char *>(data), size);
  if (sim_parse_text(text, model)) {
    check_model(model);
    static std::FILE *sink = std::fopen("/dev/null", "w");
    if (sink) sim_dump_model(model, sink);
  }
  set_status_sink(nullptr);
  return 0;
}
