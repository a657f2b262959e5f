/*
 * Tells what a '<' in XML text opens and where that markup ends, so that readers pass over
 * comments, processing instructions, CDATA sections and declarations without taking their contents
 * for tags. xml_markup_at gives the kind, and xml_markup_end takes that kind. The file also turns
 * CRs into line feeds and reads attribute values as XML does.
 */
#include "common/xml_markup.h"

#include <cstring>
#include <string_view>

#include "platform/xml_text.h"

namespace {

bool markup_opens(const char *p, const char *end, std::string_view open) {
  return static_cast<std::size_t>(end - p) >= open.size() && std::memcmp(p, open.data(), open.size()) == 0;
}

// Just past the first close from `from` on, before end; null when there is none.
const char *past_close(const char *from, const char *end, std::string_view close) {
  const std::size_t found = std::string_view(from, static_cast<std::size_t>(end - from)).find(close);
  return found == std::string_view::npos ? nullptr : from + found + close.size();
}

}  // namespace

XmlMarkup xml_markup_at(const char *p, const char *end) {
  if (markup_opens(p, end, "<?")) return XmlMarkup::instruction;
  // Any '<' not followed by '?' or '!' is a tag, a lone '<' at the end of the text included.
  if (!markup_opens(p, end, "<!")) return XmlMarkup::tag;
  if (markup_opens(p, end, "<!--")) return XmlMarkup::comment;
  if (markup_opens(p, end, "<![CDATA[")) return XmlMarkup::cdata;
  return XmlMarkup::declaration;
}

const char *xml_markup_end(const char *p, const char *end, XmlMarkup kind) {
  switch (kind) {
    case XmlMarkup::comment:
      // The search starts past the opener, so the dashes of "<!-->" do not close it.
      return past_close(p + 4, end, "-->");
    case XmlMarkup::instruction:
      return past_close(p + 2, end, "?>");
    case XmlMarkup::cdata:
      return past_close(p + 9, end, "]]>");
    default: {
      // quote holds the open quote character; subset counts '[' depth, so a '>' inside an internal
      // subset does not end the declaration.
      char quote = 0;
      int subset = 0;
      for (++p; p < end; ++p) {
        if (quote) {
          if (*p == quote) quote = 0;
        } else if (subset > 0 && *p == '<' &&
                   (xml_markup_at(p, end) == XmlMarkup::comment ||
                    xml_markup_at(p, end) == XmlMarkup::instruction)) {
          // A comment of the subset may hold a lone quote or bracket: none is the declaration's.
          const char *after = xml_markup_end(p, end, xml_markup_at(p, end));
          if (!after) return nullptr;
          // The loop's ++p then lands just past the nested markup.
          p = after - 1;
        } else if (*p == '<' && subset == 0) {
          // Markup that begins before any '>': the declaration was never closed.
          return nullptr;
        } else if (*p == '"' || *p == '\'') {
          quote = *p;
        } else if (*p == '[') {
          ++subset;
        } else if (*p == ']') {
          // A stray ']' never takes the depth below zero.
          subset -= subset > 0;
        } else if (*p == '>' && subset == 0) {
          return p + 1;
        }
      }
      return nullptr;
    }
  }
}

std::string_view xml_line_feeds(std::string_view text, std::string &storage) {
  std::size_t cr = text.find('\r');
  // Without a CR the view itself comes back and storage is left untouched.
  if (cr == std::string_view::npos) return text;
  storage.clear();
  storage.reserve(text.size());
  std::size_t from = 0;
  for (; cr != std::string_view::npos; cr = text.find('\r', from)) {
    storage.append(text, from, cr - from);
    storage += '\n';
    from = cr + 1;
    // A CR followed by LF counts as one line end: "a\r\nb\rc" becomes "a\nb\nc".
    if (from < text.size() && text[from] == '\n') ++from;
  }
  storage.append(text, from, std::string_view::npos);
  return storage;
}

std::string xml_attribute_text(std::string value) {
  // Blanks become spaces before references are resolved, so a character reference still gives its
  // own character.
  for (char &c : value)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return xml_unescape(value);
}
