#include <climits>

#include "html/html_measure.h"
#include "html/html_view.h"

using namespace html_page;

void HTML::layout(int width, int bar) {
  layout_width = width;
  const int right = width - 6 - bar;
  measure_->set_font(base_font, base_size);
  const int base_descent = measure_->descent();
  const int a = measure_->height() - base_descent;  // the base font's ascent

  int left = 6;
  int x = left;
  int y = 0;
  int line_ascent = a;
  int line_descent = base_descent;
  int line_top = y - a;
  std::vector<Block *> line;  // the blocks placed on the current line
  int list_depth = 0;
  int center_depth = 0;
  std::vector<int> indentations;

  const auto end_line = [&] {
    if (center_depth > 0) {
      const int shift = (right - left - (x - left)) / 2;
      if (shift > 1)
        for (Block *b : line) b->x += shift;
    }
    y += a + line_descent;
    x = left;
    line.clear();
    line_ascent = a;
    line_descent = base_descent;
  };
  const auto place = [&](Block &b) {
    if (line.empty()) line_top = y - a;
    b.x = x;
    b.y = y;
    b.placed = true;
    x += b.width;
    line.push_back(&b);
    if (b.ascent > line_ascent) {
      // A tall block lowers the whole line so that it fits below the line's top.
      const int lowered = line_top + b.ascent - y;
      for (Block *placed : line) placed->y += lowered;
      y += lowered;
      line_ascent = b.ascent;
    }
    if (b.descent > line_descent) line_descent = b.descent;
  };
  // The blocks that only steer the layout are not placed, but sit where the content after them starts,
  // so that a link to an anchor before them lands there.
  const auto mark = [&](Block &b) {
    b.x = left;
    b.y = y;
    b.placed = false;
  };

  for (auto &owned : blocks) {
    Block &b = *owned;
    if (b.inline_block()) {
      if (x + b.width <= right) {
        place(b);
        continue;
      }
      const int ended_x = x;
      const int ended_y = y;
      end_line();
      if (b.kind == kBlockBlank) {
        b.x = ended_x;
        b.y = ended_y;
        b.placed = false;
      } else {
        place(b);
      }
      continue;
    }
    end_line();
    const bool closing = b.ascent != 0;
    switch (b.kind) {
      case kBlockPreformat:
        b.x = left;
        b.y = y;
        b.placed = true;
        y += b.ascent + b.descent;
        break;
      case kBlockBreaker:
        y += b.ascent;
        mark(b);
        break;
      case kBlockList:
        // An unmatched closing list takes away no indentation it never added.
        if (!closing) {
          left += 40;
          ++list_depth;
        } else if (list_depth > 0) {
          left -= 40;
          --list_depth;
        }
        y -= 4;
        mark(b);
        break;
      case kBlockItem:
        y -= 6;
        mark(b);
        if (!closing) {
          b.x = left - 16;
          b.descent = list_depth;
          b.placed = true;
        }
        break;
      case kBlockCenter:
        if (!closing)
          ++center_depth;
        else if (center_depth > 0)
          --center_depth;
        mark(b);
        break;
      case kBlockBlockQ:
        if (!closing) {
          left += b.width;
          indentations.push_back(b.width);
        } else if (!indentations.empty()) {
          left -= indentations.back();
          indentations.pop_back();
        }
        mark(b);
        break;
      default:
        mark(b);
        break;
    }
    x = left;
  }
  page_height = y - a - line_descent;
  build_plain_text();
}

void HTML::relayout() {
  if (!blocks.empty()) layout(w(), bar_width);
}

void HTML::build_plain_text() {
  plain_text.clear();
  int lowest = INT_MIN;
  // A line feed takes the place of a blank written by a blank or a picture, never of a character of a
  // word's text (a non-breaking space), so that every word stays where its position says.
  std::size_t text_end = 0;
  for (auto &b : blocks) {
    if (b->placed && b->y > lowest) {
      if (lowest != INT_MIN) {
        if (plain_text.size() > text_end && plain_text.back() == ' ')
          plain_text.back() = '\n';
        else
          plain_text += '\n';
      }
      lowest = b->y;
    }
    b->to_text(plain_text);
    if (b->kind == kBlockWord || b->kind == kBlockPreformat) text_end = plain_text.size();
  }
}
