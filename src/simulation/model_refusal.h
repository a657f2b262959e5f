// What the reaction-model readers say about a statement they refuse: its line, what it is about, and
// the constants it gives as they are written.
#pragma once

#include <cstddef>
#include <string>

#include "platform/save_message.h"

// A constant as the statement gives it: its value (in mM for a concentration) and its text as written,
// with its unit for a concentration ("0 mM", "1e6"), which messages quote.
struct Constant {
  float value = 0.0f;
  std::string text;
};

// What the statement being read is about, once the reader knows: a reaction (an inhibition is one)
// or the species of an initial-value statement.
struct StatementSubject {
  enum Kind { none, reaction, initial_value } kind = none;
  // "reaction \"E\" : \"S\" -> \"P\"", "inhibition \"E\" : \"I\"", "initial concentration of \"A\"",
  // each name marked (message_names.h).
  std::string text;
};

struct ModelRefusal {
  int line = 0;
  StatementSubject subject;
  std::string reason;

  // "<line>: <reason>", with the reaction between them where the statement is one.
  std::string message() const {
    std::string text = std::to_string(line) + ": ";
    if (subject.kind == StatementSubject::reaction) text += subject.text + ": ";
    return text + reason;
  }
};

// "<before><subject>: <reason>" ("<before><reason>" without a subject) in at most room bytes: the names
// of the subject and reason, marked as the readers mark them (message_names.h) and as long as the model
// makes them, lose bytes from their middle, shown as "…", never splitting a UTF-8 character; the words
// stay whole.
std::string statement_message(const std::string &before, const std::string &subject,
                              const std::string &reason, std::size_t room = platform::kStatusRoom);
