// The model import: a model in the reaction-model language becomes a laid-out, coloured network in
// native text, which the editor then loads with its native reader. Runs on the editor thread only,
// one import at a time; every import leaves the importer's tables empty, whatever its outcome.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr std::size_t kMultiConcNameMax = 255;

// The reason of an import whose network text does not fit in the room given.
constexpr char kImportOutputFull[] = "Internal buffer overload";

// What an import finds for the canvas that receives its network. A canvas keeps one across its
// imports and hands it to each, so that what one tab imports leaves every other tab alone; after a
// successful import it copies duration into its own duration and hands multi_conc_species to the
// network it loads (Network::set_multi_conc_species).
struct ImportedModel {
  // Whole seconds of the model's last "duration" statement; a model without one leaves the value of
  // the canvas's previous import.
  std::uint32_t duration = 0;
  // The species of the model's last initial-value statement, whatever the number of its values, as
  // its node's label names it (name_text, UTF-8): emptied by every import, and left empty for a name
  // longer than kMultiConcNameMax bytes rather than naming some other species by a prefix.
  std::string multi_conc_species;
};

// Imports the zero-terminated model text and writes the native network text into out (at most
// out_size bytes, zero-terminated). False after a syntax error ("%d: %s" on the status line), with
// "Too many reactions." or "Too many reactions", "Species hashtable full" or "Internal buffer
// overload"; the buffer then holds nothing usable. A model whose names differ but would be one species
// in the network (model_name_key) is refused, naming both, unless they are the same characters
// written in Latin-1 and in UTF-8. reason, when given, receives that message whole
// (the status line keeps 127 characters of it), and is emptied on success and for a file that cannot
// be opened. model receives what the reading found, also after a failure (as far as the reading went).
bool import_reaction_text(char *out, int out_size, const char *text, ImportedModel &model,
                          std::string *reason = nullptr);

// The same for a model file, all of whose bytes are read (a zero byte before its end is an error at
// its line). A file that cannot be opened answers false without a message and without touching model.
bool import_reaction_file(const char *path, char *out, int out_size, ImportedModel &model,
                          std::string *reason = nullptr);
