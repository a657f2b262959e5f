// SBML to reaction-model text: a small, forgiving scanner for the SBML Level 2 Version 4 documents
// the system itself writes (the editor's SBML, the formula builder's implementations) and for
// CellDesigner's. It keeps the structure only: species names with their logic roles, and for every
// reaction its reactants, products, catalysts and inhibitors, as role statements, enzymatic
// reactions without constants and inhibitions without constants, which the import reads. Names are
// the characters XML reads in their attributes (references resolved; the document is UTF-8), written
// as they are.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Converts the zero-terminated SBML text into reaction-model text in out (zero-terminated). False,
// without a message, when the document cannot be converted or the text would come within 256 bytes
// of out_size, or when a name that a statement needs holds a double quote or a line feed, which a
// quoted name cannot; refusal (when given) then names the first construct that could not be taken
// and its line, as in "line 57: empty <species/>" or "line 12: text in notes", in words short
// enough for the status line (at most 16 bytes after the line), and is emptied on success.
bool sbml_to_reaction_text(char *out, std::uint32_t out_size, const char *sbml, std::string *refusal = nullptr);

// The same for an open file, read whole.
bool sbml_stream_to_reaction_text(std::FILE *file, char *out, std::uint32_t out_size,
                                  std::string *refusal = nullptr);

// The same for a file named by its path (opened "rb").
bool sbml_file_to_reaction_text(const char *path, char *out, std::uint32_t out_size,
                                std::string *refusal = nullptr);
