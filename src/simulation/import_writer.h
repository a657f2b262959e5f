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

// A species name as stored by the import reader in the label syntax of native text. A name in a model
// is label text (what the reaction-model writer writes for a label: "\\ ", "\\_" and "\\^" for
// those characters, "_{...}" and "^{...}" for scripts, every other character as itself), and a
// user's "K_m" is K with the script m: the label reads back as that text. Only what would break the
// node record or read as other structure is escaped (braces that are no script group, "<", "[",
// "]", "#", a backslash that escapes nothing, the blanks that the reader skips). The characters are
// read as the label reader reads text: a well-formed UTF-8 character stays as it is, for the label
// reader to hold or leave out, and any other byte from 0x80 up is a Latin-1 character, which takes
// its two-byte form.
std::string native_label_text(const std::string &stored_name);
