/*
 * Formats printf-style arguments into a std::string: one vsnprintf pass measures the length, and a
 * second fills a buffer of that size.
 */
#include "simulation/read_message.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

std::string read_message(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  va_list again;
  // The measuring pass uses up ap, so the second pass reads its own copy.
  va_copy(again, ap);
  int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string out;
  // A formatting error (negative count) or empty output gives an empty string.
  if (n > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    out.assign(buffer.data(), static_cast<std::size_t>(n));
  }
  va_end(again);
  return out;
}
