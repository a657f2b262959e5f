// One Latin-1 character of a label, with an optional subscript and superscript line.
#pragma once

#include <cstdint>
#include <memory>

#include "document/char.h"
#include "document/line.h"

struct FontMetrics;

class StdChar : public Char {
 public:
  std::uint8_t code = 0;            // 10 only for the line terminator
  FontMetrics *metrics = nullptr;   // of the font attribute; shared, never released
  std::unique_ptr<Line> subscript;  // parent: this character
  std::unique_ptr<Line> superscript;

  // The font attribute is normalised before its metrics are looked up.
  StdChar(std::uint8_t code, std::uint32_t font, std::uint32_t colour);
  StdChar(const StdChar &other);

  // Changes the font attribute (normalised) with its metrics.
  void set_font(std::uint32_t attribute);
  bool is_terminator() const { return code == 10; }
  // A letter of the Symbol face: the Greek letter it shows is the character, not the Latin letter it is
  // stored as.
  bool is_greek_letter() const;
  // The subscript (which = false) or superscript slot; a new script gets this character as parent.
  void set_script(bool superscript_slot, std::unique_ptr<Line> line);

  void set_foggy(bool flag) override;
  Char *clone(Char *new_parent) override;
  int kind() const override { return kind_std_char; }
  float width() override;
  int height() override;
  int ascent() override;
  int descent() override;
  void draw(float x, float y, bool paint) override;
  bool set_selected(bool flag) override;
  void write(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state, float dx,
             float dy) override;
  void save(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state, int level) override;
  void text(std::string &out) override;
  void save_tagged(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state) override;
  void save_text(std::FILE *file) override;
  bool equals(Char *other) override;
  Char *find(float x, float y, Line **line_out, Char **element_out, float *x_out) override;
  bool is_separator() override { return code == ' '; }

 private:
  float glyph_width() const;
};

// The font attribute of sub- and superscripts of text in the given attribute: its size index replaced
// by script_size of it (bits 0-2 and 8-10 replaced, the others kept).
std::uint32_t script_font(std::uint32_t attribute);
