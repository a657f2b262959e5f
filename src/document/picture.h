// An image file placed in a label. Copies of a label share one Picture (clone answers the picture
// itself); it lives as long as any of them holds it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "document/char.h"

class Fl_Shared_Image;
class Fl_PNG_Image;

// Vertical placement against the baseline.
enum PictureAlign : int { align_bottom = 0, align_centre = 1, align_top = 2 };

class Picture : public Char {
 public:
  Fl_Shared_Image *image = nullptr;           // null when the file cannot be read
  const Fl_PNG_Image *placeholder = nullptr;  // the built-in "no-image.png" when there is no image
  std::int32_t align = align_bottom;
  std::string path;

  // The image's own pixel size when the file is read, else width x height (sizes are kept within 0 to
  // 1e6; non-finite ones become 0).
  Picture(const std::string &path, std::uint32_t font, std::uint32_t colour, float width, float height);
  Picture(const Picture &) = delete;
  ~Picture() override;

  // Any alignment other than bottom and top is the centre.
  void set_align(int align);
  // Another holder of this picture (clone); release() lets one go and frees the picture with the last.
  void retain() { ++holders_; }
  void release();
  int holders() const { return holders_; }

  Char *clone(Char *new_parent) override;
  int kind() const override { return kind_picture; }
  float width() override { return cached_width; }
  int height() override { return static_cast<int>(cached_height); }
  int ascent() override { return cached_ascent; }
  int descent() override { return cached_descent; }
  void draw(float x, float y, bool paint) override;
  void write(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state, float dx,
             float dy) override;
  void save(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state, int level) override;
  void save_tagged(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state) override;
  Char *find(float x, float y, Line **line_out, Char **element_out, float *x_out) override;
  // A picture of the same file, alignment and size (as far as the text form keeps it).
  bool equals(Char *other) override;

 private:
  int holders_ = 1;
  void draw_on_screen(float x, float y, bool with_image);
};

// The built-in picture shown for a picture whose file cannot be read, decoded once for the run.
const Fl_PNG_Image *no_image_picture();

// Makes the toolkit's shared images read picture files as pictures in labels are read (see
// picture_file.h), in place of the toolkit's own readers; once for the run.
void register_picture_reader();

// The message that says why the picture of that file shows the placeholder, within the status line.
std::string picture_failure(const std::string &path, const std::string &reason);
