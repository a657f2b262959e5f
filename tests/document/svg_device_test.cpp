/*
 * Tests the SVG writer end to end. Each test draws, either through the global drawing primitives
 * while svg_device points at a local SvgDevice or through the device's own element methods, then
 * reads the finished file back and compares its text exactly. Each file is also passed to xmllint,
 * so the expected output must be well-formed XML as well as byte-exact. svg_clip_counter keeps
 * counting across exports, so clip ids are checked against its value when the test starts. The
 * last two tests cover an open that cannot create its file and a write error injected through the
 * save seam; both make close report false.
 */
#include "document/svg_device.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "document/drawing.h"
#include "document/font_metrics.h"
#include "output_checks.h"
#include "support/save_support.h"

using test_output::quote;
using test_output::read_file;
using test_output::run;

namespace {

// A printf format with width and height placeholders, which header() fills in.
const char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<svg version=\"1.0\" xmlns=\"http://www.w3.org/2000/svg\" width=\"%u\" height=\"%u\">\n";

std::string header(unsigned w, unsigned h) {
  char buffer[256];
  // 256 bytes hold the fixed text plus two unsigned numbers of at most ten digits each.
  std::snprintf(buffer, sizeof buffer, kHeader, w, h);
  return buffer;
}

// Draws through the primitives into an SVG file and answers the file's text.
template <typename Draw>
std::string export_svg(const test_output::ScratchFolder &dir, const std::string &name, Draw draw) {
  std::string path = dir.file(name);
  SvgDevice device(120, 80);
  // EXPECT rather than ASSERT, because gtest's fatal assertions compile only in functions that
  // return void, and this helper returns the file text.
  EXPECT_TRUE(device.open(path.c_str()));
  // Routes the global primitives to this device while draw() runs. It is reset to null before
  // close and before the local device goes out of scope, so later drawing cannot reach it.
  svg_device = &device;
  draw();
  svg_device = nullptr;
  EXPECT_TRUE(device.close());
  // Read only after close, since the failed-write test shows that the target is replaced only at
  // close.
  return read_file(path);
}

std::string xmllint(const std::string &path) {
  std::string out;
  int status = run("xmllint --noout " + quote(path), &out);
  // Empty text means xmllint accepted the file. Otherwise the result is its diagnostics, or
  // "failed" when it exited non-zero without printing, so a failing EXPECT_EQ against "" shows the
  // reason.
  return status == 0 ? "" : out.empty() ? "failed" : out;
}

}  // namespace

TEST(SvgDevice, EmptyDrawingIsHeaderAndTrailerOnly) {
  test_output::ScratchFolder dir;
  std::string text = export_svg(dir, "empty.svg", [] {});
  // With nothing drawn, the file holds only the header for the 120 by 80 device and the closing
  // tag.
  EXPECT_EQ(text, header(120, 80) + "</svg>\n");
  EXPECT_EQ(xmllint(dir.file("empty.svg")), "");
}

TEST(SvgDevice, PrimitivesWriteTheirElementsExactly) {
  test_output::ScratchFolder dir;
  std::string text = export_svg(dir, "shapes.svg", [] {
    // set_color(1) appears as #ff0000 in the first two elements. The later 0x12345600 appears as
    // #123456, with its lowest byte dropped.
    set_color(1);
    // The width 2.5 shows only in the stroked draw_rect path; the filled shapes write stroke:none
    // or stroke-width 0.
    set_line_style(2.5f, true);
    // The arguments are x, y, width, height, so the path runs from (1,2) to (1+3, 2+4) = (4,6).
    draw_rect(1, 2, 3, 4);
    fill_rect(1.5f, 2, 3, 4);
    set_color(0x12345600);
    fill_round_rect(5, 6, 7, 8, 3);
    // Ellipses are given by their bounding box: (10,20,30,40) gives radii 15 and 20 and centre
    // (10+15, 20+20) = (25,40). The last argument leaves no trace in the element.
    fill_ellipse(10, 20, 30, 40, 16);
    // Each push opens a <g> that the matching pop closes. A zero angle writes only translate(7 8);
    // the 45-degree push below adds rotate(45 0 0).
    push_transform(7, 8, 0);
    // The expected points put the tip at (1,0) and the base 14 behind it at x = -13, spanning 10
    // from y = -5 to 5.
    fill_arrow_head(14, 10, 1);
    pop_transform();
    push_transform(7, 8, 45);
    // The notched head writes both an outline path and a filled polygon with the same four points.
    // The notch at x = -9.5 lies 3.5, a quarter of the length 14, ahead of the base.
    fill_notched_arrow_head(14, 10, 1);
    pop_transform();
    set_rgb(0xAB, 0xCD, 0xEF);
    // A 20 by 10 box with depth 4: the top and bottom edges bend down by 4 at the middle, giving
    // (10,4) and (10,14).
    fill_chevron_box(0, 0, 20, 10, 4);
    draw_ellipse_chord(0, 0, 100, 60, 3);
    // The capsules and the gl_ calls add nothing to the expected text, so they leave no element in
    // the file.
    fill_vertical_capsule(0, 0, 10, 40);
    fill_horizontal_capsule(0, 0, 40, 10);
    gl_line(0, 0, 5, 5);
    gl_frame(0, 0, 5, 5);
    gl_color_alpha(0xFF000000, 10);
  });
  std::string expected =
      header(120, 80) +
      "<path style=\"fill:none;stroke:#ff0000;stroke-width:2.5\" d=\"M1,2 L 4,2 L 4,6 L 1,6  Z\" />\n"
      "<polygon style=\"fill:#ff0000;stroke:none;\" points=\"1.5,2 4.5,2 4.5,6 1.5,6 \" />\n"
      "<rect fill=\"#123456\" stroke-width=\"0\" rx=\"3\" ry=\"3\" x=\"5\" y=\"6\" width=\"7\" height=\"8\" "
      "/>\n"
      "<ellipse fill=\"#123456\" stroke-width=\"0\" rx=\"15\" ry=\"20\" cx=\"25\" cy=\"40\" />\n"
      "<g transform=\"translate(7 8)\">\n"
      "<polygon style=\"fill:#123456;stroke:none;\" points=\"1,0 -13,-5 -13,5 \" />\n"
      "</g>\n"
      "<g transform=\"translate(7 8) rotate(45 0 0)\">\n"
      "<path style=\"fill:none;stroke:#123456;stroke-width:1\" d=\"M1,0 L -13,-5 L -9.5,0 L -13,5  Z\" />\n"
      "<polygon style=\"fill:#123456;stroke:none;\" points=\"1,0 -13,-5 -9.5,0 -13,5 \" />\n"
      "</g>\n"
      "<polygon style=\"fill:#abcdef;stroke:none;\" points=\"0,0 10,4 20,0 20,10 10,14 0,10 \" />\n"
      "<line stroke=\"#abcdef\" stroke-width=\"3\" x1=\"6.5424\" y1=\"47.2073\" x2=\"93.4576\" "
      "y2=\"47.2073\" />\n"
      "</svg>\n";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(xmllint(dir.file("shapes.svg")), "");
}

TEST(SvgDevice, DeviceElementWriters) {
  test_output::ScratchFolder dir;
  std::string path = dir.file("device.svg");
  SvgDevice d(10, 20);
  ASSERT_TRUE(d.open(path.c_str()));
  // The device's own writers use colour and line_width directly: 0x0000ff comes out as #0000ff
  // with no byte dropped, unlike the set_color value in the previous test.
  d.colour = 0x0000ff;
  d.line_width = 2;
  d.line(0, 1, 2, 3);
  d.rect(1, 2, 3, 4);
  d.fill_rect(1, 2, 3, 4);
  // round_rect is given no radius here and writes rx and ry of 6.
  d.round_rect(1, 2, 3, 4);
  // The bounding box (0,0,4,2) gives radii 2 and 1, centred at (2,1).
  d.ellipse(0, 0, 4, 2);
  d.begin_group();
  d.begin_polygon();
  // Two points at radius 10 about the origin, at 0 and -45 degrees: (10,0) and (7.07107,-7.07107).
  // A negative angle therefore gives a negative y.
  d.arc_points(0, 0, 10, 0, -45, 2);
  // Points collected between begin_polygon and end_polygon form one polygon element, filled with
  // the device colour.
  d.point(-10, -10);
  d.end_polygon();
  d.end_group();
  ASSERT_TRUE(d.close());
  std::string text = read_file(path);
  EXPECT_EQ(
      text,
      header(10, 20) +
          "<line stroke=\"#0000ff\" stroke-width=\"2\" x1=\"0\" y1=\"1\" x2=\"2\" y2=\"3\" />\n"
          "<rect style=\"fill:none\" stroke-width=\"2\" stroke=\"#0000ff\" x=\"1\" y=\"2\" width=\"3\" "
          "height=\"4\"/>\n"
          "<rect fill=\"#0000ff\" stroke-width=\"0\" x=\"1\" y=\"2\" width=\"3\" height=\"4\"/>\n"
          "<rect style=\"fill:none\" stroke-width=\"2\" stroke=\"#0000ff\" rx=\"6\" ry=\"6\" x=\"1\" "
          "y=\"2\" width=\"3\" height=\"4\"/>\n"
          "<ellipse style=\"fill:none\" stroke-width=\"2\" stroke=\"#0000ff\" rx=\"2\" ry=\"1\" cx=\"2\" "
          "cy=\"1\"/>\n"
          "<g>\n"
          "<polygon style=\"fill:#0000ff;stroke:none;\" points=\"10,0 7.07107,-7.07107 "
          "-10,-10 \" />\n"
          "</g>\n"
          "</svg>\n");
  EXPECT_EQ(xmllint(path), "");
}

TEST(SvgDevice, ClipIdsGrowAcrossExportsAndOnlyRoundedShapesReferToThem) {
  test_output::ScratchFolder dir;
  // The counter is global and keeps counting across exports, so ids are computed from its current
  // value rather than assumed to start at 1.
  unsigned first = svg_clip_counter + 1;
  auto drawing = [] {
    set_color(4);
    fill_round_rect(0, 0, 10, 10, 2);  // no clip yet: no attribute
    // push_clip writes a <defs> clipPath with a fresh id. The rounded rectangle and ellipse drawn
    // while it is active refer to it through url(#c<id>).
    push_clip(1, 2, 30, 40);
    fill_round_rect(0, 0, 10, 10, 2);
    fill_ellipse(0, 0, 10, 10, 8);
    // A plain rectangle is written as a polygon with no clip-path, which the search near the end
    // of the test checks.
    fill_rect(0, 0, 10, 10);
    pop_clip();
    fill_ellipse(0, 0, 10, 10, 8);
    // The second clip takes the next id, first + 1.
    push_clip(0, 0, 5, 5);
    fill_ellipse(0, 0, 10, 10, 8);
    pop_clip();
  };
  std::string one = export_svg(dir, "one.svg", drawing);
  // Exporting the same drawing again gives ids first+2 and first+3 and does not reuse first.
  std::string two = export_svg(dir, "two.svg", drawing);
  auto clip = [](unsigned id) { return "clip-path=\"url(#c" + std::to_string(id) + ")\""; };
  std::string def = "<defs><clipPath id=\"c" + std::to_string(first) +
                    "\"><rect x=\"1\" y=\"2\" width=\"30\" height=\"40\" /></clipPath></defs>\n";
  EXPECT_NE(one.find(def), std::string::npos) << one;
  // Matches the rounded rectangle drawn before any clip, which closes without a clip attribute.
  EXPECT_NE(one.find("height=\"10\" />\n"), std::string::npos) << "unclipped rounded rectangle: " << one;
  EXPECT_NE(one.find("height=\"10\" " + clip(first) + "/>\n"), std::string::npos) << one;
  EXPECT_NE(one.find("cy=\"5\" " + clip(first) + "/>\n"), std::string::npos) << one;
  EXPECT_NE(one.find("cy=\"5\" />\n"), std::string::npos) << "after pop_clip: " << one;
  EXPECT_NE(one.find("id=\"c" + std::to_string(first + 1) + "\""), std::string::npos);
  EXPECT_EQ(one.find("polygon style=\"fill:#0000ff;stroke:none;\" points=\"0,0 10,0 10,10 0,10 \" clip"),
            std::string::npos);
  // The same drawing exported again continues the numbering.
  EXPECT_NE(two.find("id=\"c" + std::to_string(first + 2) + "\""), std::string::npos) << two;
  EXPECT_NE(two.find(clip(first + 3)), std::string::npos) << two;
  EXPECT_EQ(two.find(clip(first)), std::string::npos) << two;
  EXPECT_EQ(xmllint(dir.file("one.svg")), "");
}

TEST(SvgDevice, TextElementsCarryStyleAndEscapedUtf8) {
  test_output::ScratchFolder dir;
  std::string text = export_svg(dir, "text.svg", [] {
    set_color(0);
    // <, &, > and " are escaped, and the single byte 0xE9 becomes two UTF-8 bytes. The length 9
    // covers the whole string.
    draw_text(font_metrics(2 << 5 | kFontBold | 6), "a<b&c>\"d\xE9", 9, 3, 4.5f);
    // In this font the seven letters come out as other two-byte UTF-8 characters, while '[' and
    // '1' are copied as they are.
    draw_text(font_metrics(7 << 5 | 6), "abcjfvV[1", 9, 0, 0);
    // The control byte 0x01 is dropped, so the three bytes give "xy".
    draw_text(font_metrics(4 << 5 | kFontItalic | 0x100), "x\x01y", 3, 1, 2);
    // An empty string with length 0 writes no <text> element.
    draw_text(font_metrics(6), "", 0, 1, 2);
  });
  const std::string expected =
      header(120, 80) +
      "<text style=\"font-family:Arial;font-weight:bold;font-style:roman;font-size:20px;fill:#000000;\" "
      "x=\"3\" "
      "y=\"4.5\">\na&lt;b&amp;c&gt;&quot;d\xC3\xA9\n</text>\n"
      "<text style=\"font-family:Arial;font-weight:medium;font-style:roman;font-size:20px;fill:#000000;\" "
      "x=\"0\" "
      "y=\"0\">\n\xCE\xB1\xCE\xB2\xCF\x87\xCF\x86\xCF\x95\xCF\x96\xCF\x82[1\n</text>\n"
      "<text style=\"font-family:Comic Sans "
      "MS;font-weight:medium;font-style:italic;font-size:24px;fill:#000000;\" "
      "x=\"1\" y=\"2\">\nxy\n</text>\n"
      "</svg>\n";
  EXPECT_EQ(text, expected);
  EXPECT_EQ(xmllint(dir.file("text.svg")), "");
}

TEST(SvgDevice, LongTextIsCutAtWholeCharactersWithin255Bytes) {
  test_output::ScratchFolder dir;
  std::string long_text(200, '\xE9');  // 2 bytes each in UTF-8
  std::string text = export_svg(dir, "long.svg", [&] {
    draw_text(font_metrics(6), long_text.c_str(), static_cast<int>(long_text.size()), 0, 0);
  });
  std::string body;
  // 400 bytes must be cut to at most 255. 127 characters make 254 bytes and a 128th would make
  // 256, so the text stops after 127 whole characters rather than inside one.
  for (int i = 0; i < 127; i++) body += "\xC3\xA9";
  EXPECT_NE(text.find(">\n" + body + "\n</text>"), std::string::npos);
  EXPECT_EQ(xmllint(dir.file("long.svg")), "");
}

TEST(SvgDevice, OpenFailsWithoutLeavingAFile) {
  test_output::ScratchFolder dir;
  SvgDevice d(1, 1);
  // The parent folders do not exist, so the file cannot be created.
  EXPECT_FALSE(d.open(dir.file("missing/folder/x.svg").c_str()));
  // close after a failed open also reports false.
  EXPECT_FALSE(d.close());
  // No partial or temporary file is left behind.
  EXPECT_TRUE(dir.entries().empty());
}

TEST(SvgDevice, FailedWriteLeavesTheOldFileUntouched) {
  // A write error (a full disk, through the platform's seam) shows at close: nothing is renamed over
  // the target.
  test_output::ScratchFolder dir;
  std::string path = dir.file("kept.svg");
  {
    // Gives the target known content that the failed save must leave in place.
    std::FILE *f = std::fopen(path.c_str(), "w");
    std::fputs("old", f);
    std::fclose(f);
  }
  SvgDevice d(1, 1);
  ASSERT_TRUE(d.open(path.c_str()));
  // The device is opened before this scope exists, so the open succeeds; while the scope lives,
  // writes fail with ENOSPC.
  const test_support::SaveFaultScope full(platform::SaveStep::write, ENOSPC);
  d.fill_rect(0, 0, 1, 1);
  EXPECT_FALSE(d.close());
  EXPECT_EQ(read_file(path), "old");
  // One entry means only the original file remains, with no temporary file beside it.
  EXPECT_EQ(dir.entries().size(), 1u);
}
