/*
 * Provides the drawing primitives behind every draw method. Each one goes to the SVG device when
 * svg_device is set, otherwise to the PDF device, otherwise to the screen. The file targets
 * receive unscaled coordinates; screen coordinates are multiplied by zoom here and queued in the
 * screen batch. Screen state changes such as colour and line style are reported through
 * screen_state_changed. Scissor clipping and immediate GL drawing flush the batch first, so queued
 * shapes keep their order against them.
 */
#include "document/drawing.h"

#include <FL/Fl.H>
#include <FL/gl.h>

#include <algorithm>
#include <cmath>

#include "document/pdf_device.h"
#include "document/screen_batch.h"
#include "document/svg_device.h"

SvgDevice *svg_device = nullptr;
PdfDevice *pdf_device = nullptr;
float zoom = 1.0f;
std::uint8_t dark_mode = 0;
std::int32_t canvas_height = 0;
std::uint8_t scrollbar_drag = 0;

namespace {

const double kDegree = 3.14159265358979323846 / 180.0;

struct Point {
  float x, y;
};

// The screen's shapes go through the batch (screen_batch.h), as x, y pairs, scaled by s.
struct Points {
  // The buffer holds at most 362 points and add does not check the limit. The largest user is
  // fill_ellipse with step 1, which adds 361 points.
  float xy[2 * 362];
  int n = 0;
  Points(const Point *p, int count, float s) {
    for (int i = 0; i < count; i++) add(p[i].x * s, p[i].y * s);
  }
  void add(float x, float y) {
    xy[2 * n] = x;
    xy[2 * n + 1] = y;
    ++n;
  }
};

// Screen: fills the points as one polygon, then smooths its edges with a 1-pixel outline.
void screen_polygon(const Points &p) {
  queue_fill(ScreenShape::polygon, p.xy, p.n);
  queue_lines(ScreenShape::line_loop, p.xy, p.n, 1);
}

void screen_polygon(const Point *p, int n) { screen_polygon(Points(p, n, zoom)); }

void svg_polygon(const Point *p, int n) {
  svg_device->begin_polygon();
  for (int i = 0; i < n; i++) svg_device->point(p[i].x, p[i].y);
  svg_device->end_polygon();
}

void svg_path(const Point *p, int n, float width) {
  svg_device->begin_path(width);
  for (int i = 0; i < n; i++) svg_device->line_to(p[i].x, p[i].y);
  svg_device->end_path();
}

void pdf_path(const Point *p, int n) {
  pdf_device->new_path = 1;
  for (int i = 0; i < n; i++) pdf_device->path_point(p[i].x, p[i].y);
}

// A filled polygon on the file targets (PDF: closed, filled and stroked).
bool file_polygon(const Point *p, int n) {
  if (svg_device) {
    svg_polygon(p, n);
    return true;
  }
  if (pdf_device) {
    pdf_path(p, n);
    pdf_device->close_fill_stroke();
    return true;
  }
  return false;
}

}  // namespace

// SVG keeps the colour as 0xRRGGBB.
void set_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  if (svg_device)
    svg_device->colour = r * 65536u + g * 256u + b;
  else if (pdf_device)
    pdf_device->set_rgb(r, g, b);
  else {
    gl_color(fl_rgb_color(r, g, b));
    screen_state_changed();
  }
}

// color_rgb gives 0xRRGGBB00, so SVG shifts it down by 8 and PDF takes the top three bytes. The
// screen passes the value through as an Fl_Color, which is a palette index or 0xRRGGBB00.
void set_color(std::uint32_t colour) {
  if (svg_device) {
    svg_device->colour = color_rgb(colour) >> 8;
  } else if (pdf_device) {
    std::uint32_t rgb = color_rgb(colour);
    pdf_device->set_rgb(static_cast<std::uint8_t>(rgb >> 24), static_cast<std::uint8_t>(rgb >> 16),
                        static_cast<std::uint8_t>(rgb >> 8));
  } else {
    gl_color(static_cast<Fl_Color>(colour));
    screen_state_changed();
  }
}

// On the screen the width is scaled by zoom, and a dashed line uses a 4-pixel-repeat stipple.
void set_line_style(float width, bool dashed) {
  if (svg_device) {
    svg_device->line_width = width;
  } else if (pdf_device) {
    pdf_device->set_line(dashed ? 2 : 0, width);
  } else {
    glLineWidth(width * zoom);
    if (dashed) {
      glEnable(GL_LINE_STIPPLE);
      glLineStipple(4, 0xAAAA);
    } else {
      glDisable(GL_LINE_STIPPLE);
    }
    screen_state_changed();
  }
}

// Only the offset is zoomed; the angle is passed as given.
void push_transform(float x, float y, float angle) {
  if (svg_device) {
    svg_device->push_transform(x, y, angle);
  } else if (pdf_device) {
    pdf_device->save_state();
    pdf_device->translate(x, y);
    pdf_device->rotate(angle);
  } else {
    screen_push_transform(x * zoom, y * zoom, angle);
  }
}

void pop_transform() {
  if (svg_device)
    svg_device->pop_transform();
  else if (pdf_device)
    pdf_device->restore_state();
  else
    screen_pop_transform();
}

// GL scissor counts y from the bottom of the window. For example, with canvas_height 600, a clip
// at y = 100 with h = 50 starts at 450. The coordinates are not multiplied by zoom.
void push_clip(float x, float y, float w, float h) {
  if (svg_device) {
    svg_device->clip_rect(x, y, w, h);
  } else if (pdf_device) {
    pdf_device->push_clip(x, y, w, h);
  } else {
    flush_screen_batch();
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(x), static_cast<GLint>(canvas_height - (y + h)), static_cast<GLsizei>(w),
              static_cast<GLsizei>(h));
  }
}

void pop_clip() {
  if (svg_device)
    svg_device->reset_clip();
  else if (pdf_device)
    pdf_device->restore_state();
  else {
    flush_screen_batch();
    glDisable(GL_SCISSOR_TEST);
  }
}

// The points reach the batch as given, without zoom, and nothing is drawn on file targets.
void gl_line(float x1, float y1, float x2, float y2) {
  if (svg_device || pdf_device) return;
  const float p[4] = {x1, y1, x2, y2};
  queue_lines(ScreenShape::lines, p, 2, 0);
}

// Draws straight away at zoomed integer coordinates, after the batch has been flushed.
void gl_frame(float x, float y, float w, float h) {
  if (svg_device || pdf_device) return;
  flush_screen_batch();
  gl_rect(static_cast<int>(x * zoom), static_cast<int>(y * zoom), static_cast<int>(w * zoom),
          static_cast<int>(h * zoom));
}

// SVG gets an open path of four corners; PDF gets five points and closes and strokes them.
void draw_rect(float x, float y, float w, float h) {
  const Point p[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
  if (svg_device) {
    svg_path(p, 4, svg_device->line_width);
  } else if (pdf_device) {
    pdf_path(p, 5);
    pdf_device->close_stroke();
  } else {
    const Points points(p, 4, zoom);
    queue_lines(ScreenShape::line_loop, points.xy, 4, 0);
  }
}

void fill_rect(float x, float y, float w, float h) {
  if (svg_device) {
    const Point p[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    svg_polygon(p, 4);
  } else if (pdf_device) {
    const Point p[4] = {{x, y}, {x + w, y}, {x + w, y + h - 2}, {x, y + h - 2}};
    pdf_path(p, 4);
    pdf_device->close_fill_stroke();
  } else {
    // The outline is moved in by half a pixel, so the line falls on the pixel centres just inside
    // the fill; shapes of 1 pixel or less keep the fill's edges.
    float X = x * zoom, Y = y * zoom, W = w * zoom, H = h * zoom;
    const float fill[8] = {X, Y, X + W, Y, X + W, Y + H, X, Y + H};
    queue_fill(ScreenShape::polygon, fill, 4);
    if (W > 1 && H > 1) {
      X += 0.5f;
      Y += 0.5f;
      W -= 1;
      H -= 1;
    }
    const float outline[8] = {X, Y, X + W, Y, X + W, Y + H, X, Y + H};
    queue_lines(ScreenShape::line_loop, outline, 4, 1);
  }
}

// The head points along +x, with its tip at x = tip, under the current transform.
void fill_arrow_head(float length, float width, float tip) {
  const Point p[3] = {{tip, 0}, {tip - length, -width / 2}, {tip - length, width / 2}};
  if (!file_polygon(p, 3)) screen_polygon(p, 3);
}

// The notch lies on the axis a quarter of the length forward from the base, so a length of 8 gives
// a notch at tip − 6.
void fill_notched_arrow_head(float length, float width, float tip) {
  const Point p[4] = {
      {tip, 0}, {tip - length, -width / 2}, {tip - length + length / 4, 0}, {tip - length, width / 2}};
  if (svg_device) {
    svg_device->line_width = 1;
    svg_path(p, 4, 1);
    svg_polygon(p, 4);
  } else if (pdf_device) {
    pdf_device->set_line(0, 1);
    pdf_path(p, 4);
    pdf_device->close_stroke();
    pdf_path(p, 4);
    pdf_device->close_fill_stroke();
  } else {
    // Drawn as a fan from the tip, which sees every corner of the notched outline.
    glDisable(GL_LINE_STIPPLE);
    glLineWidth(zoom);
    screen_state_changed();
    screen_polygon(p, 4);
  }
}

// The top and bottom edges both bend down by d at the middle.
void fill_chevron_box(float x, float y, float w, float h, float d) {
  const Point p[6] = {{x, y},         {x + w / 2, y + d},     {x + w, y},
                      {x + w, y + h}, {x + w / 2, y + h + d}, {x, y + h}};
  if (file_polygon(p, 6)) return;
  // The bent box is not convex: a strip of its left, middle and right edges fills it.
  const int strip[6] = {0, 5, 1, 4, 2, 3};
  // With a count of 0, the Points object starts as an empty buffer.
  Points fill(p, 0, zoom);
  for (int i : strip) fill.add(p[i].x * zoom, p[i].y * zoom);
  queue_fill(ScreenShape::triangle_strip, fill.xy, 6);
  const Points outline(p, 6, zoom);
  queue_lines(ScreenShape::line_loop, outline.xy, 6, 0);
}

namespace {

// Screen: the zoomed rounded rectangle, each quarter circle 8 points 90/7 degrees apart, made by
// rotating the radius step by step.
void round_rect_points(float x, float y, float w, float h, float r, Point *out) {
  // These are the cosine and tangent of 90/7 degrees. Each step rotates (dx, dy) by that angle, so
  // 8 points take 7 steps, which is 90 degrees; the 4 corners give the 32 points the callers
  // allocate.
  const float kCos = 0.9749279f, kTan = 0.22824347f;
  const Point centres[4] = {{x + r, y + r}, {x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}};
  // With y downwards, each start point rotates clockwise on screen; for example, the top-left
  // corner runs from its left point to its top point.
  const Point starts[4] = {{-r, 0}, {0, -r}, {r, 0}, {0, r}};
  int k = 0;
  for (int c = 0; c < 4; c++) {
    float dx = starts[c].x, dy = starts[c].y;
    for (int i = 0; i < 8; i++) {
      out[k++] = {centres[c].x + dx, centres[c].y + dy};
      float nx = (dx - kTan * dy) * kCos;
      dy = (dy + kTan * dx) * kCos;
      dx = nx;
    }
  }
}

}  // namespace

void fill_round_rect(float x, float y, float w, float h, float r) {
  if (svg_device) {
    svg_device->fill_round_rect(x, y, w, h, r);
  } else if (pdf_device) {
    PdfDevice &d = *pdf_device;
    d.new_path = 1;
    d.path_point(x, y + r);
    d.curve_to(x, y + r, x, y, x + r, y);
    d.path_point(x + w - r, y);
    d.curve_to(x + w - r, y, x + w, y, x + w, y + r);
    d.path_point(x + w, y + h - r);
    d.curve_to(x + w, y + h - r, x + w, y + h, x + w - r, y + h);
    d.path_point(x + r, y + h);
    d.curve_to(x + r, y + h, x, y + h, x, y + h - r);
    d.close_fill_stroke();
  } else {
    Point p[32];
    float X = x * zoom, Y = y * zoom, W = w * zoom, H = h * zoom, R = r * zoom;
    round_rect_points(X, Y, W, H, R, p);
    queue_fill(ScreenShape::polygon, Points(p, 32, 1).xy, 32);
    // The outline is moved in by half a pixel and its radius reduced to match, as in fill_rect.
    if (W > 1 && H > 1) round_rect_points(X + 0.5f, Y + 0.5f, W - 1, H - 1, R > 0.5f ? R - 0.5f : R, p);
    queue_lines(ScreenShape::line_loop, Points(p, 32, 1).xy, 32, 1);
  }
}

// Draws a horizontal chord at 55 degrees from the bottom of the ellipse, stretched 3.5 past the
// outline at each end. On the screen it is a bar t thick below y0, pulled in by t at each end.
void draw_ellipse_chord(float x, float y, float w, float h, float t) {
  const float s55 = static_cast<float>(std::sin(55 * kDegree)),
              c55 = static_cast<float>(std::cos(55 * kDegree));
  float cx = x + w / 2, cy = y + h / 2;
  float y0 = cy + (h / 2) * c55;
  float x1 = cx - 3.5f - (w / 2) * s55, x2 = cx + 3.5f + (w / 2) * s55;
  if (svg_device) {
    svg_device->line_width = t;
    svg_device->line(x1 + 1, y0, x2 - 1, y0);
  } else if (pdf_device) {
    pdf_device->set_line(0, t);
    pdf_device->line(x1, y0, x2, y0);
  } else {
    const Point p[4] = {{x1 + t, y0}, {x2 - t, y0}, {x2 - t, y0 + t}, {x1 + t, y0 + t}};
    screen_polygon(p, 4);
  }
}

void fill_ellipse(float x, float y, float w, float h, int n) {
  if (svg_device) {
    svg_device->fill_ellipse(x, y, w, h);
  } else if (pdf_device) {
    pdf_device->fill_ellipse(x, y, w, h);
  } else {
    // Angles from 90 to 450 degrees measured so that 90 is the rightmost point.
    int step = n > 0 ? 360 / n : 360;
    if (step < 1) step = 1;
    // The smallest step, 1, gives 361 points, which fits Points; the largest, 120, gives a
    // triangle.
    if (step > 120) step = 120;
    float cx = (x + w / 2) * zoom, cy = (y + h / 2) * zoom, rx = w / 2 * zoom, ry = h / 2 * zoom;
    Points p(nullptr, 0, 1);
    for (int a = 90; a <= 450; a += step)
      p.add(cx + rx * static_cast<float>(std::sin(a * kDegree)),
            cy + ry * static_cast<float>(std::cos(a * kDegree)));
    screen_polygon(p);
  }
}

namespace {

// Two half circles of the given radius, points 11 degrees apart; the first centre's half faces
// the direction given by start (degrees, y downwards), the second the opposite one.
void capsule(Point c1, Point c2, float radius, int start) {
  Point p[2 * 18];
  int k = 0;
  for (int half = 0; half < 2; half++) {
    Point c = half == 0 ? c1 : c2;
    int from = start + 180 * half;
    auto add = [&](int a) {
      double t = (from + a) * kDegree;
      p[k++] = {c.x + radius * static_cast<float>(std::cos(t)),
                c.y + radius * static_cast<float>(std::sin(t))};
    };
    for (int a = 0; a < 180; a += 11) add(a);
    add(180);
  }
  screen_polygon(p, k);
}

}  // namespace

// Starting at 180 degrees gives the top half around the upper centre; file targets get no shape.
void fill_vertical_capsule(float x, float y, float w, float h) {
  if (svg_device || pdf_device) return;
  float r = w / 2;
  capsule({x + r, y + r}, {x + r, y + h - r}, r, 180);
}

void fill_horizontal_capsule(float x, float y, float w, float h) {
  if (svg_device || pdf_device) return;
  float r = h / 2;
  // Starting at 270 degrees gives the right half around the right centre and the left half around
  // the other.
  capsule({x + w - r, y + r}, {x + r, y + r}, r, 270);
}
