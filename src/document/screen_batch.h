// Screen drawing gathered and sent to OpenGL in few draws.
//
// Mesa's software renderer pays for every switch between filled shapes and smoothed lines (it swaps
// its fragment program and copies its whole rasteriser state) and for every bitmap call: drawn in
// the order the elements come, a network at a small zoom cost a switch per shape and a bitmap per
// character. While a batch is open, the drawing primitives queue their shapes instead, and label
// glyphs are kept with the pixels glBitmap would give them (drawn later as textured quads from one
// atlas per font).
//
// Queued items are sorted into layers of one kind each (fills; lines of one width and dash; glyphs
// of one font), drawn in order. An item joins the earliest layer of its kind that comes after every
// layer holding an item it may touch, so that items sharing a pixel are drawn in the order they
// came: every pixel ends as it would have. The window box an item may touch (with room for smoothed
// edges) is looked up on a coarse grid of the window. A clip change, a picture, text that cannot be
// queued, or the end of the batch draws what waits. Without an open batch each item is drawn at once.
//
// Arc lines and heads are drawn under transforms of their own, and a change of OpenGL's matrix is a
// draw of its own with the same state swaps. Where the context has vertex programs, each point carries
// the columns of projection x model-view that OpenGL would form for it, and a program repeats the
// fixed pipeline's arithmetic on them, so that a layer goes in one draw and every point lands on the
// very bits it would have.
#pragma once

#include <cstddef>
#include <cstdint>

class ScreenFont;

// Opens a batch for the current OpenGL window when none is open and the transform maps drawing units
// onto window pixels by a parallel projection; the outermost one draws what is left when it closes.
class ScreenBatch {
 public:
  ScreenBatch();
  ~ScreenBatch();
  ScreenBatch(const ScreenBatch &) = delete;
  ScreenBatch &operator=(const ScreenBatch &) = delete;

 private:
  bool outermost_;
};

// How the points of a queued shape are joined, as the OpenGL primitive of the same name.
enum class ScreenShape : std::uint8_t { polygon, triangle_strip, line_loop, lines };

// Queues a filled shape (polygon or triangle strip) of n points (x, y pairs of the current transform)
// in the current OpenGL colour.
void queue_fill(ScreenShape shape, const float *xy, int n);
// Queues a line shape (line loop or lines) in the current OpenGL colour and dash, of the given width in
// pixels (0: OpenGL's current width).
void queue_lines(ScreenShape shape, const float *xy, int n, float width);
// The drawing primitives changed OpenGL's colour or line state: read again before the next item.
void screen_state_changed();
// The transform of the drawing primitives: pushed as OpenGL's, and kept so that queued shapes are
// drawn under the transform they were queued under.
void screen_push_transform(float x, float y, float angle);
void screen_pop_transform();

// Whether text drawn now may be queued: a batch is open and no transform is pushed.
bool text_batch_accepts();
// Whether a glyph this many pixels wide has room in an atlas (wider ones are drawn as bitmaps).
bool text_batch_fits(int glyph_width);
// Queues a glyph bitmap of a font with its lower-left corner at window pixel (x, y) (y upwards) in the
// current OpenGL colour.
void queue_glyph(const ScreenFont &font, unsigned code, int x, int y);

// Draws everything queued now (before OpenGL state changes or drawing that does not queue).
void flush_screen_batch();

// Off: glyphs always go straight to glBitmap (to compare the two).
extern bool text_batching_enabled;
// Off: queued items are drawn in the order they came, each at once (to compare the two).
extern bool screen_batching_enabled;
// Off: shapes under different transforms go in different draws, under OpenGL's own transform.
extern bool screen_program_enabled;
// The software renderer fills pixels only once its queued work is flushed: flushed only at the end of
// a frame, all of it waited after the main thread's last draw. After this many points the layers drawn
// so far are flushed, so that its threads fill them while the next layers are prepared (1: after
// every layer, to compare).
extern std::size_t screen_flush_points;
