// The words of a failed save or export, sized for the status line.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// The status line's room: 127 bytes.
constexpr std::size_t kStatusRoom = 127;

// The name in at most room bytes: bytes taken from its middle, shown as "…", never splitting a UTF-8
// character; the start keeps 1/head_part of what stays (a file's path keeps more of its end, which holds
// the file's own name). Room too small for the ellipsis gives the ellipsis alone.
std::string shortened_in_middle(const std::string &name, std::size_t room, std::size_t head_part = 3);

// "<verb> '<name>': <reason>" ("<verb> '<name>'" without a reason), within room bytes. The reason
// stays whole; a name too long for what is left loses bytes from its middle, shown as "…", never
// splitting a UTF-8 character.
std::string failure_message(const std::string &verb, const std::string &name, const std::string &reason,
                            std::size_t room = kStatusRoom);

}  // namespace platform
