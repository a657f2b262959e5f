#include "simulation/model_refusal.h"

std::string statement_message(const std::string &before, const std::string &subject,
                              const std::string &reason, std::size_t room) {
  if (subject.empty()) return before + reason;
  const std::size_t used = before.size() + 2 + reason.size();
  // As much of each end as fits: the start says what the statement is, the end names its last species.
  return before + platform::shortened_in_middle(subject, room > used ? room - used : 0, 2) + ": " + reason;
}
