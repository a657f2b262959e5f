// The SVG file target of the drawing primitives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

namespace platform {
class SafeFile;
}

// Clip path numbers: one counter for the whole run, only growing (the first clip is 1).
extern std::uint32_t svg_clip_counter;

struct SvgDevice {
  std::uint32_t width = 0;  // drawing width, written in the root element
  std::uint32_t height = 0;
  std::uint32_t clip_id = 0;  // clip path in force, 0 for none
  std::uint32_t colour = 0;   // current colour, 0xRRGGBB
  float line_width = 1;       // current stroke width
  std::FILE *file = nullptr;  // the output while open

  SvgDevice(std::uint32_t width, std::uint32_t height);
  ~SvgDevice();
  SvgDevice(const SvgDevice &) = delete;
  SvgDevice &operator=(const SvgDevice &) = delete;

  // Creates the file (written to a temporary and renamed into place by close) and writes the header;
  // false when it cannot be created.
  bool open(const char *path);
  // Writes the trailer and puts the file in place; false (nothing left behind) when any write failed.
  bool close();

  void push_transform(float x, float y, float angle);
  void pop_transform();
  // An unnamed group around one element's drawing.
  void begin_group();
  void end_group();
  void line(float x1, float y1, float x2, float y2);
  void rect(float x, float y, float w, float h);
  void fill_rect(float x, float y, float w, float h);
  void round_rect(float x, float y, float w, float h);
  void fill_round_rect(float x, float y, float w, float h, float r);
  void ellipse(float x, float y, float w, float h);
  void fill_ellipse(float x, float y, float w, float h);
  void begin_polygon();
  void point(float x, float y);
  void end_polygon();
  // A closed outline path of the given stroke width.
  void begin_path(float width);
  void line_to(float x, float y);
  void end_path();
  void arc_points(float cx, float cy, float radius, float start, float sweep, int n);
  // Writes a clip definition with the next number and makes it the clip in force.
  void clip_rect(float x, float y, float w, float h);
  void reset_clip();
  // One text element; face, size index, bold and italic as in the font attribute.
  void text(const char *text, int n, float x, float y, int face, int size_index, bool bold, bool italic);

 private:
  std::unique_ptr<platform::SafeFile> out_;
  bool path_started_ = false;
};
