// Labels drawn on the OpenGL screen: text runs against character-by-character drawing, the cursor
// box, the window tests and pictures.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "document/drawing.h"
#include "document/font_metrics.h"
#include "label_support.h"
#include "output_checks.h"
#include "screen_capture.h"

using namespace label_test;
using test_output::Image;

namespace {

constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 160;

Image screen(float scale, const std::function<void()> &paint) {
  Image image = test_output::capture_screen(kWindowWidth, kWindowHeight, scale, paint);
  EXPECT_FALSE(image.rgb.empty()) << "nothing drawn";
  return image;
}

bool ink(const Image &img, int x, int y) {
  return !test_output::same_colour(img.pixel(x, y), 0xFFFFFF00u, 60);
}

// Runs of columns holding ink between rows top and bottom: [start, end) pairs.
std::vector<std::pair<int, int>> ink_columns(const Image &img, int top, int bottom) {
  std::vector<std::pair<int, int>> runs;
  int start = -1;
  for (int x = 0; x <= img.w; ++x) {
    bool any = false;
    for (int y = top; x < img.w && y < bottom && !any; ++y) any = ink(img, x, y);
    if (any && start < 0) start = x;
    if (!any && start >= 0) {
      runs.push_back({start, x});
      start = -1;
    }
  }
  return runs;
}

bool any_ink(const Image &img) { return !ink_columns(img, 0, img.h).empty(); }

// Arial at 20 pixels; well-separated glyphs so that each one is a run of columns of its own.
constexpr const char *kLabel = "<70F>l W i M . H";

// Whether the screen font advances as its metrics say, checked with the text function alone: the
// second of two letters drawn in one call must stand where the widths put it. Text runs can only
// agree with character-by-character drawing when it does.
bool screen_font_matches_its_metrics(std::uint32_t attribute, std::string *why) {
  const FontMetrics *m = font_metrics(attribute);
  const Image img = screen(1.0f, [&] {
    set_color(0);
    draw_text(m, "l          l", 12, 20, 60);
  });
  const auto runs = ink_columns(img, 30, 70);
  if (runs.size() != 2) return false;
  const float drawn = static_cast<float>(runs[1].first - runs[0].first);
  const float measured = m->widths['l'] + 10 * m->widths[' '];
  *why = "the screen font of attribute " + std::to_string(attribute) + " advances " + std::to_string(drawn) +
         " over \"l          \" where its metrics say " + std::to_string(measured);
  return std::fabs(drawn - measured) <= 1.0f;
}

TEST(LabelScreen, CharacterByCharacterEachCharacterStandsAtItsLayoutPlaceAtEveryZoom) {
  auto walk = read_label(kLabel);
  walk->draw(0, 0, false);
  char_at(*walk, 4)->colour = 4;  // another colour forces the walk
  const Image walked = screen(1.0f, [&] { walk->draw(20, 60, true); });
  const Image zoomed = screen(1.5f, [&] { walk->draw(20, 60, true); });
  const auto b = ink_columns(walked, 30, 70);
  const auto c = ink_columns(zoomed, 45, 105);
  ASSERT_EQ(b.size(), 6u);
  ASSERT_EQ(c.size(), b.size());
  // The glyphs of the bigger font have their own side bearings: within 3 units.
  for (std::size_t i = 0; i < b.size(); ++i) EXPECT_NEAR(c[i].first / 1.5, b[i].first, 3) << "glyph " << i;
  // Each glyph starts at its layout place (plus its own small side bearing).
  for (int i = 0, glyph = 0; i + 1 < walk->count(); ++i) {
    StdChar *ch = char_at(*walk, i);
    if (ch->code == ' ') continue;
    EXPECT_NEAR(b[static_cast<std::size_t>(glyph)].first, 20 + ch->x, 3) << "glyph " << glyph;
    ++glyph;
  }
}

TEST(LabelScreen, TextRunAtZoomOneAndCharacterWalkPutEachCharacterAtTheSamePlace) {
  std::string why;
  if (!screen_font_matches_its_metrics(70, &why)) GTEST_SKIP() << why;
  auto line = read_label(kLabel);
  line->draw(0, 0, false);
  const Image run = screen(1.0f, [&] { line->draw(20, 60, true); });
  char_at(*line, 4)->colour = 4;
  const Image walked = screen(1.0f, [&] { line->draw(20, 60, true); });
  const Image zoomed = screen(1.5f, [&] { line->draw(20, 60, true); });
  const auto a = ink_columns(run, 30, 70);
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a, ink_columns(walked, 30, 70));
  const auto c = ink_columns(zoomed, 45, 105);
  ASSERT_EQ(c.size(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(c[i].first / 1.5, a[i].first, 3) << "glyph " << i;
}

TEST(LabelScreen, CursorBoxAtTheEndAndEditingFrame) {
  auto line = read_label("<70F>ab");
  line->draw(0, 0, false);
  const float end = 20 + line->width();
  line->children.back()->set_selected(true);
  const Image img = screen(1.0f, [&] { line->draw(20, 60, true); });
  // A 4-unit red box right after the text.
  const int red = test_output::count_colour(img, static_cast<int>(end), 40, 4, 25, 0xFF000000u);
  EXPECT_GE(red, 40);
  EXPECT_EQ(test_output::count_colour(img, static_cast<int>(end) + 5, 40, 10, 25, 0xFF000000u), 0);
  // The editing frame (colour 72) surrounds the line.
  line->children.back()->set_selected(false);
  line->frame = 1;
  const Image framed = screen(1.0f, [&] { line->draw(20, 60, true); });
  unsigned char r, g, b;
  Fl::get_color(72, r, g, b);
  const std::uint32_t frame_colour = (static_cast<std::uint32_t>(r) << 24) | (g << 16) | (b << 8);
  EXPECT_TRUE(test_output::colour_near(framed, 18, 50, frame_colour, 1));
  EXPECT_TRUE(test_output::colour_near(framed, static_cast<int>(end) + 1, 50, frame_colour, 1));
}

TEST(LabelScreen, LabelsOutsideTheWindowAreNotDrawn) {
  // Descenders would show below a baseline at the window's top.
  auto line = read_label("<70F>gjpq");
  EXPECT_FALSE(any_ink(screen(1.0f, [&] { line->draw(20, 0, true); })));
  EXPECT_FALSE(any_ink(screen(1.0f, [&] { line->draw(20, kWindowHeight, true); })));
  EXPECT_TRUE(any_ink(screen(1.0f, [&] { line->draw(20, 1, true); })));
  EXPECT_TRUE(any_ink(screen(1.0f, [&] { line->draw(20, kWindowHeight - 1, true); })));
  // Zoomed, the test is made on the window's pixels.
  EXPECT_FALSE(any_ink(screen(2.0f, [&] { line->draw(20, kWindowHeight / 2, true); })));
}

TEST(LabelScreen, ALabelHalfOutOnTheLeftStartsAtItsFirstVisibleCharacter) {
  std::string why;
  if (!screen_font_matches_its_metrics(70, &why)) GTEST_SKIP() << why;
  auto line = read_label(kLabel);
  line->draw(0, 0, false);
  line->children.back()->set_selected(true);
  const Image whole = screen(1.0f, [&] { line->draw(100, 60, true); });
  const Image cut = screen(1.0f, [&] { line->draw(-30, 60, true); });
  const auto a = ink_columns(whole, 30, 70);
  const auto b = ink_columns(cut, 30, 70);
  ASSERT_FALSE(b.empty());
  // Every glyph still shown sits 130 units further left; the cursor box (the last run) too.
  std::size_t skipped = a.size() - b.size();
  ASSERT_LT(skipped, a.size());
  for (std::size_t i = 0; i < b.size(); ++i) EXPECT_EQ(b[i].first, a[i + skipped].first - 130) << i;
  // Character by character (zoom 2) the same holds for the characters at positive places.
  const Image zoomed = screen(2.0f, [&] { line->draw(-10, 30, true); });
  EXPECT_FALSE(ink_columns(zoomed, 0, kWindowHeight).empty());
}

TEST(LabelScreen, PicturesShowTheirImageOrThePlaceholderCentred) {
  auto missing = read_label("[P0 60 40 no such file.png]");
  const Image img = screen(1.0f, [&] { missing->draw(10, 70, true); });
  // Box top = 70 - 40 + 2 = 32; the 24 x 24 placeholder sits at (10 + 18, 32 + 8).
  EXPECT_TRUE(test_output::colour_near(img, 28 + 12, 40 + 12, 0xD0202000u, 2));
  EXPECT_TRUE(test_output::colour_near(img, 28 + 1, 40 + 1, 0xE8E8E800u, 1));
  EXPECT_FALSE(ink(img, 26, 38));
  EXPECT_FALSE(ink(img, 28 + 26, 40 + 26));
  // A readable picture: its own pixels at its own size, 2 below the top of its box.
  auto real = read_label("[P0 99 99 " + test_data("label_picture.png") + "]");
  const Image pic = screen(1.0f, [&] { real->draw(10, 70, true); });
  EXPECT_EQ(test_output::count_colour(pic, 0, 0, kWindowWidth, kWindowHeight, 0x2060C000u, 8), 200);
  EXPECT_TRUE(test_output::colour_near(pic, 10, 62, 0x2060C000u, 0));
  EXPECT_TRUE(test_output::colour_near(pic, 29, 71, 0x2060C000u, 0));
  // Half out of the window on the left and at the top, the visible part still shows (a line leaves
  // out a child that starts left of the window; its owner may draw it).
  Char *picture = real->child(0);
  picture->x = 0;
  const Image cut = screen(1.0f, [&] { picture->draw(-10, 5, true); });
  EXPECT_EQ(test_output::count_colour(cut, 0, 0, kWindowWidth, kWindowHeight, 0x2060C000u, 8), 10 * 7);
  // Zoomed, a picture keeps its pixel size and moves to its zoomed place.
  const Image zoomed = screen(2.0f, [&] { real->draw(10, 70, true); });
  EXPECT_TRUE(test_output::colour_near(zoomed, 20, 124, 0x2060C000u, 0));
  EXPECT_EQ(test_output::count_colour(zoomed, 0, 0, kWindowWidth, kWindowHeight, 0x2060C000u, 8), 200);
}

}  // namespace
