// The last step of the model import: the laid-out model as native network text. Every reaction
// becomes a node for its first substrate and one for its first product (shared with the reactions
// that continue or converge there), a node for its enzyme, the reaction arc with its constants as
// labels, a catalysis arc onto it, and nodes and arcs for its inhibitors and further substrates and
// products. Species are coloured by their role in the model; grouping reactions are not written.
#pragma once

#include <string>

#include "simulation/layout.h"

// Places the reactions and writes the network text between out and end, zero-terminated. False with
// "Internal buffer overload" on the status line when it does not fit.
bool write_native_network(ModelLayout &layout, char *out, char *end);

// A species name as stored by the import reader (a backslash before each bracket of a quoted name) as
// the label text it is: the brackets' escapes taken away.
std::string stored_name_text(const std::string &stored_name);

// The name_text of the label that a species name as stored by the import reader becomes: its
// characters read as the label reader reads text (see label_character), in UTF-8, a character no
// label holds left out.
std::string name_label_text(const std::string &stored_name);

// A species name as stored by the import reader in the label syntax of native text
// (model_name_label_text of its text).
std::string native_label_text(const std::string &stored_name);
