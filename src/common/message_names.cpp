#include "common/message_names.h"

#include <algorithm>
#include <vector>

#include "common/text_input.h"
#include "platform/save_message.h"

namespace {

// The marks around a name: control characters, which no name in a message holds (shown_text makes
// them blanks).
constexpr char kNameStart = '\x0E';
constexpr char kNameEnd = '\x0F';
constexpr std::size_t kEllipsisSize = sizeof "\xe2\x80\xa6" - 1;  // "…"
// The least of a name that still tells it from others: a few bytes of its start, "…", most of its end.
constexpr std::size_t kLeastOfName = 16;

struct Piece {
  std::string text;
  bool name;
};

// The words and names of a message in their order; a name without its end mark runs to the end.
std::vector<Piece> pieces(const std::string &message) {
  std::vector<Piece> out;
  std::size_t at = 0;
  while (at < message.size()) {
    const std::size_t start = message.find(kNameStart, at);
    std::string words = message.substr(at, start == std::string::npos ? std::string::npos : start - at);
    words.erase(std::remove(words.begin(), words.end(), kNameEnd), words.end());
    if (!words.empty()) out.push_back({words, false});
    if (start == std::string::npos) break;
    const std::size_t end = message.find(kNameEnd, start + 1);
    out.push_back(
        {message.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1), true});
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

}  // namespace

std::string message_name(const std::string &name) { return kNameStart + shown_text(name) + kNameEnd; }

std::string fitted_message(const std::string &message, std::size_t room) {
  std::vector<Piece> parts = pieces(message);
  std::size_t words = 0;
  std::vector<std::size_t> names;
  for (const Piece &p : parts) {
    if (p.name)
      names.push_back(p.text.size());
    else
      words += p.text.size();
  }
  std::size_t all = words;
  for (std::size_t n : names) all += n;
  // Words that pass the room whatever the names keep are cut where the message is shown: the names
  // before them stay whole.
  if (all > room && words + kEllipsisSize * names.size() <= room) {
    // The share of the room each name keeps: names shorter than it keep all of theirs, and what they
    // leave goes to the others.
    std::sort(names.begin(), names.end());
    std::size_t left = room > words ? room - words : 0;
    std::size_t share = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::size_t others = names.size() - i;
      if (names[i] * others > left) {
        share = left / others;
        break;
      }
      left -= names[i];
    }
    for (Piece &p : parts)
      if (p.name) p.text = platform::shortened_in_middle(p.text, share);
  }
  std::string out;
  for (const Piece &p : parts) out += p.text;
  return out;
}

std::string plain_message(const std::string &message) {
  std::string out;
  for (const Piece &p : pieces(message)) out += p.text;
  return out;
}

std::size_t least_size(const std::string &message) {
  std::size_t size = 0;
  for (const Piece &p : pieces(message))
    size += p.name ? std::min(p.text.size(), kLeastOfName) : p.text.size();
  return size;
}
