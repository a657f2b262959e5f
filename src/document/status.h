// The status line (see common/status_line.h) and the style of new text.
#pragma once

#include <cstdint>

#include "common/status_line.h"

// Label style of new labels, pictures and arcs.
extern std::uint32_t default_font_attribute;
extern std::uint32_t default_colour;
// The tool bar's font and colour for new nodes.
extern std::uint32_t current_font_attribute;
extern std::uint32_t current_colour;
