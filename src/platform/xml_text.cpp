#include "platform/xml_text.h"

#include <cstdio>

const char *const kPlexaNamespace = "http://www.viridane.org/plexa";

std::string xml_escape(const std::string &text, bool attribute_blanks) {
  std::string out;
  out.reserve(text.size());
  auto stand_in = [&out](unsigned char byte) {
    char reference[12];
    // A byte 0xC3 that begins no valid sequence becomes "&#xE0C3;", which fits the 12-byte buffer
    // with room to spare.
    std::snprintf(reference, sizeof reference, "&#x%lX;", kXmlStandInBase + byte);
    out += reference;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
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
      default: {
        const unsigned char byte = static_cast<unsigned char>(c);
        std::uint32_t code_point;
        if (byte < 0x80 && !xml_unheld_control(byte)) {
          out += c;
        } else if (const std::size_t length = byte < 0x80 ? 0 : utf8_sequence(text.c_str() + i, code_point)) {
          if (xml_stand_in(code_point)) append_utf8(out, kXmlStandInBase);
          out.append(text, i, length);
          i += length - 1;
        } else {
          stand_in(byte);
        }
      }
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

namespace {

bool utf8_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::size_t utf8_sequence(const char *text, std::uint32_t &code_point) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  const unsigned char lead = p[0];
  std::size_t length;
  std::uint32_t code;
  // 0xC0 and 0xC1 are left out because they could only begin overlong two-byte forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  // A zero byte is no continuation: the loop never reads past the text's end.
  for (std::size_t i = 1; i < length; ++i) {
    if (!utf8_continuation(p[i])) return 0;
    code = code << 6 | (p[i] & 0x3F);
  }
  // Indexed by length: a three-byte form below U+0800 is overlong and refused, as are surrogates
  // and values past U+10FFFF.
  const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  code_point = code;
  return length;
}
