// What the readers of text files share: the byte-order mark that some editors put before UTF-8 text,
// the decoding of UTF-8 characters, and the excerpts of a text that messages show.
#pragma once

#include <cstddef>
#include <string>

#include "platform/xml_text.h"  // utf8_sequence

// The length of the UTF-8 byte-order mark that starts the size bytes at text (3), or 0 without one.
std::size_t byte_order_mark_length(const char *text, std::size_t size);

// The zero-terminated text behind its byte-order mark, if it starts with one.
const char *skip_byte_order_mark(const char *text);

// The text in UTF-8 for a window to show: each well-formed UTF-8 sequence as it is, any other byte as
// the Latin-1 character it is in older files (a reaction model writes Latin-1 names).
std::string shown_utf8(const std::string &text);

// Up to n bytes of the zero-terminated text (fewer where a zero ends it) as a message shows them: a
// control character would break the status line's one line (a line feed draws the rest of the
// message below it), so each is shown as a blank.
std::string shown_excerpt(const char *text, std::size_t n);

// The same for a text that is a piece of a file already, a name say.
std::string shown_text(const std::string &text);
