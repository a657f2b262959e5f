// A text with other line ends: readers of XML read CR LF and a lone CR as the line feed of its twin.
#pragma once

#include <string>

namespace test_support {

// The text with every line feed written as the line end given ("\r\n" or "\r").
inline std::string with_line_ends(const std::string &text, const std::string &end) {
  std::string out;
  out.reserve(text.size() * end.size());
  for (char c : text) {
    if (c == '\n')
      out += end;
    else
      out += c;
  }
  return out;
}

}  // namespace test_support
