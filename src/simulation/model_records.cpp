/*
 * Holds the import's shared tables in one global, which import_reset returns to a fresh default
 * between imports. Failures both go to the status line and are kept for the caller. Species are
 * owned by the species list, while the slot array holds non-owning pointers found through an
 * open-addressed hash on the name.
 */
#include "simulation/model_records.h"

#include <cstring>

#include "common/status_line.h"
#include "simulation/name_hash.h"

ImportTables import_tables;

void import_reset() { import_tables = ImportTables(); }

void import_fail(const std::string &message) {
  status_message("%s", message.c_str());
  import_tables.failure = message;
}

int import_species_lookup(const char *name, std::size_t length, bool lookup_only) {
  ImportTables &t = import_tables;
  int slot = name_hash(name, length, static_cast<int>(kImportNameSlots));
  for (std::uint32_t probe = 0; probe < kImportNameSlots; ++probe) {
    ModelSpecies *s = t.slots[slot];
    if (!s) {
      // A pure lookup that hits an empty slot answers 0.
      if (lookup_only) return 0;
      auto fresh = std::make_unique<ModelSpecies>();
      fresh->name.assign(name, length);
      fresh->slot = static_cast<std::uint32_t>(slot);
      t.slots[slot] = fresh.get();
      t.species.push_back(std::move(fresh));
      // Answers the slot, not a position in the species list.
      return slot;
    }
    if (s->name.size() == length && std::memcmp(s->name.data(), name, length) == 0) return slot;
    slot = (slot + kNameHashStep) % static_cast<int>(kImportNameSlots);
  }
  // With every slot probed and none free, creation fails with -1.
  return lookup_only ? 0 : -1;
}

int import_species_lookup4(const char key[4]) { return import_species_lookup(key, 4, false); }
