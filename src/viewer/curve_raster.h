// The curves of the 3-D view drawn by the processor into a picture of the window, laid over what
// OpenGL drew before them in one go. A software renderer spends about a tenth of a microsecond on
// every segment it is given, whatever its size; a hundred runs of twenty species are two million
// segments of a pixel or two, most of them hidden behind later ones. Here the picture is drawn front
// to back, so that a segment behind what is drawn already costs a glance at a mask, in bands of rows
// side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CurveRaster {
 public:
  // Starts a picture of width x height pixels for lines of the given width, of this many strips, each
  // empty until set.
  void begin(int width, int height, float line_width, std::size_t strips);
  // Strip k is the count points xy (x, y pairs in window pixels, y upwards), drawn in the colour
  // 0xRRGGBB00 over the strips before it. Different strips may be set from different threads.
  void set_strip(std::size_t k, const float *xy, std::uint32_t count, std::uint32_t colour);
  std::uint32_t strip_count(std::size_t k) const {
    return static_cast<std::uint32_t>(strips_[k].xy.size() / 2);
  }
  const float *strip_points(std::size_t k) const { return strips_[k].xy.data(); }
  // Draws the strips on up to `workers` threads.
  void render(unsigned workers);

  int width() const { return width_; }
  int height() const { return height_; }
  // Bottom row first; each pixel R, G, B, A bytes, the colour multiplied by the coverage A.
  const std::uint32_t *pixels() const { return pixels_.data(); }
  // Rows first .. last - 1 hold everything drawn (first == last when nothing is).
  int first_row() const { return first_row_; }
  int last_row() const { return last_row_; }

 private:
  // A run of segments of a strip with the box of its points, so that a band skips what lies elsewhere
  // and what is hidden whole.
  struct Run {
    std::uint32_t first;  // first point within the strip; its last segment ends one past the run
    std::uint32_t count;  // segments
    float low, high, left, right;
  };
  // Kept from one picture to the next, so that their room is taken once.
  struct Strip {
    std::vector<float> xy;
    std::vector<Run> runs;
    std::uint64_t colour = 0;  // 16-bit lanes of R, G, B and A
  };
  // A pixel, drawn front to back: what the strips in front of the one that last touched it left (their
  // colours weighted by what each covers of what the ones before left open, 16 bits each for R, G, B
  // and A), with that strip's share added; how much of 256 they left open; which strip that was, how
  // much of the pixel it covers and what it leaves open. A strip covers a pixel once, by its nearest
  // segment, however many of its segments pass near it.
  struct Cell {
    std::uint64_t colour, before;
    std::uint32_t strip;
    float cover;
    std::uint16_t open_before, open;
  };

  // Rows top .. bottom and columns first .. last of a band.
  struct PixelBox {
    int top, bottom, first, last;
    bool empty() const { return top > bottom || first > last; }
  };
  // The pixels of rows y0 .. y1 - 1 whose centres lie within reach of the box of x from left to right
  // and y from low to high. The bounds are clamped as floats: a point far off the picture must not
  // overflow an int.
  PixelBox pixels_near(float left, float right, float low, float high, int y0, int y1) const;
  // Cuts rows first_row_ .. last_row_ into bands of about equal work.
  std::vector<int> cut_bands(int bands) const;
  void draw_band(int y0, int y1);
  // Whether the pixels of rows top .. bottom and columns first .. last are all covered whole.
  bool hidden(const PixelBox &box) const;
  void draw_segment(std::uint32_t strip, std::uint64_t colour, const float *a, const float *b, int y0,
                    int y1);

  int width_ = 0, height_ = 0;
  float half_width_ = 1.25f;
  std::vector<Strip> strips_;
  std::vector<Cell> cells_;
  // 0xFF where the strips drawn so far leave nothing open.
  std::vector<std::uint8_t> covered_;
  std::vector<std::uint32_t> pixels_;
  int first_row_ = 0, last_row_ = 0;
};
