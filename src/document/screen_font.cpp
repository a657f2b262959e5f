#include "document/screen_font.h"

#include <FL/Fl.H>
#include <FL/fl_utf8.h>
#include <FL/gl.h>
#include <FL/x.H>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "document/status.h"

namespace {

int warn_x_error(Display *display, XErrorEvent *e) {
  char text[128];
  XGetErrorText(display, e->error_code, text, sizeof text);
  Fl::warning("X error: %s (request %d, resource 0x%lx)", text, e->request_code, e->resourceid);
  return 0;
}

int stop_on_lost_display(Display *) {
  Fl::fatal("The connection to the display was lost");
  return 0;
}

// An X server that resets when its last client leaves (Xvfb does by default) drops the connections
// that arrive while it resets, so one refusal does not mean there is no server: the connection is
// tried again, waiting a little longer each time, for up to about two seconds.
Display *connect_to_display() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point give_up = Clock::now() + std::chrono::seconds(2);
  std::chrono::milliseconds pause(1);
  for (;;) {
    if (Display *d = XOpenDisplay(nullptr)) return d;
    if (Clock::now() + pause > give_up) return nullptr;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(250));
  }
}

// The glyph of one code as an OpenGL bitmap (rows bottom up, most significant bit first).
struct Glyph {
  bool built = false;
  int width = 0, height = 0;
  float x_origin = 0, y_origin = 0;
  std::vector<GLubyte> bits;
};

}  // namespace

bool open_screen_display() {
  static int state = -1;
  if (state >= 0) return state == 1;
  if (fl_display) {
    state = 1;
    return true;
  }
  const char *name = std::getenv("DISPLAY");
  if (!name || !*name) {
    state = 0;
    return false;
  }
  // Set up as the toolkit sets itself up when it opens the display.
  std::setlocale(LC_CTYPE, "");
  XSetLocaleModifiers("@im=");
  XSetIOErrorHandler(stop_on_lost_display);
  XSetErrorHandler(warn_x_error);
  Display *d = connect_to_display();
  if (!d) {
    status_message("Cannot open display %s: label text is measured by estimate", name);
    state = 0;
    return false;
  }
  fl_open_display(d);
  state = 1;
  return true;
}

struct ScreenFont::Glyphs {
  XFontStruct *font = nullptr;
  std::array<XCharStruct, 256> chars{};
  std::array<Glyph, 256> glyphs;

  const Glyph &glyph(unsigned code);
};

// Draws the glyph into a one-bit pixmap and reads it back: the server, not this code, decides what a
// code shows (its default character included).
const Glyph &ScreenFont::Glyphs::glyph(unsigned code) {
  Glyph &g = glyphs[code];
  if (g.built) return g;
  g.built = true;
  const XCharStruct &c = chars[code];
  const int w = c.rbearing - c.lbearing, h = c.ascent + c.descent;
  if (w <= 0 || h <= 0) return g;
  Pixmap pixmap = XCreatePixmap(fl_display, DefaultRootWindow(fl_display), static_cast<unsigned>(w),
                                static_cast<unsigned>(h), 1);
  GC gc = XCreateGC(fl_display, pixmap, 0, nullptr);
  XSetForeground(fl_display, gc, 0);
  XFillRectangle(fl_display, pixmap, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XSetForeground(fl_display, gc, 1);
  XSetFont(fl_display, gc, font->fid);
  const char byte = static_cast<char>(code);
  XDrawString(fl_display, pixmap, gc, -c.lbearing, c.ascent, &byte, 1);
  XImage *image =
      XGetImage(fl_display, pixmap, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 1, XYPixmap);
  XFreeGC(fl_display, gc);
  XFreePixmap(fl_display, pixmap);
  if (!image) return g;
  const int stride = (w + 7) / 8;
  g.bits.assign(static_cast<std::size_t>(stride) * h, 0);
  for (int y = 0; y < h; y++) {
    GLubyte *row = &g.bits[static_cast<std::size_t>((h - 1 - y) * stride)];
    for (int x = 0; x < w; x++)
      if (XGetPixel(image, x, y)) row[x / 8] |= static_cast<GLubyte>(0x80 >> (x % 8));
  }
  XDestroyImage(image);
  g.width = w;
  g.height = h;
  g.x_origin = static_cast<float>(-c.lbearing);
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

void ScreenFont::draw(const char *utf8, int n, float x, float y) const {
  if (!utf8 || n <= 0) return;
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
  glRasterPos2f(x, y);
  for (const char *p = utf8, *end = utf8 + n; p < end;) {
    int len = 1;
    unsigned code = fl_utf8decode(p, end, &len);
    p += std::max(len, 1);
    if (code > 255) continue;
    const Glyph &g = glyphs_->glyph(code);
    glBitmap(g.width, g.height, g.x_origin, g.y_origin, static_cast<float>(advances_[code]), 0,
             g.bits.empty() ? nullptr : g.bits.data());
  }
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

XFontStruct *load_core_font(const Style &s, int pixel_size, std::string *name) {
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
  for (const std::string &c : candidates) {
    if (XFontStruct *font = XLoadQueryFont(fl_display, c.c_str())) {
      *name = c;
      unsigned long atom = 0;
      if (XGetFontProperty(font, XA_FONT, &atom)) {
        if (char *full = XGetAtomName(fl_display, static_cast<Atom>(atom))) {
          *name = full;
          XFree(full);
        }
      }
      return font;
    }
  }
  return nullptr;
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
  XFontStruct *x = load_core_font(style_of(font_id), pixel_size, &font->name_);
  if (!x) {
    font.reset();
  } else {
    font->glyphs_->font = x;
    font->ascent_ = x->ascent;
    font->descent_ = x->descent;
    unsigned long size = 0;
    static const Atom kPixelSize = XInternAtom(fl_display, "PIXEL_SIZE", False);
    font->pixel_size_ = XGetFontProperty(x, kPixelSize, &size) ? static_cast<int>(size) : 0;
    for (unsigned code = 0; code < 256; code++) {
      // The extents of a one-byte text follow the server's rules for missing codes (the default
      // character, or nothing).
      const char byte = static_cast<char>(code);
      int direction = 0, ascent = 0, descent = 0;
      XCharStruct &c = font->glyphs_->chars[code];
      XTextExtents(x, &byte, 1, &direction, &ascent, &descent, &c);
      font->advances_[code] = c.width;
    }
  }
  const ScreenFont *answer = font.get();
  font_cache()[key] = std::move(font);
  return answer;
}
