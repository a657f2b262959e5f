// Frames in which only the bars, their glow and fade, or the rubber band change are drawn over the
// picture of the network kept from the last full repaint: each must give the very pixels of a full
// repaint, and any change of the network, the view or the window must repaint in full.
#include <FL/Fl.H>
#include <FL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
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

// Puts the colour scheme back whatever the test asserts.
class DarkMode {
 public:
  explicit DarkMode(std::uint8_t value) : saved_(dark_mode) { dark_mode = value; }
  ~DarkMode() { dark_mode = saved_; }
  DarkMode(const DarkMode &) = delete;
  DarkMode &operator=(const DarkMode &) = delete;

 private:
  std::uint8_t saved_;
};

class ManualClock {
 public:
  ManualClock() { set_manual_clock(true); }
  ~ManualClock() {
    gui::run_time(5);
    set_manual_clock(false);
  }
  ManualClock(const ManualClock &) = delete;
  ManualClock &operator=(const ManualClock &) = delete;
};

// A sample network with labels and a compartment, and a wide one beyond the window so that both bars
// exist; grid on, so that nothing of the picture is plain background.
struct Scene {
  WorkFolder folder;
  CanvasWindow win{640, 480};
  Scene() {
    Network &net = *canvas().network;
    canvas_test::build_sample(net);
    net.add_compartment(kCompartEllipse, 300, 200, 2400, 2000);
    net.set_layout_dirty();
    net.draw(0, 0, false);
    canvas().show_grid = 1;
    win.show();
  }
  BioNetwork &canvas() { return win.canvas(); }
  Fl_Window *window() { return &win.window(); }
  // The frame that the pending damage asks for, as the toolkit would draw it before showing it.
  gui::Image frame() {
    canvas().make_current();
    canvas().draw_damage();
    glFinish();
    return gui::read_back_buffer(canvas().w(), canvas().h());
  }
  gui::Image full() {
    canvas().redraw();
    return frame();
  }
};

// The pending frame is drawn over the kept picture and equals a full repaint of the same state.
void expect_kept_frame_is_full_repaint(Scene &scene, const std::string &what) {
  BioNetwork &canvas = scene.canvas();
  ASSERT_EQ(canvas.damage(), FL_DAMAGE_USER1) << what;
  const std::uint32_t kept = canvas.kept_frames;
  const gui::Image over = scene.frame();
  EXPECT_EQ(canvas.kept_frames, kept + 1) << what;
  const gui::Image full = scene.full();
  EXPECT_EQ(gui::count_differences(over, full, 0), 0) << what;
}

TEST(CanvasKeptPicture, GlowFadeHoverAndBandOverTheKeptPictureAreAFullRepaint) {
  ASSERT_TRUE(gui::open_display());
  ManualClock clock;
  for (std::uint8_t dark : {0, 1}) {
    DarkMode scheme(dark);
    Scene scene;
    BioNetwork &canvas = scene.canvas();
    const int w = canvas.w(), h = canvas.h();
    const std::string mode = dark ? "dark: " : "light: ";
    scene.full();
    ASSERT_TRUE(canvas.has_kept_picture());
    ASSERT_FALSE(canvas.vbar.hidden);
    ASSERT_FALSE(canvas.hbar.hidden);

    // The glow along each edge, both at once, and the pointer in a strip (the thumb's hover colour).
    const std::vector<std::pair<int, int>> pointer = {
        {w - 250, 20}, {w - 100, 20}, {w - 20, 20}, {40, h - 200}, {40, h - 60}, {w - 90, h - 90},
        {w - 5, 30},   {30, h - 4},   {w - 3, h - 3}, {w / 2, h / 2}};
    for (const auto &[px, py] : pointer) {
      canvas.scrollbar_hover(px, py);
      expect_kept_frame_is_full_repaint(scene, mode + "pointer at " + std::to_string(px) + "," +
                                                   std::to_string(py));
    }
    canvas.scrollbar_hover(w - 20, 20);
    scene.full();
    canvas.scrollbar_leave();
    expect_kept_frame_is_full_repaint(scene, mode + "pointer gone");

    // Every level of a fade, with and without a track behind the thumb, to its end.
    for (std::uint32_t track : {0u, 0x406080u}) {
      canvas.bar_track_colour = track;
      canvas.start_fade();
      scene.full();
      gui::run_time(0.5);
      for (int step = 0; canvas.fading; ++step) {
        const std::string level = std::to_string(canvas.fade_level);
        expect_kept_frame_is_full_repaint(scene, mode + "fade level " + level);
        gui::run_time(0.05);
        ASSERT_LT(step, 20);
      }
      expect_kept_frame_is_full_repaint(scene, mode + "fade over");
    }
    canvas.bar_track_colour = 0;

    // Bars always shown: the thumb's colour follows the pointer into the strip and out.
    canvas.bars_always_visible = 1;
    canvas.vbar_glow = canvas.hbar_glow = 255;
    scene.full();
    canvas.scrollbar_hover(w - 4, 100);
    expect_kept_frame_is_full_repaint(scene, mode + "in the strip, always shown");
    canvas.scrollbar_hover(w - 40, 100);
    expect_kept_frame_is_full_repaint(scene, mode + "out of the strip, always shown");
    canvas.bars_always_visible = 0;
    canvas.vbar_glow = canvas.hbar_glow = 0;

    // A rubber band from the empty background, growing and shrinking without taking in a node.
    gui::move(scene.window(), 600, 420);
    gui::press(scene.window(), 600, 420);
    gui::drag(scene.window(), 560, 400);
    scene.frame();
    for (const auto &[bx, by] : std::vector<std::pair<int, int>>{{500, 330}, {450, 300}, {590, 415}, {620, 470}}) {
      gui::drag(scene.window(), bx, by);
      expect_kept_frame_is_full_repaint(scene, mode + "band to " + std::to_string(bx) + "," +
                                                   std::to_string(by));
    }
    gui::release(scene.window(), 620, 470);
    EXPECT_NE(canvas.damage(), FL_DAMAGE_USER1);
    scene.full();
  }
}

// Shown one after the other, each frame puts back only what the last one drew over; the back buffer
// keeps every frame as shown (no swap), so that each can be read and set against a full repaint.
TEST(CanvasKeptPicture, FramesShownInPlaceOneAfterTheOtherAreFullRepaints) {
  ASSERT_TRUE(gui::open_display());
  for (std::uint8_t dark : {0, 1}) {
    DarkMode scheme(dark);
    Scene scene;
    BioNetwork &canvas = scene.canvas();
    const int w = canvas.w(), h = canvas.h();
    struct State {
      int px, py;              // pointer
      int fade;                // fade level, 0: no fade
      std::array<int, 4> band; // x, y, w, h
    };
    const std::vector<State> states = {
        {w - 250, 20, 0, {0, 0, 0, 0}},       {w - 10, 20, 0, {0, 0, 0, 0}},
        {w - 300, h - 5, 0, {0, 0, 0, 0}},    {w - 3, h - 3, 0, {0, 0, 0, 0}},
        {w / 2, h / 2, 230, {0, 0, 0, 0}},    {w / 2, h / 2, 105, {0, 0, 0, 0}},
        {w / 2, h / 2, 0, {300, 200, 200, 150}}, {w / 2, h / 2, 0, {250, 180, 400, 300}},
        {w - 20, h / 2, 0, {350, 250, 20, 10}},  {w / 2, h / 2, 0, {0, 0, 0, 0}},
    };
    auto apply = [&](const State &s) {
      canvas.fading = s.fade > 0;
      canvas.fade_level = s.fade;
      canvas.scrollbar_hover(s.px, s.py);
      for (int i = 0; i < 4; ++i) canvas.rubber_band[i] = s.band[static_cast<std::size_t>(i)];
      canvas.redraw_overlays();
    };
    scene.full();
    canvas.redraw();
    canvas.flush();  // shown by a swap, as the toolkit does
    canvas.clear_damage();
    std::vector<gui::Image> shown;
    for (const State &s : states) {
      apply(s);
      const std::uint32_t kept = canvas.kept_frames;
      canvas.flush();
      canvas.clear_damage();
      ASSERT_TRUE(canvas.overlays_in_place());
      ASSERT_EQ(canvas.kept_frames, kept + 1);
      glFinish();
      shown.push_back(gui::read_back_buffer(w, h));
    }
    for (std::size_t i = 0; i < states.size(); ++i) {
      apply(states[i]);
      EXPECT_EQ(gui::count_differences(shown[i], scene.full(), 0), 0)
          << (dark ? "dark" : "light") << ", frame " << i;
    }
  }
}

TEST(CanvasKeptPicture, ABandThatTakesInANodeRepaintsInFull) {
  ASSERT_TRUE(gui::open_display());
  Scene scene;
  BioNetwork &canvas = scene.canvas();
  scene.full();
  // From the right of B across it: B's selection changes the network's picture.
  const int bx = static_cast<int>((canvas.network->x + 260) * canvas.zoom);
  const int by = static_cast<int>((canvas.network->y + 60) * canvas.zoom);
  gui::move(scene.window(), bx + 60, by + 40);
  gui::press(scene.window(), bx + 60, by + 40);
  gui::drag(scene.window(), bx + 50, by + 30);
  scene.frame();
  ASSERT_EQ(canvas.selection_count(), 0);
  gui::drag(scene.window(), bx - 10, by - 10);
  ASSERT_EQ(canvas.selection_count(), 1);
  EXPECT_EQ(canvas.damage() & FL_DAMAGE_ALL, FL_DAMAGE_ALL);
  const std::uint32_t kept = canvas.kept_frames;
  const gui::Image drawn = scene.frame();
  EXPECT_EQ(canvas.kept_frames, kept);
  EXPECT_EQ(gui::count_differences(drawn, scene.full(), 0), 0);
  gui::release(scene.window(), bx - 10, by - 10);
}

// The highlight of the element under the pointer is part of the network's picture: a motion that
// changes it repaints in full, even with the glow changing too.
TEST(CanvasKeptPicture, AHighlightedNodeRepaintsInFull) {
  ASSERT_TRUE(gui::open_display());
  Scene scene;
  BioNetwork &canvas = scene.canvas();
  gui::move(scene.window(), 600, 440);
  scene.full();
  // B's box left of its label, where the pointer takes the node itself.
  Node *b = canvas.network->nodes()[1];
  const int bx = static_cast<int>((canvas.network->x + b->x - b->width() / 2 + 2) * canvas.zoom);
  const int by = static_cast<int>((canvas.network->y + b->y) * canvas.zoom);
  gui::move(scene.window(), bx, by);
  const std::uint32_t before = canvas.kept_frames;
  const gui::Image drawn = scene.frame();
  ASSERT_EQ(canvas.hovered, b);
  EXPECT_EQ(canvas.kept_frames, before) << "highlight drawn over the old picture";
  EXPECT_EQ(gui::count_differences(drawn, scene.full(), 0), 0);
  gui::move(scene.window(), 600, 440);  // off it again
  const std::uint32_t kept = canvas.kept_frames;
  EXPECT_EQ(gui::count_differences(scene.frame(), scene.full(), 0), 0);
  EXPECT_EQ(canvas.kept_frames, kept);
}

// After each change the glow asks for a frame over the kept picture; the change must have dropped it.
TEST(CanvasKeptPicture, AnEditAScrollAZoomAndAResizeDropTheKeptPicture) {
  ASSERT_TRUE(gui::open_display());
  struct Change {
    const char *name;
    std::function<void(Scene &)> apply;
  };
  const std::vector<Change> changes = {
      {"edit",
       [](Scene &s) {
         Node *a = s.canvas().network->nodes().front();
         s.canvas().apply_colour(a, 0xFF000000u == a->fill_color() ? 0x00FF0000u : 0xFF000000u);
       }},
      // Up: with the boundary's top in the window (a dashed side cut at the window's edge may start its
      // dashes anywhere from one repaint to the next).
      {"scroll", [](Scene &s) { gui::wheel(s.window(), 300, 200, 0, -1); }},
      {"zoom", [](Scene &s) { gui::wheel(s.window(), 300, 200, 0, 1, FL_CTRL); }},
      {"resize",
       [](Scene &s) {
         s.window()->size(600, 440);
         s.canvas().size(600, 440);
       }},
      // As another tab's canvas takes its place and gives it back.
      {"hide and show",
       [](Scene &s) {
         s.canvas().hide();
         EXPECT_FALSE(s.canvas().has_kept_picture());
         s.canvas().show();
         gui::wait_for_expose(s.window());
         for (int i = 0; i < 500 && !s.canvas().shown(); ++i) Fl::wait(0.01);
       }},
  };
  for (const Change &change : changes) {
    Scene scene;
    BioNetwork &canvas = scene.canvas();
    gui::move(scene.window(), 300, 200);
    scene.full();
    const std::uint32_t kept = canvas.kept_frames;
    change.apply(scene);
    canvas.scrollbar_hover(canvas.w() - 60, 30);
    const gui::Image drawn = scene.frame();
    EXPECT_EQ(canvas.kept_frames, kept) << change.name;
    EXPECT_EQ(gui::count_differences(drawn, scene.full(), 0), 0) << change.name;
  }
}

}  // namespace
