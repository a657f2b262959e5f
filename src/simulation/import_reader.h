// The import reader: reads a model in the reaction-model language into the import's records
// (model_records.h), from which the layout draws a network.
#pragma once

#include <cstdio>

struct ModelReaction;

// Reads every statement of the zero-terminated text into import_tables. False after a syntax error
// ("%d: %s" with the line number shown by status_message) or "Too many reactions."; the caller then
// runs import_reset. The tables must be empty (reset) before the call. Each initial-value statement
// sets multi_conc_species and a duration statement model_duration; emptying multi_conc_species before
// an import is the import entry's task.
bool import_parse_text(const char *text);

// The same for a whole open file.
bool import_parse_stream(std::FILE *file);

// Writes one reaction to standard error: "E: S1 + S2 -> P1 + P2".
void import_print_reaction(const ModelReaction &reaction);
