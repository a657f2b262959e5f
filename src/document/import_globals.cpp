/*
 * Holds the duration and multi-concentration species left by an import, copying a name only when
 * it fits with its terminator.
 */
#include "document/import_globals.h"

#include <cstring>

std::uint32_t model_duration = 0;
char multi_conc_species[kMultiConcSpeciesSize] = "";

void set_multi_conc_species(const std::string &name) {
  if (name.size() >= kMultiConcSpeciesSize) {
    multi_conc_species[0] = '\0';
    return;
  }
  std::memcpy(multi_conc_species, name.c_str(), name.size() + 1);
}
