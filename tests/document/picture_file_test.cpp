// Picture files in labels: damaged or oversized files never hang or crash a read, they show the
// placeholder at the size the label asks for and the read says which picture and why; PNG, JPEG and
// GIF pictures decode to their own pixels.
#include "document/picture_file.h"

#include <FL/x.H>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "document/native_text.h"
#include "document/network.h"
#include "document/node.h"
#include "label_support.h"
#include "output_checks.h"
#include "support/save_support.h"
#include "support/scratch_folder.h"

namespace picture_file_test {

using label_test::StatusLog;
using label_test::test_data;

// What work wrote, run in a child process: a read that hangs or crashes there fails the test
// instead of the whole run.
struct ChildRun {
  bool finished = false;  // exited normally within the time
  int signal = 0;         // the signal that ended it
  std::string written;
};

ChildRun run_in_child(const std::function<std::string()> &work) {
  std::fflush(nullptr);
  const test_support::ChildRun child = test_support::run_in_child([&work](std::string &words) {
    // Nothing the child does may reach the parent's connection to the display.
    if (fl_display) close(ConnectionNumber(fl_display));
    words = work();
    return 0;
  });
  ChildRun run;
  run.finished = child.finished && child.code == 0;
  run.signal = child.finished && child.code > 128 ? child.code - 128 : 0;
  run.written = child.said;
  return run;
}

std::string bytes(const char *text, std::size_t size) { return std::string(text, size); }

// A PNG of the given size whose pixel data is missing.
std::string png_header(std::uint32_t width, std::uint32_t height) {
  std::string ihdr = "IHDR";
  for (std::uint32_t v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) ihdr += static_cast<char>((v >> shift) & 255);
  ihdr += bytes("\x08\x02\x00\x00\x00", 5);
  // The chunk's CRC, so that only its size is wrong.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : ihdr) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  crc ^= 0xFFFFFFFFu;
  std::string out = bytes("\x89PNG\r\n\x1a\n\x00\x00\x00\x0d", 12) + ihdr;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((crc >> shift) & 255);
  return out;
}

TEST(PictureFile, DamagedPicturesShowThePlaceholderAndSayWhy) {
  const std::string png = test_support::read_file(test_data("label_picture.png"));
  const std::string jpeg = test_support::read_file(test_data("label_picture.jpg"));
  const std::string gif = test_support::read_file(test_data("label_picture.gif"));
  ASSERT_GT(png.size(), 60u);
  ASSERT_GT(jpeg.size(), 60u);
  ASSERT_GT(gif.size(), 20u);
  const std::string not_ours = "not a PNG, JPEG or GIF picture";
  const struct Case {
    const char *what;
    std::string bytes;
    std::string reason;  // or its beginning, when it ends with "("
  } cases[] = {
      // The toolkit's GIF reader looped for ever on these.
      {"a GIF of its signature alone", "GIF89a", "damaged GIF ("},
      {"a GIF cut in its pixels", gif.substr(0, gif.size() - 6), "damaged GIF ("},
      {"a GIF of 20000 x 10 pixels",
       bytes("GIF89a\x20\x4e\x0a\x00\x00\x00\x00,\x00\x00\x00\x00\x20\x4e\x0a\x00\x00\x02", 24),
       "20000 x 10 pixels, more than 16384 a side"},
      // The toolkit's PNM and BMP readers aborted or crashed on sizes their headers lie about.
      {"a PNM of 46341 x 46341 pixels", bytes("P5\n46341 46341\n255\n\0\0\0\0", 24), not_ours},
      {"a BMP with a negative size",
       bytes("BM\x1b\0\0\0\0\0\0\0\x1a\0\0\0\x0c\0\0\0\xff\xff\x01\0\x01\0\x18\0\0", 27), not_ours},
      {"a BMP of 48 bytes",
       bytes(
           "BM0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x01\0\0\0\x01\0\0\0\x01\0\x08\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"
           "\xff\xff\xff\x7f",
           48),
       not_ours},
      // The toolkit's PNG reader leaked on each of these.
      {"a PNG cut in its pixels", png.substr(0, png.size() / 2), "damaged PNG ("},
      {"a PNG with a damaged chunk", png.substr(0, 30) + "\xff" + png.substr(31), "damaged PNG ("},
      {"a PNG of 100000 x 100000 pixels", png_header(100000, 100000),
       "100000 x 100000 pixels, more than 16384 a side"},
      {"a PNG of 9000 x 9000 pixels", png_header(9000, 9000),
       "9000 x 9000 pixels, more than 67108864 in all"},
      {"a PNG of no pixels", png_header(0, 5), "its size is 0 x 5 pixels"},
      {"a JPEG cut in its header", jpeg.substr(0, 40), "damaged JPEG ("},
      {"a JPEG cut in its pixels", jpeg.substr(0, jpeg.size() - 30), "damaged JPEG ("},
      {"an empty file", "", not_ours},
      {"a text", "hello", not_ours},
  };
  test_output::ScratchFolder folder;
  const auto network_text = [](const std::string &path) {
    return "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 1 50 50 0 7 11{A[P0 10 12 " + path + "]}-%]]\n";
  };
  // The label's font measured here: with a display open, the child must not measure on the parent's
  // connection to it.
  read_network_text(network_text(folder.file("none")).c_str());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.file("picture");
    test_support::write_file(path, c.bytes);
    // The file opened as a network whose node's label holds the picture.
    const std::string text = network_text(path);
    const ChildRun run = run_in_child([&text] {
      StatusLog log;
      bool whole = false;
      std::unique_ptr<Network> net = read_network_text(text.c_str(), &whole);
      if (!net || net->node_count() != 1) return std::string("no network");
      Line *label = static_cast<Line *>(net->nodes()[0]->label.get());
      Picture *picture = static_cast<Picture *>(label->child(1));
      if (picture->kind() != kind_picture) return std::string("no picture");
      const std::string message = log.shown().empty() ? "" : log.shown().back();
      return std::to_string(whole) + " " + std::to_string(picture->image != nullptr) + " " +
             std::to_string(picture->placeholder != nullptr) + " " + std::to_string(picture->width()) + " " +
             std::to_string(picture->height()) + "\n" + message;
    });
    ASSERT_TRUE(run.finished) << (run.signal ? "ended by signal " + std::to_string(run.signal) : "hung");
    // Read whole, with no image but the placeholder at the size the label asks for.
    const std::size_t line = run.written.find('\n');
    EXPECT_EQ(run.written.substr(0, line), "1 0 1 10.000000 12");
    const std::string message = run.written.substr(line + 1);
    const std::string said = "Picture '" + path + "' cannot be loaded: ";
    EXPECT_EQ(message.substr(0, said.size() + c.reason.size()), said + c.reason) << message;
    if (c.reason.back() == '(') {
      EXPECT_EQ(message.back(), ')') << message;
    } else {
      EXPECT_EQ(message, said + c.reason);
    }
  }
}

TEST(PictureFile, MissingFilesShowThePlaceholderQuietly) {
  StatusLog log;
  auto line = label_test::read_label("[P0 30 20 /no/such/folder/x.png]");
  Picture *picture = static_cast<Picture *>(line->child(0));
  EXPECT_EQ(picture->image, nullptr);
  EXPECT_NE(picture->placeholder, nullptr);
  EXPECT_EQ(picture->width(), 30.0f);
  EXPECT_TRUE(log.shown().empty());
  // A folder is no picture, and is said to be none.
  auto folder = label_test::read_label("[P0 30 20 /tmp]");
  EXPECT_EQ(static_cast<Picture *>(folder->child(0))->image, nullptr);
  ASSERT_EQ(log.shown().size(), 1u);
  EXPECT_EQ(log.shown()[0], "Picture '/tmp' cannot be loaded: not a regular file");
}

TEST(PictureFile, TheMessageKeepsItsReasonAndTheFileName) {
  const std::string reason = "damaged PNG (IHDR: CRC error)";
  std::string accents;
  for (int i = 0; i < 150; ++i) accents += "\xC3\xA9";
  for (const std::string &folder :
       {std::string(300, 'a'), accents, "/" + std::string(60, 'd') + "/\xC3\xA9" + std::string(40, 'e')}) {
    const std::string path = folder + "/picture-of-a-cell.png";
    const std::string message = picture_failure(path, reason);
    EXPECT_LE(message.size(), 127u) << message;
    EXPECT_EQ(message.rfind("Picture '", 0), 0u);
    const std::string end = "/picture-of-a-cell.png' cannot be loaded: " + reason;
    ASSERT_GE(message.size(), end.size());
    EXPECT_EQ(message.substr(message.size() - end.size()), end);
    // Cut between characters, never inside one.
    const std::size_t cut = message.find("...");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_NE(static_cast<unsigned char>(message[cut + 3]) & 0xC0, 0x80u);
    EXPECT_NE(static_cast<unsigned char>(message[cut - 1]) & 0xC0, 0xC0u);
  }
  EXPECT_EQ(picture_failure("/a/b.png", reason), "Picture '/a/b.png' cannot be loaded: " + reason);
}

// The pictures of every kind read: their own size and pixels, in their rows' order.
TEST(PictureFile, PicturesDecodeToTheirPixels) {
  struct Expected {
    const char *file;
    int width, height, channels;
  };
  for (const Expected &e :
       {Expected{"label_picture.png", 20, 10, 0}, Expected{"label_picture.jpg", 16, 8, 3},
        Expected{"label_picture.gif", 12, 6, 4}, Expected{"label_picture_interlaced.gif", 4, 16, 3}}) {
    SCOPED_TRACE(e.file);
    PicturePixels pixels;
    std::string reason;
    ASSERT_EQ(read_picture_file(test_data(e.file), pixels, reason), PictureRead::read) << reason;
    EXPECT_EQ(pixels.width, e.width);
    EXPECT_EQ(pixels.height, e.height);
    if (e.channels) {
      EXPECT_EQ(pixels.channels, e.channels);
    }
    EXPECT_EQ(pixels.samples.size(), static_cast<std::size_t>(e.width) * e.height * pixels.channels);
  }
  // Red on the left, transparent on the right.
  PicturePixels gif;
  std::string reason;
  ASSERT_EQ(read_picture_file(test_data("label_picture.gif"), gif, reason), PictureRead::read);
  const auto at = [&gif](int x, int y) {
    return &gif.samples[(static_cast<std::size_t>(y) * gif.width + x) * 4];
  };
  EXPECT_EQ(std::vector<int>(at(1, 1), at(1, 1) + 4), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(at(10, 4)[3], 0);
  // An interlaced GIF's rows come in four passes: a gradient from black at the top to white.
  PicturePixels interlaced;
  ASSERT_EQ(read_picture_file(test_data("label_picture_interlaced.gif"), interlaced, reason),
            PictureRead::read);
  for (int y = 1; y < interlaced.height; ++y)
    EXPECT_GE(interlaced.samples[static_cast<std::size_t>(y) * interlaced.width * 3],
              interlaced.samples[static_cast<std::size_t>(y - 1) * interlaced.width * 3])
        << y;
  EXPECT_LT(interlaced.samples[0], 30);
  EXPECT_GT(interlaced.samples.back(), 225);
  // A picture in a label takes the file's size; pictures of one file share one image.
  auto line = label_test::read_label("[P0 1 1 " + test_data("label_picture.gif") + "][P2 3 3 " +
                                     test_data("label_picture.gif") + "]");
  Picture *first = static_cast<Picture *>(line->child(0));
  ASSERT_NE(first->image, nullptr);
  EXPECT_EQ(first->width(), 12.0f);
  EXPECT_EQ(first->height(), 6);
  EXPECT_EQ(static_cast<Picture *>(line->child(1))->image, first->image);
}

}  // namespace picture_file_test
