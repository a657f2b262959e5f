// The model import's records and tables: species, reactions and inhibitions as the import reader
// leaves them for the layout and the native-text writer, and what it found for the caller. One set of tables
// serves the whole program; only the editor thread imports, one model at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr std::uint32_t kImportNameSlots = 4096;
constexpr std::uint32_t kImportMaxReactions = 4086;
constexpr std::uint32_t kImportMaxInhibitions = 4096;
constexpr std::uint32_t kImportMaxValues = 32;
constexpr std::uint32_t kImportMaxReactants = 8;
constexpr std::uint32_t kImportMaxQuotedName = 2048;
// Sequence numbers at or above the boundary belong to reactions the layout added; this is the
// boundary while there are none.
constexpr std::uint32_t kImportNoAddedReactions = 20000;

struct ModelSpecies {
  // The name as read; a quoted name has a backslash before each '[' and ']'. Its size is the name
  // length (a species entered with import_species_lookup4 has four bytes, its terminator included).
  std::string name;
  // Initial concentrations in mM of the last initial-value statement naming the species.
  std::vector<float> initial_values;
  std::uint32_t slot = 0;
  std::uint8_t display = 0;
  std::uint8_t produced = 0;
  // 0 input, 1 output, 2 excess, 3 none.
  std::uint8_t role = 3;
  ModelSpecies *next = nullptr;
  ModelSpecies *previous = nullptr;
};

struct ModelReaction {
  // In statement order.
  std::vector<ModelSpecies *> substrates;
  std::vector<ModelSpecies *> products;
  // Null for a mass-action reaction.
  ModelSpecies *enzyme = nullptr;
  // Michaelis constants in mM, one per substrate (zero when the statement gave none).
  std::vector<float> michaelis;
  // Kcat; for a mass-action reaction its rate constant.
  float turnover = 0.0f;
  // Whether the statement wrote its constants: a Kcat of 0 is then one, not none.
  bool constants_written = false;
  // 1 for the first reaction of the text, counting up in text order.
  std::uint32_t sequence = 0;
};

struct EnzymeInhibition {
  ModelSpecies *inhibitor = nullptr;
  ModelSpecies *enzyme = nullptr;
  // mM; zero for an inhibition written without a constant.
  float constant = 0.0f;
};

struct ImportTables {
  // Species by name-table slot; the species vector owns them in creation order.
  std::array<ModelSpecies *, kImportNameSlots> slots{};
  std::vector<std::unique_ptr<ModelSpecies>> species;
  // Reactions in creation order (the layout may reorder them).
  std::vector<std::unique_ptr<ModelReaction>> reactions;
  std::vector<std::unique_ptr<EnzymeInhibition>> inhibitions;
  // The last sequence number given.
  std::uint32_t sequence = 0;
  std::uint32_t added_boundary = kImportNoAddedReactions;
  // What the reading leaves for the caller of the import: the duration of the last duration
  // statement (when one was read) and the stored name of the species of the last initial-value
  // statement (empty when none was read).
  bool duration_read = false;
  std::uint32_t duration = 0;
  std::string multi_conc_species;
  // Why the import failed, as the status line showed it (empty while it has not).
  std::string failure;
};

extern ImportTables import_tables;

// Frees every record and empties the tables.
void import_reset();

// Ends the import with this message: shown on the status line, and kept in import_tables.failure
// for the import's caller.
void import_fail(const std::string &message);

// Finds the species of that name or enters a new one; answers its slot, or -1 when the table is full.
// With lookup_only a name not found answers 0 and nothing is entered.
int import_species_lookup(const char *name, std::size_t length, bool lookup_only);
// The same for a four-byte key (a three-character name with its terminating zero).
int import_species_lookup4(const char key[4]);
