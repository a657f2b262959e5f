/*
 * Builds the metrics of each font attribute once, keeps them for the run, and draws label text on
 * the SVG, PDF or screen target. font_metrics normalises the attribute and looks in a 1024-slot
 * cache. On a miss, load_font_metrics fills the size tables and runs the Verdana and Comic Sans MS
 * lookup the first time. It then picks a toolkit font id from face_font_ids and measures each
 * character with the screen font, or estimates the widths without a display. Widths are summed per
 * byte. draw_text sends SVG the attribute's face, size and style, sends PDF the font id and
 * unzoomed size, and draws on the screen at the zoomed size in UTF-8.
 */
#include "document/font_metrics.h"

#include <FL/Fl.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/drawing.h"
#include "document/pdf_device.h"
#include "document/screen_font.h"
#include "document/svg_device.h"

std::int32_t font_sizes[kFontSizeCount];
char size_labels[kFontSizeCount][4];
const char *size_label_table[kFontSizeCount];
std::int32_t script_size[kFontSizeCount];

// Until the lookup, Verdana and Comic Sans MS use the Times family; faces 5 and 6 are never used
// (attributes are normalised) and hold the same.
int face_font_ids[8 * 4] = {8, 9, 10, 11, 8, 9, 10, 11, 0, 1, 2,  3,  4,  5,  6,  7,
                            8, 9, 10, 11, 8, 9, 10, 11, 8, 9, 10, 11, 12, 12, 12, 12};
bool symbol_is_greek = false;

namespace {

// Face numbers are as in attribute bits 5-7. 12 is the toolkit id that face_font_ids gives face 7
// in every variant.
constexpr int kSymbolId = 12;
constexpr int kVerdana = 0;
constexpr int kComic = 4;

// Set before the lookup runs and by assign_face_ids, so the lookup happens at most once.
bool faces_looked_up = false;
bool symbol_tested = false;
// One slot for each possible normalised attribute (bits 0-9), so no normalised attribute can index
// past the end.
std::unique_ptr<FontMetrics> cache[1024];

// Codes outside these ranges (0-31, 128 and 253-255) keep a width of 0 in every record.
bool measured_code(int c) { return (c >= 32 && c <= 127) || (c >= 129 && c <= 252); }

void look_up_faces() {
  faces_looked_up = true;
  // Without a display the list is empty, so both faces fall back to Times.
  if (!open_screen_display()) {
    assign_face_ids(nullptr, 0);
    return;
  }
  int count = Fl::set_fonts("*-");
  std::vector<SystemFont> fonts;
  fonts.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; i++) {
    int style = 0;
    const char *name = Fl::get_font_name(static_cast<Fl_Font>(i), &style);
    // Only the bold and italic flags of the attributes are kept, giving the style 0-3.
    if (name) fonts.push_back({i, name, style & 3});
  }
  assign_face_ids(fonts.data(), static_cast<int>(fonts.size()));
}

// Latin-1 bytes as UTF-8 (the toolkit draws UTF-8); plain ASCII is passed through untouched.
const char *as_utf8(const char *text, int &n, std::string &buffer) {
  bool ascii = true;
  for (int i = 0; i < n && ascii; i++) ascii = static_cast<unsigned char>(text[i]) < 0x80;
  if (ascii) return text;
  // Each Latin-1 byte becomes at most two UTF-8 bytes, so 2n + 1 always holds the result. n is
  // changed to the converted length (one byte of é becomes 2), and the returned pointer lives only
  // as long as buffer.
  buffer.resize(static_cast<std::size_t>(n) * 2 + 1);
  n = static_cast<int>(
      fl_utf8froma(&buffer[0], static_cast<unsigned>(buffer.size()), text, static_cast<unsigned>(n)));
  return buffer.c_str();
}

}  // namespace

std::uint32_t normalise_font_attribute(std::uint32_t attribute) {
  attribute &= 0x3FF;
  int face = font_face(attribute);
  // For example, 0x4A8 becomes 0xA8 after the mask. That is face 5, so clearing bits 5-7 leaves
  // 0x08: bold, size index 0, face 0.
  if (face == 5 || face == 6) attribute &= ~0xE0u;
  return attribute;
}

void init_font_sizes() {
  for (int i = 0; i < kFontSizeCount; i++) {
    font_sizes[i] = 8 + 2 * i;
    std::snprintf(size_labels[i], sizeof size_labels[i], "%d", font_sizes[i]);
    size_label_table[i] = size_labels[i];
    // The script size steps down one index up to 16 px, two up to 30 px, and three above that. For
    // example, index 10 (28 px) gives index 8 (24 px). Index 0 keeps itself.
    if (i == 0)
      script_size[i] = 0;
    else if (font_sizes[i] <= 16)
      script_size[i] = i - 1;
    else if (font_sizes[i] <= 30)
      script_size[i] = i - 2;
    else
      script_size[i] = i - 3;
  }
}

void assign_face_ids(const SystemFont *fonts, int count) {
  faces_looked_up = true;
  int comic[4] = {-1, -1, -1, -1}, verdana[4] = {-1, -1, -1, -1};
  for (int i = 0; i < count; i++) {
    const SystemFont &f = fonts[i];
    if (!f.name) continue;
    int style = f.style & 3;
    // A name matches on its prefix, and the last font found for a style wins.
    if (std::strncmp(f.name, "Comic Sans MS", 13) == 0)
      comic[style] = f.id;
    else if (std::strncmp(f.name, "Verdana", 7) == 0)
      verdana[style] = f.id;
  }
  auto apply = [](int face, const int ids[4], int table_base) {
    for (int v = 0; v < 4; v++) {
      // A face without a plain font falls back to Times entirely; a missing variant of a found face
      // keeps the Times variant on the screen and no TrueType file in the PDF.
      int id = ids[0] < 0 ? 8 + v : ids[v];
      face_font_ids[face * 4 + v] = id < 0 ? 8 + v : id;
      truetype_font_ids[table_base + v] = id;
    }
  };
  // Comic Sans MS fills TrueType entries 0-3 and Verdana fills 4-7. For example, Verdana ids {20,
  // -1, 22, -1} give screen ids {20, 9, 22, 11} and TrueType ids {20, -1, 22, -1}.
  apply(kComic, comic, 0);
  apply(kVerdana, verdana, 4);
}

bool face_ids_assigned() { return faces_looked_up; }

void load_font_metrics(FontMetrics *record, std::uint32_t attribute) {
  // The attribute is normalised again here because this is also called directly, not only through
  // font_metrics.
  if (!record) return;
  attribute = normalise_font_attribute(attribute);
  if (font_sizes[0] == 0) init_font_sizes();
  if (!faces_looked_up) look_up_faces();
  int face = font_face(attribute);
  int variant = ((attribute & kFontBold) ? 1 : 0) + ((attribute & kFontItalic) ? 2 : 0);
  int id = face_font_ids[face * 4 + variant];
  *record = FontMetrics();
  record->font_name = Fl::get_font(static_cast<Fl_Font>(id));
  if (!record->font_name) record->font_name = "";
  record->font_id = static_cast<std::uint32_t>(id);
  record->attribute = attribute;
  record->pixel_size = static_cast<std::uint32_t>(font_sizes[font_size_index(attribute)]);
  int size = static_cast<int>(record->pixel_size);

  // Without a display (a command-line run) the metrics are estimated from the pixel size so that
  // layout still works.
  const ScreenFont *font = screen_font(id, size);
  if (!font) {
    // For example, 20 px gives a line height of 23, a descent of 5, an ascent of 18, a space of 6
    // and all other characters 12.
    record->line_height = static_cast<int>(std::lround(size * 1.17));
    record->descent = static_cast<int>(std::lround(size * 0.23));
    record->ascent = record->line_height - record->descent;
    for (int c = 0; c < 256; c++)
      if (measured_code(c)) record->widths[c] = c == ' ' ? size * 0.3f : size * 0.6f;
    return;
  }

  // Measured with the font the screen draws with, so that drawn text advances as measured.
  record->line_height = font->ascent() + font->descent();
  record->descent = font->descent();
  record->ascent = record->line_height - record->descent;
  for (int c = 0; c < 256; c++)
    if (measured_code(c)) record->widths[c] = static_cast<float>(font->advance(static_cast<unsigned>(c)));

  if (id != kSymbolId) return;
  bool greek_widths = symbol_is_greek;
  if (!symbol_tested) {
    symbol_tested = true;
    float greek = 0, plain = 0;
    for (int c = 64; c < 128; c++) {
      char utf8[8];
      int len = fl_utf8encode(symbol_code_point(c), utf8);
      greek += static_cast<float>(font->width(utf8, len));
      plain += record->widths[c];
    }
    symbol_is_greek = greek > plain;
    greek_widths = symbol_is_greek;
  }
  // Codes 64-127 then take the widths of the Greek code points. This applies to this record and to
  // every later Symbol record, since the test runs only once.
  if (!greek_widths) return;
  for (int c = 64; c < 128; c++) {
    char utf8[8];
    int len = fl_utf8encode(symbol_code_point(c), utf8);
    record->widths[c] = static_cast<float>(font->width(utf8, len));
  }
}

FontMetrics *font_metrics(std::uint32_t attribute) {
  attribute = normalise_font_attribute(attribute);
  // The record goes into the cache only after it is fully loaded, and the cache owns it until the
  // program ends.
  std::unique_ptr<FontMetrics> &slot = cache[attribute];
  if (!slot) {
    auto record = std::make_unique<FontMetrics>();
    load_font_metrics(record.get(), attribute);
    slot = std::move(record);
  }
  return slot.get();
}

float text_width(const FontMetrics *metrics, const char *text) {
  if (!metrics || !text) return 0;
  float w = 0;
  // Stops at the first NUL. text_width_n instead counts exactly n bytes, NULs included.
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); *p; p++)
    w += metrics->widths[*p];
  return w;
}

float text_width_n(const FontMetrics *metrics, const char *text, int n) {
  if (!metrics || !text || n < 1) return 0;
  float w = 0;
  const unsigned char *p = reinterpret_cast<const unsigned char *>(text);
  for (int i = 0; i < n; i++) w += metrics->widths[p[i]];
  return w;
}

void draw_text(const FontMetrics *metrics, const char *text, int n, float x, float y) {
  if (!metrics || !text || n <= 0) return;
  if (svg_device) {
    std::uint32_t a = metrics->attribute;
    svg_device->text(text, n, x, y, font_face(a), font_size_index(a), (a & kFontBold) != 0,
                     (a & kFontItalic) != 0);
    return;
  }
  std::string buffer;
  // The SVG target has already returned, so only PDF and the screen see this conversion. The
  // converted length can exceed the buffer, so it is capped at 255 to stay inside.
  if (metrics->font_id == kSymbolId) {
    // The Symbol font is addressed through UTF-8, at most 255 bytes of it.
    char utf8[256];
    n = static_cast<int>(fl_utf8froma(utf8, sizeof utf8, text, static_cast<unsigned>(n)));
    n = std::min(n, 255);
    buffer.assign(utf8, static_cast<std::size_t>(n));
    text = buffer.c_str();
  }
  if (pdf_device) {
    pdf_device->set_font(static_cast<int>(metrics->font_id), static_cast<float>(metrics->pixel_size));
    pdf_device->text(text, n, x, y, 0);
    return;
  }
  // The screen size follows the zoom but never goes below 4: 12 px at zoom 0.25 gives 3, so 4 is
  // used. The coordinates are zoomed too.
  const int size = std::max(4, static_cast<int>(metrics->pixel_size * zoom));
  const ScreenFont *font = screen_font(static_cast<int>(metrics->font_id), size);
  if (!font) return;
  if (metrics->font_id != kSymbolId) text = as_utf8(text, n, buffer);
  font->draw(text, n, x * zoom, y * zoom);
}

void draw_textf(const FontMetrics *metrics, int x, int y, const char *format, ...) {
  if (!metrics || !format) return;
  char buffer[4096];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, ap);
  va_end(ap);
  if (n <= 0) return;
  // vsnprintf returns the untruncated length, so n is measured again. A 5000-character result
  // leaves n at 4095.
  n = static_cast<int>(std::strlen(buffer));
  if (pdf_device) {
    pdf_device->set_font(static_cast<int>(metrics->font_id), static_cast<float>(metrics->pixel_size));
    pdf_device->text(buffer, n, static_cast<float>(x), static_cast<float>(y), 0);
    return;
  }
  // On the screen x and y reach the font unscaled, while the size follows the zoom with no lower
  // limit. The SVG target draws nothing here.
  if (svg_device) return;
  const ScreenFont *font =
      screen_font(static_cast<int>(metrics->font_id), static_cast<int>(metrics->pixel_size * zoom));
  if (!font) return;
  std::string utf8;
  const char *text = as_utf8(buffer, n, utf8);
  font->draw(text, n, static_cast<float>(x), static_cast<float>(y));
}

// Builds and caches the attribute's metrics if this is their first use.
const char *toolkit_font_name(std::uint32_t attribute) { return font_metrics(attribute)->font_name; }
