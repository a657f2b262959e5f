// Label text on the screen gathered and drawn in one go.
//
// Glyphs go to the screen as OpenGL bitmaps. A software renderer draws a run of bitmaps by switching
// to a pipeline of its own and back, which cost a zoomed network about as much as all its shapes: a
// label at any zoom but 1 is drawn character by character, each a bitmap call. While a batch is open,
// the glyphs are kept instead, with the pixels glBitmap would give them, and drawn as textured quads
// from one atlas per font; every pixel comes out as the bitmap would have written it.
//
// Drawing later than asked is only safe where nothing drawn in between touches the same pixels: every
// screen primitive reports the window box it may touch (flush_text_touching), and the queue is drawn
// first when it meets a queued glyph. A clip change, a picture, or the end of the batch draws it too.
#pragma once

#include <cstdint>

class ScreenFont;

// Opens a batch for the current OpenGL window when none is open and the transform maps drawing units
// straight onto window pixels; the outermost one draws what is left when it closes.
class ScreenTextBatch {
 public:
  ScreenTextBatch();
  ~ScreenTextBatch();
  ScreenTextBatch(const ScreenTextBatch &) = delete;
  ScreenTextBatch &operator=(const ScreenTextBatch &) = delete;

 private:
  bool outermost_;
};

// Whether text drawn now may be queued: a batch is open and no transform is pushed since it opened.
bool text_batch_accepts();
// Whether a glyph this many pixels wide has room in an atlas (wider ones are drawn as bitmaps).
bool text_batch_fits(int glyph_width);
// Queues a glyph bitmap of a font with its lower-left corner at window pixel (x, y) (y upwards) in the
// current OpenGL colour.
void queue_glyph(const ScreenFont &font, unsigned code, int x, int y);
// The drawing primitives tell the batch when they push and pop a transform: text under one is drawn
// at once, and the boxes of shapes are placed through it.
void text_batch_push_transform();
void text_batch_pop_transform();
// Draws the queued glyphs now when the box (x0, y0)-(x1, y1) in the coordinates of the current
// transform, widened by a line of the given width in pixels, may touch one of them.
void flush_text_touching(float x0, float y0, float x1, float y1, float line_width);
// Draws the queued glyphs now.
void flush_text();
// Off: glyphs always go straight to glBitmap (to compare the two).
extern bool text_batching_enabled;
