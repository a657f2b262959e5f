/*
 * Builds the status line's words for a failed save. failure_message keeps the verb, quotes and
 * reason whole and gives whatever room is left to shortened_in_middle, which cuts the name at
 * UTF-8 character boundaries.
 */
#include "platform/save_message.h"

namespace platform {

namespace {

constexpr char kEllipsis[] = "\xe2\x80\xa6";  // "…"
constexpr std::size_t kEllipsisSize = sizeof kEllipsis - 1;

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string shortened_in_middle(const std::string &name, std::size_t room, std::size_t head_part) {
  if (name.size() <= room) return name;
  if (room <= kEllipsisSize) return kEllipsis;
  const std::size_t keep = room - kEllipsisSize;
  // With room 20 and head_part 3: keep is 17, head 5, tail 12. Moving head back off continuation
  // bytes and from forward past them keeps each cut between characters, so the result may be a few
  // bytes under room.
  std::size_t head = keep / head_part, tail = keep - head;
  while (head > 0 && continues_character(name[head])) --head;
  std::size_t from = name.size() - tail;
  while (from < name.size() && continues_character(name[from])) ++from;
  return name.substr(0, head) + kEllipsis + name.substr(from);
}

std::string failure_message(const std::string &verb, const std::string &name, const std::string &reason,
                            std::size_t room) {
  const std::string after = reason.empty() ? "'" : "': " + reason;
  const std::string before = verb + " '";
  const std::size_t used = before.size() + after.size();
  // When the verb, quotes and reason already fill room, the name gets 0 bytes and shows as the
  // ellipsis alone.
  return before + shortened_in_middle(name, room > used ? room - used : 0) + after;
}

}  // namespace platform
