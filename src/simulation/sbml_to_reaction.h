// SBML to reaction-model text, for the SBML Level 2 Version 4 documents the system itself writes (the
// editor's SBML, the formula builder's implementations) and for CellDesigner's. It keeps the structure
// only: species names with their logic roles, and for every reaction its reactants, products,
// catalysts and inhibitors, as role statements, enzymatic reactions without constants and inhibitions
// without constants, which the import reads. The document is read by the XML parser (xml_parser.h):
// names are the characters XML reads in their attributes (UTF-8), written as they are; a species is its
// id, named apart as SpeciesNames names it ("B [BP]"); SBML's elements are known in any of its
// namespaces, whatever their prefix; comments and processing instructions are no content and a CDATA
// section is text; what an annotation or notes hold is never the model's own lists or references; and
// every line named is the parser's, counting every line end of the document. A document that is not
// well-formed is refused at the parser's line, in the parser's words ("wrong end tag", "unclosed
// comment", "NUL byte"...), unless a construct before that place is refused first.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Converts the zero-terminated SBML text into reaction-model text in out (zero-terminated). False,
// without a message, when the document cannot be converted or the text would come within 256 bytes
// of out_size, or when it keeps nothing to draw; refusal (when given) then names the first construct
// that could not be taken and its line, as in "line 57: empty <species/>" or "line 12: text in
// notes", in words short enough for the status line (at most 16 bytes after the line), and is
// emptied on success. It holds 2048 species ("2049th species"). A name that a statement needs and that the
// import cannot read as a species (a double quote, a line feed, none at all, a keyword of the language, or
// too long) refuses the conversion at its species, and so does what the import would refuse of a reaction
// (more than 8 reactants or products, or more reactions or inhibitions than it holds). Model definitions (of
// SBML's package for composed models) hold what no statement can say: they refuse it too.
bool sbml_to_reaction_text(char *out, std::uint32_t out_size, const char *sbml,
                           std::string *refusal = nullptr);

// The same for an open file, read whole (a zero byte in it refused at its line).
bool sbml_stream_to_reaction_text(std::FILE *file, char *out, std::uint32_t out_size,
                                  std::string *refusal = nullptr);

// The same for a file named by its path (opened "rb").
bool sbml_file_to_reaction_text(const char *path, char *out, std::uint32_t out_size,
                                std::string *refusal = nullptr);

// A conversion as the editor reads a document: the text however long it is, where each of its lines
// comes from, and what of the document it leaves out.
struct ReactionModelText {
  std::string text;
  // lines[i] is the line of the document that the text's line i + 1 comes from: a role statement
  // its species', a reaction's or an inhibition's statement its reaction's.
  std::vector<int> lines;
  // The first reaction that gives no statement (as "line N: inhibitor only", "empty modifiers", "no
  // reactants" or "no products") or, without one, the first species that no statement names ("line N:
  // unused species"); empty when the text holds the whole document.
  std::string left_out;
  // Set with a refusal of two species whose names differ but would be one in the network, where the
  // labels leave characters out ("line 9: species 'X☃' and 'X☄' would be one: a label holds only
  // Latin-1 and Greek", at the later one's line): the document is no construct the converter cannot
  // take, and the refusal says all there is to say.
  bool names_merge = false;
};

// The same conversion without a limit of room, of the zero-terminated text.
bool sbml_to_reaction_text(const char *sbml, ReactionModelText &out, std::string *refusal = nullptr);
// The same of the whole text, a zero byte in it refused at its line.
bool sbml_to_reaction_text(std::string_view sbml, ReactionModelText &out, std::string *refusal = nullptr);
