// The canvas's own scroll bars: translucent capsule thumbs along the right and bottom edges, shown
// near the pointer or after a scroll, and their presses, drags and fade.
#include <FL/gl.h>

#include <algorithm>
#include <cmath>

#include "document/drawing.h"
#include "document/network.h"
#include "editor/canvas/bio_network.h"
#include "widgets/timers.h"

namespace {

// One axis of the view: the window length along it, the network's extent and the view origin.
struct BarAxis {
  double track;   // T: window length less the other bar's strip
  double extent;  // the network's width or height (whole units)
  double origin;  // the view origin along the axis
  double zoom;
  // Thumb length and top, in pixels of track.
  double length() const { return track * track / (zoom * extent); }
  // Origin -200 with track 500 and extent 1000 gives a top of 100 px.
  double top() const { return -origin * track / extent; }
};

// Read afresh on each call, so resizes, zoom and scrolls are always seen; the track is the window
// side less bar_width, the strip the crossing bar takes.
BarAxis axis_of(BioNetwork &canvas, bool vertical) {
  Network &net = *canvas.network;
  const int b = canvas.bar_width;
  if (vertical)
    return {static_cast<double>(canvas.h() - b), static_cast<double>(net.height()), net.y, canvas.zoom};
  return {static_cast<double>(canvas.w() - b), static_cast<double>(static_cast<int>(net.width())), net.x,
          canvas.zoom};
}

}  // namespace

void BioNetwork::draw_vscrollbar() { draw_scrollbar(true); }
void BioNetwork::draw_hscrollbar() { draw_scrollbar(false); }

// Also refreshes bar.hidden, which the press, drag and hover code read.
void BioNetwork::draw_scrollbar(bool vertical) {
  ScrollBarState &bar = vertical ? vbar : hbar;
  const BarAxis a = axis_of(*this, vertical);
  // For example extent 400 at zoom 1 in a 500 px track hides the bar.
  bar.hidden = a.extent * a.zoom <= a.track;
  if (bar.hidden) return;
  const int glow = vertical ? vbar_glow : hbar_glow;
  // Unless bars are pinned visible, a bar shows only while fading or while the pointer's glow is
  // above zero.
  if (!bars_always_visible && !fading && glow == 0) return;
  const int t = static_cast<int>(a.track);
  const int length = static_cast<int>(a.length());
  const int top = static_cast<int>(a.top());
  int drawn;
  // Past the track end the thumb is cut there, less 3 (t 500, top 400 and length 150 give 97);
  // otherwise it loses 3 px, but never drops below 3.
  if (length > t - top)
    drawn = t - top - 3;
  else
    drawn = length <= 3 ? 3 : length - 3;
  const int b = bar_width;
  const std::uint8_t opacity = static_cast<std::uint8_t>(std::clamp(fading ? fade_level : glow, 0, 255));
  const float fw = static_cast<float>(w()), fh = static_cast<float>(h()), fb = static_cast<float>(b);
  if (vertical)
    push_clip(fw - fb, 0, fb, static_cast<float>(t));
  else
    push_clip(0, fh - fb - 1, static_cast<float>(t), fb);
  if (bar_track_colour) {
    gl_color_alpha(bar_track_colour << 8, opacity);
    if (vertical)
      fill_rect(fw - fb, 0, fb, static_cast<float>(t));
    else
      fill_rect(0, fh - fb - 1, static_cast<float>(t), fb);
  }
  // State 1 (pointer off the strip) uses the glow colour at the fade or glow opacity; states 0 and
  // 2 use the hover and drag colours.
  if (bar.state == 1)
    gl_color_alpha(bar_glow_colour, opacity);
  else
    set_color(bar.state == 0 ? bar_hover_colour : bar_drag_colour);
  set_line_style(1, false);
  const float p = static_cast<float>(top), d = static_cast<float>(drawn);
  if (vertical)
    fill_vertical_capsule(fw - fb + 2, p + 3, fb - 4, d);
  else
    fill_horizontal_capsule(p + 3, fh - fb + 1, d, fb - 4);
  // The line runs from 30 px before the capsule's start to 30 px past its end, the same margin
  // push_scrollbar adds around a short thumb.
  if (drawn < 30) {
    // A guide line along the bar, so that a short thumb can still be found.
    const float centre = static_cast<float>(b / 2);
    if (vertical)
      gl_line(fw - fb + centre, p - 27, fw - fb + centre, p + d + 33);
    else
      gl_line(p - 27, fh - fb - 1 + centre, p + d + 33, fh - fb - 1 + centre);
  }
  pop_clip();
}

void BioNetwork::drag_vscrollbar(int y) { drag_scrollbar(true, y); }
void BioNetwork::drag_hscrollbar(int x) { drag_scrollbar(false, x); }

void BioNetwork::drag_scrollbar(bool vertical, int position) {
  ScrollBarState &bar = vertical ? vbar : hbar;
  if (bar.hidden) return;
  const BarAxis a = axis_of(*this, vertical);
  if (a.extent <= 0 || a.track <= 0) return;
  // Pointer position less the grab offset, turned from track pixels into network units and
  // truncated: track 500, extent 1000, position 300 and offset 50 give q 500.
  double q = std::trunc((position - bar.grab_offset) * a.extent / a.track);
  // Clamped between 0 and the place where the thumb's end meets the track's: with a thumb length
  // of 250 there, q 700 becomes 500.
  if (q < 0)
    q = 0;
  else if (a.track * q / a.extent + a.length() > a.track)
    q = std::trunc((a.track - a.length()) * a.extent / a.track);
  float &origin = vertical ? network->y : network->x;
  if (static_cast<double>(-origin) == q) return;
  origin = static_cast<float>(-q);
  redraw();
}

void BioNetwork::push_vscrollbar(int x, int y) {
  if (x < w() - bar_width || vbar.hidden) return;
  push_scrollbar(true, x, y);
}

void BioNetwork::push_hscrollbar(int x, int y) {
  if (y < h() - bar_width || hbar.hidden) return;
  push_scrollbar(false, x, y);
}

void BioNetwork::push_scrollbar(bool vertical, int x, int y) {
  ScrollBarState &bar = vertical ? vbar : hbar;
  const BarAxis a = axis_of(*this, vertical);
  if (a.extent <= 0) return;
  const double length = a.length(), top = a.top();
  double from = top, to = top + length;
  // Short thumbs get the guide line's 30 px margin on each side.
  if (length < 30) {
    from -= 30;
    to += 30;
  }
  const int at = vertical ? y : x;
  bar.pressed = 1;
  if (at < from || at > to) {
    // A page jump: the thumb moves one length towards the press and is not grabbed.
    const double offset = at < from ? at - top - 1 + length : at - top - 1 - length;
    bar.grab_offset = static_cast<std::int32_t>(offset);
    drag_scrollbar(vertical, at);
    return;
  }
  bar.grabbed = 1;
  bar.state = 2;
  bar.grab_offset = static_cast<std::int32_t>(at - top - 1);
  scrollbar_drag = 1;
  if (!vertical && vbar.grabbed)
    drag_vscrollbar(y);
  else
    drag_scrollbar(vertical, at);
  redraw();
}

// True when either bar had been pressed.
bool BioNetwork::release_scrollbars() {
  bool released = false;
  for (ScrollBarState *bar : {&vbar, &hbar}) {
    if (!bar->pressed) continue;
    bar->grabbed = 0;
    bar->pressed = 0;
    bar->state = 1;
    released = true;
  }
  if (released) redraw();
  return released;
}

void BioNetwork::scrollbar_hover(int px, int py) {
  const int b = bar_width;
  if (!vbar.hidden) {
    vbar.state = px < w() - b ? 1 : 0;
    if (!bars_always_visible && !fading) {
      if (px >= w() - 255) {
        // Glow is the distance into a 255 px zone at the right edge: window width 800 and px 700
        // give 155.
        vbar_glow = std::min(px - (w() - 255), 255);
        redraw_overlays();
      } else if (vbar_glow > 0) {
        vbar_glow = 0;
        redraw_overlays();
      }
    } else if (vbar.state != vbar.last_state) {
      vbar.last_state = vbar.state;
      redraw_overlays();
    }
  }
  if (!hbar.hidden) {
    hbar.state = py < h() - b ? 1 : 0;
    // Unlike the vertical glow, this one follows the pointer during a fade too.
    if (!bars_always_visible) {
      if (py >= h() - 255) {
        hbar_glow = std::min(py - (h() - 255), 255);
        redraw_overlays();
      } else if (hbar_glow > 0) {
        hbar_glow = 0;
        redraw_overlays();
      }
    } else if (hbar.state != hbar.last_state) {
      hbar.last_state = hbar.state;
      redraw_overlays();
    }
  }
}

void BioNetwork::scrollbar_leave() {
  if (bars_always_visible) {
    vbar.state = hbar.state = 1;
  } else {
    vbar_glow = hbar_glow = 0;
  }
  redraw_overlays();
}

void BioNetwork::start_fade() {
  if (bars_always_visible) return;
  fading = 1;
  fade_level = 255;
  // Removing any pending tick first makes a new scroll restart the 0.5 s wait rather than add a
  // second timer.
  remove_timeout(fade_timeout, this);
  add_timeout(0.5, fade_timeout, this);
}

void BioNetwork::fade_timeout(void *data) {
  auto *canvas = static_cast<BioNetwork *>(data);
  // 25 comes off each tick: from 255 it takes 11 ticks, 0.05 s apart after the first, to reach -20
  // and end the fade.
  canvas->fade_level -= 25;
  if (canvas->fade_level > 0) {
    remove_timeout(fade_timeout, canvas);
    repeat_timeout(0.05, fade_timeout, canvas);
  } else {
    canvas->fading = 0;
  }
  canvas->redraw_overlays();
}
