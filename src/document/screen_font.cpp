#include "document/screen_font.h"

#include <FL/Fl.H>
#include <FL/fl_utf8.h>
#include <FL/gl.h>
#include <FL/x.H>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "document/status.h"
#include "document/screen_batch.h"
#include "platform/display/x_display.h"

namespace {

void warn_about_display(const char *text) { Fl::warning("%s", text); }
void stop_on_lost_display(const char *text) { Fl::fatal("%s", text); }

}  // namespace

bool open_screen_display() {
  static int state = -1;
  if (state >= 0) return state == 1;
  if (fl_display) {
    state = 1;
    return true;
  }
  std::string name;
  Display *d = platform::open_x_display({warn_about_display, stop_on_lost_display}, name);
  if (!d) {
    if (!name.empty())
      status_message("Cannot open display %s: label text is measured by estimate", name.c_str());
    state = 0;
    return false;
  }
  fl_open_display(d);
  state = 1;
  return true;
}

struct ScreenFont::Glyphs {
  // The glyph of one code as an OpenGL bitmap (rows bottom up, most significant bit first).
  struct Glyph {
    bool built = false;
    int width = 0, height = 0;
    float x_origin = 0, y_origin = 0;
    std::vector<GLubyte> bits;
  };

  std::unique_ptr<platform::CoreFont> font;
  std::array<Glyph, 256> glyphs;

  const Glyph &glyph(unsigned code);
};

const ScreenFont::Glyphs::Glyph &ScreenFont::Glyphs::glyph(unsigned code) {
  Glyph &g = glyphs[code];
  if (g.built) return g;
  g.built = true;
  platform::GlyphBitmap bitmap = font->bitmap(code);
  if (bitmap.bits.empty()) return g;
  const platform::GlyphExtents c = font->extents(code);
  g.width = bitmap.width;
  g.height = bitmap.height;
  g.bits.assign(bitmap.bits.begin(), bitmap.bits.end());
  g.x_origin = static_cast<float>(-c.left);
  g.y_origin = static_cast<float>(c.descent);
  return g;
}

ScreenFont::ScreenFont() : glyphs_(std::make_unique<Glyphs>()) {}

ScreenFont::~ScreenFont() = default;

int ScreenFont::width(const char *utf8, int n) const {
  int total = 0;
  for (const char *p = utf8, *end = utf8 + std::max(n, 0); p < end;) {
    int len = 1;
    total += advance(fl_utf8decode(p, end, &len));
    p += std::max(len, 1);
  }
  return total;
}

ScreenFont::GlyphImage ScreenFont::glyph(unsigned code) const {
  GlyphImage image;
  if (code > 255) return image;
  const Glyphs::Glyph &g = glyphs_->glyph(code);
  image.width = g.width;
  image.height = g.height;
  image.x_origin = g.x_origin;
  image.y_origin = g.y_origin;
  image.bits = g.bits.empty() ? nullptr : g.bits.data();
  return image;
}

namespace {

// The window position (y upwards) that glRasterPos would give (x, y) of the current transform, or
// false where the point lies outside the view volume and the raster position would be invalid.
bool raster_position(float x, float y, float &wx, float &wy) {
  GLfloat m[16], p[16];
  GLint viewport[4];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  glGetIntegerv(GL_VIEWPORT, viewport);
  float eye[4];
  for (int r = 0; r < 4; r++) eye[r] = m[r] * x + m[4 + r] * y + m[12 + r];
  float clip[4];
  for (int r = 0; r < 4; r++)
    clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
  const float w = clip[3];
  if (!(w > 0)) return false;
  for (int r = 0; r < 3; r++)
    if (clip[r] < -w || clip[r] > w) return false;
  const float half_w = static_cast<float>(viewport[2]) * 0.5f,
              half_h = static_cast<float>(viewport[3]) * 0.5f;
  wx = clip[0] / w * half_w + (static_cast<float>(viewport[0]) + half_w);
  wy = clip[1] / w * half_h + (static_cast<float>(viewport[1]) + half_h);
  return true;
}

}  // namespace

namespace {

// Calls f with each character of the UTF-8 text that has a glyph (codes 0 to 255).
template <typename F>
void each_glyph_code(const char *utf8, int n, F f) {
  for (const char *p = utf8, *end = utf8 + n; p < end;) {
    int len = 1;
    const unsigned code = fl_utf8decode(p, end, &len);
    p += std::max(len, 1);
    if (code <= 255) f(code);
  }
}

}  // namespace

void ScreenFont::draw(const char *utf8, int n, float x, float y) const {
  if (!utf8 || n <= 0) return;
  bool fits = text_batch_accepts();
  if (fits)
    each_glyph_code(utf8, n,
                    [&](unsigned code) { fits = fits && text_batch_fits(glyphs_->glyph(code).width); });
  if (fits) {
    float rx = 0, ry = 0;
    if (!raster_position(x, y, rx, ry)) return;
    // Where glBitmap puts a bitmap: its origin at the raster position, floored after a small epsilon.
    const float epsilon = 0.0001f;
    each_glyph_code(utf8, n, [&](unsigned code) {
      const Glyphs::Glyph &g = glyphs_->glyph(code);
      if (!g.bits.empty())
        queue_glyph(*this, code, static_cast<int>(std::floor(rx + epsilon - g.x_origin)),
                    static_cast<int>(std::floor(ry + epsilon - g.y_origin)));
      rx += static_cast<float>(advances_[code]);
    });
    return;
  }
  flush_screen_batch();  // drawn at once, after what waits
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glRasterPos2f(x, y);
  each_glyph_code(utf8, n, [&](unsigned code) {
    const Glyphs::Glyph &g = glyphs_->glyph(code);
    glBitmap(g.width, g.height, g.x_origin, g.y_origin, static_cast<float>(advances_[code]), 0,
             g.bits.empty() ? nullptr : g.bits.data());
  });
  glPopClientAttrib();
}

namespace {

struct Style {
  std::string family;  // X family name
  bool bold = false, italic = false, symbol = false;
};

// The X core family that stands for a toolkit font: the toolkit's generic names map to the classic
// core families; a name that cannot be part of an X font name is drawn as Helvetica.
Style style_of(int font_id) {
  Style s;
  int attributes = 0;
  Fl::get_font_name(static_cast<Fl_Font>(font_id), &attributes);
  s.bold = (attributes & FL_BOLD) != 0;
  s.italic = (attributes & FL_ITALIC) != 0;
  std::string name =
      Fl::get_font(static_cast<Fl_Font>(font_id)) ? Fl::get_font(static_cast<Fl_Font>(font_id)) : "";
  if (!name.empty() && name[0] == '-') {
    // An X font name pattern: its family is the second field.
    std::size_t a = name.find('-', 1), b = a == std::string::npos ? a : name.find('-', a + 1);
    name = b == std::string::npos ? "" : name.substr(a + 1, b - a - 1);
  } else if (!name.empty() && (name[0] == ' ' || name[0] == 'B' || name[0] == 'I' || name[0] == 'P')) {
    name.erase(0, 1);  // the toolkit's style prefix
  }
  for (char &ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  static const std::pair<const char *, const char *> kGeneric[] = {
      {"sans", "helvetica"}, {"serif", "times"}, {"mono", "courier"}, {"screen", "lucidatypewriter"}};
  for (const auto &g : kGeneric)
    if (name == g.first) name = g.second;
  bool usable = !name.empty();
  for (char ch : name) usable = usable && (std::isalnum(static_cast<unsigned char>(ch)) || ch == ' ');
  s.family = usable ? name : "helvetica";
  s.symbol = s.family == "symbol";
  return s;
}

// The X core font names to try for a style at a pixel size, best first.
std::vector<std::string> core_font_names(const Style &s, int pixel_size) {
  std::vector<std::string> candidates;
  char xlfd[256];
  auto add = [&](const std::string &family, const char *weight, const char *slant, const char *registry) {
    std::snprintf(xlfd, sizeof xlfd, "-*-%s-%s-%s-normal--%d-*-*-*-*-*-%s", family.c_str(), weight, slant,
                  pixel_size, registry);
    candidates.push_back(xlfd);
  };
  const char *weight = s.bold ? "bold" : "medium";
  const char *registry = s.symbol ? "adobe-fontspecific" : "iso8859-1";
  // Italic core fonts are either italic ("i") or oblique ("o") by family.
  const std::vector<const char *> slants =
      s.italic ? std::vector<const char *>{"i", "o"} : std::vector<const char *>{"r"};
  for (const char *slant : slants) add(s.family, weight, slant, registry);
  if (s.family != "helvetica")
    for (const char *slant : slants) add("helvetica", weight, slant, "iso8859-1");
  add("helvetica", "medium", "r", "iso8859-1");
  candidates.push_back("fixed");
  return candidates;
}

std::map<std::pair<int, int>, std::unique_ptr<ScreenFont>> &font_cache() {
  static std::map<std::pair<int, int>, std::unique_ptr<ScreenFont>> cache;
  return cache;
}

}  // namespace

const ScreenFont *screen_font(int font_id, int pixel_size) {
  pixel_size = std::max(pixel_size, 1);
  auto key = std::make_pair(font_id, pixel_size);
  auto found = font_cache().find(key);
  if (found != font_cache().end()) return found->second.get();
  if (!open_screen_display()) return nullptr;
  std::unique_ptr<ScreenFont> font(new ScreenFont());
  font->glyphs_->font = platform::CoreFont::load(fl_display, core_font_names(style_of(font_id), pixel_size));
  if (!font->glyphs_->font) {
    font.reset();
  } else {
    const platform::CoreFont &x = *font->glyphs_->font;
    font->name_ = x.name();
    font->ascent_ = x.ascent();
    font->descent_ = x.descent();
    font->pixel_size_ = x.pixel_size();
    for (unsigned code = 0; code < 256; code++) font->advances_[code] = x.extents(code).advance;
  }
  const ScreenFont *answer = font.get();
  font_cache()[key] = std::move(font);
  return answer;
}
