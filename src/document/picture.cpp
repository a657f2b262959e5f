#include "document/picture.h"

#include <FL/Fl_PNG_Image.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Shared_Image.H>
#include <FL/gl.h>

#include <algorithm>
#include <cmath>
#include <utility>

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

// The decoded pixels as the toolkit's image, without a copy: the image holds them, with their share of
// the pictures' budget, for as long as it lives.
struct HeldPixels {
  PicturePixels pixels;
};
class PixelsImage : private HeldPixels, public Fl_RGB_Image {
 public:
  explicit PixelsImage(PicturePixels decoded)
      : HeldPixels{std::move(decoded)},
        Fl_RGB_Image(pixels.samples.data(), pixels.width, pixels.height, pixels.channels) {}
};

// The name in the toolkit's cache of shared images of the picture of a file.
std::string shared_name(const PictureIdentity &identity) { return "picture " + identity; }

// A decoded picture in the toolkit's cache of shared images under its file's identity, so that every
// picture of one file shares one image, whatever spelling of its name leads to it.
class DecodedImage : public Fl_Shared_Image {
 public:
  DecodedImage(const PictureIdentity &identity, Fl_RGB_Image *pixels)
      : Fl_Shared_Image(shared_name(identity).c_str(), pixels) {
    alloc_image_ = 1;
    add();
  }
};

// What the toolkit's own users of shared images (a file chooser's preview) read files with.
Fl_Image *read_shared_picture(const char *file, uchar *, int) {
  PicturePixels pixels;
  std::string reason;
  return read_picture_file(file, pixels, reason) == PictureRead::read ? new PixelsImage(std::move(pixels))
                                                                      : nullptr;
}

// No file reaches the toolkit's own image readers, which hang or crash on damaged files.
Fl_Shared_Image *read_image(const std::string &path) {
  register_picture_reader();
  PictureFile file;
  std::string reason;
  switch (file.open(path, reason)) {
    case PictureRead::missing:
      return nullptr;
    case PictureRead::failed:
      status_message("%s", picture_failure(path, reason).c_str());
      return nullptr;
    case PictureRead::read:
      break;
  }
  if (Fl_Shared_Image *shared = Fl_Shared_Image::find(shared_name(file.identity()).c_str())) return shared;
  PicturePixels pixels;
  if (file.read(pixels, reason) != PictureRead::read) {
    status_message("%s", picture_failure(path, reason).c_str());
    return nullptr;
  }
  return new DecodedImage(file.identity(), new PixelsImage(std::move(pixels)));
}

// Sizes read from text are kept within what the layout can add up without overflow.
constexpr float kLargestPicture = 1e6f;
float picture_size(float value) {
  return std::isfinite(value) ? std::clamp(value, 0.0f, kLargestPicture) : 0.0f;
}

// The OpenGL format of an image's samples; 0 for images that are not plain pixel arrays (bitmaps,
// pixmaps).
GLenum pixel_format(const Fl_Image *image) {
  if (image->w() <= 0 || image->h() <= 0 || image->count() != 1 || !image->data() || !image->data()[0])
    return 0;
  switch (image->d()) {
    case 1:
      return GL_LUMINANCE;
    case 2:
      return GL_LUMINANCE_ALPHA;
    case 3:
      return GL_RGB;
    case 4:
      return GL_RGBA;
    default:
      return 0;
  }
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
      pdf_device->image(path.c_str(), image, X, T, to_i32(width()));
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
// network units (the window's y-down projection), straight from the image's own samples.
void Picture::draw_on_screen(float px, float py, bool with_image) {
  const Fl_Image *shown = with_image ? static_cast<const Fl_Image *>(image) : placeholder;
  if (!shown) return;
  const GLenum format = pixel_format(shown);
  if (!format) return;
  flush_screen_batch();  // the picture's pixels go after what was queued before them
  // Rows from the top: the pixel rectangle grows down from the raster position, its top-left corner.
  const float wx = std::trunc(px * zoom);
  const float wy = std::trunc(py * zoom);
  // A raster position outside the viewport would be invalid: start from one inside it and move by an
  // empty bitmap, which may leave the viewport.
  const float rx = std::max(wx, 0.5f);
  const float ry = std::max(wy, 0.5f);
  glRasterPos2f(rx, ry);
  glBitmap(0, 0, 0, 0, wx - rx, -(wy - ry), nullptr);
  GLint alignment = 4, row_length = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, shown->ld() ? shown->ld() / shown->d() : 0);
  glPixelZoom(1.0f, -1.0f);
  glDrawPixels(shown->w(), shown->h(), format, GL_UNSIGNED_BYTE, shown->data()[0]);
  glPixelZoom(1.0f, 1.0f);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, row_length);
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
