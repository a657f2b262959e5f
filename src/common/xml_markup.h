// What a '<' of an XML text begins, read as XML reads it: comments and processing instructions are no
// content at all, a CDATA section is text, and none of them holds a tag, whatever its characters.
// Shared by every reader of XML in the program, which all pass over such markup, and read line ends
// and attribute values as XML does.
#pragma once

#include <string>
#include <string_view>

enum class XmlMarkup { tag, comment, instruction, cdata, declaration };

// The kind of markup at p, a '<' of the text that ends at end.
XmlMarkup xml_markup_at(const char *p, const char *end);

// Just past the end of the markup of the kind xml_markup_at gives at p (not a tag); null when the text ends
// first. A declaration's '>' stands outside quotes and its internal subset, whose comments and
// processing instructions are passed over whole; a '<' outside them comes after a declaration never
// closed.
const char *xml_markup_end(const char *p, const char *end, XmlMarkup kind);

// The text as XML reads it before anything else: every CR LF pair and every lone CR one line feed.
// The text itself when it holds no CR, else storage made so.
std::string_view xml_line_feeds(std::string_view text, std::string &storage);

// The characters of an attribute value as XML reads them: a blank written as such (TAB, line feed)
// is a space, and references stand for their characters (UTF-8, as the document is).
std::string xml_attribute_text(std::string value);
