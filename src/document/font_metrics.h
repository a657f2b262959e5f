// Font attributes, the label size tables and the measured metrics of each attribute, and the text
// operations every label uses on the three drawing targets.
#pragma once

#include <cstdint>

#include "common/label_characters.h"

// Font attribute (only bits 0-9 are used): size index in bits 0-2 (low) and 8-9 (high), bit 3 bold,
// bit 4 italic, bits 5-7 face (0 Verdana, 1 Times, 2 Arial, 3 Courier, 4 Comic Sans MS, 7 Symbol).
constexpr std::uint32_t kFontBold = 0x08;
constexpr std::uint32_t kFontItalic = 0x10;
constexpr int kFontSizeCount = 32;

inline int font_size_index(std::uint32_t attribute) {
  return static_cast<int>((attribute & 7) | ((attribute >> 5) & 0x18));
}
inline int font_face(std::uint32_t attribute) { return static_cast<int>((attribute >> 5) & 7); }
// The attribute with its size index replaced (index taken modulo 32).
inline std::uint32_t with_font_size_index(std::uint32_t attribute, int index) {
  std::uint32_t i = static_cast<std::uint32_t>(index) & 31;
  return (attribute & ~0x707u) | (i & 7) | ((i & 0x18) << 5);
}
// The attribute in the Symbol face, its size and style kept.
inline std::uint32_t symbol_face(std::uint32_t attribute) { return (attribute & ~0xE0u) | 0xE0u; }
// Any 32-bit value made into a usable attribute: bits above 9 dropped, the undefined faces 5 and 6
// turned into face 0.
std::uint32_t normalise_font_attribute(std::uint32_t attribute);

// Measurements of one font attribute; built on first use and kept for the whole run.
struct FontMetrics {
  std::int32_t ascent = 0;  // line height - descent
  std::int32_t descent = 0;
  std::int32_t line_height = 0;
  const char *font_name = "";    // the toolkit's name of font_id
  std::uint32_t font_id = 0;     // toolkit font id from the face table
  std::uint32_t pixel_size = 0;  // font_sizes of the size index
  float widths[256] = {};        // advance width of each character code
  std::uint32_t attribute = 0;
};

// Size tables, filled by init_font_sizes.
extern std::int32_t font_sizes[kFontSizeCount];       // 8, 10, ..., 70 pixels
extern char size_labels[kFontSizeCount][4];           // "8" ... "70"
extern const char *size_label_table[kFontSizeCount];  // pointers to size_labels (the size menu)
extern std::int32_t script_size[kFontSizeCount];      // size index of sub- and superscripts

// Toolkit font ids per face and variant (face * 4 + bold + 2 * italic); the Verdana and Comic Sans MS
// entries are looked up on the first metrics built.
extern int face_font_ids[8 * 4];
// Set when the Symbol font measures wider as the Greek letters' own code points than as the bytes
// of the Latin letter codes, and the Greek widths are kept (decided on the first Symbol record). The
// screen's Symbol font is addressed by byte, so there the byte widths are the Greek letters' widths.
extern bool symbol_is_greek;

void init_font_sizes();

// The cached metrics of an attribute (normalised first), built on first use; never null.
FontMetrics *font_metrics(std::uint32_t attribute);
void load_font_metrics(FontMetrics *record, std::uint32_t attribute);

float text_width(const FontMetrics *metrics, const char *text);
float text_width_n(const FontMetrics *metrics, const char *text, int n);

// Draws n bytes of Latin-1 text with its baseline at y on the current target (SVG, PDF or screen).
void draw_text(const FontMetrics *metrics, const char *text, int n, float x, float y);
void draw_textf(const FontMetrics *metrics, int x, int y, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

const char *toolkit_font_name(std::uint32_t attribute);

// One entry of the system's font list, as the face lookup sees it.
struct SystemFont {
  int id;            // toolkit font id
  const char *name;  // toolkit font name
  int style;         // 0 plain, 1 bold, 2 italic, 3 bold italic
};
// Assigns the Verdana and Comic Sans MS ids (screen face table and PDF TrueType table) from a font
// list, with the Times fallback for a face not found. The first metrics built calls it with the
// system's list; it is exposed so that the choice can be checked against a known list.
void assign_face_ids(const SystemFont *fonts, int count);
// True once the face lookup has run.
bool face_ids_assigned();
