/*
 * Paints one fixed scene that uses every drawing primitive on whatever target is current, and
 * lists the points where each shape must show its colour. draw and probes pass palette colours
 * through the same C helper, so in dark mode the expected colours follow the same dark_color
 * mapping as the painting. The set_rgb shape and the alpha fill bypass that mapping and are
 * expected unchanged in both modes. The probes rely on draw's order: the background goes first,
 * and transforms and the clip are pushed and popped around single shapes.
 */
#include "drawing_scene.h"

#include "document/drawing.h"
#include "document/font_metrics.h"

namespace scene {

namespace {
std::uint32_t C(std::uint32_t colour, bool dark) { return dark ? dark_color(colour) : colour; }
}  // namespace

void draw(bool dark) {
  set_color(C(7, dark));
  fill_rect(0, 0, kWidth, kHeight);

  set_color(C(1, dark));
  fill_rect(10, 10, 30, 20);
  set_color(C(0xFFFF0000, dark));
  fill_round_rect(50, 10, 40, 30, 6);
  set_color(C(4, dark));
  fill_ellipse(100, 10, 40, 30, 32);
  // set_rgb does not go through C, so the chevron's probe expects 0x00A00000 in dark mode too.
  set_rgb(0, 160, 0);
  fill_chevron_box(150, 10, 40, 30, 8);

  set_line_style(2, false);
  set_color(C(0, dark));
  draw_rect(10, 50, 30, 20);

  set_color(C(5, dark));
  push_transform(60, 60, 0);
  fill_arrow_head(20, 16, 20);
  pop_transform();
  set_color(C(3, dark));
  push_transform(100, 50, 90);
  fill_notched_arrow_head(20, 16, 20);
  pop_transform();

  set_color(C(0, dark));
  draw_ellipse_chord(140, 50, 40, 30, 3);

  set_color(C(6, dark));
  push_clip(10, 100, 40, 20);
  fill_round_rect(0, 90, 100, 60, 5);
  pop_clip();

  set_line_style(1, true);
  set_color(C(0, dark));
  draw_rect(150, 100, 40, 20);
  set_line_style(1, false);

  set_color(C(0, dark));
  draw_text(font_metrics(6), "Wm", 2, 110, 135);
  // The text includes characters that are special in XML, so the SVG well-formedness check also
  // covers how text is written out.
  draw_text(font_metrics(2 << 5 | kFontBold | kFontItalic | 4), "B\xE9<&", 4, 60, 190);
  draw_text(font_metrics(7 << 5 | 4), "abc", 3, 150, 190);

  // Screen-only primitives.
  set_color(C(1, dark));
  fill_vertical_capsule(200, 100, 10, 40);
  fill_horizontal_capsule(150, 140, 40, 10);
  set_color(C(4, dark));
  set_line_style(1, false);
  gl_frame(10, 140, 20, 20);
  gl_line(0, 195, 100, 195);
  // Drawn at alpha 128 over the background, this rectangle is expected to show the average of
  // background and blue in each channel.
  gl_color_alpha(0x0000FF00, 128);
  fill_rect(60, 150, 30, 20);
  // Colour 7 is left current after the scene.
  set_color(C(7, dark));
}

std::vector<Probe> probes(bool dark) {
  auto rgb = [dark](std::uint32_t c) { return color_rgb(C(c, dark)); };
  std::uint32_t bg = rgb(7);
  std::uint32_t blue = 0x0000FF00;
  // Averages each of the colour bytes at bits 8, 16 and 24 and leaves the low byte 0. For example,
  // 0xFF and 0x00 give 0x7F.
  auto half = [](std::uint32_t a, std::uint32_t b) {
    std::uint32_t out = 0;
    for (int s = 8; s <= 24; s += 8) out |= ((((a >> s) & 255) + ((b >> s) & 255)) / 2) << s;
    return out;
  };
  return {
      {"palette fill_rect", 25, 20, rgb(1), false, false, false},
      {"RGB-value fill_round_rect", 70, 25, rgb(0xFFFF0000), false, false, false},
      {"fill_round_rect corner cut", 50, 10, bg, false, false, false},
      {"fill_ellipse", 120, 25, rgb(4), false, false, false},
      {"fill_ellipse corner", 102, 12, bg, false, false, false},
      {"set_rgb fill_chevron_box", 170, 30, 0x00A00000, false, false, false},
      {"fill_chevron_box notch", 170, 13, bg, false, false, false},
      {"draw_rect inside", 25, 60, bg, false, false, false},
      {"fill_arrow_head", 68, 60, rgb(5), false, false, false},
      {"fill_arrow_head beyond tip", 84, 60, bg, false, false, false},
      {"rotated fill_notched_arrow_head", 100, 64, rgb(3), false, false, false},
      {"rotated head: nothing before its base", 100, 46, bg, false, false, false},
      {"draw_ellipse_chord", 160, 74, rgb(0), false, false, false},
      {"clipped fill_round_rect inside", 30, 110, rgb(6), false, true, false},
      {"clipped fill_round_rect outside", 70, 110, bg, false, true, false},
      {"draw_text", 110, 114, rgb(0), false, false, true},
      {"fill_vertical_capsule", 205, 120, rgb(1), true, false, false},
      {"fill_horizontal_capsule", 170, 145, rgb(1), true, false, false},
      {"gl_line", 50, 195, rgb(4), true, true, false},
      {"gl_color_alpha fill_rect", 75, 160, half(bg, blue), true, false, false},
  };
}

}  // namespace scene
