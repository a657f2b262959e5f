// Labels built from text for the readers, and the concentration written in a label.
#include <cstdio>
#include <cstring>

#include "document/line.h"
#include "document/network.h"
#include "document/status.h"
#include "document/std_char.h"

Line *parse_label(const char *text, std::uint32_t &colour, std::uint32_t &font, bool &convert) {
  // A colour of 0 is parsed as 4 and mapped back to 0 on return. With convert set, parsing starts
  // from the script form of the font.
  std::uint32_t colour_state = colour == 0 ? 4 : colour;
  std::uint32_t font_state = convert ? script_font(font) : font;
  std::uint32_t before = font_state;
  Line *line = new Line();
  const char *cursor = text ? text : "";
  line->parse(cursor, font_state, colour_state);
  // Without convert, the font always takes the final state. With convert, the font is updated and
  // convert cleared only when parsing changed the font.
  if (!convert) {
    font = font_state;
  } else if (font_state != before) {
    font = font_state;
    convert = false;
  }
  colour = colour_state == 4 ? 0 : colour_state;
  return line;
}

Line *Network::parse_label(const char *text, std::uint32_t &colour, std::uint32_t &font, bool &convert) {
  return ::parse_label(text, colour, font, convert);
}

float parse_concentration(Line *label, bool with_unit) {
  if (!label) return 0;
  std::string text = label->plain_chars();
  float value = 0;
  if (with_unit) {
    char unit[16] = "";
    // Expects a number followed by a two-character unit ending in M. The result is in mM: "5uM"
    // gives 0.005, and "5mM" gives 5.
    int read = std::sscanf(text.c_str(), "%g%15s", &value, unit);
    if (read == 2 && std::strlen(unit) == 2 && unit[1] == 'M') {
      if (unit[0] == 'u') return value / 1000;
      if (unit[0] == 'm') return value;
      status_message("Invalid concentration unit: expected mM or uM, got: %s.", text.c_str());
      return value;
    }
    if (!text.empty()) status_message("Invalid concentration spec: %s.", text.c_str());
    // A bare number is still returned after the message. Unreadable text gives 0, and empty text
    // gives 0 with no message.
    return read >= 1 ? value : 0;
  }
  if (std::sscanf(text.c_str(), "%g", &value) != 1) {
    if (!text.empty()) status_message("Number expected: %s.", text.c_str());
    return 0;
  }
  return value;
}
