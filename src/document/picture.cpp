#include "document/picture.h"

#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_Shared_Image.H>
#include <FL/gl.h>

#include <algorithm>
#include <cmath>

#include "document/drawing.h"
#include "document/font_metrics.h"
#include "document/pdf_device.h"
#include "document/resources.h"
#include "platform/platform.h"

VIRIDANE_RESOURCE(res_no_image_png)

std::unique_ptr<Fl_PNG_Image> no_image_picture() {
  return std::make_unique<Fl_PNG_Image>("no-image.png", res_no_image_png_start,
                                        static_cast<int>(RESOURCE_SIZE(res_no_image_png)));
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
  if (path.empty()) return nullptr;
  platform::FileStatus status = platform::file_status(path);
  if (!status.exists || status.is_directory) return nullptr;
  Fl_Shared_Image *image = Fl_Shared_Image::get(path.c_str());
  if (image && (image->w() <= 0 || image->h() <= 0)) {
    image->release();
    image = nullptr;
  }
  return image;
}

float finite_size(float value) { return std::isfinite(value) ? value : 0.0f; }

// The pixels of an image as RGBA rows, top row first; null for images that are not plain pixel
// arrays (bitmaps, pixmaps).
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
  for (int row = 0; row < h; ++row) {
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
    cached_width = static_cast<float>(image->w());
    cached_height = static_cast<float>(image->h());
  } else {
    placeholder = no_image_picture();
    cached_width = finite_size(w);
    cached_height = finite_size(h);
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
    const float top = T + std::max(0.0f, (static_cast<float>(height()) - static_cast<float>(placeholder->h())) * 0.5f);
    draw_on_screen(left, top, false);
  }
}

// Draws the image or the placeholder at its own pixel size with its top-left corner at (x, y) in
// network units (the window's y-down projection).
void Picture::draw_on_screen(float px, float py, bool with_image) {
  const Fl_Image *shown = with_image ? static_cast<const Fl_Image *>(image) : placeholder.get();
  if (!shown) return;
  if (!gl_pixels_) gl_pixels_ = rgba_pixels(shown);
  if (!gl_pixels_) return;
  const float wx = std::trunc(px * zoom);
  const float wy = std::trunc(py * zoom);
  // A raster position outside the viewport would be invalid: start from a clamped one and move by
  // an empty bitmap, which may leave the viewport.
  const float rx = std::max(wx, 0.0f);
  const float ry = std::max(wy, 0.0f);
  glRasterPos2f(rx, ry);
  glBitmap(0, 0, 0, 0, wx - rx, -(wy - ry), nullptr);
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelZoom(1.0f, -1.0f);
  glDrawPixels(shown->w(), shown->h(), GL_RGBA, GL_UNSIGNED_BYTE, gl_pixels_.get());
  glPixelZoom(1.0f, 1.0f);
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
