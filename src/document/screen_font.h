// The bitmap fonts in which the OpenGL screen draws label text, and the display they come from.
//
// The toolkit's own OpenGL text (gl_font, gl_draw) draws with an X core font that it picks by point
// size at whatever resolution the server offers, falling back to a small fixed font where the family
// has no italics by that name, while its text measuring reads the client-side font: drawn text then
// neither has the wanted size nor advances as measured. A screen font is an X core font chosen by its
// pixel size; the same font answers the measurements and draws the glyphs, so the two always agree.
#pragma once

#include <array>
#include <memory>
#include <string>

// Opens the toolkit's display on the first call when DISPLAY names one, and answers whether the
// screen can be measured and drawn on. The answer holds for the rest of the run.
bool open_screen_display();

class ScreenFont {
 public:
  ~ScreenFont();
  ScreenFont(const ScreenFont &) = delete;
  ScreenFont &operator=(const ScreenFont &) = delete;

  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  // Pixel size of the font loaded (the size asked for unless the system has no font at all for it).
  int pixel_size() const { return pixel_size_; }
  // The X name of the font loaded.
  const std::string &name() const { return name_; }
  // Advance of a character code; codes above 255 have no glyph and advance nothing.
  int advance(unsigned code) const { return code < 256 ? advances_[code] : 0; }
  // Advance of n bytes of UTF-8 text.
  int width(const char *utf8, int n) const;
  // Draws n bytes of UTF-8 text in the current OpenGL colour, its baseline starting at (x, y) of the
  // current transform.
  void draw(const char *utf8, int n, float x, float y) const;

  // The glyph of a code as an OpenGL bitmap: rows bottom up, most significant bit first, each row
  // (width + 7) / 8 bytes; the bitmap's origin lies x_origin right of and y_origin above its
  // lower-left corner. Empty bits: nothing to draw.
  struct GlyphImage {
    int width = 0, height = 0;
    float x_origin = 0, y_origin = 0;
    const unsigned char *bits = nullptr;
  };
  GlyphImage glyph(unsigned code) const;

 private:
  struct Glyphs;
  ScreenFont();
  friend const ScreenFont *screen_font(int font_id, int pixel_size);

  int ascent_ = 0;
  int descent_ = 0;
  int pixel_size_ = 0;
  std::string name_;
  std::array<int, 256> advances_{};
  std::unique_ptr<Glyphs> glyphs_;
};

// The screen font of a toolkit font id at a pixel size, loaded on first use and kept for the run;
// null without a display.
const ScreenFont *screen_font(int font_id, int pixel_size);
