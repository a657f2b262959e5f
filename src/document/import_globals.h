// The two values that the model import leaves for the editor and the writers: the species drawn with
// several initial concentrations, and the duration of the last imported model. They live here, below
// the import, because the native and reaction-model writers read them too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kMultiConcSpeciesSize = 256;

// Duration in whole seconds given by the last "duration" statement an import read; 0 at start, never
// reset by an import without such a statement.
extern std::uint32_t model_duration;

// The species whose several initial concentrations the curves viewer draws side by side; empty for
// none. Always zero-terminated.
extern char multi_conc_species[kMultiConcSpeciesSize];

// Copies name into multi_conc_species; a name that does not fit leaves it empty rather than naming
// some other species by a prefix.
void set_multi_conc_species(const std::string &name);
