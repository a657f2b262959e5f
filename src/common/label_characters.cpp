#include "common/label_characters.h"

#include <array>

#include "common/message_names.h"
#include "common/text_input.h"

unsigned symbol_code_point(int code) {
  static const char16_t kUpper[26] = {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399,
                                      0x3D1, 0x39A, 0x39B, 0x39C, 0x39D, 0x39F, 0x3A0, 0x398, 0x3A1,
                                      0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
  static const char16_t kLower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9,
                                      0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                      0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
  if (code == 64) return 0x390;
  if (code == 96) return 0x3B0;
  if (code >= 'A' && code <= 'Z') return kUpper[code - 'A'];
  if (code >= 'a' && code <= 'z') return kLower[code - 'a'];
  return static_cast<unsigned>(code);
}

unsigned char symbol_letter_code(std::uint32_t code_point) {
  // The letters only: at 64 and 96 the font shows no Greek letter, whatever the measuring takes.
  static const auto codes = [] {
    std::array<unsigned char, 0x400 - 0x380> table{};
    for (const char *letters : {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz"})
      for (const char *c = letters; *c; ++c)
        table[symbol_code_point(*c) - 0x380] = static_cast<unsigned char>(*c);
    return table;
  }();
  return code_point >= 0x380 && code_point < 0x400 ? codes[code_point - 0x380] : 0;
}

LabelCharacter label_character(const char *text) {
  LabelCharacter read;
  read.code = static_cast<unsigned char>(*text);
  read.code_point = read.code;
  std::uint32_t code_point = 0;
  const std::size_t length = read.code >= 0x80 ? utf8_sequence(text, code_point) : 0;
  if (length == 0) return read;
  read.length = length;
  read.code_point = code_point;
  if (code_point < 0x100) {
    read.code = static_cast<unsigned char>(code_point);
  } else if (const unsigned char letter = symbol_letter_code(code_point)) {
    read.code = letter;
    read.symbol = true;
  } else {
    read.code = 0;
    read.held = false;
  }
  return read;
}

std::string merged_names_reason(const std::string &first, const std::string &second) {
  return "species '" + message_name(first) + "' and '" + message_name(second) +
         "' would be one: a label holds only Latin-1 and Greek";
}
