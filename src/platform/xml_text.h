// XML text shared by every writer of the program's XML and SBML.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Namespace of the editor's own elements ("plexa:") in SBML and native XML.
extern const char *const kPlexaNamespace;

// XML holds no control character but TAB, LF and CR, not even as a reference, and only well-formed
// UTF-8; a label may hold any Latin-1 code and a picture's path any byte. The writers put each byte XML
// cannot hold as it is at this private-use code point plus the byte, which the reader gives back. A
// text's own character at one of those code points, or at the base itself, follows the base, which
// keeps it as it is.
constexpr unsigned long kXmlStandInBase = 0xE000;
// Whether code is a control character that XML cannot hold (NUL aside: no text of ours holds one).
inline bool xml_unheld_control(unsigned long code) {
  return code > 0 && code < 0x20 && code != '\t' && code != '\n' && code != '\r';
}
// Whether code is the stand-in of a byte, or the base.
inline bool xml_stand_in(unsigned long code) {
  if (code < kXmlStandInBase || code > kXmlStandInBase + 0xFF) return false;
  const unsigned long byte = code - kXmlStandInBase;
  return byte == 0 || byte >= 0x80 || xml_unheld_control(byte);
}

// The text with &, <, > and " replaced by their entity references, and each control XML cannot hold
// and each byte that begins no well-formed UTF-8 character by a reference to its stand-in; with
// attribute_blanks, TAB, LF and CR too, which attribute
// normalisation would otherwise turn into spaces.
std::string xml_escape(const std::string &text, bool attribute_blanks = false);

// A Unicode code point as UTF-8.
void append_utf8(std::string &out, unsigned long code);

// A well-formed UTF-8 sequence of two to four bytes at the zero-terminated text: its length, with its
// code point in code_point; 0 for anything else (a single byte, an overlong form, a surrogate, a
// sequence cut short), which a reader then takes byte by byte.
std::size_t utf8_sequence(const char *text, std::uint32_t &code_point);
