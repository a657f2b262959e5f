#include "platform/save_message.h"

namespace platform {

namespace {

constexpr char kEllipsis[] = "\xe2\x80\xa6";  // "…"
constexpr std::size_t kEllipsisSize = sizeof kEllipsis - 1;

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The name with bytes taken from its middle so that it fits in room bytes, the ellipsis included.
std::string shortened(const std::string &name, std::size_t room) {
  if (name.size() <= room) return name;
  if (room <= kEllipsisSize) return kEllipsis;
  const std::size_t keep = room - kEllipsisSize;
  // More of the end, which holds the file's own name.
  std::size_t head = keep / 3, tail = keep - head;
  while (head > 0 && continues_character(name[head])) --head;
  std::size_t from = name.size() - tail;
  while (from < name.size() && continues_character(name[from])) ++from;
  return name.substr(0, head) + kEllipsis + name.substr(from);
}

}  // namespace

std::string failure_message(const std::string &verb, const std::string &name, const std::string &reason,
                            std::size_t room) {
  const std::string after = reason.empty() ? "'" : "': " + reason;
  const std::string before = verb + " '";
  const std::size_t used = before.size() + after.size();
  return before + shortened(name, room > used ? room - used : 0) + after;
}

}  // namespace platform
