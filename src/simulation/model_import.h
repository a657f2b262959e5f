// The model import: a model in the reaction-model language becomes a laid-out, coloured network in
// native text, which the editor then loads with its native reader. Runs on the editor thread only,
// one import at a time; every import leaves the importer's tables empty, whatever its outcome.
#pragma once

// model_duration and multi_conc_species, which the import sets for the editor, live beneath it
// because the document's writers read them too.
#include "document/import_globals.h"

// Imports the zero-terminated model text and writes the native network text into out (at most
// out_size bytes, zero-terminated). False after a syntax error ("%d: %s" on the status line), with
// "Too many reactions." or "Too many reactions", "Species hashtable full" or "Internal buffer
// overload"; the buffer then holds nothing usable.
bool import_reaction_text(char *out, int out_size, const char *text);

// The same for a model file. A file that cannot be opened answers false without a message and
// without touching the importer's state (multi_conc_species included).
bool import_reaction_file(const char *path, char *out, int out_size);
