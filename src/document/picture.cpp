#include "document/picture.h"

#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Shared_Image.H>
#include <FL/gl.h>

#include <algorithm>
#include <cmath>

#include "document/drawing.h"
#include "document/font_metrics.h"
#include "document/pdf_device.h"
#include "document/picture_file.h"
#include "document/resources.h"
#include "document/screen_batch.h"
#include "document/status.h"
#include "platform/save_message.h"

VIRIDANE_RESOURCE(res_no_image_png)

const Fl_PNG_Image *no_image_picture() {
  // Decoded without a name: FLTK 1.3 enters a named in-memory PNG into its shared-image cache for
  // good, and that entry would outlive the image.
  static const std::unique_ptr<Fl_PNG_Image> picture = std::make_unique<Fl_PNG_Image>(
      nullptr, res_no_image_png_start, static_cast<int>(RESOURCE_SIZE(res_no_image_png)));
  return picture.get();
}

namespace {

// A decoded picture in the toolkit's cache of shared images under its file's path, so that the
// pictures of one file share one image.
class DecodedImage : public Fl_Shared_Image {
 public:
  DecodedImage(const char *file, Fl_RGB_Image *pixels) : Fl_Shared_Image(file, pixels) {
    alloc_image_ = 1;
    add();
  }
};

Fl_RGB_Image *rgb_image(const PicturePixels &pixels) {
  auto *data = new uchar[pixels.samples.size()];
  std::copy(pixels.samples.begin(), pixels.samples.end(), data);
  auto *image = new Fl_RGB_Image(data, pixels.width, pixels.height, pixels.channels);
  image->alloc_array = 1;
  return image;
}

// What the toolkit's own users of shared images (a file chooser's preview) read files with.
Fl_Image *read_shared_picture(const char *file, uchar *, int) {
  PicturePixels pixels;
  std::string reason;
  return read_picture_file(file, pixels, reason) == PictureRead::read ? rgb_image(pixels) : nullptr;
}

// No file reaches the toolkit's own image readers, which hang or crash on damaged files.
Fl_Shared_Image *read_image(const std::string &path) {
  register_picture_reader();
  if (path.empty()) return nullptr;
  if (Fl_Shared_Image *shared = Fl_Shared_Image::find(path.c_str())) return shared;
  PicturePixels pixels;
  std::string reason;
  switch (read_picture_file(path, pixels, reason)) {
    case PictureRead::read:
      return new DecodedImage(path.c_str(), rgb_image(pixels));
    case PictureRead::missing:
      return nullptr;
    case PictureRead::failed:
      break;
  }
  status_message("%s", picture_failure(path, reason).c_str());
  return nullptr;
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

void register_picture_reader() {
  static const bool registered = [] {
    Fl_Shared_Image::add_handler(read_shared_picture);
    return true;
  }();
  (void)registered;
}

std::string picture_failure(const std::string &path, const std::string &reason) {
  // The reason is said whole; a long path gives up its middle, the file's own name last.
  const std::string before = "Picture '", after = "' cannot be loaded: " + reason;
  constexpr std::size_t kShortestPath = 24;
  const std::size_t used = before.size() + after.size();
  const std::size_t room =
      used + kShortestPath < platform::kStatusRoom ? platform::kStatusRoom - used : kShortestPath;
  if (path.size() <= room) return before + path + after;
  const auto continuation = [&path](std::size_t at) {
    return at < path.size() && (static_cast<unsigned char>(path[at]) & 0xC0) == 0x80;
  };
  std::size_t head = (room - 3) / 3, tail = path.size() - (room - 3 - head);
  while (head > 0 && continuation(head)) --head;
  while (continuation(tail)) ++tail;
  return before + path.substr(0, head) + "..." + path.substr(tail) + after;
}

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
