/*
 * Joins prefix, subject and reason (the subject and its ": " dropped when empty), fitted to room
 * bytes.
 */
#include "simulation/model_refusal.h"

#include "common/message_names.h"

std::string statement_message(const std::string &before, const std::string &subject,
                              const std::string &reason, std::size_t room) {
  return fitted_message(subject.empty() ? before + reason : before + subject + ": " + reason, room);
}
