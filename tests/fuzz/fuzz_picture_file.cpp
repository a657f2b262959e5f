// Picture files through the picture layer: any bytes, as the file a label names, give either an image
// within the bounds with the size the decoder finds for the same bytes, or the placeholder at the
// size the label asks for and a message with the decoder's reason; never a hang, a crash or a leak,
// and nothing left in the toolkit's image cache, nor of the pictures' memory budget, once the picture
// goes.
#include <FL/Fl_Shared_Image.H>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "../support/scratch_folder.h"
#include "document/picture.h"
#include "document/picture_file.h"
#include "document/status.h"

namespace {

std::string said;
void keep(const char *text) { said = text ? text : ""; }

const std::string &picture_path() {
  static const test_support::ScratchFolder folder("/tmp/viridane_fuzz_picture_");
  static const std::string path = folder.file("picture");
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const bool ready = [] {
    set_status_sink(keep);
    return true;
  }();
  (void)ready;
  const std::string &path = picture_path();
  test_support::write_file(path, std::string(reinterpret_cast<const char *>(data), size));
  const std::int64_t held = picture_memory_in_use();
  const int images = Fl_Shared_Image::num_images();
  PicturePixels pixels;
  std::string reason;
  const bool decoded = decode_picture(data, size, pixels, reason);
  if (decoded &&
      (pixels.width < 1 || pixels.height < 1 || pixels.width > kPictureSideLimit ||
       pixels.height > kPictureSideLimit || std::int64_t{pixels.width} * pixels.height > kPicturePixelLimit ||
       pixels.channels < 1 || pixels.channels > 4 ||
       pixels.samples.size() != std::size_t(pixels.width) * pixels.height * pixels.channels ||
       picture_memory_in_use() - held != static_cast<std::int64_t>(pixels.samples.size())))
    std::abort();
  const int width = pixels.width, height = pixels.height;
  // The picture below decodes the same bytes again, within the same budget.
  pixels = PicturePixels();
  said.clear();
  auto *picture = new Picture(path, 67, 0, 33, 21);
  if (decoded != (picture->image != nullptr)) std::abort();
  if (decoded) {
    if (picture->image->w() != width || picture->image->h() != height ||
        picture->width() != static_cast<float>(width) || picture->height() != height ||
        picture->placeholder || !said.empty())
      std::abort();
  } else if (!picture->placeholder || picture->width() != 33.0f || picture->height() != 21 ||
             said != picture_failure(path, reason)) {
    std::abort();
  }
  picture->release();
  if (Fl_Shared_Image::num_images() != images || picture_memory_in_use() != held) std::abort();
  return 0;
}
