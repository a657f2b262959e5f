/*
 * Writes a drawing as an SVG document: open creates the file and writes the root element, each
 * drawing method appends one element in the current colour and line width, and close ends the root
 * and commits the file. Every drawing method writes nothing while no file is open. Transforms and
 * groups must be balanced by their pops and ends; polygons and paths take a begin call, points,
 * then an end call. Clip rectangles apply to later rounded-rectangle and ellipse fills.
 */
#include "document/svg_device.h"

#include <cmath>
#include <string>

#include "document/label_syntax.h"
#include "platform/platform.h"
#include "platform/xml_text.h"

// Shared by every device, so clip ids stay unique across all files written in one run; 0 is kept
// for no clip.
std::uint32_t svg_clip_counter = 0;

namespace {

// Indexed by the face masked to 3 bits; face 7's letters are also rewritten as Greek in text.
const char *const kFamilies[8] = {"Verdana",       "Times", "Arial", "Courier",
                                  "Comic Sans MS", "Arial", "Arial", "Arial"};

// Greek letters that the Symbol font shows at 'A'..'Z' and 'a'..'z'.
const char16_t kSymbolUpper[26] = {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399,
                                   0x3D1, 0x39A, 0x39B, 0x39C, 0x39D, 0x39F, 0x3A0, 0x398, 0x3A1,
                                   0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
const char16_t kSymbolLower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3D5, 0x3B3, 0x3B7, 0x3B9,
                                   0x3C6, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                   0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};

}  // namespace

SvgDevice::SvgDevice(std::uint32_t w, std::uint32_t h) : width(w), height(h) {}

SvgDevice::~SvgDevice() = default;

bool SvgDevice::open(const char *path) {
  // Any earlier output is dropped and file cleared first, so a failed open leaves every drawing
  // method writing nothing.
  out_.reset();
  file = nullptr;
  if (!path || !*path) return false;
  auto out = std::make_unique<platform::SafeFile>(path);
  if (!out->ok()) return false;
  out_ = std::move(out);
  file = out_->file();
  std::fprintf(file, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n");
  std::fprintf(file,
               "<svg version=\"1.0\" xmlns=\"http://www.w3.org/2000/svg\" width=\"%u\" height=\"%u\">\n",
               width, height);
  clip_id = 0;
  return true;
}

bool SvgDevice::close() {
  if (!out_) return false;
  std::fputs("</svg>\n", file);
  // The file is committed only when the stream reported no error; either failure makes close
  // return false.
  bool ok = !std::ferror(file) && out_->commit();
  out_.reset();
  file = nullptr;
  return ok;
}

void SvgDevice::push_transform(float x, float y, float angle) {
  if (!file) return;
  if (angle == 0)
    std::fprintf(file, "<g transform=\"translate(%g %g)\">\n", x, y);
  else
    std::fprintf(file, "<g transform=\"translate(%g %g) rotate(%g 0 0)\">\n", x, y, angle);
}

void SvgDevice::pop_transform() {
  if (file) std::fputs("</g>\n", file);
}

void SvgDevice::begin_group() {
  if (file) std::fputs("<g>\n", file);
}

void SvgDevice::end_group() {
  if (file) std::fputs("</g>\n", file);
}

void SvgDevice::line(float x1, float y1, float x2, float y2) {
  if (!file) return;
  // Colours are printed as at least six hex digits after '#', so they are taken as 0xRRGGBB
  // values.
  std::fprintf(file,
               "<line stroke=\"#%6.6x\" stroke-width=\"%g\" x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" />\n",
               colour, line_width, x1, y1, x2, y2);
}

void SvgDevice::rect(float x, float y, float w, float h) {
  if (!file) return;
  std::fprintf(
      file,
      "<rect style=\"fill:none\" stroke-width=\"%g\" stroke=\"#%6.6x\" x=\"%g\" y=\"%g\" width=\"%g\" "
      "height=\"%g\"/>\n",
      line_width, colour, x, y, w, h);
}

void SvgDevice::fill_rect(float x, float y, float w, float h) {
  if (!file) return;
  std::fprintf(file,
               "<rect fill=\"#%6.6x\" stroke-width=\"0\" x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\"/>\n",
               colour, x, y, w, h);
}

void SvgDevice::round_rect(float x, float y, float w, float h) {
  if (!file) return;
  std::fprintf(
      file,
      "<rect style=\"fill:none\" stroke-width=\"%g\" stroke=\"#%6.6x\" rx=\"6\" ry=\"6\" x=\"%g\" y=\"%g\" "
      "width=\"%g\" height=\"%g\"/>\n",
      line_width, colour, x, y, w, h);
}

namespace {
std::string clip_attribute(std::uint32_t id) {
  // Only fill_round_rect and fill_ellipse add this attribute; id 3 gives clip-path="url(#c3)" and
  // 0 gives none.
  if (id == 0) return "";
  return "clip-path=\"url(#c" + std::to_string(id) + ")\"";
}
}  // namespace

void SvgDevice::fill_round_rect(float x, float y, float w, float h, float r) {
  if (!file) return;
  std::fprintf(file,
               "<rect fill=\"#%6.6x\" stroke-width=\"0\" rx=\"%g\" ry=\"%g\" x=\"%g\" y=\"%g\" width=\"%g\" "
               "height=\"%g\" %s/>\n",
               colour, r, r, x, y, w, h, clip_attribute(clip_id).c_str());
}

void SvgDevice::ellipse(float x, float y, float w, float h) {
  if (!file) return;
  // SVG ellipses take a centre and radii, derived from the bounding box: x 10, y 20, w 30, h 10
  // give cx 25, cy 25, rx 15, ry 5.
  std::fprintf(
      file,
      "<ellipse style=\"fill:none\" stroke-width=\"%g\" stroke=\"#%6.6x\" rx=\"%g\" ry=\"%g\" cx=\"%g\" "
      "cy=\"%g\"/>\n",
      line_width, colour, w / 2, h / 2, x + w / 2, y + h / 2);
}

void SvgDevice::fill_ellipse(float x, float y, float w, float h) {
  if (!file) return;
  std::fprintf(file,
               "<ellipse fill=\"#%6.6x\" stroke-width=\"0\" rx=\"%g\" ry=\"%g\" cx=\"%g\" cy=\"%g\" %s/>\n",
               colour, w / 2, h / 2, x + w / 2, y + h / 2, clip_attribute(clip_id).c_str());
}

void SvgDevice::begin_polygon() {
  if (file) std::fprintf(file, "<polygon style=\"fill:#%6.6x;stroke:none;\" points=\"", colour);
}

void SvgDevice::point(float x, float y) {
  if (file) std::fprintf(file, "%g,%g ", x, y);
}

void SvgDevice::end_polygon() {
  if (file) std::fputs("\" />\n", file);
}

void SvgDevice::begin_path(float w) {
  if (!file) return;
  // The M is written here, so the first line_to supplies the move-to point and only later ones get
  // an L.
  std::fprintf(file, "<path style=\"fill:none;stroke:#%6.6x;stroke-width:%g\" d=\"M", colour, w);
  path_started_ = false;
}

void SvgDevice::line_to(float x, float y) {
  if (!file) return;
  if (!path_started_)
    std::fprintf(file, "%g,%g ", x, y);
  else
    std::fprintf(file, "L %g,%g ", x, y);
  path_started_ = true;
}

void SvgDevice::end_path() {
  if (file) std::fputs(" Z\" />\n", file);
  path_started_ = false;
}

void SvgDevice::arc_points(float cx, float cy, float radius, float start, float sweep, int n) {
  if (!file || n < 1) return;
  const double kRad = 3.14159265358979323846 / 180.0;
  // Points spread evenly over the sweep, both ends included, by rotating one offset by a fixed
  // step: n 3, start 0, sweep 90, radius 10 give (10,0), (7.07,7.07), (0,10); n 1 gives only the
  // start.
  double step = n > 1 ? sweep / (n - 1) * kRad : 0;
  double c = std::cos(step), s = std::sin(step);
  double dx = radius * std::cos(start * kRad), dy = radius * std::sin(start * kRad);
  for (int i = 0; i < n; i++) {
    std::fprintf(file, "%g,%g ", cx + dx, cy + dy);
    double nx = dx * c - dy * s;
    dy = dx * s + dy * c;
    dx = nx;
  }
}

void SvgDevice::clip_rect(float x, float y, float w, float h) {
  // The counter advances even with no file open, and the new id applies to every later clipped
  // fill until reset_clip.
  clip_id = ++svg_clip_counter;
  if (!file) return;
  std::fprintf(
      file,
      "<defs><clipPath id=\"c%u\"><rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" /></clipPath></defs>\n",
      clip_id, x, y, w, h);
}

void SvgDevice::reset_clip() { clip_id = 0; }

void SvgDevice::text(const char *s, int n, float x, float y, int face, int size_index, bool bold,
                     bool italic) {
  if (!file || !s || n <= 0) return;
  face &= 7;
  // Font size in pixels is 8 plus twice the size index: index 3 gives 14px.
  std::fprintf(
      file,
      "<text style=\"font-family:%s;font-weight:%s;font-style:%s;font-size:%dpx;fill:#%6.6x;\" x=\"%g\" "
      "y=\"%g\">\n",
      kFamilies[face], bold ? "bold" : "medium", italic ? "italic" : "roman", 8 + 2 * size_index, colour, x,
      y);
  // The text is at most 255 bytes of UTF-8 (a character is never cut in half); markup characters
  // become entities and control codes, which XML cannot carry, are left out.
  std::string body;
  std::size_t utf8_size = 0;
  for (int i = 0; i < n; i++) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::string piece;
    // Face 7 letters become the Greek letters from the tables; other bytes are taken as Latin-1
    // code points, so 0xE9 becomes two UTF-8 bytes.
    if (face == 7 && c >= 'A' && c <= 'Z')
      append_utf8(piece, kSymbolUpper[c - 'A']);
    else if (face == 7 && c >= 'a' && c <= 'z')
      append_utf8(piece, kSymbolLower[c - 'a']);
    else if (c < 0x20 && c != '\t')
      continue;
    else
      append_utf8(piece, c);
    // The limit counts UTF-8 bytes before escaping: 127 two-byte characters use 254 bytes, and a
    // 128th would make 256, so it and everything after it are dropped.
    if (utf8_size + piece.size() > 255) break;
    utf8_size += piece.size();
    if (c == '&')
      body += "&amp;";
    else if (c == '<')
      body += "&lt;";
    else if (c == '>')
      body += "&gt;";
    else if (c == '"')
      body += "&quot;";
    else
      body += piece;
  }
  std::fprintf(file, "%s\n</text>\n", body.c_str());
}
