// What a '<' of an XML text begins, read as XML reads it: comments and processing instructions are no
// content at all, a CDATA section is text, and none of them holds a tag, whatever its characters.
// Shared by the SBML converter and the native XML reader, which both pass over such markup.
#pragma once

enum class XmlMarkup { tag, comment, instruction, cdata, declaration };

// The kind of markup at p, a '<' of the text that ends at end.
XmlMarkup xml_markup_at(const char *p, const char *end);

// Just past the end of the markup of the kind xml_markup_at gives at p (not a tag); null when the text ends
// first. A declaration's '>' stands outside quotes and its internal subset.
const char *xml_markup_end(const char *p, const char *end, XmlMarkup kind);
