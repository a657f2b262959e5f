// XML text shared by every writer of the program's XML and SBML.
#pragma once

#include <string>

// Namespace of the editor's own elements ("plexa:") in SBML and native XML.
extern const char *const kPlexaNamespace;

// The text with &, <, > and " replaced by their entity references; with attribute_blanks, TAB, LF
// and CR too, which attribute normalisation would otherwise turn into spaces.
std::string xml_escape(const std::string &text, bool attribute_blanks = false);

// The text with the entity references an XML writer uses (&amp; &lt; &gt; &quot; &apos;) and the
// character references ("&#945;", "&#x3B1;") resolved, a character reference into its UTF-8 form;
// anything else stays as it is.
std::string xml_unescape(const std::string &text);

// A Unicode code point as UTF-8.
void append_utf8(std::string &out, unsigned long code);
