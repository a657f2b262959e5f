#include "platform/xml_text.h"

#include <cstring>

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

void append_utf8(std::string &out, unsigned long code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string xml_unescape(const std::string &text) {
  if (text.find('&') == std::string::npos) return text;
  static const struct {
    const char *name;
    char c;
  } entities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    bool done = false;
    for (const auto &e : entities)
      if (text.compare(i, std::strlen(e.name), e.name) == 0) {
        out += e.c;
        i += std::strlen(e.name);
        done = true;
        break;
      }
    if (done) continue;
    if (i + 2 < text.size() && text[i + 1] == '#') {
      const bool hex = text[i + 2] == 'x' || text[i + 2] == 'X';
      std::size_t j = i + (hex ? 3 : 2);
      unsigned long code = 0;
      std::size_t digits = 0;
      for (; j < text.size() && digits < 8; ++j, ++digits) {
        const char c = text[j];
        int v = -1;
        if (c >= '0' && c <= '9')
          v = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
          v = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
          v = c - 'A' + 10;
        if (v < 0) break;
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(v);
      }
      if (digits > 0 && j < text.size() && text[j] == ';' && code > 0 && code <= 0x10FFFF) {
        append_utf8(out, code);
        i = j + 1;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}
