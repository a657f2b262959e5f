// The canvas's own scroll bars: when they exist, their thumb, glow and fade, paging and dragging,
// and short thumbs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/drawing.h"
#include "document/network.h"
#include "harness.h"
#include "widgets/timers.h"

using canvas_test::CanvasWindow;
using canvas_test::WorkFolder;

namespace {

// A network whose extent is one compartment from the origin: w units wide, h tall.
void size_network(BioNetwork &canvas, float w, float h) {
  Network &net = *canvas.network;
  net.add_compartment(kCompartRectangle, 0, 0, w, h);
  net.set_layout_dirty();
  net.draw(0, 0, false);
  net.x = net.y = 0;
}

struct Bars {
  // A grab of a thumb sets the drawing layer's drag flag, which only a pointer release clears.
  test_support::FlagGuard<std::uint8_t> drag{scrollbar_drag};
  WorkFolder folder;
  CanvasWindow win;
  Bars(int w, int h, float nw, float nh, float zoom) : win(w, h) {
    size_network(canvas(), nw, nh);
    canvas().zoom = zoom;
    canvas().show_boundary = 0;
    win.show();
    repaint();
  }
  BioNetwork &canvas() { return win.canvas(); }
  gui::Image repaint() { return canvas_test::repaint(canvas()); }
  // The vertical thumb's top in pixels of track.
  int thumb_top() {
    const double t = canvas().h() - canvas().bar_width;
    return static_cast<int>(-canvas().network->y * t / canvas().network->height());
  }
};

// The rows of a window column in the given colour.
std::vector<int> rows_in(const gui::Image &shot, int x, std::vector<int> rgb, int tolerance = 40) {
  std::vector<int> rows;
  for (int y = 0; y < shot.h; ++y) {
    const std::vector<int> p = shot.at(x, y);
    if (std::abs(p[0] - rgb[0]) + std::abs(p[1] - rgb[1]) + std::abs(p[2] - rgb[2]) <= tolerance)
      rows.push_back(y);
  }
  return rows;
}

TEST(CanvasScrollbars, ABarExistsOnlyWhereTheNetworkDoesNotFit) {
  ASSERT_TRUE(gui::open_display());
  // 300 units tall in a window 604 pixels high, track 592.
  Bars bars(1031, 604, 200, 300, 1);
  BioNetwork &canvas = bars.canvas();
  ASSERT_EQ(canvas.network->height(), 300);
  EXPECT_TRUE(canvas.vbar.hidden);
  EXPECT_TRUE(canvas.hbar.hidden);
  canvas.zoom = 2;  // 600 > 592
  canvas.bars_always_visible = 1;
  canvas.vbar_glow = canvas.hbar_glow = 255;  // as the first repaint of such a canvas sets them
  canvas.network->y = 0;
  gui::Image shot = bars.repaint();
  EXPECT_FALSE(canvas.vbar.hidden);
  EXPECT_TRUE(canvas.hbar.hidden);  // 400 < 1019
  // The thumb: 592² / 600 = 584 pixels long from the top, drawn 3 pixels in and 3 shorter.
  const std::vector<int> thumb = rows_in(shot, canvas.w() - canvas.bar_width / 2, {0xF0, 0x10, 0x10});
  ASSERT_FALSE(thumb.empty());
  EXPECT_NEAR(thumb.front(), 3, 1);
  EXPECT_NEAR(thumb.back() - thumb.front() + 1, 584 - 3, 2);
  // A press in a hidden bar's strip is not the bar's.
  canvas.push_hscrollbar(500, canvas.h() - 3);
  EXPECT_FALSE(canvas.hbar.pressed);
}

TEST(CanvasScrollbars, GlowGrowsTowardsTheEdge) {
  ASSERT_TRUE(gui::open_display());
  Bars bars(800, 600, 3000, 3000, 1);
  BioNetwork &canvas = bars.canvas();
  ASSERT_FALSE(canvas.vbar.hidden);
  ASSERT_FALSE(canvas.hbar.hidden);
  const int w = canvas.w(), h = canvas.h();
  canvas.scrollbar_hover(w - 100, 10);
  EXPECT_EQ(canvas.vbar_glow, 155);
  EXPECT_EQ(canvas.hbar_glow, 0);
  EXPECT_EQ(canvas.vbar.state, 1);
  canvas.scrollbar_hover(w - 5, h - 40);
  EXPECT_EQ(canvas.vbar_glow, 250);
  EXPECT_EQ(canvas.hbar_glow, 215);
  EXPECT_EQ(canvas.vbar.state, 0);  // in the strip
  canvas.scrollbar_hover(w - 300, 10);
  EXPECT_EQ(canvas.vbar_glow, 0);
  canvas.scrollbar_hover(w - 1, h - 1);
  EXPECT_EQ(canvas.vbar_glow, 254);
  canvas.scrollbar_leave();
  EXPECT_EQ(canvas.vbar_glow, 0);
  EXPECT_EQ(canvas.hbar_glow, 0);
  // Always visible: no glow; the state alone follows the pointer.
  canvas.bars_always_visible = 1;
  canvas.scrollbar_hover(w - 100, 10);
  EXPECT_EQ(canvas.vbar_glow, 0);
  canvas.scrollbar_hover(w - 3, 10);
  EXPECT_EQ(canvas.vbar.state, 0);
  EXPECT_EQ(canvas.vbar.last_state, 0);
  canvas.scrollbar_leave();
  EXPECT_EQ(canvas.vbar.state, 1);
}

TEST(CanvasScrollbars, AfterAScrollTheBarsFadeOnTheClock) {
  ASSERT_TRUE(gui::open_display());
  set_manual_clock(true);
  {
    Bars bars(800, 600, 3000, 3000, 1);
    BioNetwork &canvas = bars.canvas();
    const int column = canvas.w() - canvas.bar_width / 2;
    canvas.start_fade();
    EXPECT_TRUE(canvas.fading);
    EXPECT_EQ(canvas.fade_level, 255);
    gui::Image opaque = bars.repaint();
    EXPECT_FALSE(rows_in(opaque, column, {0xF0, 0x10, 0x10}).empty());
    gui::run_time(0.49);
    EXPECT_EQ(canvas.fade_level, 255);
    gui::run_time(0.01);
    EXPECT_EQ(canvas.fade_level, 230);
    std::vector<int> levels;
    for (int i = 0; i < 9; ++i) {
      gui::run_time(0.05);
      levels.push_back(canvas.fade_level);
    }
    EXPECT_EQ(levels, (std::vector<int>{205, 180, 155, 130, 105, 80, 55, 30, 5}));
    EXPECT_TRUE(canvas.fading);
    // Half faded, the thumb is drawn half way to the white behind it.
    canvas.fade_level = 128;
    gui::Image half = bars.repaint();
    EXPECT_FALSE(rows_in(half, column, {0xF7, 0x87, 0x87}, 20).empty());
    canvas.fade_level = 5;
    gui::run_time(0.05);  // 1.0 s after the scroll
    EXPECT_FALSE(canvas.fading);
    EXPECT_FALSE(has_timeout(BioNetwork::fade_timeout, &canvas));
    gui::Image gone = bars.repaint();
    EXPECT_TRUE(rows_in(gone, column, {0xF0, 0x10, 0x10}, 200).empty());
    // A scroll during a fade starts it again; always-visible bars never fade.
    canvas.start_fade();
    gui::run_time(0.3);
    canvas.start_fade();
    gui::run_time(0.3);
    EXPECT_EQ(canvas.fade_level, 255);
    canvas.bars_always_visible = 1;
    canvas.fading = 0;
    canvas.start_fade();
    EXPECT_FALSE(canvas.fading);
  }
  // The canvas took its pending step with it.
  gui::run_time(2);
  set_manual_clock(false);
}

TEST(CanvasScrollbars, APressBesideTheThumbPagesAndAPressOnItGrabs) {
  ASSERT_TRUE(gui::open_display());
  // Track 600 and a network 3600 tall: a thumb of 600² / 3600 = 100 pixels.
  Bars bars(800, 612, 500, 3600, 1);
  BioNetwork &canvas = bars.canvas();
  const int x = canvas.w() - 6;
  ASSERT_EQ(bars.thumb_top(), 0);
  // 10 pixels below it: down by one length and one pixel, not grabbed.
  canvas.push_vscrollbar(x, 110);
  EXPECT_TRUE(canvas.vbar.pressed);
  EXPECT_FALSE(canvas.vbar.grabbed);
  EXPECT_EQ(bars.thumb_top(), 101);
  EXPECT_TRUE(canvas.release_scrollbars());
  EXPECT_FALSE(canvas.vbar.pressed);
  // Above it: up by one length less a pixel.
  canvas.push_vscrollbar(x, 60);
  EXPECT_EQ(bars.thumb_top(), 2);
  canvas.release_scrollbars();
  // On it: grabbed, and it follows the pointer.
  canvas.network->y = -600;  // thumb at 100
  canvas.push_vscrollbar(x, 150);
  EXPECT_TRUE(canvas.vbar.grabbed);
  EXPECT_EQ(canvas.vbar.state, 2);
  EXPECT_TRUE(scrollbar_drag);
  EXPECT_EQ(canvas.vbar.grab_offset, 49);
  canvas.drag_vscrollbar(250);
  EXPECT_EQ(bars.thumb_top(), 201);
  // It stops at either end of the track.
  canvas.drag_vscrollbar(5000);
  EXPECT_EQ(bars.thumb_top(), 500);
  canvas.drag_vscrollbar(-5000);
  EXPECT_EQ(bars.thumb_top(), 0);
  canvas.release_scrollbars();
  scrollbar_drag = 0;
  EXPECT_FALSE(canvas.vbar.grabbed);
  EXPECT_EQ(canvas.vbar.state, 1);
  // Left of the strip the press is not the bar's.
  canvas.push_vscrollbar(canvas.w() - 20, 150);
  EXPECT_FALSE(canvas.vbar.pressed);
  EXPECT_FALSE(canvas.release_scrollbars());
}

TEST(CanvasScrollbars, AShortThumbIsGrabbedBeyondItsEndsAndShowsAGuide) {
  ASSERT_TRUE(gui::open_display());
  // A thumb of 600² / 36000 = 10 pixels.
  Bars bars(800, 612, 500, 36000, 1);
  BioNetwork &canvas = bars.canvas();
  const int x = canvas.w() - 6;
  canvas.network->y = -18000;  // thumb from 300 to 310
  ASSERT_EQ(bars.thumb_top(), 300);
  canvas.push_vscrollbar(x, 335);  // 25 below its end: still the thumb
  EXPECT_TRUE(canvas.vbar.grabbed);
  canvas.release_scrollbars();
  canvas.network->y = -18000;
  canvas.push_vscrollbar(x, 275);  // 25 above its top
  EXPECT_TRUE(canvas.vbar.grabbed);
  canvas.release_scrollbars();
  canvas.network->y = -18000;
  canvas.push_vscrollbar(x, 345);  // 35 below: a page down
  EXPECT_FALSE(canvas.vbar.grabbed);
  EXPECT_EQ(bars.thumb_top(), 311);
  canvas.release_scrollbars();
  // The guide runs 27 pixels above the drawn thumb to 33 below it, in the thumb colour.
  canvas.network->y = -18000;
  canvas.bars_always_visible = 1;
  canvas.vbar_glow = 255;
  gui::Image shot = bars.repaint();
  const std::vector<int> guide = rows_in(shot, canvas.w() - canvas.bar_width + canvas.bar_width / 2,
                                         {0xF0, 0x10, 0x10}, 250);  // a 1-pixel line, smoothed
  ASSERT_FALSE(guide.empty());
  EXPECT_NEAR(guide.front(), 300 - 27, 2);
  EXPECT_NEAR(guide.back(), 300 + 7 + 33, 3);
}

TEST(CanvasScrollbars, TheHorizontalBarPagesAlongX) {
  ASSERT_TRUE(gui::open_display());
  // Track 1000 wide (1012 less the strip) and a network 10000 wide: a thumb of 100.
  Bars bars(1012, 400, 10000, 300, 1);
  BioNetwork &canvas = bars.canvas();
  ASSERT_FALSE(canvas.hbar.hidden);
  const int y = canvas.h() - 4;
  canvas.push_hscrollbar(210, y);
  EXPECT_FALSE(canvas.hbar.grabbed);
  EXPECT_FLOAT_EQ(-canvas.network->x * 1000 / static_cast<int>(canvas.network->width()), 101);
  canvas.release_scrollbars();
  canvas.push_hscrollbar(150, y);  // on the thumb
  EXPECT_TRUE(canvas.hbar.grabbed);
  canvas.drag_hscrollbar(450);
  EXPECT_FLOAT_EQ(-canvas.network->x * 1000 / static_cast<int>(canvas.network->width()), 402);
  canvas.release_scrollbars();
}

}  // namespace
