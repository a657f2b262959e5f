#include "document/picture.h"

#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Shared_Image.H>
#include <FL/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "document/drawing.h"
#include "document/font_metrics.h"
#include "document/pdf_device.h"
#include "document/resources.h"
#include "document/screen_batch.h"

VIRIDANE_RESOURCE(res_no_image_png)

const Fl_PNG_Image *no_image_picture() {
  // Decoded without a name: FLTK 1.3 enters a named in-memory PNG into its shared-image cache for
  // good, and that entry would outlive the image.
  static const std::unique_ptr<Fl_PNG_Image> picture = std::make_unique<Fl_PNG_Image>(
      nullptr, res_no_image_png_start, static_cast<int>(RESOURCE_SIZE(res_no_image_png)));
  return picture.get();
}

namespace {

// Only regular files are handed to the image readers: a device or a pipe named in a label must not
// block or flood the reader.
Fl_Shared_Image *read_image(const std::string &path) {
  static bool registered = false;
  if (!registered) {
    fl_register_images();
    registered = true;
  }
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return nullptr;
  Fl_Shared_Image *image = Fl_Shared_Image::get(path.c_str());
  if (image && (image->w() <= 0 || image->h() <= 0)) {
    image->release();
    image = nullptr;
  }
  return image;
}

// Sizes read from text are kept within what the layout can add up without overflow.
constexpr float kLargestPicture = 1e6f;
float picture_size(float value) {
  return std::isfinite(value) ? std::clamp(value, 0.0f, kLargestPicture) : 0.0f;
}

// The pixels of an image as RGBA rows, bottom row first as OpenGL takes them; null for images that are
// not plain pixel arrays (bitmaps, pixmaps).
std::unique_ptr<unsigned char[]> rgba_pixels(const Fl_Image *image) {
  const int w = image->w();
  const int h = image->h();
  const int d = image->d();
  if (w <= 0 || h <= 0 || d < 1 || d > 4 || image->count() != 1 || !image->data() || !image->data()[0])
    return nullptr;
  const unsigned char *src = reinterpret_cast<const unsigned char *>(image->data()[0]);
  const int stride = image->ld() ? image->ld() : w * d;
  std::unique_ptr<unsigned char[]> out(new unsigned char[static_cast<std::size_t>(w) * h * 4]);
  unsigned char *dst = out.get();
  for (int row = h - 1; row >= 0; --row) {
    const unsigned char *p = src + static_cast<std::size_t>(row) * stride;
    for (int col = 0; col < w; ++col, p += d, dst += 4) {
      if (d <= 2) {
        dst[0] = dst[1] = dst[2] = p[0];
        dst[3] = d == 2 ? p[1] : 255;
      } else {
        dst[0] = p[0];
        dst[1] = p[1];
        dst[2] = p[2];
        dst[3] = d == 4 ? p[3] : 255;
      }
    }
  }
  return out;
}

}  // namespace

Picture::Picture(const std::string &file_path, std::uint32_t font_attribute, std::uint32_t picture_colour,
                 float w, float h)
    : path(file_path) {
  colour = picture_colour;
  font = normalise_font_attribute(font_attribute);
  image = read_image(path);
  if (image) {
    cached_width = picture_size(static_cast<float>(image->w()));
    cached_height = picture_size(static_cast<float>(image->h()));
  } else {
    placeholder = no_image_picture();
    cached_width = picture_size(w);
    cached_height = picture_size(h);
  }
  align = align_bottom;
  cached_ascent = to_i32(cached_height);
  cached_descent = 0;
}

Picture::~Picture() {
  if (image) image->release();
}

void Picture::release() {
  if (--holders_ <= 0) delete this;
}

Char *Picture::clone(Char *) {
  retain();
  return this;
}

void Picture::set_align(int new_align) {
  if (new_align != align_bottom && new_align != align_top) new_align = align_centre;
  if (new_align == align) return;
  align = new_align;
  const std::int32_t h = to_i32(cached_height);
  if (align == align_bottom) {
    cached_ascent = h;
    cached_descent = 0;
  } else if (align == align_top) {
    cached_ascent = 0;
    cached_descent = h;
  } else {
    cached_ascent = cached_descent = to_i32(cached_height * 0.5f);
  }
}

void Picture::draw(float px, float py, bool paint) {
  if (!paint) return;
  const float X = px + x;
  const float T = py + y - static_cast<float>(ascent()) + (align == align_bottom ? 2.0f : 0.0f);
  if (selected) {
    set_color(1);
    set_line_style(1, false);
    draw_rect(X, T, width(), static_cast<float>(height()));
  }
  if (svg_device) return;
  if (image) {
    if (pdf_device)
      pdf_device->image(path.c_str(), X, T, to_i32(width()));
    else
      draw_on_screen(X, T, true);
  } else if (!pdf_device && placeholder) {
    const float left = X + std::max(0.0f, (width() - static_cast<float>(placeholder->w())) * 0.5f);
    const float top =
        T + std::max(0.0f, (static_cast<float>(height()) - static_cast<float>(placeholder->h())) * 0.5f);
    draw_on_screen(left, top, false);
  }
}

// Draws the image or the placeholder at its own pixel size with its top-left corner at (x, y) in
// network units (the window's y-down projection).
void Picture::draw_on_screen(float px, float py, bool with_image) {
  const Fl_Image *shown = with_image ? static_cast<const Fl_Image *>(image) : placeholder;
  if (!shown) return;
  if (!gl_pixels_) gl_pixels_ = rgba_pixels(shown);
  if (!gl_pixels_) return;
  flush_screen_batch();  // the picture's pixels go after what was queued before them
  // The pixel rectangle grows up from the raster position: its bottom-left corner.
  const float wx = std::trunc(px * zoom);
  const float wy = std::trunc(py * zoom) + static_cast<float>(shown->h());
  // A raster position outside the viewport would be invalid: start from one inside it and move by an
  // empty bitmap, which may leave the viewport.
  const float rx = std::max(wx, 0.5f);
  const float ry = std::max(wy, 0.5f);
  glRasterPos2f(rx, ry);
  glBitmap(0, 0, 0, 0, wx - rx, -(wy - ry), nullptr);
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glDrawPixels(shown->w(), shown->h(), GL_RGBA, GL_UNSIGNED_BYTE, gl_pixels_.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

Char *Picture::find(float px, float py, Line **, Char **, float *x_out) {
  const int h = height();
  if (align == align_bottom)
    py += static_cast<float>(h);
  else if (align == align_centre)
    py += static_cast<float>(h / 2);
  if (x_out) *x_out = px;
  if (px >= 0 && px < width() && py >= 0 && py < static_cast<float>(h)) return this;
  return nullptr;
}

bool Picture::equals(Char *other) {
  if (!other || other->kind() != kind_picture) return false;
  const Picture *o = static_cast<const Picture *>(other);
  if (o == this) return true;
  // Sizes as the text form keeps them: six significant digits of the width, the height in whole units.
  const float tolerance = 1e-5f * std::max(1.0f, std::fabs(cached_width));
  return o->path == path && o->align == align && std::fabs(o->cached_width - cached_width) <= tolerance &&
         to_i32(o->cached_height) == to_i32(cached_height);
}
