// The drawing primitives: one set of free functions that draw on the SVG device, the PDF device or the
// OpenGL screen, chosen anew by every call.
#pragma once

#include <array>
#include <cstdint>

struct SvgDevice;
struct PdfDevice;

// Target choice: SVG when svg_device is set, else PDF when pdf_device is set, else the screen.
extern SvgDevice *svg_device;
extern PdfDevice *pdf_device;
// Screen scale of every coordinate and length (1.0 at start; the canvas sets it for each repaint).
extern float zoom;
// Dark colour scheme: element drawing passes colours through dark_color.
extern std::uint8_t dark_mode;
// The canvas window's height in pixels, used by the screen clip.
extern std::int32_t canvas_height;
// Set while a scroll-bar thumb is dragged; labels are then drawn as whole text runs.
extern std::uint8_t scrollbar_drag;

// Colour value: below 256 a palette index, otherwise 0xRRGGBB00. The palette is the toolkit's default
// colour map, kept here as 0xRRGGBB00 words for the file targets.
extern const std::array<std::uint32_t, 256> palette;
// 0xRRGGBB00 of a colour value (an index resolved through the palette).
std::uint32_t color_rgb(std::uint32_t colour);

void set_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
void set_color(std::uint32_t colour);
// Screen only: OpenGL colour with alpha (translucent overlays); enables blending.
void gl_color_alpha(std::uint32_t rgb, std::uint8_t alpha);
// Lightens each channel by amount (limited to 255); black stays palette 56.
std::uint32_t lighten_color(std::uint32_t colour, int amount);
// h in 0-6, s in 0-1, v in 0-255.
void color_to_hsv(std::uint32_t colour, double &h, double &s, double &v);
void hsv_to_rgb(double h, double s, double v, std::uint8_t &r, std::uint8_t &g, std::uint8_t &b);
// The dark-scheme counterpart of a colour value; values without one are answered unchanged.
[[nodiscard]] std::uint32_t dark_color(const std::uint32_t &colour);

void set_line_style(float width, bool dashed);
void push_transform(float x, float y, float angle);
void pop_transform();
// On the screen the clip rectangle is in window pixels (not zoomed).
void push_clip(float x, float y, float w, float h);
void pop_clip();

// Screen only.
void gl_line(float x1, float y1, float x2, float y2);
void gl_frame(float x, float y, float w, float h);

void draw_rect(float x, float y, float w, float h);
void fill_rect(float x, float y, float w, float h);
// Triangle with its tip at (tip, 0) pointing along +x in the current transform.
void fill_arrow_head(float length, float width, float tip);
void fill_notched_arrow_head(float length, float width, float tip);
// Box whose top and bottom edges bend down by d at mid-width.
void fill_chevron_box(float x, float y, float w, float h, float d);
void fill_round_rect(float x, float y, float w, float h, float r);
// Horizontal bar across the lower part of the ellipse in the box (x, y, w, h), thickness t.
void draw_ellipse_chord(float x, float y, float w, float h, float t);
// Ellipse in the box (x, y, w, h); the screen approximates it with n points.
void fill_ellipse(float x, float y, float w, float h, int n);
// Screen only: capsules (scroll-bar thumbs).
void fill_vertical_capsule(float x, float y, float w, float h);
void fill_horizontal_capsule(float x, float y, float w, float h);
