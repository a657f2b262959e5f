// How often a writer wrote something: the count of one text's occurrences in another.
#pragma once

#include <string>

namespace test_support {

// Occurrences of what in text, overlapping ones included.
inline int occurrences(const std::string &text, const std::string &what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

}  // namespace test_support
