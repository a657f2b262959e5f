/*
 * Defines the drawing, colour, font-metrics and PDF-device symbols that the document code calls,
 * with bodies that produce nothing: drawing calls do nothing, colour conversions return their
 * input or zeros, measurements return 0, lookups return nullptr or false, and every font attribute
 * shares one metrics record. The globals start with no SVG or PDF device, zoom 1 and dark mode
 * off.
 */
#include <cstdarg>

#include "document/drawing.h"
#include "document/font_metrics.h"
#include "document/pdf_device.h"
#include "document/svg_device.h"

SvgDevice *svg_device = nullptr;
PdfDevice *pdf_device = nullptr;
// Zoom is 1 and every other display setting starts at 0.
float zoom = 1.0f;
std::uint8_t dark_mode = 0;
std::int32_t canvas_height = 0;
std::uint8_t scrollbar_drag = 0;
// Every palette entry is zero.
const std::uint32_t palette[256] = {};
std::uint32_t color_rgb(std::uint32_t c) { return c; }
void set_rgb(std::uint8_t, std::uint8_t, std::uint8_t) {}
void set_color(std::uint32_t) {}
void gl_color_alpha(std::uint32_t, std::uint8_t) {}
std::uint32_t lighten_color(std::uint32_t c, int) { return c; }
// Any colour converts to hue, saturation and value 0, and any HSV converts to RGB 0, 0, 0.
void color_to_hsv(std::uint32_t, double &h, double &s, double &v) { h = s = v = 0; }
void hsv_to_rgb(double, double, double, std::uint8_t &r, std::uint8_t &g, std::uint8_t &b) { r = g = b = 0; }
std::uint32_t dark_color(const std::uint32_t &c) { return c; }
void set_line_style(float, bool) {}
void push_transform(float, float, float) {}
void pop_transform() {}
void push_clip(float, float, float, float) {}
void pop_clip() {}
void gl_line(float, float, float, float) {}
void gl_frame(float, float, float, float) {}
void draw_rect(float, float, float, float) {}
void fill_rect(float, float, float, float) {}
void fill_arrow_head(float, float, float) {}
void fill_notched_arrow_head(float, float, float) {}
void fill_chevron_box(float, float, float, float, float) {}
void fill_round_rect(float, float, float, float, float) {}
void draw_ellipse_chord(float, float, float, float, float) {}
void fill_ellipse(float, float, float, float, int) {}
void fill_vertical_capsule(float, float, float, float) {}
void fill_horizontal_capsule(float, float, float, float) {}

std::int32_t font_sizes[kFontSizeCount];
char size_labels[kFontSizeCount][4];
const char *size_label_table[kFontSizeCount];
std::int32_t script_size[kFontSizeCount];
int face_font_ids[32];
bool symbol_is_greek = false;
// Only the low ten bits are kept: 0x1443 becomes 0x043.
std::uint32_t normalise_font_attribute(std::uint32_t a) { return a & 0x3ff; }
void init_font_sizes() {}
static FontMetrics stub_metrics;
// Every attribute yields the same record, so all characters share its metrics whatever their font.
FontMetrics *font_metrics(std::uint32_t) { return &stub_metrics; }
void load_font_metrics(FontMetrics *, std::uint32_t) {}
// Text widths are 0 for any string or length.
float text_width(const FontMetrics *, const char *) { return 0; }
float text_width_n(const FontMetrics *, const char *, int) { return 0; }
void draw_text(const FontMetrics *, const char *, int, float, float) {}
void draw_textf(const FontMetrics *, int, int, const char *, ...) {}
const char *toolkit_font_name(std::uint32_t) { return ""; }
void assign_face_ids(const SystemFont *, int) {}
// Face ids are reported as never assigned, and assigning them does nothing.
bool face_ids_assigned() { return false; }
// All eight TrueType font ids are -1.
int truetype_font_ids[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
const BuiltinFontFile builtin_font_files[6] = {};
// Lookups by name never find a built-in font file.
const BuiltinFontFile *find_builtin_font(const char *) { return nullptr; }
PdfDevice::PdfDevice(float, float) {}
PdfDevice::~PdfDevice() {}
// Opening and saving a PDF both report failure.
bool PdfDevice::open(const char *) { return false; }
bool PdfDevice::save() { return false; }
void PdfDevice::error_handler(HPDF_STATUS, HPDF_STATUS, void *) {}
void PdfDevice::set_rgb(std::uint8_t, std::uint8_t, std::uint8_t) {}
void PdfDevice::set_line(int, float) {}
void PdfDevice::set_font(int, float) {}
void PdfDevice::load_ttf_font(const char *, float) {}
void PdfDevice::text(const char *, int, float, float, float) {}
void PdfDevice::textf(int, float, float, float, const char *, ...) {}
// Text measured through the PDF device is always 0 wide, like text_width above.
float PdfDevice::text_width(const char *, int) { return 0; }
void PdfDevice::path_point(float, float) {}
void PdfDevice::rect(float, float, float, float) {}
void PdfDevice::ellipse(float, float, float, float) {}
void PdfDevice::fill_ellipse(float, float, float, float) {}
void PdfDevice::push_clip(float, float, float, float) {}
void PdfDevice::rotate(float) {}
void PdfDevice::image(const char *, float, float, int) {}
void PdfDevice::save_state() {}
void PdfDevice::restore_state() {}
void PdfDevice::translate(float, float) {}
void PdfDevice::close_stroke() {}
void PdfDevice::close_fill_stroke() {}
void PdfDevice::stroke() {}
void PdfDevice::line(float, float, float, float) {}
