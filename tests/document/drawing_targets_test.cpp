// The test scene drawn through each of the three targets, checked by independent tools and by the
// colours of the rendered pixels.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>

#include <string>
#include <vector>

#include "document/drawing.h"
#include "document/font_metrics.h"
#include "document/pdf_device.h"
#include "document/svg_device.h"
#include "drawing_scene.h"
#include "output_checks.h"

using test_output::Image;
using test_output::quote;
using test_output::run;

namespace {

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

class SceneWindow : public Fl_Gl_Window {
public:
  SceneWindow(int w, int h) : Fl_Gl_Window(w, h, "scene") { mode(FL_RGB8 | FL_DOUBLE); }
  bool dark = false;
  float scale = 1;
  bool drawn = false;
  Image image;
  void (*paint)() = nullptr;

  void draw() override {
    glViewport(0, 0, pixel_w(), pixel_h());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w(), h(), 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_BLEND);
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    zoom = scale;
    canvas_height = h();
    if (paint)
      paint();
    else
      scene::draw(dark);
    zoom = 1;
    glFinish();
    image.w = w();
    image.h = h();
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(w()) * h() * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, w(), h(), GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    image.rgb.resize(rows.size());
    std::size_t stride = static_cast<std::size_t>(w()) * 3;
    for (int y = 0; y < h(); y++)
      std::copy(rows.begin() + (h() - 1 - y) * stride, rows.begin() + (h() - y) * stride,
                image.rgb.begin() + y * stride);
    drawn = true;
  }
};

// Shows a GL window under the test display, draws once and answers the pixels.
Image screen_pixels(bool dark, float z, void (*paint)() = nullptr) {
  SceneWindow win(2 * scene::kWidth, 2 * scene::kHeight);
  win.dark = dark;
  win.scale = z;
  win.paint = paint;
  win.show();
  for (int i = 0; i < 200 && !win.drawn; i++) Fl::wait(0.05);
  win.hide();
  Fl::flush();
  return win.image;
}

Image render_svg(const std::string &svg, const std::string &png) {
  std::string out;
  EXPECT_EQ(run("rsvg-convert -o " + quote(png) + " " + quote(svg), &out), 0) << out;
  return Image::load_png(png);
}

Image render_pdf(const std::string &pdf, const std::string &base) {
  std::string out;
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
  EXPECT_GT(test_output::count_colour(img, 8, 94, 60, 8, 0, 100), 0);
}
