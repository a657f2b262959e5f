#include "simulation/model_refusal.h"

namespace {

constexpr char kEllipsis[] = "\xe2\x80\xa6";  // "…"
constexpr std::size_t kEllipsisSize = sizeof kEllipsis - 1;

bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string statement_message(const std::string &before, const std::string &subject,
                              const std::string &reason, std::size_t room) {
  if (subject.empty()) return before + reason;
  const std::size_t used = before.size() + 2 + reason.size();
  const std::size_t left = room > used ? room - used : 0;
  if (subject.size() <= left) return before + subject + ": " + reason;
  if (left <= kEllipsisSize) return before + kEllipsis + ": " + reason;
  // As much of each end as fits: the start says what the statement is, the end names its last species.
  std::size_t head = (left - kEllipsisSize) / 2, from = subject.size() - (left - kEllipsisSize - head);
  while (head > 0 && continues_character(subject[head])) --head;
  while (from < subject.size() && continues_character(subject[from])) ++from;
  return before + subject.substr(0, head) + kEllipsis + subject.substr(from) + ": " + reason;
}
