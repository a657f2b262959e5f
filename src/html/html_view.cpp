/*
 * Draws the laid-out blocks and drives the widget's own scroll bar, link hovering and following,
 * and keyboard and wheel scrolling. scroll_y is the page coordinate shown at the widget's top;
 * keyboard, wheel, link and search scrolling go through scroll_ending, which clamps it to
 * 0..max_scroll and starts a short flash that shows the bar at full strength. Outside a flash the
 * bar fades in with bar_proximity, how near the pointer is to the right edge. draw records
 * first_visible, which hover_link and search take as the start of what is on screen, and lays the
 * page out again after a width change.
 */
#include "html/html_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdint>

#include "html/html_measure.h"
#include "widgets/timers.h"

using namespace html_page;

namespace {

constexpr double kFlashSeconds = 0.5;
// Width of the strip at the right edge over which the bar fades in, and the blend's full weight.
constexpr int kProximityRange = 150;
constexpr int kGrabMargin = 30;  // a press this near the thumb takes hold of it

// colour weighted by p / 150 over the background.
unsigned blend(unsigned colour, unsigned background, int p) {
  // Each colour byte at shifts 8, 16 and 24 is mixed linearly and the low byte stays 0; p = 75
  // gives the midpoint, so 255 over 0 becomes 127.
  unsigned out = 0;
  for (int shift = 8; shift <= 24; shift += 8) {
    const unsigned c = (colour >> shift) & 255;
    const unsigned b = (background >> shift) & 255;
    out |= ((c * p + b * (kProximityRange - p)) / kProximityRange) << shift;
  }
  return out;
}

}  // namespace

HTML::HTML(int x, int y, int w, int h, const char *label)
    : Fl_Widget(x, y, w, h, label), layout_width(w), measure_(&toolkit_measure()) {}

// A pending flash timeout would otherwise later call flash_timeout with a destroyed widget.
HTML::~HTML() { remove_timeout(flash_timeout, this); }

// The pointer is only stored, not owned.
void HTML::set_measure(HtmlMeasure *measure) { measure_ = measure ? measure : &toolkit_measure(); }

void HTML::draw() {
  if (blocks.empty()) return;
  const int height = h();
  // A width different from layout_width means the widget was resized since the last layout.
  if (w() != layout_width) {
    layout(w(), bar_width);
    // The block that was at the top stays there.
    scroll_y = first_visible >= 0 && first_visible < block_count() ? blocks[first_visible]->y : 0;
    if (scroll_y <= 22) scroll_y = 0;
  }
  fl_push_clip(x(), y(), w(), height);
  set_html_colour(background);
  fl_rectf(x(), y(), w(), height);
  fl_font(base_font, base_size);  // pictures drawn before any word hang from the base font

  HtmlPaint paint;
  paint.left = x();
  paint.offset = scroll_y - y();
  paint.text_colour = text_colour;
  // Links follow the same 0.4 dark-page threshold the parser uses.
  paint.link_colour = luminance < 0.4 ? html_rgb(112, 240, 240) : html_rgb(0, 0, 208);
  paint.match_colour = match_colour;
  paint.current_colour = current_match_colour;
  bool first = true;
  for (int i = 0; i < block_count(); ++i) {
    const Block &b = *blocks[i];
    // Drawing stops at the first block whose top is below the view and skips blocks ending above
    // it, which relies on blocks increasing in y.
    if (b.y - b.ascent - scroll_y >= height) break;
    if (b.y + b.descent < scroll_y) continue;
    b.draw(paint);
    // first_visible is the first word or picture drawn, not a breaker or list marker.
    if (first && (b.kind == kBlockWord || b.kind == kBlockImg)) {
      first_visible = i;
      first = false;
    }
  }
  // The bar appears only while flashing or with the pointer near the right edge.
  if (flashing || bar_proximity > 0) draw_scrollbar();
  fl_pop_clip();
}

void HTML::thumb_geometry(int *length, int *position) const {
  // The track is the height minus 8, at least 1, and 64-bit arithmetic keeps h() * track from
  // overflowing; with h 408 and a 2000-pixel page the track is 400, the thumb 81 long, and
  // scroll_y 1000 puts it at 200.
  const std::int64_t track = std::max(h() - 8, 1);
  const std::int64_t page = std::max(page_height, 1);
  *length = static_cast<int>(std::min<std::int64_t>(h() * track / page, INT32_MAX));
  *position = static_cast<int>(scroll_y * track / page);
}

void HTML::draw_scrollbar() {
  const int track = h() - 8;
  if (track <= 0) return;
  const int p = flashing ? kProximityRange : bar_proximity;
  int length = 0, position = 0;
  thumb_geometry(&length, &position);
  // The drawn length is cut to the space left in the track, minus 2, but never below 4.
  const int drawn = std::max(std::min(length, track - position) - 2, 4);
  const int strip_x = x() + w() - bar_width - 3;
  fl_push_clip(strip_x, y() + 4, bar_width, track);
  // A track_colour of 0 leaves the strip undrawn over the background.
  if (track_colour) {
    set_html_colour(blend(track_colour, background, p));
    fl_rectf(strip_x, y() + 4, bar_width, track);
  }
  // Held and inside colours are drawn at full strength; only the outside colour fades with p.
  set_html_colour(strip_state == kStripHeld     ? thumb_colour_grabbed
                  : strip_state == kStripInside ? thumb_colour_inside
                                                : blend(thumb_colour_outside, background, p));
  const int thumb = bar_width - 4;
  const int tx = x() + w() - thumb - 5;
  const int ty = y() + position + 7;
  fl_rectf(tx, ty, thumb, drawn);
  // Discs as wide as the thumb round off both of its ends.
  fl_pie(tx, ty - thumb / 2, thumb, thumb, 0, 360);
  fl_pie(tx, ty + drawn - thumb / 2, thumb, thumb, 0, 360);
  if (drawn < 30) {
    // A short thumb is hard to find: a thin line runs through it.
    const int lx = x() + w() - bar_width / 2 - 4;
    fl_yxline(lx, ty - 30, ty + drawn + 30);
  }
  fl_pop_clip();
}

// 0 when the page fits in the widget.
int HTML::max_scroll() const { return std::max(page_height - h(), 0); }

bool HTML::wholly_visible(const Block &b) const {
  return b.y - b.ascent >= scroll_y && b.y + b.descent <= scroll_y + h();
}

// The old timeout is removed first, so the bar stays lit for kFlashSeconds after the last scroll.
void HTML::scroll_ending() {
  flashing = true;
  remove_timeout(flash_timeout, this);
  add_timeout(kFlashSeconds, flash_timeout, this);
  scroll_y = std::clamp(scroll_y, 0, max_scroll());
  redraw();
}

void HTML::flash_timeout(void *data) {
  HTML *self = static_cast<HTML *>(data);
  self->flashing = false;
  self->redraw();
}

void HTML::clear_flash() { flashing = false; }

void HTML::scroll_to(int to) {
  // A page that fits does not scroll.
  if (page_height <= h()) return;
  scroll_y = to;
  scroll_ending();
}

void HTML::show_block(int index) {
  // The block's baseline lands 40 pixels below the top, then scroll_ending clamps it.
  scroll_y = blocks[index]->y - 40;
  scroll_ending();
}

void HTML::scroll_to_anchor() {
  // The stored block is the current search match's first block.
  if (page_height <= h() || current_match < 0 || current_match >= match_count()) return;
  const int first = matches[current_match].first;
  if (!wholly_visible(*blocks[first])) show_block(first);
}

void HTML::set_scroll_from_pointer(int pointer_y) {
  const std::int64_t track = std::max(h() - 8, 1);
  // The pointer's track position scales to page pixels, so 100 on a 400 track of a 2000 page gives
  // 500, then clamps to 0..page_height - track.
  const std::int64_t to = static_cast<std::int64_t>(pointer_y) * page_height / track;
  scroll_y =
      static_cast<int>(std::clamp<std::int64_t>(to, 0, std::max<std::int64_t>(page_height - track, 0)));
}

void HTML::push_scrollbar(int py) {
  bar_pressed = true;
  thumb_grabbed = true;
  int length = 0, position = 0;
  thumb_geometry(&length, &position);
  const auto near_thumb = [&] {
    return position - kGrabMargin <= py && py <= position + length + kGrabMargin;
  };
  if (near_thumb()) {
    // grab_offset keeps the pointer's distance into the thumb, so a drag moves the thumb with the
    // pointer instead of jumping its top there.
    grab_offset = py - position - 1;
    strip_state = kStripHeld;
    set_scroll_from_pointer(position + 1);
    redraw();
    return;
  }
  // A page towards the pointer.
  grab_offset = py - position - 1 + (py < position ? length : -length);
  const int before = scroll_y;
  set_scroll_from_pointer(py - grab_offset);
  if (scroll_y != before) {
    redraw();
    thumb_geometry(&length, &position);
  }
  if (near_thumb())
    strip_state = kStripHeld;
  else
    thumb_grabbed = false;
}

void HTML::push_in_scrollbar(int button, int px, int py) {
  // Only a button-1 press in the rightmost bar_width pixels reaches the bar.
  if (button == 1 && px >= w() - bar_width) push_scrollbar(py);
}

void HTML::drag_scrollbar(int button, int, int py) {
  if (button != 1 || !thumb_grabbed) return;
  const int before = scroll_y;
  set_scroll_from_pointer(py - grab_offset);
  if (scroll_y != before) redraw();
}

void HTML::follow_link(int button, int px, int py) {
  // A release that ends a bar press follows no link.
  if (bar_pressed) {
    bar_pressed = false;
    thumb_grabbed = false;
    strip_state = kStripOutside;
    redraw();
    return;
  }
  if (button != 1 || hovered_link < 0 || hovered_link >= block_count()) return;
  const Block &link = *blocks[hovered_link];
  if (link.target < 0 || link.target >= block_count()) return;
  const int page_y = py + scroll_y;
  // The release must fall inside the hovered link's box, so pressing a link and releasing
  // elsewhere does nothing.
  if (px < link.x || px >= link.x + link.width || page_y < link.y - link.ascent ||
      page_y > link.y + link.descent)
    return;
  if (page_height <= h()) return;
  // The target block's baseline lands 14 pixels below the top.
  scroll_y = blocks[link.target]->y - 14;
  scroll_ending();
}

void HTML::hover_link(int px, int py) {
  if (first_visible < 0) return;  // nothing drawn yet
  const int before = hovered_link;
  hovered_link = -1;
  // Only blocks from the first drawn one onward are checked, stopping at the first below the view
  // or, for a link, below the pointer.
  for (int i = first_visible; i < block_count(); ++i) {
    const Block &b = *blocks[i];
    const int top = b.y - b.ascent - scroll_y;
    if (top >= h()) break;
    if (!b.is_link || !b.placed) continue;
    if (py < top) break;
    if (px >= b.x && px < b.x + b.width && py <= b.y - scroll_y + b.descent) {
      hovered_link = i;
      break;
    }
  }
  // The cursor changes only when hovering starts or stops.
  if ((before < 0) != (hovered_link < 0) && window())
    window()->cursor(hovered_link >= 0 ? FL_CURSOR_HAND : FL_CURSOR_DEFAULT);
}

int HTML::handle(int event) {
  // Event coordinates relative to the widget's corner.
  const int px = Fl::event_x() - x();
  const int py = Fl::event_y() - y();
  switch (event) {
    case FL_PUSH:
      push_in_scrollbar(Fl::event_button(), px, py);
      return 1;
    case FL_RELEASE:
      follow_link(Fl::event_button(), px, py);
      return 1;
    case FL_DRAG:
      drag_scrollbar(Fl::event_button(), px, py);
      return 1;
    case FL_MOVE:
      strip_state = px >= w() - bar_width ? kStripInside : kStripOutside;
      if (!flashing) {
        // Within 150 pixels of the right edge, proximity rises from 0 to 150; with w 600, px 525
        // gives 75, half strength.
        if (px < w() - kProximityRange) {
          if (bar_proximity > 0) {
            bar_proximity = 0;
            redraw();
          }
        } else {
          bar_proximity = std::min(px - (w() - kProximityRange), kProximityRange);
          redraw();
        }
      } else if (strip_state != flash_strip_state) {
        flash_strip_state = strip_state;
        redraw();
      }
      hover_link(px, py);
      return 1;
    case FL_LEAVE:
      bar_proximity = 0;
      redraw();
      return 1;
    case FL_KEYDOWN:
      switch (Fl::event_key()) {
        case FL_Escape:
          return 0;  // the window closes
        case FL_Home:
          scroll_y = 0;
          break;
        case FL_Up:
          scroll_y -= 20;
          break;
        case FL_Down:
          scroll_y += 20;
          break;
        case FL_Page_Up:
          scroll_y -= h() - 20;
          break;
        case FL_Page_Down:
          scroll_y += h() - 20;
          break;
        case FL_End:
          // End may aim 20 past the bottom; scroll_ending clamps it to max_scroll.
          scroll_y = page_height - h() + 20;
          break;
        default:
          // Other keys are consumed without scrolling.
          return 1;
      }
      scroll_ending();
      return 1;
    case FL_MOUSEWHEEL:
      // Each wheel step scrolls 20 pixels, 80 with Shift.
      scroll_y += (Fl::event_state(FL_SHIFT) ? 80 : 20) * Fl::event_dy();
      scroll_ending();
      return 1;
    case FL_ENTER:
    case FL_FOCUS:
    case FL_UNFOCUS:
    case FL_KEYUP:
      return 1;
    default:
      return 0;
  }
}
