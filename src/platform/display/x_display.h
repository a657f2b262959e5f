// The X display and its core fonts: opening the display the environment names, and loading a font
// whose glyphs come back as bitmaps.
#pragma once

#include <memory>
#include <string>
#include <vector>

struct _XDisplay;

namespace platform {

// Reports of the display connection: an X error (not fatal) and the loss of the connection (the
// handler must not return).
struct DisplayHandlers {
  void (*warning)(const char *text);
  void (*lost)(const char *text);
};

// Opens the display that DISPLAY names, set up as the toolkit sets itself up (the user's character
// locale, no input method modifiers, the handlers installed). An X server that resets when its last
// client leaves refuses connections while it resets, so a refusal is tried again for about two
// seconds. Null when DISPLAY is unset or empty (name then empty) or no server answers (name holds
// DISPLAY).
_XDisplay *open_x_display(const DisplayHandlers &handlers, std::string &name);

// One code's box in a core font (the server's extents of a one-byte text).
struct GlyphExtents {
  int left = 0;   // left bearing
  int right = 0;  // right bearing
  int advance = 0;
  int ascent = 0;
  int descent = 0;
};

// A glyph as the server draws it: rows bottom up, most significant bit first, each (width + 7) / 8
// bytes; empty for a code without ink.
struct GlyphBitmap {
  int width = 0, height = 0;
  std::vector<unsigned char> bits;
};

class CoreFont {
 public:
  // The first of the X font names the server has; null when it has none.
  static std::unique_ptr<CoreFont> load(_XDisplay *display, const std::vector<std::string> &names);
  ~CoreFont();
  CoreFont(const CoreFont &) = delete;
  CoreFont &operator=(const CoreFont &) = delete;

  // The full name of the font loaded (the name asked for when the server gives none).
  const std::string &name() const { return name_; }
  int ascent() const { return ascent_; }
  int descent() const { return descent_; }
  // Its pixel size as the server states it; 0 when it states none.
  int pixel_size() const { return pixel_size_; }
  GlyphExtents extents(unsigned code) const;
  // Draws the code into a one-bit pixmap and reads it back: the server, not this code, decides what a
  // code shows (its default character included).
  GlyphBitmap bitmap(unsigned code) const;

 private:
  struct Font;
  CoreFont() = default;
  _XDisplay *display_ = nullptr;
  std::unique_ptr<Font> font_;
  std::string name_;
  int ascent_ = 0, descent_ = 0, pixel_size_ = 0;
};

}  // namespace platform
