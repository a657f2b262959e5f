/*
 * Small text helpers: splitting a line on one delimiter, comparing two string lists as multisets,
 * reading an int the way atoi does but saturating, and checking that a path names an existing
 * non-directory.
 */
#include "gates/text_utils.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "platform/platform.h"

std::vector<std::string> splitLine(const std::string &text, char delimiter) {
  std::vector<std::string> items;
  std::size_t pos = 0;
  // Each pass takes the text from pos up to the next delimiter; for "a,,b" with ',' this yields
  // "a", "", "b".
  while (pos < text.size()) {
    std::size_t end = text.find(delimiter, pos);
    if (end == std::string::npos) {
      items.push_back(text.substr(pos));
      break;
    }
    items.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return items;
}

bool sameStrings(std::vector<std::string> &a, std::vector<std::string> &b) {
  // Sorting both lists first makes == compare them regardless of order, so {"x","y","x"} matches
  // {"x","x","y"} but not {"x","y"}.
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  return a == b;
}

int readInt(const std::string &text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Stops one past INT_MAX so that "-2147483648" still negates to INT_MIN, while longer digit
    // runs stop early and clamp to INT_MAX or INT_MIN.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

bool readableFile(const std::string &path) {
  if (path.empty()) return false;
  // An empty path is rejected before any platform call.
  platform::FileStatus status = platform::file_status(path);
  return status.exists && !status.is_directory;
}
