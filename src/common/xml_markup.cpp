#include "common/xml_markup.h"

#include <cstring>
#include <string_view>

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
  if (!markup_opens(p, end, "<!")) return XmlMarkup::tag;
  if (markup_opens(p, end, "<!--")) return XmlMarkup::comment;
  if (markup_opens(p, end, "<![CDATA[")) return XmlMarkup::cdata;
  return XmlMarkup::declaration;
}

const char *xml_markup_end(const char *p, const char *end, XmlMarkup kind) {
  switch (kind) {
    case XmlMarkup::comment:
      return past_close(p + 4, end, "-->");
    case XmlMarkup::instruction:
      return past_close(p + 2, end, "?>");
    case XmlMarkup::cdata:
      return past_close(p + 9, end, "]]>");
    default: {
      char quote = 0;
      int subset = 0;
      for (++p; p < end; ++p) {
        if (quote) {
          if (*p == quote) quote = 0;
        } else if (*p == '"' || *p == '\'') {
          quote = *p;
        } else if (*p == '[') {
          ++subset;
        } else if (*p == ']') {
          subset -= subset > 0;
        } else if (*p == '>' && subset == 0) {
          return p + 1;
        }
      }
      return nullptr;
    }
  }
}
