/*
 * Layout blocks that measure themselves when built, through an HtmlMeasure, and draw themselves
 * through the toolkit once the layout has given them x, a baseline y and the placed flag. Widths,
 * ascents and descents set here are what the layout uses to break lines and stack them. Word and
 * Blank paint a search-match rectangle behind themselves and underline links. Preformat keeps a
 * multi-line text in one block. Item reads the list depth that the layout stores in its descent.
 */
#include "html/html_block.h"

#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdio>

#include "html/html_measure.h"
#include "html/html_pictures.h"

using namespace html_page;

// Takes the red, green and blue bytes from the top three bytes of the packed colour and ignores
// the low byte. For example, html_rgb(0, 0, 208) gives 208 in the blue channel.
void set_html_colour(unsigned colour) { fl_color(colour >> 24, (colour >> 16) & 255, (colour >> 8) & 255); }

namespace {

void underline(int x, int y, int w) {
  // Draws the line three pixels below the baseline and ends it at x + w - 1, so it covers exactly
  // w pixels. A zero width draws nothing.
  if (w > 0) fl_xyline(x, y + 3, x + w - 1);
}

}  // namespace

Word::Word(BlockKind k, std::string t, int f, int s, unsigned c)
    : Block(k), text(std::move(t)), font(f), size(s), colour(c) {}

Word::Word(std::string t, int f, int s, unsigned c, HtmlMeasure &measure)
    : Word(kBlockWord, std::move(t), f, s, c) {
  // The font has to be set before the measure is asked for width and descent, because it reports
  // on its current font.
  measure.set_font(font, size);
  width = measure.width(text.data(), length());
  descent = measure.descent();
  ascent = measure.height() - descent;
}

void Word::draw(const HtmlPaint &paint) const {
  const int dx = x + paint.left;
  const int dy = y - paint.offset;
  fl_font(font, size);
  if (has_match()) {
    // Clamping keeps the highlighted range inside the text with end never before start. For
    // example, a match from 3 to 10 on a 5-character word paints characters 3 to 5.
    const int start = std::clamp(match_start, 0, length());
    const int end = std::clamp(match_end, start, length());
    const int before = static_cast<int>(fl_width(text.data(), start));
    const int inside = static_cast<int>(fl_width(text.data() + start, end - start));
    set_html_colour(is_current ? paint.current_colour : paint.match_colour);
    // The rectangle spans from the top of the ascent to the bottom of the descent, one pixel wider
    // than the matched text.
    fl_rectf(dx + before, dy - ascent, inside + 1, ascent + descent);
  }
  // A link in the page's own text colour takes the link colour; one with a colour of its own keeps it.
  set_html_colour(is_link && colour == paint.text_colour ? paint.link_colour : colour);
  fl_draw(text.data(), length(), dx, dy);
  if (is_link) underline(dx, dy, width);
}

void Word::to_text(std::string &plain) {
  // Records the plain-text offset before appending, so it points at the word's first character.
  text_position = static_cast<int>(plain.size());
  plain += text;
}

Preformat::Preformat(std::string t, int f, int s, unsigned c, HtmlMeasure &measure)
    : Word(kBlockPreformat, std::move(t), kHtmlCourier | (f & (kHtmlBoldBit | kHtmlItalicBit)), s, c) {
  measure.set_font(font, size);
  const int line_height = measure.height();
  const int font_descent = measure.descent();
  int line_feeds = 0;
  std::size_t start = 0;
  // The block's width is its widest line: the whole text measured on one line would count every line.
  for (;;) {
    // The min turns a missing line feed into the text's end, so the last line is measured even
    // without a trailing line feed.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    width = std::max(width, measure.width(text.data() + start, static_cast<int>(end - start)));
    if (end == text.size()) break;
    ++line_feeds;
    start = end + 1;
  }
  ascent = line_height - font_descent;
  // For three lines (two feeds) with a line height of 17 and a descent of 4: ascent is 13 and
  // descent is 30.
  descent = line_feeds * line_height - font_descent;
}

void Preformat::draw(const HtmlPaint &paint) const {
  fl_font(font, size);
  set_html_colour(colour);
  // The line step is taken after fl_font so it matches the font being drawn.
  const int line_height = fl_height();
  int dy = y - paint.offset;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    fl_draw(text.data() + start, static_cast<int>(end - start), x + paint.left, dy);
    if (end == text.size()) break;
    start = end + 1;
    dy += line_height;
  }
}

Img::Img(const std::string &src, int offset) : Block(kBlockImg) {
  // Backslash is searched first and slash only when there is none, so "pics/a.png" gives "a.png".
  std::size_t cut = src.rfind('\\');
  if (cut == std::string::npos) cut = src.rfind('/');
  const std::string name = cut == std::string::npos ? src : src.substr(cut + 1);
  // A negative lookup result falls back to picture 0.
  picture = std::max(manual_picture_index(name), 0);
  image = manual_picture_image(picture);
  if (!image) {
    // Without an image, width and ascent stay 0, so the block takes no room and draws nothing.
    picture = -1;
    return;
  }
  width = image->w();
  ascent = image->h() + offset;
}

void Img::draw(const HtmlPaint &paint) const {
  if (!image) return;
  // Pictures no higher than two text lines hang from the line's text top.
  const int a = fl_height() - fl_descent();
  const int dy = y - paint.offset;
  // With a text ascent of 13, a picture of ascent 20 starts at the text top and reaches below the
  // baseline. One of ascent 40 rests on the baseline.
  const int top = ascent > 2 * a ? dy - ascent : dy - a;
  image->draw(x + paint.left, top);
}

Blank::Blank(int font, int size, HtmlMeasure &measure) : Block(kBlockBlank) {
  measure.set_font(font, size);
  width = measure.width(" ", 1);
  descent = measure.descent();
  ascent = measure.height() - descent;
}

void Blank::draw(const HtmlPaint &paint) const {
  // A blank dropped at a line break draws neither highlight nor underline.
  if (!placed) return;
  const int dx = x + paint.left;
  const int dy = y - paint.offset;
  if (has_match()) {
    set_html_colour(is_current ? paint.current_colour : paint.match_colour);
    fl_rectf(dx, dy - ascent, width, ascent + descent);
  }
  if (is_link) {
    set_html_colour(paint.link_colour);
    underline(dx, dy, width);
  }
}

void Item::draw(const HtmlPaint &paint) const {
  if (ascent) return;  // a closing item
  set_html_colour(paint.text_colour);
  int dx = x + paint.left;
  const int dy = y - paint.offset;
  // Numbered items draw "n)" in Times 14. From 10 on, the label moves left by one digit's width.
  if (number > 0) {
    fl_font(FL_TIMES, 14);
    char text[16];
    std::snprintf(text, sizeof text, "%d)", number);
    if (number >= 10) dx -= static_cast<int>(fl_width("1"));
    fl_draw(text, dx, dy);
    return;
  }
  const int depth = descent;
  // Depth 0 or 1 and depth 2 each get their own glyph and size; deeper lists draw a dot.
  if (depth <= 1) {
    fl_font(FL_COURIER, 20);
    fl_draw("\xE2\x80\xA2", dx, dy);
  } else if (depth == 2) {
    fl_font(FL_COURIER, 16);
    fl_draw("\xE2\x80\xA3", dx, dy);
  } else {
    fl_font(FL_COURIER, 20);
    fl_draw(".", dx, dy);
  }
}
