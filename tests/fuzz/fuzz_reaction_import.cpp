// The import reader on arbitrary text: it must report and return, leaving records that hold together,
// whose constants the simulator takes as the network will hold them.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/status.h"
#include "simulation/import_reader.h"
#include "simulation/model_compiler.h"
#include "simulation/model_records.h"

namespace {
void quiet(const char *) {}

// Walks the shared import tables that import_parse_text fills and aborts on the first record that
// breaks a rule.
void check_records() {
  for (const auto &r : import_tables.reactions) {
    // Each reaction needs at least one substrate and one product, and exactly one Michaelis
    // constant per substrate.
    if (r->substrates.empty() || r->products.empty() || r->michaelis.size() != r->substrates.size())
      std::abort();
    if (r->substrates.size() > kImportMaxReactants || r->products.size() > kImportMaxReactants) std::abort();
    for (ModelSpecies *s : r->substrates)
      if (!s) std::abort();
    // Only enzyme reactions whose constants were written are checked: each Km with the turnover
    // must give a finite binding rate, and the Kcat check must return no refusal.
    if (r->enzyme && r->constants_written) {
      for (float km : r->michaelis)
        if (!std::isfinite(sim_enzyme_binding_rate(r->turnover, km))) std::abort();
      if (!sim_kcat_refusal({r->turnover, "Kcat"}).empty()) std::abort();
    }
  }
  // A zero inhibition constant is skipped; any other must give a finite binding rate.
  for (const auto &i : import_tables.inhibitions)
    if (i->constant != 0.0f && !std::isfinite(sim_inhibitor_binding_rate(i->constant))) std::abort();
  for (const auto &s : import_tables.species) {
    // Each species must be the record held in the slot it names.
    if (import_tables.slots[s->slot] != s.get()) std::abort();
    if (s->initial_values.size() > kImportMaxValues) std::abort();
  }
  if (import_tables.inhibitions.size() > kImportMaxInhibitions) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  set_status_sink(quiet);
  std::string text(reinterpret_cast<const char *>(data), size);
  // The tables are global: resetting before parsing drops an earlier input's records, and
  // resetting after leaves none behind.
  import_reset();
  import_parse_text(text.data(), text.size());
  check_records();
  import_reset();
  set_status_sink(nullptr);
  return 0;
}
