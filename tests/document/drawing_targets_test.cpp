// The test scene drawn through each of the three targets, checked by independent tools and by the
// colours of the rendered pixels.
// clang-format off
// gtest before the toolkit: the X headers define macros (None) that gtest uses as names.
#include <gtest/gtest.h>
#include <FL/gl.h>
// clang-format on

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "document/drawing.h"
#include "document/font_metrics.h"
#include "document/pdf_device.h"
#include "document/svg_device.h"
#include "drawing_scene.h"
#include "output_checks.h"
#include "screen_capture.h"

using test_output::Image;
using test_output::quote;
using test_output::run;

namespace {

// Screen-only probes are skipped for files, and window-pixel probes are skipped unless z is 1.
// Coordinates are scaled by z, so (25, 20) at zoom 2 is read at (50, 40). Text probes need more
// than 8 pixels within tolerance 60 of the colour, inside a 40 by 24 box scaled the same way.
void check_probes(const Image &img, bool dark, bool screen, float z, const std::string &target) {
  ASSERT_GT(img.w, 0) << target << ": nothing rendered";
  for (const scene::Probe &p : scene::probes(dark)) {
    if (p.screen_only && !screen) continue;
    if (p.unzoomed && z != 1) continue;
    int x = static_cast<int>(p.x * z), y = static_cast<int>(p.y * z);
    if (p.text) {
      int box = static_cast<int>(40 * z), tall = static_cast<int>(24 * z);
      EXPECT_GT(test_output::count_colour(img, x, y, box, tall, p.colour, 60), 8)
          << target << (dark ? " dark: " : " light: ") << p.what;
    } else {
      EXPECT_TRUE(test_output::same_colour(img.pixel(x, y), p.colour))
          << target << (dark ? " dark: " : " light: ") << p.what << " at " << x << "," << y << " is "
          << std::hex << img.pixel(x, y) << ", expected " << p.colour;
    }
  }
}

// Draws the scene (or paint) once in an OpenGL window under the test display and answers the pixels.
Image screen_pixels(bool dark, float z, void (*paint)() = nullptr) {
  // The window is twice the scene's size in each direction. paint, when given, is drawn instead of
  // the scene.
  return test_output::capture_screen(
      2 * scene::kWidth, 2 * scene::kHeight, z,
      [dark, paint] {
        if (paint)
          paint();
        else
          scene::draw(dark);
      },
      0.5f);
}

Image render_svg(const std::string &svg, const std::string &png) {
  std::string out;
  EXPECT_EQ(run("rsvg-convert -o " + quote(png) + " " + quote(svg), &out), 0) << out;
  return Image::load_png(png);
}

Image render_pdf(const std::string &pdf, const std::string &base) {
  std::string out;
  // At 72 dpi one pixel is one PDF unit, so the image has the scene's width. -singlefile names the
  // output base plus .png.
  EXPECT_EQ(run("pdftoppm -r 72 -singlefile -png " + quote(pdf) + " " + quote(base), &out), 0) << out;
  return Image::load_png(base + ".png");
}

}  // namespace

TEST(DrawingTargets, SvgSceneIsWellFormedAndRendersEveryShape) {
  test_output::ScratchFolder dir;
  for (bool dark : {false, true}) {
    std::string svg = dir.file(dark ? "dark.svg" : "light.svg");
    SvgDevice device(scene::kWidth, scene::kHeight);
    ASSERT_TRUE(device.open(svg.c_str()));
    // svg_device is global, and it is set only for the duration of the draw.
    svg_device = &device;
    scene::draw(dark);
    svg_device = nullptr;
    ASSERT_TRUE(device.close());
    std::string out;
    EXPECT_EQ(run("xmllint --noout " + quote(svg), &out), 0) << out;
    Image img = render_svg(svg, svg + ".png");
    EXPECT_EQ(img.w, scene::kWidth);
    check_probes(img, dark, false, 1, "SVG");
  }
}

TEST(DrawingTargets, PdfSceneIsValidAndRendersEveryShape) {
  test_output::ScratchFolder dir;
  for (bool dark : {false, true}) {
    std::string pdf = dir.file(dark ? "dark.pdf" : "light.pdf");
    {
      PdfDevice device(scene::kWidth, scene::kHeight);
      ASSERT_TRUE(device.open(pdf.c_str()));
      pdf_device = &device;
      scene::draw(dark);
      pdf_device = nullptr;
      ASSERT_TRUE(device.save());
      EXPECT_FALSE(device.failed);
    }
    std::string out;
    EXPECT_EQ(run("qpdf --check " + quote(pdf), &out), 0) << out;
    // The standard faces are named, never embedded.
    std::vector<std::string> names;
    for (const test_output::ListedFont &f : test_output::list_fonts(pdf)) {
      names.push_back(f.name);
      EXPECT_FALSE(f.embedded) << f.name;
    }
    // The scene's three texts are expected to name exactly these three standard faces, in this
    // order.
    EXPECT_EQ(names, (std::vector<std::string>{"Times-Roman", "Helvetica-BoldOblique", "Symbol"}));
    Image img = render_pdf(pdf, pdf);
    EXPECT_EQ(img.w, scene::kWidth);
    check_probes(img, dark, false, 1, "PDF");
  }
}

TEST(DrawingTargets, ScreenSceneShowsEveryShapeAtZoomOneAndTwo) {
  for (bool dark : {false, true}) {
    for (float z : {1.0f, 2.0f}) {
      Image img = screen_pixels(dark, z);
      check_probes(img, dark, true, z, "OpenGL zoom " + std::to_string(z));
    }
  }
}

TEST(DrawingTargets, ScreenFrameIsTheZoomedIntegerRectangle) {
  // Line width 0.5 is one pixel at zoom 2, and the frame 1, 1, 3, 3 covers pixels 2 to 7. Its
  // corners at 2 and 7 are black, while (4, 4) inside and 9 beyond the frame stay white.
  Image img = screen_pixels(false, 2, [] {
    set_color(7);
    fill_rect(0, 0, 100, 100);
    set_color(0);
    set_line_style(0.5f, false);  // one pixel at zoom 2
    gl_frame(1, 1, 3, 3);         // the rectangle 2, 2, 6, 6
  });
  std::uint32_t black = 0, white = 0xFFFFFF00;
  EXPECT_TRUE(test_output::same_colour(img.pixel(2, 2), black));
  EXPECT_TRUE(test_output::same_colour(img.pixel(7, 7), black));
  EXPECT_TRUE(test_output::same_colour(img.pixel(2, 7), black));
  EXPECT_TRUE(test_output::same_colour(img.pixel(4, 4), white));
  EXPECT_TRUE(test_output::same_colour(img.pixel(9, 4), white));
  EXPECT_TRUE(test_output::same_colour(img.pixel(4, 9), white));
}

TEST(DrawingTargets, ScreenTextNeverGoesBelowFourPixels) {
  // At zoom 0.1 a 20-pixel label would be 2 pixels high; it is drawn in a 4-pixel font.
  Image img = screen_pixels(false, 0.1f, [] {
    set_color(7);
    fill_rect(0, 0, 5000, 5000);
    set_color(0);
    draw_text(font_metrics(6), "WWWWWWWW", 8, 100, 1000);
  });
  // At zoom 0.1 the text at (100, 1000) lands near pixel (10, 100). The counted box, from (8, 94),
  // must hold some black.
  EXPECT_GT(test_output::count_colour(img, 8, 94, 60, 8, 0, 100), 0);
}

namespace {

struct Vertex {
  float x, y;
};
// The outline loops that the screen primitives send to OpenGL, captured in feedback mode: the first
// vertex of every line segment, in window coordinates with y downwards.
std::vector<Vertex> feedback_lines;
// Kept global because capture_feedback is passed as a plain function pointer and cannot carry the
// paint routine itself.
void (*feedback_paint)() = nullptr;

// Runs feedback_paint in GL feedback mode into a buffer of 65536 floats, then walks the tokens.
// With GL_2D, a line token is followed by two vertices of two floats each; the first vertex is
// kept, with y flipped by the viewport height. A polygon token is followed by its count and then
// that many vertices, and a pass-through token by one value.
void capture_feedback() {
  static GLfloat buffer[1 << 16];
  glFeedbackBuffer(1 << 16, GL_2D, buffer);
  glRenderMode(GL_FEEDBACK);
  feedback_paint();
  // glRenderMode answers the number of values written, or a negative number if the buffer
  // overflowed; in that case the loop reads nothing and the outline is empty.
  GLint n = glRenderMode(GL_RENDER);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  feedback_lines.clear();
  for (GLint i = 0; i < n;) {
    GLint token = static_cast<GLint>(buffer[i++]);
    if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      feedback_lines.push_back({buffer[i], viewport[3] - buffer[i + 1]});
      i += 4;
    } else if (token == GL_POLYGON_TOKEN) {
      i += 1 + 2 * static_cast<GLint>(buffer[i]);
    } else if (token == GL_PASS_THROUGH_TOKEN) {
      i += 1;
    } else {
      i += 2;  // point, bitmap and pixel tokens carry one vertex
    }
  }
}

// Sets the paint for capture_feedback, draws it at zoom z and answers the captured outline.
std::vector<Vertex> outline_of(void (*paint)(), float z) {
  feedback_paint = paint;
  screen_pixels(false, z, capture_feedback);
  return feedback_lines;
}

}  // namespace

TEST(ScreenGeometry, EllipseStepsByWholeDegreesFromTheRightmostPoint) {
  // n = 7: 360 / 7 = 51 degrees, points at 90, 141, ..., 447 degrees.
  std::vector<Vertex> p = outline_of([] { fill_ellipse(100, 100, 60, 40, 7); }, 1);
  ASSERT_EQ(p.size(), 8u);
  for (std::size_t k = 0; k < p.size(); k++) {
    double a = (90 + 51.0 * k) * 3.14159265358979 / 180;
    EXPECT_NEAR(p[k].x, 130 + 30 * std::sin(a), 0.01) << k;
    EXPECT_NEAR(p[k].y, 120 + 20 * std::cos(a), 0.01) << k;
  }
  EXPECT_NEAR(p[0].x, 160, 0.01);
  // At zoom 2 the same shape, twice as large.
  std::vector<Vertex> q = outline_of([] { fill_ellipse(100, 100, 60, 40, 7); }, 2);
  ASSERT_EQ(q.size(), 8u);
  for (std::size_t k = 0; k < q.size(); k++) {
    EXPECT_NEAR(q[k].x, 2 * p[k].x, 0.02);
    EXPECT_NEAR(q[k].y, 2 * p[k].y, 0.02);
  }
}

TEST(ScreenGeometry, RoundedCornersAreEightPointQuarterCircles) {
  std::vector<Vertex> p = outline_of([] { fill_round_rect(10, 10, 100, 50, 10); }, 1);
  // Four corners of eight points each give 32 vertices. Corner c starts at 180 + 90c degrees and
  // steps by 90 / 7, so its eighth point closes the quarter.
  ASSERT_EQ(p.size(), 32u);
  // The outline is inset by half a pixel: the same corner centres with radius 9.5.
  const Vertex centres[4] = {{20, 20}, {100, 20}, {100, 50}, {20, 50}};
  for (int c = 0; c < 4; c++) {
    for (int i = 0; i < 8; i++) {
      const Vertex &v = p[c * 8 + i];
      double dx = v.x - centres[c].x, dy = v.y - centres[c].y;
      EXPECT_NEAR(std::hypot(dx, dy), 9.5, 0.01) << c << "," << i;
      double angle = std::atan2(dy, dx) * 180 / 3.14159265358979;
      double expected = 180 + 90 * c + i * 90.0 / 7;
      EXPECT_NEAR(std::remainder(angle - expected, 360), 0, 0.05) << c << "," << i;
    }
  }
}

TEST(ScreenGeometry, FilledRectangleOutlineIsInsetByHalfAPixel) {
  // At zoom 2, fill_rect(1, 1, 3, 3) spans pixels 2 to 8, and the half-pixel inset puts its
  // outline at 2.5 and 7.5.
  std::vector<Vertex> p = outline_of([] { fill_rect(1, 1, 3, 3); }, 2);
  ASSERT_EQ(p.size(), 4u);
  const Vertex expected[4] = {{2.5f, 2.5f}, {7.5f, 2.5f}, {7.5f, 7.5f}, {2.5f, 7.5f}};
  for (int i = 0; i < 4; i++) {
    EXPECT_NEAR(p[i].x, expected[i].x, 0.001);
    EXPECT_NEAR(p[i].y, expected[i].y, 0.001);
  }
  // A rectangle one pixel thin keeps its outline on its edges.
  std::vector<Vertex> thin = outline_of([] { fill_rect(1, 1, 10, 1); }, 1);
  ASSERT_EQ(thin.size(), 4u);
  // The outline starts at x 1 and reaches y 2 at the bottom, exactly on the rectangle's edges.
  EXPECT_NEAR(thin[0].x, 1, 0.001);
  EXPECT_NEAR(thin[2].y, 2, 0.001);
}

TEST(ScreenGeometry, CapsulesAreHalfCirclesInElevenDegreeSteps) {
  // A 20-wide vertical capsule has radius 10 and centres (20, 20) and (20, 100), with eighteen
  // points on each half circle and no half-pixel inset.
  std::vector<Vertex> p = outline_of([] { fill_vertical_capsule(10, 10, 20, 100); }, 1);
  ASSERT_EQ(p.size(), 36u);
  for (int i = 0; i < 36; i++) {
    Vertex c = i < 18 ? Vertex{20, 20} : Vertex{20, 100};
    EXPECT_NEAR(std::hypot(p[i].x - c.x, p[i].y - c.y), 10, 0.01) << i;
  }
  EXPECT_NEAR(p[1].y, 20 - 10 * std::sin(11 * 3.14159265358979 / 180), 0.01);
  std::vector<Vertex> h = outline_of([] { fill_horizontal_capsule(10, 10, 100, 20); }, 1);
  ASSERT_EQ(h.size(), 36u);
  float left = 1e9f, right = -1e9f;
  for (const Vertex &v : h) left = std::min(left, v.x), right = std::max(right, v.x);
  // The horizontal capsule reaches exactly x 10 on the left and x 110 on the right.
  EXPECT_NEAR(left, 10, 0.01);
  EXPECT_NEAR(right, 110, 0.01);
}
