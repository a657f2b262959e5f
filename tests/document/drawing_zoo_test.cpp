// The zoo network drawn through the three targets: the SVG rendered by rsvg-convert, the PDF by
// pdftoppm and the OpenGL screen must show the same picture, and the screen matches a reviewed golden
// image.
#include "drawing_zoo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/arc_geometry.h"
#include "document/drawing.h"
#include "document/network.h"
#include "document/pdf_device.h"
#include "document/svg_device.h"
#include "output_checks.h"
#include "screen_capture.h"

using test_output::Image;
using test_output::quote;
using test_output::run;

namespace {

Image screen_image(Network &net) {
  return test_output::capture_screen(zoo::kWidth, zoo::kHeight, 1, [&] {
    net.view[0] = net.view[1] = 0;
    net.view[2] = zoo::kWidth;
    net.view[3] = zoo::kHeight;
    net.draw(0, 0, true);
  });
}

void save_png(const Image &img, const std::string &path) {
  const std::string ppm = path + ".ppm";
  std::FILE *f = std::fopen(ppm.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fprintf(f, "P6\n%d %d\n255\n", img.w, img.h);
  std::fwrite(img.rgb.data(), 1, img.rgb.size(), f);
  std::fclose(f);
  std::string out;
  EXPECT_EQ(run("convert " + quote(ppm) + " " + quote(path), &out), 0) << out;
  std::remove(ppm.c_str());
}

// The mean colour of the cell of size s at (x, y), 0xRRGGBB00.
std::uint32_t cell_mean(const Image &img, int x, int y, int s) {
  unsigned sum[3] = {0, 0, 0}, n = 0;
  for (int j = y; j < y + s && j < img.h; ++j)
    for (int i = x; i < x + s && i < img.w; ++i) {
      const std::uint8_t *p = &img.rgb[(static_cast<std::size_t>(j) * img.w + i) * 3];
      for (int c = 0; c < 3; ++c) sum[c] += p[c];
      ++n;
    }
  if (!n) return 1;
  return ((sum[0] / n) << 24) | ((sum[1] / n) << 16) | ((sum[2] / n) << 8);
}

// Share of the s x s cells, away from text, whose mean colours differ by more than the tolerance in
// some channel: antialiasing moves single pixels, not whole cells, and each renderer draws text with
// its own rasteriser and face.
double differing_cells(const Image &a, const Image &b, const std::vector<zoo::Box> &text, int tolerance,
                       std::string *where, int s = 6) {
  int cells = 0, differ = 0;
  for (int y = 0; y + s <= std::min(a.h, b.h); y += s)
    for (int x = 0; x + s <= std::min(a.w, b.w); x += s) {
      bool on_text = false;
      for (const zoo::Box &t : text)
        if (x < t.x + t.w && x + s > t.x && y < t.y + t.h && y + s > t.y) on_text = true;
      if (on_text) continue;
      ++cells;
      if (!test_output::same_colour(cell_mean(a, x, y, s), cell_mean(b, x, y, s), tolerance)) {
        ++differ;
        if (where && where->size() < 400) *where += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
      }
    }
  return cells ? static_cast<double>(differ) / cells : 1;
}

class DrawingZoo : public ::testing::Test {
 protected:
  std::unique_ptr<Network> net = zoo::build();
  test_output::ScratchFolder dir;
  void SetUp() override {
    show_kinetics = 1;
    net->draw(0, 0, false);
  }
  void TearDown() override { show_kinetics = 0; }

  // Keeps a copy of the pictures when VIRIDANE_ZOO_OUT names a folder (for review).
  void keep(const std::string &file) {
    if (const char *out = std::getenv("VIRIDANE_ZOO_OUT"))
      run("cp " + quote(file) + " " + quote(std::string(out) + "/"));
  }

  Image svg_picture() {
    const std::string svg = dir.file("zoo.svg");
    SvgDevice device(zoo::kWidth, zoo::kHeight);
    EXPECT_TRUE(device.open(svg.c_str()));
    svg_device = &device;
    net->view[2] = zoo::kWidth + 100;
    net->view[3] = zoo::kHeight + 100;
    net->draw(0, 0, true);
    svg_device = nullptr;
    EXPECT_TRUE(device.close());
    std::string out;
    EXPECT_EQ(run("xmllint --noout " + quote(svg), &out), 0) << out;
    EXPECT_EQ(run("rsvg-convert -o " + quote(svg + ".png") + " " + quote(svg), &out), 0) << out;
    keep(svg);
    keep(svg + ".png");
    return Image::load_png(svg + ".png");
  }

  Image pdf_picture() {
    const std::string pdf = dir.file("zoo.pdf");
    {
      PdfDevice device(zoo::kWidth, zoo::kHeight);
      EXPECT_TRUE(device.open(pdf.c_str()));
      pdf_device = &device;
      net->view[2] = zoo::kWidth + 100;
      net->view[3] = zoo::kHeight + 100;
      net->draw(0, 0, true);
      pdf_device = nullptr;
      EXPECT_TRUE(device.save());
    }
    std::string out;
    EXPECT_EQ(run("qpdf --check " + quote(pdf), &out), 0) << out;
    EXPECT_EQ(run("pdftoppm -r 72 -singlefile -png " + quote(pdf) + " " + quote(pdf), &out), 0) << out;
    keep(pdf);
    keep(pdf + ".png");
    return Image::load_png(pdf + ".png");
  }
};

void check_probes(const Image &img, Network &net, const char *target) {
  ASSERT_GT(img.w, 0) << target << ": nothing rendered";
  for (const zoo::Probe &p : zoo::probes(net))
    EXPECT_TRUE(test_output::colour_near(img, p.x, p.y, p.colour, 1, 40))
        << target << ": " << p.what << " at " << p.x << "," << p.y << " is " << std::hex
        << img.pixel(p.x, p.y) << ", expected " << p.colour;
}

TEST_F(DrawingZoo, ThreeTargetsShowTheSamePicture) {
  Image svg = svg_picture();
  Image pdf = pdf_picture();
  Image screen = screen_image(*net);
  ASSERT_EQ(svg.w, zoo::kWidth);
  ASSERT_EQ(pdf.w, zoo::kWidth);
  ASSERT_EQ(screen.w, zoo::kWidth);
  if (std::getenv("VIRIDANE_ZOO_OUT")) {
    save_png(screen, dir.file("zoo_screen.png"));
    keep(dir.file("zoo_screen.png"));
  }
  check_probes(svg, *net, "SVG");
  check_probes(pdf, *net, "PDF");
  check_probes(screen, *net, "screen");
  // Away from text the SVG and the screen agree cell by cell; the PDF renderer widens strokes and
  // thin bars a little, so it is compared on coarser cells.
  const std::vector<zoo::Box> text = zoo::text_boxes(*net);
  std::string where;
  EXPECT_LE(differing_cells(svg, screen, text, 48, &where, 6), 0.001) << "SVG and screen differ at" << where;
  where.clear();
  EXPECT_LE(differing_cells(pdf, svg, text, 64, &where, 8), 0.001) << "PDF and SVG differ at" << where;
  where.clear();
  EXPECT_LE(differing_cells(pdf, screen, text, 64, &where, 8), 0.001) << "PDF and screen differ at" << where;
}

TEST_F(DrawingZoo, ScreenMatchesTheGoldenImage) {
  Image screen = screen_image(*net);
  Image golden = Image::load_png(std::string(TEST_DATA_DIR) + "/drawing_zoo_screen.png");
  ASSERT_EQ(golden.w, zoo::kWidth) << "golden image missing";
  ASSERT_EQ(screen.w, golden.w);
  ASSERT_EQ(screen.h, golden.h);
  std::string where;
  EXPECT_LE(differing_cells(screen, golden, {}, 24, &where), 0.001)
      << "differs from the golden image at" << where;
}

}  // namespace
