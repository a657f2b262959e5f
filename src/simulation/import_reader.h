// The import reader: reads a model in the reaction-model language into the import's records
// (model_records.h), from which the layout draws a network.
#pragma once

#include <cstddef>
#include <cstdio>

struct ModelReaction;

// Reads every statement of the zero-terminated text into import_tables. False after a syntax error
// ("%d: %s" with the line number shown by status_message) or "Too many reactions."; the caller then
// runs import_reset. The tables must be empty (reset) before the call. Each initial-value statement
// names its species in import_tables.multi_conc_species, and a duration statement sets
// import_tables.duration.
bool import_parse_text(const char *text);
// The same for the size bytes at text, which may hold zero bytes (each an error at its line).
bool import_parse_text(const char *text, std::size_t size);

// The same for a whole open file.
bool import_parse_stream(std::FILE *file);

// Writes one reaction to standard error: "E: S1 + S2 -> P1 + P2".
void import_print_reaction(const ModelReaction &reaction);
