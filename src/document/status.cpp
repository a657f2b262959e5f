/*
 * Defines the label and tool-bar style globals, both starting alike.
 */
#include "document/status.h"

std::uint32_t default_font_attribute = 0x43;
std::uint32_t default_colour = 0;
std::uint32_t current_font_attribute = 0x43;
std::uint32_t current_colour = 0;
