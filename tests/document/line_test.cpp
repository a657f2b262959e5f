// Lines, characters and pictures: layout, hit testing, comparison, copies and drawing on a file.
#include <FL/Fl_Shared_Image.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/drawing.h"
#include "document/font_metrics.h"
#include "document/pdf_device.h"
#include "document/svg_device.h"
#include "label_support.h"
#include "output_checks.h"

using namespace label_test;

namespace {

struct SvgText {
  std::string fill;
  float x, y;
  std::string body;
};

// Draws a line once into an SVG file and answers its text elements and the colours of its polygons.
std::string draw_svg(Line &line, float x, float y, std::vector<SvgText> *texts) {
  test_output::ScratchFolder dir;
  const std::string path = dir.file("label.svg");
  SvgDevice device(400, 200);
  EXPECT_TRUE(device.open(path.c_str()));
  svg_device = &device;
  line.draw(x, y, true);
  svg_device = nullptr;
  EXPECT_TRUE(device.close());
  const std::string svg = test_output::read_file(path);
  // <text style="...fill:#rrggbb;" x="X" y="Y">\nBODY\n
  const std::string fill = "fill:#";
  for (std::size_t at = svg.find("<text "); at != std::string::npos; at = svg.find("<text ", at + 1)) {
    const std::size_t f = svg.find(fill, at) + fill.size();
    const std::size_t x = svg.find(" x=\"", at) + 4;
    const std::size_t y = svg.find(" y=\"", at) + 4;
    const std::size_t body = svg.find(">\n", at) + 2;
    const std::size_t body_end = svg.find('\n', body);
    texts->push_back({svg.substr(f, 6), std::stof(svg.substr(x)), std::stof(svg.substr(y)),
                      svg.substr(body, body_end - body)});
  }
  return svg;
}

TEST(Line, EmptyLineAndLineWithoutChildArray) {
  auto empty = std::make_unique<Line>("", 67, 0);
  EXPECT_EQ(empty->count(), 1);
  EXPECT_EQ(empty->width(), 0.0f);
  const FontMetrics *m = font_metrics(67);
  EXPECT_EQ(empty->ascent(), m->ascent);
  EXPECT_EQ(empty->descent(), m->descent);
  EXPECT_EQ(empty->height(), m->ascent + m->descent);
  std::vector<SvgText> texts;
  const std::string svg = draw_svg(*empty, 10, 50, &texts);
  EXPECT_TRUE(texts.empty());
  EXPECT_EQ(svg.find("<polygon"), std::string::npos);
  Line *no_lines = nullptr;
  EXPECT_EQ(empty->find(0, 0, &no_lines, nullptr, nullptr), nullptr);
  EXPECT_EQ(no_lines, empty.get());  // the box holds the point even though no child does

  Line bare;
  EXPECT_EQ(bare.count(), 0);
  EXPECT_EQ(bare.width(), 0.0f);
  EXPECT_EQ(bare.ascent(), 6);
  EXPECT_EQ(bare.descent(), 6);
  EXPECT_EQ(bare.find(0, 0, nullptr, nullptr, nullptr), nullptr);
  bare.draw(0, 0, true);
  Line copy_of_bare(bare);
  EXPECT_EQ(copy_of_bare.count(), 0);
}

TEST(Line, LayoutPlacesChildrenLeftToRight) {
  auto line = std::make_unique<Line>("Wil", 67, 0);
  const FontMetrics *m = font_metrics(67);
  EXPECT_FLOAT_EQ(line->width(), m->widths['W'] + m->widths['i'] + m->widths['l']);
  EXPECT_EQ(line->child(0)->x, 0.0f);
  EXPECT_FLOAT_EQ(line->child(1)->x, m->widths['W']);
  EXPECT_FLOAT_EQ(line->child(2)->x, m->widths['W'] + m->widths['i']);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(line->child(i)->y, 0.0f);
  // The terminator counts for the height (a bigger font there makes the line taller) but not the width.
  char_at(*line, 3)->set_font(0x105);
  line->set_layout_dirty(false);
  EXPECT_EQ(line->ascent(), m->ascent);  // cached
  line->set_layout_dirty();
  EXPECT_EQ(line->ascent(), font_metrics(0x105)->ascent);
  EXPECT_FLOAT_EQ(line->width(), m->widths['W'] + m->widths['i'] + m->widths['l']);
  line->set_layout_dirty(false);
}

TEST(Line, CachesRecomputeWhenDirtyOrZero) {
  auto line = std::make_unique<Line>("ab", 67, 0);
  const float real = line->width();
  ASSERT_GT(real, 0);
  line->cached_width = 123;
  line->set_layout_dirty(false);
  EXPECT_EQ(line->width(), 123.0f);
  line->set_layout_dirty();
  EXPECT_FLOAT_EQ(line->width(), real);
  line->set_layout_dirty(false);
  // A cached 0 is never trusted.
  line->replace(0, -1, nullptr, 6, 255);
  line->set_layout_dirty(false);
  line->cached_width = 0;
  EXPECT_EQ(line->width(), 0.0f);
  line->replace(0, 0, "xyz", 6, 255);
  line->set_layout_dirty(false);
  EXPECT_GT(line->width(), 0.0f);
}

// A measuring pass answers each size from the cache once measured in it, though the flag stays set;
// the next pass after an edit measures again, and nested passes share the outer one's measures.
TEST(Line, AMeasuringPassMeasuresEachSizeOnce) {
  auto line = std::make_unique<Line>("ab", 67, 0);
  line->set_layout_dirty();
  float first = 0;
  {
    MeasurePass measuring;
    first = line->width();
    ASSERT_GT(first, 0);
    line->cached_width = 123;  // stands for a size that would come out different if measured again
    EXPECT_EQ(line->width(), 123.0f);
    {
      MeasurePass nested;
      EXPECT_EQ(line->width(), 123.0f);
    }
    EXPECT_EQ(line->width(), 123.0f);
    // Sizes not yet asked in this pass are measured, not taken from before the edit.
    line->cached_ascent = 99;
    EXPECT_EQ(line->ascent(), font_metrics(67)->ascent);
  }
  // Out of the pass the set flag measures at every question again.
  EXPECT_FLOAT_EQ(line->width(), first);
  line->replace(2, 2, "cd", 67, 0);
  line->set_layout_dirty();
  {
    MeasurePass measuring;
    const FontMetrics *m = font_metrics(67);
    EXPECT_FLOAT_EQ(line->width(), m->widths['a'] + m->widths['b'] + m->widths['c'] + m->widths['d']);
  }
  line->set_layout_dirty(false);
}

TEST(StdChar, ScriptMetricsAndPlaces) {
  const FontMetrics *m = font_metrics(6);
  const FontMetrics *s = font_metrics(script_font(6));
  auto plain = read_label("<6F>x");
  auto sup = read_label("<6F>x^{2}");
  auto sub = read_label("<6F>x_{2}");
  auto both = read_label("<6F>x_{i}^{22}");
  StdChar *p = char_at(*plain, 0);
  StdChar *u = char_at(*sup, 0);
  StdChar *d = char_at(*sub, 0);
  StdChar *b = char_at(*both, 0);
  EXPECT_FLOAT_EQ(p->width(), m->widths['x']);
  EXPECT_EQ(p->ascent(), m->ascent);
  EXPECT_EQ(p->descent(), m->descent);
  // Computing the width is what places the scripts.
  u->width();
  d->width();
  // A superscript raises the ascent by its own ascent - 7 and sits 7 below the glyph's top.
  EXPECT_EQ(u->ascent(), m->ascent + s->ascent - 7);
  EXPECT_FLOAT_EQ(u->superscript->x, m->widths['x'] + 1);
  EXPECT_EQ(u->superscript->y, static_cast<float>(7 - m->ascent));
  EXPECT_FLOAT_EQ(u->width(), m->widths['x'] + s->widths['2'] + 1);
  // A subscript lowers the descent only when its height exceeds 8 plus the glyph's descent.
  EXPECT_EQ(d->subscript->y, static_cast<float>(s->ascent - 8));
  EXPECT_EQ(d->descent(), std::max(m->descent, s->ascent + s->descent - 8));
  // Both scripts: the glyph, the wider script and 1.
  EXPECT_FLOAT_EQ(b->width(), m->widths['x'] + s->widths['2'] * 2 + 1);
  EXPECT_EQ(b->height(), b->ascent() + b->descent());
  // The terminator is measured as the letter n.
  EXPECT_FLOAT_EQ(char_at(*plain, 1)->width(), m->widths['n']);
}

TEST(StdChar, SeparatorsAndEquality) {
  auto line = read_label("a \t[P0 1 1 x.png]{g}");
  EXPECT_FALSE(line->child(0)->is_separator());
  EXPECT_TRUE(line->child(1)->is_separator());
  EXPECT_FALSE(read_label("\\\t")->child(0)->is_separator());
  EXPECT_TRUE(line->child(2)->is_separator());  // picture
  EXPECT_TRUE(line->child(3)->is_separator());  // group
  // Same characters, one with a subscript (even an empty one): not equal.
  auto a = read_label("ab");
  auto b = read_label("a_{}b");
  auto c = read_label("a_{x}b");
  auto d = read_label("a_{x}b");
  EXPECT_FALSE(a->equals(b.get()));
  EXPECT_FALSE(b->equals(a.get()));
  EXPECT_FALSE(b->equals(c.get()));
  EXPECT_TRUE(c->equals(d.get()));
  EXPECT_FALSE(a->equals(read_label("abc").get()));
  EXPECT_FALSE(a->equals(char_at(*a, 0)));
  // Pictures compare by file, alignment and size.
  auto p1 = read_label("[P1 40 30 x.png]");
  EXPECT_TRUE(p1->equals(read_label("[P1 40 30 x.png]").get()));
  EXPECT_FALSE(p1->equals(read_label("[P2 40 30 x.png]").get()));
  EXPECT_FALSE(p1->equals(read_label("[P1 40 30 y.png]").get()));
}

TEST(Line, FindDescendsToTheInnermostItem) {
  auto line = read_label("ab_{cd}e");
  line->x = 10;
  line->y = 40;
  line->draw(0, 0, false);
  StdChar *a = char_at(*line, 0);
  StdChar *b = char_at(*line, 1);
  Line *out = nullptr;
  float x_out = -1;
  EXPECT_EQ(line->find(12, 38, &out, nullptr, &x_out), a);
  EXPECT_EQ(out, line.get());
  EXPECT_FLOAT_EQ(x_out, 2);
  // Into the subscript of b.
  Line *sub = b->subscript.get();
  const float sub_left = 10 + b->x + sub->x;
  const float sub_base = 40 + sub->y;
  out = nullptr;
  Char *hit = line->find(sub_left + 1, sub_base - 1, &out, nullptr, &x_out);
  EXPECT_EQ(hit, sub->child(0));
  EXPECT_EQ(out, sub);
  // Just right of the last character: nothing, but the line is reported.
  out = nullptr;
  EXPECT_EQ(line->find(10 + line->width(), 38, &out, nullptr, nullptr), nullptr);
  EXPECT_EQ(out, line.get());
  // Outside the box: nothing at all.
  out = nullptr;
  EXPECT_EQ(line->find(9, 38, &out, nullptr, nullptr), nullptr);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(line->find(12, 40 + line->descent() + 1, &out, nullptr, nullptr), nullptr);
}

TEST(Line, CopiesAreDeepButShareTheirPictures) {
  auto line = read_label("a_{x}[P0 30 20 none.png]");
  line->frame = 1;
  line->select_anchor = 0;
  auto copy = std::unique_ptr<Line>(static_cast<Line *>(line->clone(nullptr)));
  EXPECT_TRUE(copy->equals(line.get()));
  EXPECT_EQ(copy->frame, 0);
  EXPECT_EQ(copy->select_anchor, -1);
  EXPECT_NE(copy->child(0), line->child(0));
  StdChar *a = char_at(*copy, 0);
  EXPECT_EQ(a->parent, copy.get());
  EXPECT_EQ(a->subscript->parent, a);
  EXPECT_NE(a->subscript.get(), char_at(*line, 0)->subscript.get());
  Picture *picture = static_cast<Picture *>(line->child(1));
  EXPECT_EQ(copy->child(1), picture);
  EXPECT_EQ(picture->holders(), 2);
  // The picture outlives the first holder, and no longer points back to it.
  EXPECT_EQ(picture->parent, line.get());
  line.reset();
  EXPECT_EQ(picture->holders(), 1);
  EXPECT_EQ(picture->parent, nullptr);
  EXPECT_EQ(picture->path, "none.png");
  EXPECT_EQ(native(*copy), "{[Ea{<66F>x}-][P0 30 20 none.png]}");
}

TEST(Line, FogReachesEveryCharacterAndScriptButNotTheTerminator) {
  auto line = read_label("a_{b}c");
  line->set_foggy(true);
  EXPECT_TRUE(line->foggy);
  EXPECT_TRUE(char_at(*line, 0)->foggy);
  EXPECT_TRUE(char_at(*char_at(*line, 0)->subscript, 0)->foggy);
  EXPECT_TRUE(char_at(*line, 1)->foggy);
  EXPECT_FALSE(char_at(*line, 2)->foggy);
  Line bare;
  bare.set_foggy(true);
  EXPECT_FALSE(bare.foggy);
}

TEST(Picture, AlignmentMetricsAndHitArea) {
  Picture *p = new Picture("missing.png", 67, 0, 40, 30);
  CharPtr hold(p);
  EXPECT_EQ(p->ascent(), 30);
  EXPECT_EQ(p->descent(), 0);
  // Bottom: the box above the baseline.
  EXPECT_EQ(p->find(0, -30, nullptr, nullptr, nullptr), p);
  EXPECT_EQ(p->find(39.5f, -0.5f, nullptr, nullptr, nullptr), p);
  EXPECT_EQ(p->find(0, 0, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(p->find(40, -10, nullptr, nullptr, nullptr), nullptr);
  p->set_align(align_top);
  EXPECT_EQ(p->ascent(), 0);
  EXPECT_EQ(p->descent(), 30);
  EXPECT_EQ(p->find(5, 0, nullptr, nullptr, nullptr), p);
  EXPECT_EQ(p->find(5, -1, nullptr, nullptr, nullptr), nullptr);
  p->set_align(7);  // anything else is the centre
  EXPECT_EQ(p->align, align_centre);
  EXPECT_EQ(p->ascent(), 15);
  EXPECT_EQ(p->descent(), 15);
  float x_out = 0;
  EXPECT_EQ(p->find(5, -15, nullptr, nullptr, &x_out), p);
  EXPECT_EQ(x_out, 5.0f);
  EXPECT_EQ(p->find(5, 15, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(p->clone(nullptr), p);
  EXPECT_EQ(p->holders(), 2);
  p->release();
  // Nonsense sizes from a text are brought into range instead of travelling on.
  auto line = read_label("[P0 1e999 -5 q.png][P2 0 1e+12 q.png]");
  EXPECT_EQ(line->child(0)->width(), 0.0f);
  EXPECT_EQ(native(*line), "{[P0 0 0 q.png][P2 0 1000000 q.png]}");
  EXPECT_EQ(line->height(),
            1000000 + char_at(*line, 2)->ascent());  // the picture hangs below, the terminator stands above
}

TEST(LineDrawing, OnAFileAPlainLabelIsOneTextRunAndAMixedOneGoesCharacterByCharacter) {
  auto plain = read_label("<3C>Abc");
  plain->x = 5;
  std::vector<SvgText> texts;
  draw_svg(*plain, 10, 50, &texts);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].body, "Abc");
  EXPECT_EQ(texts[0].fill, "ffff00");
  EXPECT_FLOAT_EQ(texts[0].x, 15);
  EXPECT_FLOAT_EQ(texts[0].y, 50);
  // One character in another colour: each character is its own text at the layout's place, which is
  // where the run put it.
  auto mixed = read_label("<3C>A<4C>b<3C>c");
  mixed->x = 5;
  mixed->draw(0, 0, false);
  texts.clear();
  draw_svg(*mixed, 10, 50, &texts);
  ASSERT_EQ(texts.size(), 3u);
  const FontMetrics *m = font_metrics(67);
  EXPECT_EQ(texts[1].fill, "0000ff");
  EXPECT_FLOAT_EQ(texts[0].x, 15);
  EXPECT_FLOAT_EQ(texts[1].x, 15 + m->widths['A']);
  EXPECT_FLOAT_EQ(texts[2].x, 15 + m->widths['A'] + m->widths['b']);
  // A selected character also breaks the run; on a file the selection shows as a red box.
  auto selected = read_label("xyz");
  selected->child(1)->set_selected(true);
  texts.clear();
  const std::string svg = draw_svg(*selected, 0, 50, &texts);
  EXPECT_EQ(texts.size(), 3u);
  EXPECT_NE(svg.find("fill:#ff0000"), std::string::npos);
}

TEST(LineDrawing, FoggyCharactersAreLightenedUnlessSelected) {
  auto line = read_label("<4C>ab");
  char_at(*line, 0)->foggy = 1;
  char_at(*line, 1)->foggy = 1;
  char_at(*line, 1)->set_selected(true);
  std::vector<SvgText> texts;
  draw_svg(*line, 0, 50, &texts);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].fill, "c8c8ff");  // blue lightened by 200
  EXPECT_EQ(texts[1].fill, "0000ff");  // selected: its own colour on the selection box
}

TEST(LineDrawing, ScriptsAreDrawnAtTheirPlaces) {
  auto line = read_label("<6F>x^{2}");
  std::vector<SvgText> texts;
  draw_svg(*line, 0, 50, &texts);
  ASSERT_EQ(texts.size(), 2u);
  const FontMetrics *m = font_metrics(6);
  EXPECT_EQ(texts[1].body, "2");
  EXPECT_FLOAT_EQ(texts[1].x, m->widths['x'] + 1);
  EXPECT_FLOAT_EQ(texts[1].y, 50 + 7 - m->ascent);
}

TEST(Picture, ImagesGoWithTheirLastPicture) {
  // Neither placeholders nor released images stay behind in the toolkit's image cache.
  { auto warm = read_label("[P0 1 1 none.png]"); }
  const int before = Fl_Shared_Image::num_images();
  {
    auto missing = read_label("[P0 5 5 none.png][P1 6 6 none2.png]");
    auto real = read_label("[P0 1 1 " + test_data("label_picture.png") + "][P0 1 1 " +
                           test_data("label_picture.png") + "]");
    EXPECT_EQ(static_cast<Picture *>(missing->child(0))->placeholder,
              static_cast<Picture *>(missing->child(1))->placeholder);
    EXPECT_EQ(static_cast<Picture *>(real->child(0))->image, static_cast<Picture *>(real->child(1))->image);
    EXPECT_EQ(Fl_Shared_Image::num_images(), before + 1);
  }
  EXPECT_EQ(Fl_Shared_Image::num_images(), before);
}

TEST(LineDrawing, PicturesInFiles) {
  test_output::ScratchFolder dir;
  // An SVG picture cannot be read by this toolkit version: it shows the placeholder.
  const std::string svg_picture = dir.file("drawn.svg");
  {
    std::FILE *f = std::fopen(svg_picture.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>\n", f);
    std::fclose(f);
  }
  auto svg = read_label("[P0 30 20 " + svg_picture + "]");
  Picture *vector_picture = static_cast<Picture *>(svg->child(0));
  EXPECT_EQ(vector_picture->image, nullptr);
  EXPECT_NE(vector_picture->placeholder, nullptr);
  EXPECT_EQ(vector_picture->width(), 30.0f);
  // In a PDF file a readable picture is embedded at its place and size; a missing one leaves its box
  // empty.
  auto label = read_label("a[P0 99 99 " + test_data("label_picture.png") + "][P1 40 30 missing.png]b");
  label->draw(0, 0, false);
  const std::string pdf = dir.file("label.pdf");
  {
    PdfDevice device(200, 100);
    ASSERT_TRUE(device.open(pdf.c_str()));
    pdf_device = &device;
    label->draw(10, 50, true);
    pdf_device = nullptr;
    ASSERT_TRUE(device.save());
  }
  std::string list;
  ASSERT_EQ(test_output::run("pdfimages -list " + test_output::quote(pdf), &list), 0) << list;
  // The header, its rule and one image of 20 x 10.
  int lines = 0;
  for (char c : list) lines += c == '\n';
  EXPECT_EQ(lines, 3) << list;
  EXPECT_NE(list.find("   20    10 "), std::string::npos) << list;
  // Nothing of a picture goes into an SVG file.
  std::vector<SvgText> texts;
  const std::string drawn = draw_svg(*label, 10, 50, &texts);
  EXPECT_EQ(drawn.find("image"), std::string::npos);
  EXPECT_EQ(texts.size(), 2u);
}

}  // namespace
