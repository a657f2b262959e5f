/*
 * Empties a model and prints it as text: sim_dump_model writes every species' initial counts, then
 * passes each reaction to sim_print_reaction. Indexes at or past the species count are treated as
 * absent.
 */
#include "simulation/sim_model.h"

void SimModel::clear() {
  species.clear();
  reactions.clear();
  statements.clear();
  lines_shown = true;
  steps = 0;
  // Marks every name-table slot free (-1), so no slot still maps to a species of the previous
  // model.
  name_table.fill(-1);
}

namespace {
// An out-of-range index prints as "?" instead of reading past the species vector.
const char *species_name(const SimModel &model, std::uint32_t index) {
  return index < model.species.size() ? model.species[index].name.c_str() : "?";
}
}  // namespace

void sim_print_reaction(const SimModel &model, const SimReaction &reaction, std::FILE *out) {
  // Only a second reactant below the species count makes the two-reactant form; kSimNone or the
  // sink fails this test.
  if (reaction.r2 < model.species.size())
    std::fprintf(out, "%s + %s -> %s", species_name(model, reaction.r1), species_name(model, reaction.r2),
                 species_name(model, reaction.p0));
  else
    std::fprintf(out, "%s -> %s", species_name(model, reaction.r1), species_name(model, reaction.p0));
  // The sink, and the empty mark of a model still being read, both lie at or past the species count.
  for (std::uint16_t p : {reaction.p1, reaction.p2, reaction.p3, reaction.p4})
    if (p < model.species.size()) std::fprintf(out, " + %s", species_name(model, p));
  std::fprintf(out, " [%g];\n", static_cast<double>(reaction.rate));
}

void sim_dump_model(const SimModel &model, std::FILE *out) {
  for (const SimSpecies &s : model.species) {
    std::fprintf(out, "init (%s) = ", s.name.c_str());
    // Stops at kSimMaxValues even when count is larger, so copies is never read past its end.
    for (std::uint32_t i = 0; i < s.count && i < kSimMaxValues; ++i)
      std::fprintf(out, i ? ", %u" : "%u", s.copies[i]);
    std::fputc('\n', out);
  }
  std::fputc('\n', out);
  for (const SimReaction &r : model.reactions) sim_print_reaction(model, r, out);
  std::fputc('\n', out);
}
