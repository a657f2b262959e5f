#include "common/text_input.h"

#include "platform/xml_text.h"

namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

char shown(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u < 0x20 || u == 0x7F ? ' ' : c;
}

}  // namespace

std::size_t byte_order_mark_length(const char *text, std::size_t size) {
  return size >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
                 static_cast<unsigned char>(text[2]) == 0xBF
             ? 3
             : 0;
}

const char *skip_byte_order_mark(const char *text) {
  if (!text) return text;
  std::size_t size = 0;
  while (size < 3 && text[size]) ++size;
  return text + byte_order_mark_length(text, size);
}

std::size_t utf8_sequence(const char *text, std::uint32_t &code_point) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  const unsigned char lead = p[0];
  std::size_t length;
  std::uint32_t code;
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
    if (!continuation(p[i])) return 0;
    code = code << 6 | (p[i] & 0x3F);
  }
  const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  code_point = code;
  return length;
}

std::string shown_utf8(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::uint32_t code_point = 0;
    const std::size_t length = c >= 0x80 ? utf8_sequence(text.c_str() + i, code_point) : 0;
    if (length > 0) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    append_utf8(out, c);
    ++i;
  }
  return out;
}

std::string shown_excerpt(const char *text, std::size_t n) {
  std::string out;
  if (!text) return out;
  for (std::size_t i = 0; i < n && text[i]; ++i) out += shown(text[i]);
  return out;
}

std::string shown_text(const std::string &text) {
  std::string out(text);
  for (char &c : out) c = shown(c);
  return out;
}
