#include "document/picture_file.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/destination.h"
#include "platform/file_identity.h"
#include "platform/platform.h"

// jpeglib.h needs the standard types declared before it.
#include <jpeglib.h>
// After jpeglib.h: the message codes.
#include <jerror.h>

namespace {

// Whether a picture of this size may be decoded; the reason when not.
bool size_allowed(std::int64_t width, std::int64_t height, std::string &reason) {
  if (width <= 0 || height <= 0) {
    reason = "its size is " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
    return false;
  }
  if (width > kPictureSideLimit || height > kPictureSideLimit) {
    reason = std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
             std::to_string(kPictureSideLimit) + " a side";
    return false;
  }
  if (width * height > kPicturePixelLimit) {
    reason = std::to_string(width) + " x " + std::to_string(height) + " pixels, more than " +
             std::to_string(kPicturePixelLimit) + " in all";
    return false;
  }
  return true;
}

std::atomic<std::int64_t> picture_budget{kPictureMemoryBudget};
std::atomic<std::int64_t> picture_bytes{0};

// Room for the samples within the budget; false, with the reason, when there is none.
bool make_room(PicturePixels &out, int width, int height, int channels, std::string &reason) {
  out.width = width;
  out.height = height;
  out.channels = channels;
  const std::int64_t bytes = std::int64_t{width} * height * channels;
  if (!out.memory.take(bytes)) {
    reason = picture_budget_reason();
    return false;
  }
  try {
    out.samples.assign(static_cast<std::size_t>(bytes), 0);
  } catch (const std::bad_alloc &) {
    reason = "out of memory";
    return false;
  }
  return true;
}

// PNG. libpng leaves through longjmp on an error: the frames it jumps over hold no object with a
// destructor, and what the frame of its setjmp reads afterwards lives outside that frame.
struct PngInput {
  const unsigned char *bytes;
  std::size_t size, at;
  std::string message;  // libpng's words
  std::string final;    // the whole reason, when it is not libpng's
  std::vector<png_bytep> rows;
};

[[noreturn]] void picture_png_fail(png_structp png, png_const_charp message) {
  static_cast<PngInput *>(png_get_error_ptr(png))->message = message ? message : "";
  png_longjmp(png, 1);
}

void picture_png_warn(png_structp, png_const_charp) {}

void picture_png_take(png_structp png, png_bytep data, png_size_t length) {
  auto *input = static_cast<PngInput *>(png_get_io_ptr(png));
  if (length > input->size - input->at) png_error(png, "the file ends too soon");
  std::memcpy(data, input->bytes + input->at, length);
  input->at += length;
}

void read_png_pixels(png_structp png, png_infop info, PngInput &input, PicturePixels &out) {
  png_read_info(png, info);
  // Palettes and grey below 8 bits expanded, a key colour made alpha, gamma as written, 16-bit
  // samples rounded to 8 bits.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const int width = static_cast<int>(png_get_image_width(png, info));
  const int height = static_cast<int>(png_get_image_height(png, info));
  const int channels = png_get_channels(png, info);
  const std::size_t row_bytes = png_get_rowbytes(png, info);
  if (png_get_bit_depth(png, info) != 8 || channels < 1 || channels > 4 ||
      row_bytes != static_cast<std::size_t>(width) * channels)
    png_error(png, "unexpected sample layout");
  if (!make_room(out, width, height, channels, input.final)) png_error(png, "no room");
  try {
    input.rows.resize(static_cast<std::size_t>(height));
  } catch (const std::bad_alloc &) {
    png_error(png, "out of memory");
  }
  for (int y = 0; y < height; ++y)
    input.rows[static_cast<std::size_t>(y)] = out.samples.data() + static_cast<std::size_t>(y) * row_bytes;
  png_read_image(png, input.rows.data());
  png_read_end(png, nullptr);
}

// The frame of the setjmp: it makes no object, and its caller says why a read failed.
bool read_png(PngInput &input, PicturePixels &out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, picture_png_fail, picture_png_warn);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return false;
  }
  // libpng's own bounds too: the same sides, and chunks that are not pixels kept small.
  png_set_user_limits(png, kPictureSideLimit, kPictureSideLimit);
  png_set_chunk_malloc_max(png, 8u << 20);
  png_set_read_fn(png, &input, picture_png_take);
  read_png_pixels(png, info, input, out);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// JPEG. libjpeg's errors and warnings (damaged data it would paper over) both end the read.
struct JpegFailure {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  std::string final;  // the whole reason, when it is not libjpeg's
};

// A progressive file may hold any number of scans, each a pass over the whole picture.
constexpr int kJpegScanLimit = 1000;

[[noreturn]] void picture_jpeg_fail(j_common_ptr cinfo) {
  auto *failure = reinterpret_cast<JpegFailure *>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, failure->message);
  // Its working memory, bounded by what the budget leaves, would have to spill to a file.
  if (cinfo->err->msg_code == JERR_NO_BACKING_STORE) failure->final = picture_budget_reason();
  std::longjmp(failure->jump, 1);
}

void picture_jpeg_message(j_common_ptr cinfo, int level) {
  if (level < 0) picture_jpeg_fail(cinfo);
}

void picture_jpeg_progress(j_common_ptr cinfo) {
  auto *d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number <= kJpegScanLimit) return;
  auto *failure = reinterpret_cast<JpegFailure *>(cinfo->err);
  failure->final = "a JPEG of more than " + std::to_string(kJpegScanLimit) + " scans";
  std::longjmp(failure->jump, 1);
}

// Everything the setjmp frame below holds that libjpeg changes lives here, outside that frame.
struct JpegRead {
  jpeg_decompress_struct cinfo;
  JpegFailure failure;
  jpeg_progress_mgr progress;
  std::vector<JSAMPLE> ink;  // one row of a CMYK picture, before it becomes RGB
};

// A CMYK row as RGB. Adobe's files, the usual kind, hold the inks inverted (255 is no ink).
void cmyk_to_rgb(const JSAMPLE *ink, unsigned char *rgb, std::size_t pixels, bool inverted) {
  for (std::size_t i = 0; i < pixels; ++i, ink += 4, rgb += 3) {
    const unsigned k = inverted ? ink[3] : 255u - ink[3];
    for (int c = 0; c < 3; ++c) {
      const unsigned v = inverted ? ink[c] : 255u - ink[c];
      rgb[c] = static_cast<unsigned char>((v * k + 127) / 255);
    }
  }
}

[[noreturn]] void give_up_jpeg(JpegFailure &failure, const char *why) {
  failure.final = why;
  std::longjmp(failure.jump, 1);
}

// The frame of the setjmp: it makes no object, and its caller says why a read failed.
bool read_jpeg(JpegRead &read, const unsigned char *bytes, std::size_t size, PicturePixels &out) {
  jpeg_decompress_struct &cinfo = read.cinfo;
  cinfo.err = jpeg_std_error(&read.failure.manager);
  read.failure.manager.error_exit = picture_jpeg_fail;
  read.failure.manager.emit_message = picture_jpeg_message;
  read.failure.message[0] = 0;
  if (setjmp(read.failure.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  read.progress.progress_monitor = picture_jpeg_progress;
  cinfo.progress = &read.progress;
  jpeg_mem_src(&cinfo, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (!size_allowed(cinfo.image_width, cinfo.image_height, read.failure.final))
    std::longjmp(read.failure.jump, 1);
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cinfo.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
  // The pixels first, then libjpeg's working memory (a progressive file keeps every coefficient of the
  // picture) within what the budget leaves: past it libjpeg would need a file to spill to, and stops.
  if (!make_room(out, static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height),
                 cinfo.out_color_space == JCS_GRAYSCALE ? 1 : 3, read.failure.final))
    std::longjmp(read.failure.jump, 1);
  cinfo.mem->max_memory_to_use =
      std::max<long>(1, static_cast<long>(picture_memory_budget() - picture_memory_in_use()));
  jpeg_start_decompress(&cinfo);
  if (static_cast<int>(cinfo.output_width) != out.width ||
      static_cast<int>(cinfo.output_height) != out.height)
    give_up_jpeg(read.failure, "unexpected JPEG output size");
  const std::size_t stride = static_cast<std::size_t>(out.width) * out.channels;
  if (cmyk) read.ink.resize(static_cast<std::size_t>(out.width) * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    unsigned char *target = out.samples.data() + cinfo.output_scanline * stride;
    JSAMPROW row = cmyk ? read.ink.data() : target;
    jpeg_read_scanlines(&cinfo, &row, 1);
    if (cmyk)
      cmyk_to_rgb(read.ink.data(), target, static_cast<std::size_t>(out.width), cinfo.saw_Adobe_marker);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

bool decode_jpeg(const unsigned char *bytes, std::size_t size, PicturePixels &out, std::string &reason) {
  const auto read = std::make_unique<JpegRead>();
  if (read_jpeg(*read, bytes, size, out)) return true;
  reason = read->failure.final.empty() ? "damaged JPEG (" + std::string(read->failure.message) + ")"
                                       : read->failure.final;
  return false;
}

// GIF: the first picture of the file, with the transparency its graphic control extension gives.
struct GifInput {
  const unsigned char *bytes;
  std::size_t size, at;
};

int picture_gif_take(GifFileType *gif, GifByteType *data, int length) {
  auto *input = static_cast<GifInput *>(gif->UserData);
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(length, 0)), input->size - input->at);
  std::memcpy(data, input->bytes + input->at, n);
  input->at += n;
  return static_cast<int>(n);
}

class GifFile {
 public:
  explicit GifFile(GifInput &input) : gif_(DGifOpen(&input, picture_gif_take, &error_)) {}
  ~GifFile() {
    int error = 0;
    if (gif_) DGifCloseFile(gif_, &error);
  }
  GifFile(const GifFile &) = delete;
  GifFile &operator=(const GifFile &) = delete;
  GifFileType *get() const { return gif_; }
  // Why the last call failed.
  std::string reason() const {
    const int code = gif_ ? gif_->Error : error_;
    const char *words = code ? GifErrorString(code) : nullptr;
    return words ? "damaged GIF (" + std::string(words) + ")" : "damaged GIF";
  }

 private:
  int error_ = 0;
  GifFileType *gif_;
};

bool decode_gif(const unsigned char *bytes, std::size_t size, PicturePixels &out, std::string &reason) {
  GifInput input{bytes, size, 0};
  GifFile file(input);
  GifFileType *gif = file.get();
  if (!gif) {
    reason = file.reason();
    return false;
  }
  int transparent = -1;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
      reason = file.reason();
      return false;
    }
    if (type == TERMINATE_RECORD_TYPE) {
      reason = "damaged GIF (no picture in it)";
      return false;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType *block = nullptr;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
        reason = file.reason();
        return false;
      }
      if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1)) transparent = block[4];
      while (block) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
          reason = file.reason();
          return false;
        }
      }
      continue;
    }
    if (type == IMAGE_DESC_RECORD_TYPE) break;
  }
  if (DGifGetImageDesc(gif) == GIF_ERROR) {
    reason = file.reason();
    return false;
  }
  const int width = gif->Image.Width, height = gif->Image.Height;
  if (!size_allowed(width, height, reason)) return false;
  const ColorMapObject *map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
  if (!map || !map->Colors || map->ColorCount <= 0) {
    reason = "damaged GIF (no colour table)";
    return false;
  }
  std::vector<GifPixelType> indices;
  PictureMemory indices_memory;
  if (!indices_memory.take(std::int64_t{width} * height)) {
    reason = picture_budget_reason();
    return false;
  }
  try {
    indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  } catch (const std::bad_alloc &) {
    reason = "out of memory";
    return false;
  }
  // An interlaced picture gives its rows in four passes.
  static const int first[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  const int passes = gif->Image.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass)
    for (int y = passes == 1 ? 0 : first[pass]; y < height; y += passes == 1 ? 1 : step[pass])
      if (DGifGetLine(gif, indices.data() + static_cast<std::size_t>(y) * width, width) == GIF_ERROR) {
        reason = file.reason();
        return false;
      }
  const int channels = transparent >= 0 ? 4 : 3;
  if (!make_room(out, width, height, channels, reason)) return false;
  unsigned char *p = out.samples.data();
  for (GifPixelType index : indices) {
    if (index == transparent) {
      p[0] = p[1] = p[2] = p[3] = 0;
    } else {
      // An index past the table is drawn black.
      const GifColorType colour = index < map->ColorCount ? map->Colors[index] : GifColorType{0, 0, 0};
      p[0] = colour.Red;
      p[1] = colour.Green;
      p[2] = colour.Blue;
      if (channels == 4) p[3] = 255;
    }
    p += channels;
  }
  return true;
}

bool begins_with(const unsigned char *bytes, std::size_t size, const char *prefix, std::size_t length) {
  return size >= length && std::memcmp(bytes, prefix, length) == 0;
}

bool decode_png(const unsigned char *bytes, std::size_t size, PicturePixels &out, std::string &reason) {
  // The size stands in the first chunk, which must be the header: it is checked before libpng reads
  // on to the pixels.
  const auto number = [bytes](std::size_t at) {
    return std::int64_t{bytes[at]} << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3];
  };
  if (size >= 24 && std::memcmp(bytes + 12, "IHDR", 4) == 0 && !size_allowed(number(16), number(20), reason))
    return false;
  const auto input = std::make_unique<PngInput>();
  input->bytes = bytes;
  input->size = size;
  input->at = 0;
  input->message = "out of memory";  // unless libpng says otherwise
  if (read_png(*input, out)) return true;
  reason = input->final.empty() ? "damaged PNG (" + input->message + ")" : input->final;
  return false;
}

}  // namespace

bool decode_picture(const unsigned char *bytes, std::size_t size, PicturePixels &out, std::string &reason) {
  out = PicturePixels();
  bool decoded = false;
  if (begins_with(bytes, size, "\x89PNG\r\n\x1a\n", 8))
    decoded = decode_png(bytes, size, out, reason);
  else if (begins_with(bytes, size, "\xff\xd8\xff", 3))
    decoded = decode_jpeg(bytes, size, out, reason);
  else if (begins_with(bytes, size, "GIF87a", 6) || begins_with(bytes, size, "GIF89a", 6))
    decoded = decode_gif(bytes, size, out, reason);
  else
    reason = "not a PNG, JPEG or GIF picture";
  if (!decoded) out = PicturePixels();
  return decoded;
}

PictureMemory &PictureMemory::operator=(PictureMemory &&other) noexcept {
  if (this != &other) {
    give_back();
    bytes_ = other.bytes_;
    other.bytes_ = 0;
  }
  return *this;
}

bool PictureMemory::take(std::int64_t bytes) {
  if (bytes < 0) return false;
  std::int64_t used = picture_bytes.load();
  do {
    if (bytes > picture_budget.load() - used) return false;
  } while (!picture_bytes.compare_exchange_weak(used, used + bytes));
  bytes_ += bytes;
  return true;
}

void PictureMemory::give_back() {
  picture_bytes -= bytes_;
  bytes_ = 0;
}

std::int64_t picture_memory_budget() { return picture_budget.load(); }

std::int64_t picture_memory_in_use() { return picture_bytes.load(); }

std::int64_t set_picture_memory_budget(std::int64_t bytes) { return picture_budget.exchange(bytes); }

std::string picture_budget_reason() {
  return "past the " + std::to_string(picture_memory_budget() >> 20) + " MiB that all pictures may take";
}

PictureFile::~PictureFile() {
  if (file_) std::fclose(file_);
}

PictureRead PictureFile::open(const std::string &path, std::string &reason) {
  reason.clear();
  if (file_) std::fclose(file_);
  file_ = nullptr;
  identity_.clear();
  if (path.empty()) return PictureRead::missing;
  const platform::Destination found(path);
  if (!found.exists()) {
    if (found.error() == 0 || found.error() == ENOENT) return PictureRead::missing;
    reason = found.reason();
    return PictureRead::failed;
  }
  if (!found.is_regular()) {
    reason = "not a regular file";
    return PictureRead::failed;
  }
  const auto too_large = [&reason](std::int64_t size) {
    if (size <= kPictureFileLimit) return false;
    reason = std::to_string(size) + " bytes, more than " + std::to_string(kPictureFileLimit >> 20) + " MiB";
    return true;
  };
  if (too_large(found.status().st_size)) return PictureRead::failed;
  const int descriptor = found.open(O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0 || !(file_ = fdopen(descriptor, "rb"))) {
    reason = std::strerror(errno);
    if (descriptor >= 0) platform::close_descriptor(descriptor);
    return PictureRead::failed;
  }
  const platform::FileIdentity id = platform::file_identity(file_);
  identity_ = std::to_string(id.device) + ":" + std::to_string(id.inode) + " " + std::to_string(id.size) +
              " " + std::to_string(id.modified_ns);
  return too_large(id.size) ? PictureRead::failed : PictureRead::read;
}

PictureRead PictureFile::read(PicturePixels &out, std::string &reason) {
  reason.clear();
  out = PicturePixels();
  if (!file_) {
    reason = "the file cannot be read";
    return PictureRead::failed;
  }
  // The file's bytes take their share of the budget while the picture is decoded from them.
  PictureMemory held;
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  std::size_t got;
  bool too_large = false, no_room = false;
  while (!too_large && !no_room && (got = std::fread(chunk, 1, sizeof chunk, file_)) > 0) {
    too_large = static_cast<std::int64_t>(bytes.size() + got) > kPictureFileLimit;
    no_room = !too_large && !held.take(static_cast<std::int64_t>(got));
    if (!too_large && !no_room) bytes.insert(bytes.end(), chunk, chunk + got);
  }
  const bool failed = std::ferror(file_);
  if (too_large) {
    reason = "larger than " + std::to_string(kPictureFileLimit >> 20) + " MiB";
    return PictureRead::failed;
  }
  if (no_room) {
    reason = picture_budget_reason();
    return PictureRead::failed;
  }
  if (failed) {
    reason = "the file cannot be read";
    return PictureRead::failed;
  }
  return decode_picture(bytes.data(), bytes.size(), out, reason) ? PictureRead::read : PictureRead::failed;
}

PictureRead read_picture_file(const std::string &path, PicturePixels &out, std::string &reason) {
  out = PicturePixels();
  PictureFile file;
  const PictureRead opened = file.open(path, reason);
  return opened == PictureRead::read ? file.read(out, reason) : opened;
}
