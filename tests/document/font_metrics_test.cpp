#include "document/font_metrics.h"

// clang-format off
// gtest before the toolkit: the X headers define macros (None) that gtest uses as names.
#include <gtest/gtest.h>
#include <FL/Fl.H>
// clang-format on
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "document/drawing.h"
#include "document/pdf_device.h"
#include "document/screen_font.h"
#include "output_checks.h"
#include "screen_capture.h"

namespace {

const int kFaces[] = {0, 1, 2, 3, 4, 7};

bool system_has_face(const char *prefix) {
  font_metrics(6);  // the first record runs the lookup (and opens the display)
  int n = Fl::set_fonts("*-");
  for (int i = 0; i < n; i++) {
    const char *name = Fl::get_font_name(static_cast<Fl_Font>(i));
    if (name && std::strncmp(name, prefix, std::strlen(prefix)) == 0) return true;
  }
  return false;
}

// Saves the face tables and puts them back, for tests that assign their own.
class FaceTables {
 public:
  FaceTables() {
    font_metrics(6);
    std::memcpy(screen_, face_font_ids, sizeof screen_);
    std::memcpy(pdf_, truetype_font_ids, sizeof pdf_);
  }
  ~FaceTables() {
    std::memcpy(face_font_ids, screen_, sizeof screen_);
    std::memcpy(truetype_font_ids, pdf_, sizeof pdf_);
  }

 private:
  int screen_[32];
  int pdf_[8];
};

// The screen tests measure on the test display; without one they would compare estimates.
class FontMetricsScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    const char *display = std::getenv("DISPLAY");
    ASSERT_TRUE(open_screen_display())
        << "no display to measure on (DISPLAY=" << (display ? display : "") << ")";
  }
};

TEST(FontSizes, TablesMatchThePixelSizesAndScriptSteps) {
  init_font_sizes();
  for (int i = 0; i < kFontSizeCount; i++) {
    EXPECT_EQ(font_sizes[i], 8 + 2 * i);
    EXPECT_EQ(std::string(size_labels[i]), std::to_string(8 + 2 * i));
    EXPECT_EQ(size_label_table[i], size_labels[i]);
    int expected = i == 0 ? 0 : i <= 4 ? i - 1 : i <= 11 ? i - 2 : i - 3;
    EXPECT_EQ(script_size[i], expected) << "index " << i;
  }
  const int probes[][2] = {{0, 0}, {1, 0}, {4, 3}, {5, 3}, {11, 9}, {12, 9}, {31, 28}};
  for (const auto &p : probes) EXPECT_EQ(script_size[p[0]], p[1]) << "index " << p[0];
}

TEST(FontAttribute, SizeIndexFaceAndNormalisation) {
  EXPECT_EQ(font_size_index(6), 6);
  EXPECT_EQ(font_size_index(6 | 0x100), 14);
  EXPECT_EQ(font_size_index(0x307), 31);
  EXPECT_EQ(with_font_size_index(6 | 8 | 0x40, 14), 6u | 8 | 0x40 | 0x100);
  EXPECT_EQ(with_font_size_index(0x307 | 0x10, 3), 3u | 0x10);
  EXPECT_EQ(font_face(0xE6), 7);
  // Values from files may carry any bits: only bits 0-9 count, faces 5 and 6 become face 0.
  EXPECT_EQ(normalise_font_attribute(0xFFFFFC06), 6u);
  EXPECT_EQ(normalise_font_attribute(0xA6), 6u);
  EXPECT_EQ(normalise_font_attribute(0xC6 | 8), 6u | 8);
  EXPECT_EQ(normalise_font_attribute(0xE6), 0xE6u);
  FontMetrics *odd = font_metrics(0x12345CA6);
  EXPECT_EQ(odd, font_metrics(normalise_font_attribute(0x12345CA6)));
  EXPECT_EQ(odd->attribute, 6u);
}

TEST_F(FontMetricsScreen, EveryFaceAndSizeIsMeasured) {
  init_font_sizes();
  const char *alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (int face : kFaces) {
    float previous = 0;
    for (int index = 0; index < kFontSizeCount; index++) {
      for (std::uint32_t style : {0u, kFontBold, kFontItalic, kFontBold | kFontItalic}) {
        // Every size plain, the styled variants at every fifth size (each record measures 256 codes).
        if (style != 0 && index % 5 != 0) continue;
        std::uint32_t a = with_font_size_index(static_cast<std::uint32_t>(face) << 5 | style, index);
        FontMetrics *m = font_metrics(a);
        ASSERT_NE(m, nullptr);
        SCOPED_TRACE("attribute " + std::to_string(a));
        EXPECT_EQ(m, font_metrics(a)) << "built once";
        EXPECT_EQ(m->attribute, a);
        EXPECT_EQ(m->pixel_size, static_cast<std::uint32_t>(8 + 2 * index));
        int variant = (style & kFontBold ? 1 : 0) + (style & kFontItalic ? 2 : 0);
        EXPECT_EQ(static_cast<int>(m->font_id), face_font_ids[face * 4 + variant]);
        EXPECT_STREQ(m->font_name, Fl::get_font(static_cast<Fl_Font>(m->font_id)));
        EXPECT_GT(m->line_height, 0);
        EXPECT_EQ(m->ascent + m->descent, m->line_height);
        EXPECT_GT(m->ascent, m->descent);
        EXPECT_GE(m->line_height, static_cast<int>(m->pixel_size) * 3 / 4);
        EXPECT_LE(m->line_height, static_cast<int>(m->pixel_size) * 5 / 4 + 2);
        EXPECT_GT(m->widths['n'], 0);
        EXPECT_LT(m->widths['n'], 1.5f * m->pixel_size);
        for (int c : {0, 9, 31, 128, 253, 255}) EXPECT_EQ(m->widths[c], 0) << "code " << c;
        // Measured in the font that the screen draws with, which has the size asked for.
        const ScreenFont *drawn = screen_font(static_cast<int>(m->font_id), static_cast<int>(m->pixel_size));
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->pixel_size(), static_cast<int>(m->pixel_size)) << drawn->name();
        EXPECT_EQ(m->widths['W'], static_cast<float>(drawn->advance('W'))) << drawn->name();
        if (style == 0) {
          // Bitmap fonts are drawn for each size by hand: a single letter may lose a pixel from one
          // size to the next, a whole alphabet does not.
          EXPECT_GE(text_width(m, alphabet), previous) << "widths grow with the size";
          previous = text_width(m, alphabet);
        }
      }
    }
  }
}

// Text drawn in one run must put every letter where the measured widths put it: the same text drawn
// letter by letter at the measured places gives the same pixels. Every face and style at four sizes.
TEST_F(FontMetricsScreen, DrawnTextAdvancesAsMeasured) {
  init_font_sizes();
  // Capitals, a descender, thin and wide letters, punctuation, a space and a Latin-1 letter.
  const char *sample = "AWg il.M,Hx \xE9q";
  const int n = static_cast<int>(std::strlen(sample));
  struct Row {
    const FontMetrics *m;
    float baseline;
  };
  for (int face : kFaces) {
    SCOPED_TRACE("face " + std::to_string(face));
    std::vector<Row> rows;
    float y = 0, widest = 0;
    for (int index : {0, 6, 13, 31}) {
      for (std::uint32_t style : {0u, kFontBold, kFontItalic, kFontBold | kFontItalic}) {
        const FontMetrics *m =
            font_metrics(with_font_size_index(static_cast<std::uint32_t>(face) << 5 | style, index));
        y += static_cast<float>(m->ascent + 2);
        rows.push_back({m, y});
        y += static_cast<float>(m->descent + 2);
        widest = std::max(widest, text_width_n(m, sample, n));
      }
    }
    const int w = static_cast<int>(widest) + 40, h = static_cast<int>(y) + 4;
    const test_output::Image run = test_output::capture_screen(w, h, 1, [&] {
      set_color(0);
      for (const Row &r : rows) draw_text(r.m, sample, n, 10, r.baseline);
    });
    const test_output::Image walk = test_output::capture_screen(w, h, 1, [&] {
      set_color(0);
      for (const Row &r : rows)
        for (int i = 0; i < n; i++)
          draw_text(r.m, sample + i, 1, 10 + text_width_n(r.m, sample, i), r.baseline);
    });
    ASSERT_EQ(run.w, w);
    ASSERT_EQ(walk.w, w);
    int differing = 0;
    for (std::size_t i = 0; i < run.rgb.size(); i++) differing += run.rgb[i] != walk.rgb[i];
    EXPECT_EQ(differing, 0) << "the run and the letters drawn at their measured places differ";
    // Each row is inked at about its pixel size, between its margin and its measured end.
    for (const Row &r : rows) {
      SCOPED_TRACE("attribute " + std::to_string(r.m->attribute));
      const int top = static_cast<int>(r.baseline) - r.m->ascent,
                bottom = static_cast<int>(r.baseline) + r.m->descent;
      int ink_top = h, ink_bottom = -1, ink_left = w, ink_right = -1;
      for (int py = top; py < bottom; py++)
        for (int px = 0; px < w; px++)
          if (!test_output::same_colour(run.pixel(px, py), 0xFFFFFF00u, 60)) {
            ink_top = std::min(ink_top, py);
            ink_bottom = std::max(ink_bottom, py);
            ink_left = std::min(ink_left, px);
            ink_right = std::max(ink_right, px);
          }
      ASSERT_GE(ink_bottom, 0) << "nothing drawn";
      const int size = static_cast<int>(r.m->pixel_size);
      EXPECT_GE(ink_bottom - ink_top + 1, size * 3 / 5);
      EXPECT_LE(ink_bottom - ink_top + 1, size * 6 / 5 + 1);
      EXPECT_GE(ink_left, 10 - size / 8);
      EXPECT_LE(ink_right, 10 + static_cast<int>(text_width_n(r.m, sample, n)) + size / 8);
      EXPECT_GT(ink_right, 10 + static_cast<int>(text_width_n(r.m, sample, n - 1)));
    }
  }
}

TEST_F(FontMetricsScreen, DefaultAttributeAndItsVariants) {
  init_font_sizes();
  bool verdana = system_has_face("Verdana");
  FontMetrics *plain = font_metrics(6);
  EXPECT_EQ(plain->pixel_size, 20u);
  if (!verdana) {
    EXPECT_EQ(plain->font_id, 8u) << "Verdana falls back to Times";
  }
  FontMetrics *bold = font_metrics(6 | 8);
  EXPECT_EQ(bold->font_id, static_cast<std::uint32_t>(face_font_ids[1]));
  if (!verdana) {
    EXPECT_EQ(bold->font_id, 9u);
  }
  EXPECT_EQ(font_metrics(6 | 0x100)->pixel_size, 36u);
  EXPECT_EQ(font_metrics(6 | 0x100)->font_id, plain->font_id);
  EXPECT_EQ(std::string(toolkit_font_name(6)), std::string(plain->font_name));
}

TEST_F(FontMetricsScreen, MissingFacesFallBackToTimesInBothTables) {
  font_metrics(6);
  EXPECT_TRUE(face_ids_assigned());
  struct Face {
    const char *name;
    int face, pdf_base;
  };
  for (const Face &f : {Face{"Verdana", 0, 4}, Face{"Comic Sans MS", 4, 0}}) {
    if (system_has_face(f.name)) continue;
    for (int v = 0; v < 4; v++) {
      EXPECT_EQ(face_font_ids[f.face * 4 + v], 8 + v) << f.name;
      EXPECT_EQ(truetype_font_ids[f.pdf_base + v], 8 + v) << f.name;
    }
  }
  // The fixed faces.
  const int fixed[][5] = {{1, 8, 9, 10, 11}, {2, 0, 1, 2, 3}, {3, 4, 5, 6, 7}, {7, 12, 12, 12, 12}};
  for (const auto &f : fixed)
    for (int v = 0; v < 4; v++) EXPECT_EQ(face_font_ids[f[0] * 4 + v], f[1 + v]);
}

TEST(FaceLookup, PrefixMatchesAndPartialFamilies) {
  FaceTables keep;
  const SystemFont fonts[] = {
      {16, "DejaVu Sans", 0},   {17, "Verdana Pro", 0}, {18, "Verdana Pro", 1},
      {19, "Verdana Pro", 2},   {20, "Verdana Pro", 3}, {21, "Comic Sans MS", 0},
      {22, "Comic Sans MS", 1}, {23, "Comic Neue", 0},  {24, "verdana", 0},
  };
  assign_face_ids(fonts, 9);
  const int verdana[4] = {17, 18, 19, 20};
  for (int v = 0; v < 4; v++) {
    EXPECT_EQ(face_font_ids[v], verdana[v]);
    EXPECT_EQ(truetype_font_ids[4 + v], verdana[v]);
  }
  // Comic Sans MS has no italics here: the screen shows Times italics, the PDF has no file for them.
  EXPECT_EQ(face_font_ids[16], 21);
  EXPECT_EQ(face_font_ids[17], 22);
  EXPECT_EQ(face_font_ids[18], 10);
  EXPECT_EQ(face_font_ids[19], 11);
  EXPECT_EQ(truetype_font_ids[0], 21);
  EXPECT_EQ(truetype_font_ids[1], 22);
  EXPECT_EQ(truetype_font_ids[2], -1);
  EXPECT_EQ(truetype_font_ids[3], -1);

  assign_face_ids(nullptr, 0);
  for (int v = 0; v < 4; v++) {
    EXPECT_EQ(face_font_ids[v], 8 + v);
    EXPECT_EQ(face_font_ids[16 + v], 8 + v);
    EXPECT_EQ(truetype_font_ids[v], 8 + v);
    EXPECT_EQ(truetype_font_ids[4 + v], 8 + v);
  }
}

// The screen's Symbol font is addressed by byte and shows the Greek letters at the Latin codes; the
// Greek code points themselves have no glyph in it, so the codes 64-127 keep the widths of their
// bytes, which are the widths of the Greek letters drawn there.
TEST_F(FontMetricsScreen, SymbolFaceMeasuresTheGlyphsItDraws) {
  FontMetrics *sym = font_metrics(0xE6);
  EXPECT_EQ(sym->font_id, 12u);
  EXPECT_FALSE(symbol_is_greek);
  const ScreenFont *font = screen_font(12, 20);
  ASSERT_NE(font, nullptr);
  std::string name = font->name();
  for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_NE(name.find("symbol"), std::string::npos) << name;
  EXPECT_EQ(font->width("\xCE\xB1", 2), 0) << "alpha has no glyph of its own";
  for (int c = 32; c < 128; c++)
    EXPECT_EQ(sym->widths[c], static_cast<float>(font->advance(c))) << "code " << c;
  // A second Symbol size follows the same decision.
  FontMetrics *big = font_metrics(0xE6 | 0x100);
  EXPECT_EQ(big->widths['a'], static_cast<float>(screen_font(12, 36)->advance('a')));
  EXPECT_GT(big->widths['a'], sym->widths['a']);
}

TEST(TextWidth, SumsTheCodeWidths) {
  FontMetrics *m = font_metrics(6);
  EXPECT_EQ(text_width(m, ""), 0);
  EXPECT_EQ(text_width_n(m, "abc", 0), 0);
  EXPECT_EQ(text_width_n(m, "abc", -3), 0);
  EXPECT_FLOAT_EQ(text_width(m, "Wn"), m->widths['W'] + m->widths['n']);
  EXPECT_FLOAT_EQ(text_width_n(m, "Wnx", 2), m->widths['W'] + m->widths['n']);
  // Latin-1 bytes index the table as unsigned codes.
  EXPECT_FLOAT_EQ(text_width(m, "\xE9"), m->widths[0xE9]);
  EXPECT_GT(m->widths[0xE9], 0);
}

// With a font configuration in which DejaVu Sans is named Verdana and Liberation Sans is named
// Comic Sans MS, the lookup finds both faces. Fonts are enumerated once per process, so this
// runs in a child process of this test program.
TEST(FaceLookup, FindsInstalledFacesByName) {
  if (std::getenv("VIRIDANE_FONT_CHILD")) {
    font_metrics(6);
    EXPECT_NE(face_font_ids[0], 8);
    EXPECT_STRNE(Fl::get_font_name(static_cast<Fl_Font>(face_font_ids[0])), nullptr);
    for (int v = 0; v < 4; v++) {
      int style = -1;
      const char *name = Fl::get_font_name(static_cast<Fl_Font>(face_font_ids[v]), &style);
      EXPECT_EQ(std::strncmp(name, "Verdana", 7), 0) << name;
      EXPECT_EQ(style & 3, v);
      EXPECT_EQ(truetype_font_ids[4 + v], face_font_ids[v]);
    }
    EXPECT_EQ(std::strncmp(Fl::get_font_name(static_cast<Fl_Font>(face_font_ids[16])), "Comic Sans MS", 13),
              0);
    EXPECT_EQ(truetype_font_ids[0], face_font_ids[16]);
    EXPECT_EQ(font_metrics(6)->font_id, static_cast<std::uint32_t>(face_font_ids[0]));
    EXPECT_EQ(font_metrics(0x86 | kFontBold)->font_id, static_cast<std::uint32_t>(face_font_ids[17]));
    // The X server has no bitmap font of that name: the screen draws and measures it as Helvetica.
    const ScreenFont *screen = screen_font(face_font_ids[0], 20);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->pixel_size(), 20);
    std::string name = screen->name();
    for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NE(name.find("helvetica"), std::string::npos) << name;
    EXPECT_EQ(font_metrics(6)->widths['W'], static_cast<float>(screen->advance('W')));
    return;
  }
  test_output::ScratchFolder dir;
  ASSERT_FALSE(dir.path().empty());
  std::string conf = dir.file("fonts.conf");
  std::FILE *f = std::fopen(conf.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fprintf(
      f,
      "<?xml version=\"1.0\"?>\n<fontconfig>\n"
      "<dir>/usr/share/fonts/truetype/dejavu</dir>\n<dir>/usr/share/fonts/truetype/liberation</dir>\n"
      "<cachedir>%s/cache</cachedir>\n"
      "<match target=\"scan\"><test name=\"family\"><string>DejaVu Sans</string></test>"
      "<edit name=\"family\" mode=\"assign\" binding=\"same\"><string>Verdana</string></edit></match>\n"
      "<match target=\"scan\"><test name=\"family\"><string>Liberation Sans</string></test>"
      "<edit name=\"family\" mode=\"assign\" binding=\"same\"><string>Comic Sans MS</string></edit></match>\n"
      "</fontconfig>\n",
      dir.path().c_str());
  std::fclose(f);
  std::string output;
  int status = test_output::run("VIRIDANE_FONT_CHILD=1 FONTCONFIG_FILE=" + test_output::quote(conf) +
                                    " /proc/" + std::to_string(getpid()) +
                                    "/exe --gtest_filter=FaceLookup.FindsInstalledFacesByName",
                                &output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// Without any display (a command-line run) metrics are estimated from the size and nothing is drawn
// on the screen; the program neither stops nor crashes. A display that is named but cannot be
// reached is said so on standard error. Runs in child processes.
TEST(FontMetricsHeadless, EstimatesWithoutADisplay) {
  if (std::getenv("VIRIDANE_HEADLESS_CHILD")) {
    EXPECT_FALSE(open_screen_display());
    init_font_sizes();
    FontMetrics *m = font_metrics(6 | 0x100);
    EXPECT_EQ(m->pixel_size, 36u);
    EXPECT_GT(m->ascent, m->descent);
    EXPECT_EQ(m->ascent + m->descent, m->line_height);
    EXPECT_GT(m->widths['n'], 0);
    EXPECT_EQ(m->widths[0], 0);
    EXPECT_GT(text_width(m, "label"), 0);
    EXPECT_TRUE(face_ids_assigned());
    EXPECT_EQ(face_font_ids[0], 8);
    EXPECT_EQ(screen_font(0, 20), nullptr);
    draw_text(m, "nothing to draw on", 18, 0, 0);
    return;
  }
  const std::string self = "VIRIDANE_HEADLESS_CHILD=1 /proc/" + std::to_string(getpid()) +
                           "/exe --gtest_filter=FontMetricsHeadless.EstimatesWithoutADisplay";
  std::string output;
  int status = test_output::run("env -u DISPLAY " + self, &output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  EXPECT_EQ(output.find("Cannot open display"), std::string::npos) << output;

  // No server listens at this display number.
  status = test_output::run("env DISPLAY=:59998 " + self, &output);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
  EXPECT_NE(output.find("Cannot open display :59998: label text is measured by estimate"), std::string::npos)
      << output;
}

}  // namespace
