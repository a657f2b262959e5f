// Names in the curve view: a Greek letter is drawn as the Symbol face's letter that shows it, as
// labels hold it, since the display's core fonts in which the view's text is drawn have Greek in that
// face only; Latin-1 stays in the legend's face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view_capture.h"
#include "viewer/curve_text.h"
#include "viewer/curve_widget.h"
#include "viewer_test_support.h"

using namespace viewer_test;

namespace {

TEST(CurveNames, GreekLettersAreDrawnInTheSymbolFace) {
  const struct Case {
    const char *name;
    std::vector<NameRun> runs;
  } cases[] = {
      {"S\xCE\xB1", {{false, "S"}, {true, "a"}}},
      {"P\xC3\x9F", {{false, "P\xC3\x9F"}}},
      {"\xCE\xB1-\xCE\x92 ATP", {{true, "a"}, {false, "-"}, {true, "B"}, {false, " ATP"}}},
      {"\xCE\xA9\xCF\x89", {{true, "Ww"}}},
      // What no face shows is handed on as it is.
      {"\xD0\x94x", {{false, "\xD0\x94x"}}},
      {"", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(name_runs(c.name), c.runs);
  }
}

// The right end of the ink of a legend row: the last column, right of the curve's line, with a pixel
// of the text colour.
int ink_end(const gui::Image &shot, int row) {
  const int y = 20 + 20 * row;
  int end = -1;
  for (int x = 56; x < 300; ++x)
    if (count_colour(shot, x, y - 12, 1, 20, {0, 0, 0}, 100) > 0) end = x;
  return end;
}

// The legend as drawn: a Greek letter or a Latin-1 letter after the name's first letter widens its
// row by that letter, from the same first letter alone.
TEST(CurveNames, TheLegendShowsGreekAndLatin1Letters) {
  SampleResults sample;
  sample.names = {"S\xCE\xB1", "S", "P\xC3\x9F", "P", "\xCE\xB1\xCE\xB1\xCE\xB1", "[]"};
  sample.colours = {0xff000000, 0x0000ff00, 0x00ff0000, 0xff00ff00, 0x00ffff00, 0x80808000};
  CurveData data = sample.read();
  ASSERT_FALSE(data.error);
  EXPECT_EQ(data.names[0], "S\xCE\xB1");
  auto v = show_viewer(data);
  ASSERT_TRUE(v);
  const gui::Image shot = read_view(*v->widget);
  const int with_alpha = ink_end(shot, 0), s = ink_end(shot, 1);
  const int with_sharp_s = ink_end(shot, 2), p = ink_end(shot, 3);
  const int three_alphas = ink_end(shot, 4), brackets = ink_end(shot, 5);
  ASSERT_GT(s, 58);
  ASSERT_GT(p, 58);
  // Each letter is some pixels wide.
  EXPECT_GT(with_alpha, s + 4);
  EXPECT_GT(with_sharp_s, p + 4);
  EXPECT_GT(three_alphas, brackets + 12);
  // Nothing is drawn beyond the legend's text.
  EXPECT_LT(three_alphas, 58 + 100);
}

}  // namespace
