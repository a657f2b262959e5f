#include "platform/xml_text.h"

const char *const kPlexaNamespace = "http://www.viridane.org/plexa";

std::string xml_escape(const std::string &text, bool attribute_blanks) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\t':
      case '\n':
      case '\r':
        if (attribute_blanks)
          out += c == '\t' ? "&#9;" : c == '\n' ? "&#10;" : "&#13;";
        else
          out += c;
        break;
      default:
        out += c;
    }
  }
  return out;
}
