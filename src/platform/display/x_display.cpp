/*
 * Opens the display DISPLAY names, sends the library's error and connection-loss callbacks to
 * handlers the caller gives, and loads core fonts whose glyphs the server measures and draws. The
 * callbacks read the handlers open_x_display stores, so it comes before any report. CoreFont::load
 * is the only way to make a font, and extents and bitmap both need the display it was loaded on to
 * stay open.
 */
#include "platform/display/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform {

namespace {

// Read by both callbacks; null members until open_x_display stores the caller's, and a later call
// replaces them.
DisplayHandlers installed_handlers{nullptr, nullptr};

int report_x_error(Display *display, XErrorEvent *e) {
  char text[128];
  XGetErrorText(display, e->error_code, text, sizeof text);
  char line[256];
  std::snprintf(line, sizeof line, "X error: %s (request %d, resource 0x%lx)", text, e->request_code,
                e->resourceid);
  if (installed_handlers.warning) installed_handlers.warning(line);
  // The report goes on to the warning handler, if any, and the program carries on.
  return 0;
}

int report_lost_display(Display *) {
  if (installed_handlers.lost) installed_handlers.lost("The connection to the display was lost");
  // Exits even when the lost handler returns.
  std::exit(1);
}

Display *connect_to_display() {
  using Clock = std::chrono::steady_clock;
  // Pauses double from 1 ms up to a cap of 250 ms between tries; a pause that would pass the
  // two-second limit ends the loop with null instead of sleeping.
  const Clock::time_point give_up = Clock::now() + std::chrono::seconds(2);
  std::chrono::milliseconds pause(1);
  for (;;) {
    if (Display *d = XOpenDisplay(nullptr)) return d;
    if (Clock::now() + pause > give_up) return nullptr;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(250));
  }
}

}  // namespace

_XDisplay *open_x_display(const DisplayHandlers &handlers, std::string &name) {
  const char *named = std::getenv("DISPLAY");
  name = named ? named : "";
  if (name.empty()) return nullptr;
  std::setlocale(LC_CTYPE, "");
  XSetLocaleModifiers("@im=");
  // Stored before either callback is installed, so no callback can run with the previous handlers
  // once a connection is tried.
  installed_handlers = handlers;
  XSetIOErrorHandler(report_lost_display);
  XSetErrorHandler(report_x_error);
  return connect_to_display();
}

struct CoreFont::Font {
  XFontStruct *font = nullptr;
};

// The font stays with the server for the run: fonts are kept for the run, and one freed at exit could
// meet a connection closed already.
CoreFont::~CoreFont() = default;

std::unique_ptr<CoreFont> CoreFont::load(_XDisplay *display, const std::vector<std::string> &names) {
  if (!display) return nullptr;
  for (const std::string &candidate : names) {
    XFontStruct *x = XLoadQueryFont(display, candidate.c_str());
    if (!x) continue;
    std::unique_ptr<CoreFont> font(new CoreFont());
    font->display_ = display;
    font->font_ = std::make_unique<Font>();
    font->font_->font = x;
    font->name_ = candidate;
    unsigned long atom = 0;
    // The FONT property holds an atom whose name is the server's full font name; without it, name_
    // keeps the candidate asked for.
    if (XGetFontProperty(x, XA_FONT, &atom)) {
      if (char *full = XGetAtomName(display, static_cast<Atom>(atom))) {
        font->name_ = full;
        XFree(full);
      }
    }
    font->ascent_ = x->ascent;
    font->descent_ = x->descent;
    unsigned long size = 0;
    const Atom pixel_size = XInternAtom(display, "PIXEL_SIZE", False);
    // A font that states no PIXEL_SIZE gives 0.
    font->pixel_size_ = XGetFontProperty(x, pixel_size, &size) ? static_cast<int>(size) : 0;
    return font;
  }
  return nullptr;
}

GlyphExtents CoreFont::extents(unsigned code) const {
  // The extents of a one-byte text follow the server's rules for missing codes (the default
  // character, or nothing).
  const char byte = static_cast<char>(code);
  int direction = 0, ascent = 0, descent = 0;
  XCharStruct c{};
  XTextExtents(font_->font, &byte, 1, &direction, &ascent, &descent, &c);
  GlyphExtents e;
  e.left = c.lbearing;
  e.right = c.rbearing;
  e.advance = c.width;
  e.ascent = c.ascent;
  e.descent = c.descent;
  return e;
}

GlyphBitmap CoreFont::bitmap(unsigned code) const {
  GlyphBitmap g;
  const GlyphExtents c = extents(code);
  // The box comes from the bearings and heights: left -1 and right 6 give 7 columns, and a code
  // without ink gives an empty bitmap.
  const int w = c.right - c.left, h = c.ascent + c.descent;
  if (w <= 0 || h <= 0) return g;
  Display *d = display_;
  Pixmap pixmap =
      XCreatePixmap(d, DefaultRootWindow(d), static_cast<unsigned>(w), static_cast<unsigned>(h), 1);
  GC gc = XCreateGC(d, pixmap, 0, nullptr);
  XSetForeground(d, gc, 0);
  XFillRectangle(d, pixmap, gc, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
  XSetForeground(d, gc, 1);
  XSetFont(d, gc, font_->font->fid);
  // Only the low byte of code is drawn, as in extents: code 0x141 shows as 0x41.
  const char byte = static_cast<char>(code);
  // Drawing at x = -left with the baseline at ascent puts the ink's left and top edges at the
  // pixmap's origin.
  XDrawString(d, pixmap, gc, -c.left, c.ascent, &byte, 1);
  XImage *image = XGetImage(d, pixmap, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 1, XYPixmap);
  XFreeGC(d, gc);
  XFreePixmap(d, pixmap);
  if (!image) return g;
  const int stride = (w + 7) / 8;
  g.bits.assign(static_cast<std::size_t>(stride) * h, 0);
  for (int y = 0; y < h; y++) {
    // Image row y goes to bitmap row h - 1 - y, so rows run bottom up; column x sets bit 0x80 >>
    // (x % 8) of byte x / 8, so x = 10 sets 0x20 in byte 1.
    unsigned char *row = &g.bits[static_cast<std::size_t>((h - 1 - y) * stride)];
    for (int x = 0; x < w; x++)
      if (XGetPixel(image, x, y)) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
  }
  XDestroyImage(image);
  g.width = w;
  g.height = h;
  return g;
}

}  // namespace platform
