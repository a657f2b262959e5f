// The model import: a model in the reaction-model language becomes a laid-out, coloured network in
// native text, which the editor then loads with its native reader. Runs on the editor thread only,
// one import at a time; every import leaves the importer's tables empty, whatever its outcome.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kMultiConcSpeciesSize = 256;

// Duration in whole seconds (truncated) of the last imported model that had a duration statement;
// no import clears it.
extern std::uint32_t model_duration;

// The species whose several initial concentrations the viewer draws side by side: emptied by every
// import, then set by each initial-value statement. Always zero-terminated; a name that does not fit
// leaves it empty rather than naming some other species by a prefix.
extern char multi_conc_species[kMultiConcSpeciesSize];

// Copies name into multi_conc_species (empty when it is kMultiConcSpeciesSize bytes or longer).
void set_multi_conc_species(const std::string &name);

// Imports the zero-terminated model text and writes the native network text into out (at most
// out_size bytes, zero-terminated). False after a syntax error ("%d: %s" on the status line), with
// "Too many reactions." or "Too many reactions", "Species hashtable full" or "Internal buffer
// overload"; the buffer then holds nothing usable.
bool import_reaction_text(char *out, int out_size, const char *text);

// The same for a model file. A file that cannot be opened answers false without a message and
// without touching the importer's state (multi_conc_species included).
bool import_reaction_file(const char *path, char *out, int out_size);
