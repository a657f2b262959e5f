// What a label can hold of a character read from text, shared by the label reader and the model
// import, which writes names from models as label text: Latin-1, and the Greek letters, which a label
// holds as the letters of the Symbol face that show them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

// The code point that the Symbol face shows (and is measured as) at a code: the Greek letters at
// 'A'-'Z' and 'a'-'z', U+0390 and U+03B0 at 64 and 96; any other code stands for itself.
unsigned symbol_code_point(int code);
// The code of the Symbol face's letter that shows a Greek letter given as a code point, or 0 when
// no letter of the face shows it.
unsigned char symbol_letter_code(std::uint32_t code_point);

// Text from files, the clipboard and the keyboard is UTF-8 (bytes that are not UTF-8 are Latin-1
// codes, as older files wrote them). A label holds Latin-1; a Greek letter, which it holds as the
// Symbol face's letter that shows it; nothing else. What a label holds of one character of such text:
struct LabelCharacter {
  std::size_t length = 1;        // bytes read
  unsigned char code = 0;        // the label's code for it
  bool symbol = false;           // the code is a letter of the Symbol face
  bool held = true;              // false: no label can hold it, and it is left out
  std::uint32_t code_point = 0;  // the character read
};
// The character at the zero-terminated text, not at its end.
LabelCharacter label_character(const char *text);

// Why a read refuses two names that differ in its text, or a name it reads and one already in the
// network, that become one label text once the characters no label holds are left out: "species 'Дx'
// and 'Жx' would be one: a label holds only Latin-1 and Greek". The names are UTF-8, as the text (or
// the network) has them, each on one line and marked as a message's name (message_names.h).
std::string merged_names_reason(const std::string &first, const std::string &second);

// The label that the label reader makes of a node's label text, as a key: two texts have one key
// exactly when the labels read from them are equal (as Line::equals compares them: the characters
// held, Greek or not, their scripts and braced groups, whatever the characters left out and however
// the scripts are written), so "K_m" and "K_{m}" have one key, and so have "Дx" and "x". The text
// is one that holds no style tag, picture or network ("<" and "[" escaped), as a model's names are
// written into a network.
std::string label_key(const std::string &label_text);

// Why a read refuses two names that differ in its text but would be one label: "species 'a_b' and
// 'a_{b}' would be one: their labels read alike". Names as for merged_names_reason.
std::string alike_names_reason(const std::string &first, const std::string &second);

// A species name of a model as the label text of its node, in the label syntax of native text. A name
// in a model is label text (what the reaction-model writer writes for a label: "\\ ", "\\_" and "\\^"
// for those characters, "_{...}" and "^{...}" for scripts, every other character as itself), and a
// user's "K_m" is K with the script m: the label reads back as that text. Only what would break the
// node record or read as other structure is escaped (braces that are no script group, "<", "[", "]",
// "#", a backslash that escapes nothing, the blanks that the reader skips); script groups the name
// leaves open are closed. The characters are read as the label reader reads text: a well-formed UTF-8
// character stays as it is, for the label reader to hold or leave out, and any other byte from 0x80
// up is a Latin-1 character, which takes its two-byte form.
std::string model_name_label_text(const std::string &name);

// The label of the node that a species of a model's name becomes, as a key (label_key): two names have
// one key exactly when their nodes would be one species, as "K_m" and "K_{m}" would, or "Дx" and "Жx"
// once the characters no label holds are left out.
std::string model_name_key(const std::string &name);

// Whether a model's name holds a character that no label holds.
bool name_loses_characters(const std::string &name);

// The species of a document named apart as the labels of their nodes tell them apart, in the order the
// document declares them. A species is its id: one whose node would have the label of a species named
// before it (the same name, or one the label syntax reads alike) is named with its id after its name,
// as "B [BP]", as many times as it takes to stand apart (a species may be named so already). The mark
// keeps the name whole and stands outside any group of the label syntax the name leaves open ("B\" is
// marked "B\\ [B2]", "B_{x" is marked "B_{x} [BP]"). Every reader of SBML names its species so, and a
// model opens and extracts the same species.
class SpeciesNames {
 public:
  // The name of the species of the id, declared with the name given; the same id is one species.
  // Names that differ and would be one label only through characters no label holds are not marked:
  // clash, when given, receives the other one's name (and is emptied otherwise); so is a name that no
  // mark sets apart, its label ending before the mark at a zero byte.
  std::string name(const std::string &id, const std::string &name, std::string *clash = nullptr);

 private:
  // The species whose node has each label (model_name_key), the first of each, and each one's name.
  std::unordered_map<std::string, std::string> id_of_key_;
  std::unordered_map<std::string, std::string> name_of_id_;
};
