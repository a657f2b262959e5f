#include "simulation/model_records.h"

#include <cstring>

ImportTables import_tables;

namespace {
int name_hash(const char *name, std::size_t length) {
  int h = 11;
  for (std::size_t i = 0; i < length; ++i)
    h = (h * 19 ^ static_cast<signed char>(name[i])) % static_cast<int>(kImportNameSlots);
  return h < 0 ? h + static_cast<int>(kImportNameSlots) : h;
}
}  // namespace

void import_reset() { import_tables = ImportTables(); }

int import_species_lookup(const char *name, std::size_t length, bool lookup_only) {
  ImportTables &t = import_tables;
  int slot = name_hash(name, length);
  for (std::uint32_t probe = 0; probe < kImportNameSlots; ++probe) {
    ModelSpecies *s = t.slots[slot];
    if (!s) {
      if (lookup_only) return 0;
      auto fresh = std::make_unique<ModelSpecies>();
      fresh->name.assign(name, length);
      fresh->slot = static_cast<std::uint32_t>(slot);
      t.slots[slot] = fresh.get();
      t.species.push_back(std::move(fresh));
      return slot;
    }
    if (s->name.size() == length && std::memcmp(s->name.data(), name, length) == 0) return slot;
    slot = (slot + 41) % static_cast<int>(kImportNameSlots);
  }
  return lookup_only ? 0 : -1;
}

int import_species_lookup4(const char key[4]) { return import_species_lookup(key, 4, false); }
