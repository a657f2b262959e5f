// What pictures in labels cost and what they are refused for: one file reached by several spellings or
// links is decoded once; all decoded pictures share one memory budget, past which a picture shows the
// placeholder with the reason, and libjpeg's working memory stays within what it leaves; a file is
// refused by its size before anything is read, and a FIFO or a device never blocks the reader; CMYK
// JPEG files decode; the screen draws a picture's own samples, rows from the top.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/drawing.h"
#include "document/picture.h"
#include "document/picture_file.h"
#include "label_support.h"
#include "output_checks.h"
#include "screen_capture.h"
#include "support/save_support.h"
#include "support/scratch_folder.h"

// After the standard headers: jpeglib.h needs them.
#include <jpeglib.h>

namespace picture_memory_test {

using label_test::StatusLog;

// A PNG of w x h RGB pixels, colour(x, y) each.
bool write_png(const std::string &path, int w, int h, const std::function<std::uint32_t(int, int)> &colour) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = colour(x, y);
      unsigned char *p = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      p[0] = static_cast<unsigned char>(c >> 24);
      p[1] = static_cast<unsigned char>(c >> 16);
      p[2] = static_cast<unsigned char>(c >> 8);
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);
  image.format = PNG_FORMAT_RGB;
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

// A JPEG of w x h pixels: progressive or not; RGB, or CMYK stored as given (Adobe's files store the
// inks inverted and say so in their Adobe marker).
struct JpegKind {
  bool progressive = false;
  bool cmyk = false;
  bool adobe_marker = false;
};
// row(y, samples) fills one row of samples.
bool write_jpeg(const std::string &path, int w, int h, JpegKind kind,
                const std::function<void(int, JSAMPLE *)> &row_of) {
  std::FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  jpeg_compress_struct c{};
  jpeg_error_mgr errors{};
  c.err = jpeg_std_error(&errors);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, f);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = kind.cmyk ? 4 : 3;
  c.in_color_space = kind.cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  if (kind.cmyk) {
    jpeg_set_colorspace(&c, JCS_CMYK);
    c.write_Adobe_marker = kind.adobe_marker ? TRUE : FALSE;
  }
  if (kind.progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * c.input_components);
  while (c.next_scanline < c.image_height) {
    row_of(static_cast<int>(c.next_scanline), row.data());
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return std::fclose(f) == 0;
}

// The pictures' budget set for a test, given back when it ends.
class Budget {
 public:
  explicit Budget(std::int64_t bytes) : before_(set_picture_memory_budget(bytes)) {}
  ~Budget() { set_picture_memory_budget(before_); }
  Budget(const Budget &) = delete;
  Budget &operator=(const Budget &) = delete;

 private:
  std::int64_t before_;
};

constexpr std::int64_t kMiB = std::int64_t{1} << 20;

// A picture of one file, each way a name can lead to it, is decoded once and held once: it costs what
// one spelling costs. Another file of the same bytes is another picture.
TEST(PictureMemory, EverySpellingOfOneFileSharesOneDecodedPicture) {
  test_support::ScratchFolder folder("/tmp/pictures_");
  ASSERT_EQ(mkdir(folder.file("x").c_str(), 0700), 0);
  const std::string file = folder.file("x/a.png");
  // 512 x 512 RGB pixels: three quarters of a MiB once decoded.
  ASSERT_TRUE(
      write_png(file, 512, 512, [](int x, int y) { return ((x ^ y) & 1) ? 0xFF000000u : 0x0000FF00u; }));
  ASSERT_EQ(symlink(file.c_str(), folder.file("link.png").c_str()), 0);
  ASSERT_EQ(link(file.c_str(), folder.file("hard.png").c_str()), 0);
  test_support::write_file(folder.file("copy.png"), test_support::read_file(file));
  const std::string root = folder.path();
  const std::string spellings[] = {root + "/x/a.png",       root + "/x/./a.png",    root + "/x/././a.png",
                                   "/" + root + "/x/a.png", root + "/x/../x/a.png", root + "/link.png",
                                   root + "/hard.png"};
  const std::int64_t before = picture_memory_in_use();
  std::string label;
  for (const std::string &path : spellings) label += "[P0 1 1 " + path + "]";
  {
    auto line = label_test::read_label(label);
    const auto *first = static_cast<Picture *>(line->child(0));
    ASSERT_NE(first->image, nullptr);
    for (std::size_t i = 0; i < std::size(spellings); ++i)
      EXPECT_EQ(static_cast<Picture *>(line->child(static_cast<int>(i)))->image, first->image)
          << spellings[i];
    EXPECT_EQ(picture_memory_in_use() - before, 512 * 512 * 3);
    auto copy = label_test::read_label("[P0 1 1 " + folder.file("copy.png") + "]");
    EXPECT_NE(static_cast<Picture *>(copy->child(0))->image, first->image);
    EXPECT_EQ(picture_memory_in_use() - before, 2 * 512 * 512 * 3);
  }
  // Gone with the last picture that held it.
  EXPECT_EQ(picture_memory_in_use(), before);
  // The file written again is another picture, whatever spelling its pictures had before.
  {
    auto line = label_test::read_label("[P0 1 1 " + file + "]");
    ASSERT_TRUE(write_png(file, 4, 4, [](int, int) { return 0u; }));
    auto later = label_test::read_label("[P0 1 1 " + spellings[1] + "]");
    EXPECT_NE(static_cast<Picture *>(later->child(0))->image, static_cast<Picture *>(line->child(0))->image);
    EXPECT_EQ(static_cast<Picture *>(later->child(0))->width(), 4.0f);
  }
}

TEST(PictureMemory, APicturePastTheBudgetShowsThePlaceholderWithTheReason) {
  test_support::ScratchFolder folder("/tmp/pictures_");
  // One MiB each once decoded (RGB).
  const std::string one = folder.file("one.png"), two = folder.file("two.png");
  for (const std::string &path : {one, two})
    ASSERT_TRUE(write_png(path, 512, 682, [&](int x, int) { return x < 256 ? 0xFF000000u : 0x00FF0000u; }));
  // Room for one picture and its file while it is read, not for two.
  Budget budget(picture_memory_in_use() + 2 * kMiB);
  StatusLog log;
  auto first = label_test::read_label("[P0 1 1 " + one + "]");
  ASSERT_NE(static_cast<Picture *>(first->child(0))->image, nullptr);
  ASSERT_TRUE(log.shown().empty());
  auto second = label_test::read_label("[P0 30 20 " + two + "]");
  auto *refused = static_cast<Picture *>(second->child(0));
  EXPECT_EQ(refused->image, nullptr);
  EXPECT_NE(refused->placeholder, nullptr);
  EXPECT_EQ(refused->width(), 30.0f);
  ASSERT_EQ(log.shown().size(), 1u);
  EXPECT_EQ(log.shown()[0], "Picture '" + two + "' cannot be loaded: past the " +
                                std::to_string(picture_memory_budget() >> 20) +
                                " MiB that all pictures may take");
  // Once the first picture goes, the second fits.
  first.reset();
  auto again = label_test::read_label("[P0 1 1 " + two + "]");
  EXPECT_NE(static_cast<Picture *>(again->child(0))->image, nullptr);
}

// A progressive JPEG at the pixel limit (8192 x 8192): libjpeg keeps every coefficient of it while it
// decodes, as much again as the pixels. Within the budget it decodes; with less than that left, libjpeg
// stops at what the budget leaves and the picture is refused with the budget's reason.
TEST(PictureMemory, AProgressiveJpegAtThePixelLimitDecodesWithinTheBudget) {
  test_support::ScratchFolder folder("/tmp/pictures_");
  const std::string file = folder.file("large.jpg");
  ASSERT_TRUE(write_jpeg(file, 8192, 8192, {true, false, false}, [](int y, JSAMPLE *p) {
    for (int x = 0; x < 8192; ++x, p += 3) {
      p[0] = static_cast<JSAMPLE>(x >> 5);
      p[1] = static_cast<JSAMPLE>(y >> 5);
      p[2] = 128;
    }
  }));
  const std::int64_t pixels = std::int64_t{8192} * 8192 * 3;
  const std::int64_t before = picture_memory_in_use();
  {
    PicturePixels decoded;
    std::string reason;
    ASSERT_EQ(read_picture_file(file, decoded, reason), PictureRead::read) << reason;
    EXPECT_EQ(decoded.width, 8192);
    EXPECT_EQ(decoded.height, 8192);
    EXPECT_EQ(picture_memory_in_use() - before, pixels);
    const unsigned char *p = &decoded.samples[(static_cast<std::size_t>(4000) * 8192 + 6000) * 3];
    EXPECT_NEAR(p[0], 6000 >> 5, 6);
    EXPECT_NEAR(p[1], 4000 >> 5, 6);
  }
  {
    // The pixels and a third of the coefficients.
    Budget budget(before + pixels + pixels / 3);
    PicturePixels decoded;
    std::string reason;
    EXPECT_EQ(read_picture_file(file, decoded, reason), PictureRead::failed);
    EXPECT_EQ(reason, picture_budget_reason());
    EXPECT_EQ(picture_memory_in_use(), before);
  }
}

// A file larger than the limit is refused by the size the system gives, before a byte is read: a
// sparse file of 10 GB, and one byte past the limit; a file of exactly the limit is read.
TEST(PictureMemory, AFileLargerThanTheLimitIsRefusedByItsSize) {
  test_support::ScratchFolder folder("/tmp/pictures_");
  const struct {
    std::int64_t size;
    const char *reason;
  } cases[] = {
      {std::int64_t{10} << 30, "10737418240 bytes, more than 256 MiB"},
      {kPictureFileLimit + 1, "268435457 bytes, more than 256 MiB"},
      {kPictureFileLimit, "not a PNG, JPEG or GIF picture"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    const std::string file = folder.file("sparse.png");
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, c.size), 0);
    close(fd);
    PicturePixels pixels;
    std::string reason;
    EXPECT_EQ(read_picture_file(file, pixels, reason), PictureRead::failed);
    EXPECT_EQ(reason, c.reason);
    unlink(file.c_str());
  }
}

// A FIFO, a link to one and a device are no pictures: refused at once, without waiting for a writer or
// reading a stream that never ends. Run in a child, so that a read that blocks fails the test.
TEST(PictureMemory, AFifoOrADeviceAsAPictureNeverBlocks) {
  test_support::ScratchFolder folder("/tmp/pictures_");
  const std::string fifo = folder.file("picture.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink(fifo.c_str(), folder.file("link.png").c_str()), 0);
  const std::vector<std::string> paths = {fifo, folder.file("link.png"), "/dev/zero", "/dev/null"};
  const test_support::ChildRun run = test_support::run_in_child(
      [&paths](std::string &words) {
        for (const std::string &path : paths) {
          PicturePixels pixels;
          std::string reason;
          const PictureRead read = read_picture_file(path, pixels, reason);
          words += std::to_string(read == PictureRead::failed) + " " + reason + "\n";
        }
        return 0;
      },
      false, std::chrono::seconds(30));
  ASSERT_TRUE(run.finished) << "a read blocked";
  EXPECT_EQ(run.said,
            "1 not a regular file\n1 not a regular file\n1 not a regular file\n1 not a regular file\n");
}

// CMYK JPEG files decode to RGB, inverted inks or not as the file says: full magenta and yellow over
// no cyan or black is red.
TEST(PictureMemory, CmykJpegFilesDecodeToTheirColours) {
  test_support::ScratchFolder folder("/tmp/pictures_");
  for (const bool adobe : {true, false}) {
    SCOPED_TRACE(adobe ? "Adobe's inverted inks" : "plain inks");
    const std::string file = folder.file(adobe ? "adobe.jpg" : "plain.jpg");
    ASSERT_TRUE(write_jpeg(file, 32, 16, {false, true, adobe}, [adobe](int, JSAMPLE *p) {
      for (int x = 0; x < 32; ++x, p += 4) {
        // Left half red, right half blue (full cyan and magenta).
        const int ink[4] = {x < 16 ? 0 : 255, 255, x < 16 ? 255 : 0, 0};
        for (int k = 0; k < 4; ++k) p[k] = static_cast<JSAMPLE>(adobe ? 255 - ink[k] : ink[k]);
      }
    }));
    PicturePixels pixels;
    std::string reason;
    ASSERT_EQ(read_picture_file(file, pixels, reason), PictureRead::read) << reason;
    ASSERT_EQ(pixels.channels, 3);
    const unsigned char *red = &pixels.samples[(static_cast<std::size_t>(8) * 32 + 4) * 3];
    const unsigned char *blue = &pixels.samples[(static_cast<std::size_t>(8) * 32 + 28) * 3];
    EXPECT_GT(red[0], 240);
    EXPECT_LT(red[1], 15);
    EXPECT_LT(red[2], 15);
    EXPECT_LT(blue[0], 15);
    EXPECT_LT(blue[1], 15);
    EXPECT_GT(blue[2], 240);
  }
}

// The screen draws a picture from the decoded samples themselves, its top row at the top, in every
// kind of sample (grey, RGB, RGBA).
TEST(PictureMemory, TheScreenDrawsAPictureRowsFromTheTop) {
  const auto screen = [](const std::string &label, float zoom) {
    auto line = label_test::read_label(label);
    return test_output::capture_screen(200, 120, zoom, [&] { line->draw(10, 90, true); });
  };
  for (const char *file : {"label_picture_interlaced.gif", "png_grey8_key.png", "png_rgba16.png"}) {
    SCOPED_TRACE(file);
    PicturePixels pixels;
    std::string reason;
    ASSERT_EQ(read_picture_file(label_test::test_data(file), pixels, reason), PictureRead::read) << reason;
    const test_output::Image shown = screen("[P0 1 1 " + label_test::test_data(file) + "]", 1.0f);
    ASSERT_FALSE(shown.rgb.empty());
    // The box's top is 90 - height + 2; compare an opaque pixel of the top row and of the bottom row.
    const int top = 90 - pixels.height + 2;
    for (const int y : {0, pixels.height - 1}) {
      const unsigned char *p = &pixels.samples[static_cast<std::size_t>(y) * pixels.width * pixels.channels];
      if (pixels.channels == 2 || pixels.channels == 4)
        if (p[pixels.channels - 1] != 255) continue;
      const std::uint32_t expected =
          pixels.channels <= 2 ? (p[0] * 0x01010100u) : (std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8);
      EXPECT_TRUE(test_output::colour_near(shown, 10, top + y, expected, 0)) << "row " << y;
    }
  }
}

}  // namespace picture_memory_test
