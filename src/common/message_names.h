// Names in messages. A message that names a file, a species or anything else by the name a user gave
// holds each name marked; where the message is shown (the status line, standard error) the marks go,
// and a message too long for its room loses bytes from the middle of its names, never from the
// words around them, which say why.
#pragma once

#include <cstddef>
#include <string>

// The name as a message holds it: on one line (each control character shown as a blank), marked.
std::string message_name(const std::string &name);

// The message as shown in room bytes: its marks taken out and, when the whole would pass room, its
// longest names shortened from their middle, shown as "…" (about a third of what stays from the
// start, the rest from the end), never splitting a UTF-8 character, until it fits. A message whose
// words alone would not fit keeps its names whole.
std::string fitted_message(const std::string &message, std::size_t room);

// The message with its marks taken out and its names whole.
std::string plain_message(const std::string &message);

// The fewest bytes in which the message still reads whole: its words, and each name shortened to no
// less than about a dozen bytes (a shorter name whole). A message holds whole in room bytes when this
// is no more than room; fitted_message then leaves each name at least that much.
std::size_t least_size(const std::string &message);
