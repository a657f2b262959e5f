/*
 * Finds and skips the UTF-8 byte-order mark, and turns text into something a window or a one-line
 * message can show: stray bytes become UTF-8 and control characters become blanks.
 */
#include "common/text_input.h"

#include "platform/xml_text.h"

namespace {

char shown(char c) {
  // The unsigned cast keeps lead bytes such as 0xC3, which are negative as a signed char, out of
  // the control test.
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
  // Counting at most three bytes before a zero keeps the mark test from reading past the end of a
  // shorter string.
  std::size_t size = 0;
  while (size < 3 && text[size]) ++size;
  return text + byte_order_mark_length(text, size);
}

std::string shown_utf8(const std::string &text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::uint32_t code_point = 0;
    // Only bytes from 0x80 up are tried as sequence starts; ASCII and any byte that starts no
    // well-formed sequence go to append_utf8 one at a time.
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
