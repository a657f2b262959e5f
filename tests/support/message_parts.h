// A shown message as its parts, for checking what a status line or standard error shows of it: words,
// which stand as they are, and names, which may be shortened from their middle.
#pragma once

#include <string>
#include <vector>

namespace message_parts {

constexpr char kEllipsis[] = "\xe2\x80\xa6";

struct Part {
  std::string text;
  bool name;
};
inline Part words(const std::string &text) { return {text, false}; }
inline Part name(const std::string &text) { return {text, true}; }

// Whether shown, from `at`, is the parts from `part` on in order: the words as they are, each name whole
// or as a start of it, "…" and an end of it, neither empty.
inline bool matches(const std::string &shown, std::size_t at, const std::vector<Part> &parts,
                    std::size_t part = 0) {
  if (part == parts.size()) return at == shown.size();
  const Part &p = parts[part];
  if (!p.name)
    return shown.compare(at, p.text.size(), p.text) == 0 &&
           matches(shown, at + p.text.size(), parts, part + 1);
  if (shown.compare(at, p.text.size(), p.text) == 0 && matches(shown, at + p.text.size(), parts, part + 1))
    return true;
  for (std::size_t dots = shown.find(kEllipsis, at + 1); dots != std::string::npos;
       dots = shown.find(kEllipsis, dots + 1)) {
    const std::string head = shown.substr(at, dots - at);
    if (p.text.compare(0, head.size(), head) != 0) break;
    const std::size_t from = dots + sizeof kEllipsis - 1;
    for (std::size_t end = from + 1; end <= shown.size() && end - from < p.text.size(); ++end) {
      const std::string tail = shown.substr(from, end - from);
      if (p.text.compare(p.text.size() - tail.size(), tail.size(), tail) == 0 &&
          matches(shown, end, parts, part + 1))
        return true;
    }
  }
  return false;
}

}  // namespace message_parts
