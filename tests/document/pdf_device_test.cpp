#include "document/pdf_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "document/drawing.h"
#include "document/font_metrics.h"
#include "label_support.h"
#include "output_checks.h"
#include "platform/platform.h"
#include "support/text_count.h"
#include "support/variable_scope.h"

using test_output::Image;
using test_output::list_fonts;
using test_output::ListedFont;
using test_output::quote;
using test_output::read_file;
using test_output::run;

namespace {

// Gives the PDF's TrueType table known ids for the test and puts the real ones back afterwards.
class TrueTypeIds {
 public:
  TrueTypeIds() {
    font_metrics(6);
    std::memcpy(saved_, truetype_font_ids, sizeof saved_);
    for (int i = 0; i < 8; i++) truetype_font_ids[i] = 100 + i;
  }
  ~TrueTypeIds() { std::memcpy(truetype_font_ids, saved_, sizeof saved_); }

 private:
  int saved_[8];
};

FontMetrics metrics_for(int font_id, int pixel_size) {
  FontMetrics m;
  m.font_id = static_cast<std::uint32_t>(font_id);
  m.pixel_size = static_cast<std::uint32_t>(pixel_size);
  return m;
}

// "ERROR: error_no=%04X, detail_no=%u\n", exactly once.
bool is_one_error_line(const std::string &text) {
  const std::string head = "ERROR: error_no=", middle = ", detail_no=";
  if (text.compare(0, head.size(), head) != 0) return false;
  std::size_t at = head.size();
  for (int i = 0; i < 4; i++, at++)
    if (at >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[at])) || std::islower(text[at]))
      return false;
  if (text.compare(at, middle.size(), middle) != 0) return false;
  at += middle.size();
  std::size_t digits = at;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) at++;
  return at > digits && text.substr(at) == "\n";
}

bool make_image(const std::string &geometry, const std::string &path) {
  return run("convert -size " + geometry + " " + quote(path)) == 0;
}

// One row of pdfimages' list: an image or its soft mask.
struct ListedImage {
  std::string type;  // "image" or "smask"
  int width = 0, height = 0, bits = 0;
};

std::vector<ListedImage> list_images(const std::string &pdf) {
  std::string out;
  std::vector<ListedImage> images;
  if (run("pdfimages -list " + quote(pdf), &out, false) != 0) return images;
  std::istringstream lines(out);
  std::string line;
  for (int header = 0; header < 2 && std::getline(lines, line);) header++;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string page, num, colour, components;
    ListedImage image;
    if (fields >> page >> num >> image.type >> image.width >> image.height >> colour >> components >>
        image.bits)
      images.push_back(image);
  }
  return images;
}

// The first 60 bytes of a picture of the test data (its header and the start of its image data), as a
// file of the folder.
std::string cut_picture(const std::string &name, const std::string &folder) {
  const std::string whole = read_file(std::string(TEST_DATA_DIR) + "/" + name);
  const std::string cut = folder + "/cut-" + name;
  std::FILE *f = std::fopen(cut.c_str(), "wb");
  if (f) {
    std::fwrite(whole.data(), 1, std::min<std::size_t>(whole.size(), 60), f);
    std::fclose(f);
  }
  return cut;
}

}  // namespace

TEST(PdfDevice, PageSizeAndA4WhenASideIsZero) {
  PdfDevice sized(213, 112);
  EXPECT_FLOAT_EQ(sized.page_width, 213);
  EXPECT_FLOAT_EQ(sized.page_height, 112);
  EXPECT_EQ(sized.font_slot, -1);
  EXPECT_EQ(sized.dash, -1);
  EXPECT_EQ(sized.line_width, -1);
  for (float w : {0.0f, 300.0f}) {
    PdfDevice a4(w, 0);
    EXPECT_NEAR(a4.page_width, 595.3, 0.5);
    EXPECT_NEAR(a4.page_height, 841.9, 0.5);
  }
}

TEST(PdfDevice, BuiltInTrueTypeFontsAreEmbeddedOnceEach) {
  TrueTypeIds ids;
  test_output::ScratchFolder dir;
  // Temporary files of the device go to the scratch folder while the test runs.
  test_support::VariableScope temp("TMPDIR", dir.path());
  std::string pdf = dir.file("fonts.pdf");
  {
    PdfDevice d(300, 200);
    ASSERT_TRUE(d.open(pdf.c_str()));
    pdf_device = &d;
    set_color(0);
    float y = 20;
    for (int round = 0; round < 2; round++) {
      for (int id : {100, 101, 104, 105, 106, 107}) {
        FontMetrics m = metrics_for(id, 14);
        draw_text(&m, "Aa\xE9", 3, 10 + 60 * round, y);
        y += 14;
        if (round == 1 && id == 104) {
          // Comic Sans MS italic has no file: the text is written in the font already in use.
          FontMetrics italic = metrics_for(102, 30);
          int slot = d.font_slot;
          float size = d.font_size;
          draw_text(&italic, "i", 1, 200, 20);
          EXPECT_EQ(d.font_slot, slot);
          EXPECT_EQ(d.font_size, size);
        }
      }
    }
    FontMetrics times = metrics_for(8, 12);
    draw_text(&times, "Times", 5, 150, 150);
    pdf_device = nullptr;
    // Slots in first-use order, each file once.
    const char *order[] = {"comic.ttf",    "comicbd.ttf",  "verdana.ttf",
                           "verdanab.ttf", "verdanai.ttf", "verdanaz.ttf"};
    for (int i = 0; i < 6; i++) EXPECT_EQ(d.font_files[13 + i], order[i]);
    for (int i = 19; i < 32; i++) EXPECT_TRUE(d.font_files[i].empty());
    ASSERT_TRUE(d.save());
  }
  // The font bytes went through private temporary files, all removed.
  EXPECT_EQ(dir.entries(), std::vector<std::string>{"fonts.pdf"});
  std::string out;
  EXPECT_EQ(run("qpdf --check " + quote(pdf), &out), 0) << out;
  std::vector<ListedFont> fonts = list_fonts(pdf);
  for (const char *name : {"DejaVuSans", "DejaVuSans-Bold", "DejaVuSans-Oblique", "DejaVuSans-BoldOblique",
                           "LiberationSans", "LiberationSans-Bold"}) {
    int listed = 0;
    for (const ListedFont &f : fonts) {
      if (f.name != name) continue;
      listed++;
      EXPECT_EQ(f.type, "TrueType") << name;
      EXPECT_TRUE(f.embedded) << name;
    }
    EXPECT_EQ(listed, 1) << name;
  }
  EXPECT_EQ(fonts.size(), 7u);
  for (const ListedFont &f : fonts) {
    if (f.type == "Type 1") {
      EXPECT_FALSE(f.embedded) << f.name;
    }
  }
  ASSERT_EQ(run("pdftoppm -r 72 -singlefile -png " + quote(pdf) + " " + quote(pdf)), 0);
  Image img = Image::load_png(pdf + ".png");
  EXPECT_GT(test_output::count_colour(img, 0, 0, 300, 200, 0, 60), 100);
}

TEST(PdfDevice, TwentiethTrueTypeFileLeavesTheCurrentFontUnchanged) {
  std::vector<std::string> files;
  for (const char *dir : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation"})
    for (const std::string &name : platform::list_folder(dir, "*.ttf"))
      files.push_back(std::string(dir) + "/" + name);
  if (files.size() < 20) GTEST_SKIP() << "not enough TrueType files";
  PdfDevice d(100, 100);
  ASSERT_TRUE(d.open("unused.pdf"));
  for (int i = 0; i < 19; i++) {
    d.load_ttf_font(files[i].c_str(), 10.0f + i);
    ASSERT_EQ(d.font_slot, 13 + i) << files[i];
  }
  d.load_ttf_font(files[19].c_str(), 50);
  EXPECT_EQ(d.font_slot, 31);
  EXPECT_EQ(d.font_size, 28);
  // A file already loaded is found again in its slot.
  d.load_ttf_font(files[2].c_str(), 9);
  EXPECT_EQ(d.font_slot, 15);
  EXPECT_EQ(d.font_size, 9);
  EXPECT_FALSE(d.failed);
}

TEST(PdfDevice, ImagesKeepTheirAspectAndOnlyExactSuffixesLoad) {
  test_output::ScratchFolder dir;
  std::string png = dir.file("wide.png"), jpg = dir.file("wide.jpg"), upper = dir.file("wide.PNG");
  ASSERT_TRUE(make_image("200x100 xc:blue", png));
  ASSERT_TRUE(make_image("200x100 xc:red", jpg));
  ASSERT_TRUE(make_image("200x100 xc:lime", upper));
  std::string pdf = dir.file("images.pdf");
  {
    PdfDevice d(200, 100);
    ASSERT_TRUE(d.open(pdf.c_str()));
    d.image(png.c_str(), 10, 10, 50);
    d.image(jpg.c_str(), 100, 10, 50);
    d.image(upper.c_str(), 10, 60, 50);
    EXPECT_FALSE(d.failed);
    ASSERT_TRUE(d.save());
  }
  std::string out;
  EXPECT_EQ(run("qpdf --check " + quote(pdf), &out), 0) << out;
  EXPECT_EQ(run("pdftoppm -r 72 -singlefile -png " + quote(pdf) + " " + quote(pdf)), 0);
  Image img = Image::load_png(pdf + ".png");
  ASSERT_EQ(img.w, 200);
  // 200 x 100 pixels drawn 50 wide: 25 high, top-left corner at (10, 10).
  EXPECT_TRUE(test_output::same_colour(img.pixel(30, 12), 0x0000FF00));
  EXPECT_TRUE(test_output::same_colour(img.pixel(30, 33), 0x0000FF00));
  EXPECT_TRUE(test_output::same_colour(img.pixel(30, 37), 0xFFFFFF00));
  EXPECT_TRUE(test_output::same_colour(img.pixel(58, 20), 0x0000FF00));
  EXPECT_TRUE(test_output::same_colour(img.pixel(62, 20), 0xFFFFFF00));
  EXPECT_TRUE(test_output::same_colour(img.pixel(120, 20), 0xFF000000, 40));
  // The upper-case suffix draws nothing.
  EXPECT_EQ(test_output::count_colour(img, 0, 55, 200, 45, 0x00FF0000), 0);
}

// PNG pictures of every kind the library's own loader garbles (16-bit samples, a transparency key
// outside 8-bit palettes), crashes on (an RGB key) or refuses (interlaced), and two it always took: each
// is embedded with 8-bit samples, its transparency as a soft mask, and shows the picture's pixels.
TEST(PdfDevice, PngPicturesOfEveryKindEmbedEightBitSamplesWithTheirPixels) {
  struct Case {
    const char *file;
    bool transparent;
  };
  const Case cases[] = {
      {"png_rgb16.png", false},       {"png_rgba16.png", true},           {"png_grey16.png", false},
      {"png_grey_alpha16.png", true}, {"png_grey8_key.png", true},        {"png_rgb8_key.png", true},
      {"png_palette4_key.png", true}, {"png_rgb8_interlaced.png", false}, {"png_palette8_key.png", true},
      {"png_grey_alpha8.png", true},
  };
  const int count = static_cast<int>(std::size(cases));
  test_output::ScratchFolder dir;
  // The pictures as ImageMagick reads them, over white, at 8 bits a sample: flat-0.png, flat-1.png ...
  std::string pictures;
  for (const Case &c : cases) pictures += quote(std::string(TEST_DATA_DIR) + "/" + c.file) + " ";
  ASSERT_EQ(run("convert " + pictures + "-background white -alpha remove -alpha off -depth 8 +adjoin PNG24:" +
                quote(dir.file("flat-%d.png"))),
            0);
  std::vector<Image> flat;
  int page_width = 0, page_height = 0;
  for (int i = 0; i < count; i++) {
    flat.push_back(Image::load_png(dir.file("flat-" + std::to_string(i) + ".png")));
    ASSERT_GT(flat[i].w, 0) << cases[i].file;
    page_width += flat[i].w + 2;
    page_height = std::max(page_height, flat[i].h);
  }
  // All in one row, each at its own pixel size, two points apart.
  const std::string pdf = dir.file("pictures.pdf");
  {
    PdfDevice d(static_cast<float>(page_width), static_cast<float>(page_height));
    ASSERT_TRUE(d.open(pdf.c_str()));
    int left = 0;
    for (int i = 0; i < count; i++) {
      d.image((std::string(TEST_DATA_DIR) + "/" + cases[i].file).c_str(), static_cast<float>(left), 0,
              flat[i].w);
      EXPECT_FALSE(d.failed) << cases[i].file;
      left += flat[i].w + 2;
    }
    ASSERT_TRUE(d.save());
  }
  std::string out;
  EXPECT_EQ(run("qpdf --check " + quote(pdf), &out), 0) << out;

  // pdfimages lists each image in drawing order, followed by its soft mask.
  const std::vector<ListedImage> listed = list_images(pdf);
  std::size_t row = 0;
  for (const Case &c : cases) {
    const std::size_t own = c.transparent ? 2 : 1;
    ASSERT_LE(row + own, listed.size()) << c.file;
    EXPECT_EQ(listed[row].type, "image") << c.file;
    if (c.transparent) {
      EXPECT_EQ(listed[row + 1].type, "smask") << c.file;
    }
    for (std::size_t i = row; i < row + own; i++) {
      EXPECT_EQ(listed[i].bits, 8) << c.file << " " << listed[i].type;
      EXPECT_EQ(listed[i].width, flat[&c - cases].w) << c.file;
      EXPECT_EQ(listed[i].height, flat[&c - cases].h) << c.file;
    }
    row += own;
  }
  EXPECT_EQ(row, listed.size());

  // Rendered ten times larger, the centre of every picture pixel shows it over the white page, within
  // the rounding of 16-bit samples and of the soft mask.
  ASSERT_EQ(run("pdftoppm -r 720 -singlefile -png " + quote(pdf) + " " + quote(dir.file("page"))), 0);
  const Image page = Image::load_png(dir.file("page.png"));
  ASSERT_EQ(page.w, page_width * 10);
  int left = 0;
  for (int i = 0; i < count; i++) {
    int wrong = 0;
    for (int y = 0; y < flat[i].h; y++)
      for (int x = 0; x < flat[i].w; x++)
        if (!test_output::same_colour(page.pixel((left + x) * 10 + 5, y * 10 + 5), flat[i].pixel(x, y), 3))
          wrong++;
    EXPECT_EQ(wrong, 0) << cases[i].file;
    left += flat[i].w + 2;
  }
}

TEST(PdfDevice, PaletteAndRgbColoursWriteTheSameOperators) {
  test_output::ScratchFolder dir;
  std::string pdf = dir.file("colours.pdf");
  {
    PdfDevice d(100, 100);
    ASSERT_TRUE(d.open(pdf.c_str()));
    pdf_device = &d;
    set_color(1);
    fill_rect(0, 0, 10, 10);
    set_rgb(255, 0, 0);
    fill_rect(0, 20, 10, 10);
    set_color(0xFF000000);
    fill_rect(0, 40, 10, 10);
    set_color(0x33669900);
    fill_rect(0, 60, 10, 10);
    pdf_device = nullptr;
    ASSERT_TRUE(d.save());
  }
  std::string qdf = dir.file("colours.qdf");
  ASSERT_EQ(run("qpdf --qdf --object-streams=disable " + quote(pdf) + " " + quote(qdf)), 0);
  std::string text = read_file(qdf);
  auto count = [&](const std::string &what) { return test_support::occurrences(text, what); };
  EXPECT_EQ(count("1 0 0 RG\n1 0 0 rg\n"), 3) << text;
  EXPECT_EQ(count("0.2 0.4 0.6 RG\n0.2 0.4 0.6 rg\n"), 1) << text;
}

TEST(PdfDevice, LibraryErrorAbandonsTheDocumentAndLeavesNoFile) {
  test_output::ScratchFolder dir;
  std::string pdf = dir.file("kept.pdf");
  {
    std::FILE *f = std::fopen(pdf.c_str(), "w");
    std::fputs("previous export", f);
    std::fclose(f);
  }
  struct Case {
    const char *what;
    void (*fail)(PdfDevice &d, const std::string &dir);
    const char *reason;  // as the status line says it
  };
  const Case cases[] = {
      {"unreadable picture",
       [](PdfDevice &d, const std::string &folder) { d.image((folder + "/missing.png").c_str(), 0, 0, 10); },
       "the picture 'missing.png' cannot be read"},
      {"picture that is not a PNG",
       [](PdfDevice &d, const std::string &folder) {
         std::string bad = folder + "/bad.png";
         std::FILE *f = std::fopen(bad.c_str(), "w");
         std::fputs("not a picture", f);
         std::fclose(f);
         d.image(bad.c_str(), 0, 0, 10);
       },
       "the picture 'bad.png' cannot be read"},
      // Cut inside the image data, past a header that reads well (the library's own loader aborted
      // the program on these).
      {"picture with 16-bit samples cut short",
       [](PdfDevice &d, const std::string &folder) {
         d.image(cut_picture("png_rgb16.png", folder).c_str(), 0, 0, 10);
       },
       "the picture 'cut-png_rgb16.png' cannot be read"},
      {"picture with 8-bit samples cut short",
       [](PdfDevice &d, const std::string &folder) {
         d.image(cut_picture("png_grey_alpha8.png", folder).c_str(), 0, 0, 10);
       },
       "the picture 'cut-png_grey_alpha8.png' cannot be read"},
      {"negative line width", [](PdfDevice &d, const std::string &) { d.set_line(0, -3); },
       "a drawing value is out of the range a PDF takes"},
      {"unreadable TrueType file",
       [](PdfDevice &d, const std::string &folder) { d.load_ttf_font((folder + "/none.ttf").c_str(), 10); },
       "a font file cannot be read"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    PdfDevice d(100, 100);
    ASSERT_TRUE(d.open(pdf.c_str()));
    pdf_device = &d;
    set_color(4);
    fill_rect(0, 0, 10, 10);
    testing::internal::CaptureStderr();
    c.fail(d, dir.path());
    // Everything after the error is ignored: no second error line.
    fill_round_rect(0, 0, 50, 50, 5);
    draw_text(font_metrics(6), "text", 4, 10, 10);
    push_clip(0, 0, 10, 10);
    pop_clip();
    std::string err = testing::internal::GetCapturedStderr();
    pdf_device = nullptr;
    EXPECT_TRUE(d.failed);
    EXPECT_TRUE(is_one_error_line(err)) << err;
    EXPECT_EQ(d.failure_reason(), c.reason);
    EXPECT_FALSE(d.save());
    EXPECT_EQ(read_file(pdf), "previous export");
  }
  for (const std::string &name : dir.entries())
    EXPECT_TRUE(name == "kept.pdf" || name == "bad.png" || name.compare(0, 4, "cut-") == 0) << name;
  EXPECT_FALSE(PdfDevice(100, 100).save()) << "a document never opened has no file name";
}

TEST(PdfDevice, UnwritableTargetFailsWithoutAFile) {
  test_output::ScratchFolder dir;
  PdfDevice d(100, 100);
  ASSERT_TRUE(d.open(dir.file("no/such/folder.pdf").c_str()));
  EXPECT_FALSE(d.save());
  EXPECT_TRUE(dir.entries().empty());
}

TEST(BuiltinFontFiles, CarryTheSystemFilesByteForByte) {
  const char *sources[][2] = {{"verdana.ttf", "dejavu/DejaVuSans.ttf"},
                              {"verdanab.ttf", "dejavu/DejaVuSans-Bold.ttf"},
                              {"verdanai.ttf", "dejavu/DejaVuSans-Oblique.ttf"},
                              {"verdanaz.ttf", "dejavu/DejaVuSans-BoldOblique.ttf"},
                              {"comic.ttf", "liberation/LiberationSans-Regular.ttf"},
                              {"comicbd.ttf", "liberation/LiberationSans-Bold.ttf"}};
  for (const auto &s : sources) {
    const BuiltinFontFile *f = find_builtin_font(s[0]);
    ASSERT_NE(f, nullptr) << s[0];
    std::string disk = read_file(std::string("/usr/share/fonts/truetype/") + s[1]);
    ASSERT_FALSE(disk.empty()) << s[1];
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(f->bytes), f->size), disk) << s[0];
  }
  EXPECT_EQ(find_builtin_font("arial.ttf"), nullptr);
  EXPECT_EQ(find_builtin_font(nullptr), nullptr);
}

// Pictures in labels go into a PDF by their file's name as ever: ".png" and ".jpg" exactly, drawn from
// the pixels the screen shows (a PNG named ".jpg" and a CMYK JPEG alike); every other one (GIF, ".JPG",
// ".jpeg") is left out, and the status line names the pictures left out once the file is written.
TEST(PdfDevice, PicturesOtherThanPngAndJpgAreLeftOutAndNamed) {
  test_output::ScratchFolder dir;
  const std::string data = TEST_DATA_DIR;
  const std::string png = read_file(data + "/label_picture.png"),
                    jpeg = read_file(data + "/label_picture.jpg"),
                    gif = read_file(data + "/label_picture.gif");
  const struct {
    const char *name;
    const std::string &bytes;
    bool embedded;
  } pictures[] = {
      {"a.gif", gif, false},   {"b.JPG", jpeg, false}, {"c.png", png, true},
      {"d.jpeg", jpeg, false}, {"e.jpg", png, true},   {"f.jpg", jpeg, true},
  };
  std::string label;
  for (const auto &p : pictures) {
    std::FILE *f = std::fopen(dir.file(p.name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(p.bytes.data(), 1, p.bytes.size(), f);
    std::fclose(f);
    label += "[P0 1 1 " + dir.file(p.name) + "]";
  }
  const std::string pdf = dir.file("pictures.pdf");
  label_test::StatusLog status;
  std::vector<std::string> left_out;
  {
    auto line = label_test::read_label(label);
    ASSERT_NE(line, nullptr);
    PdfDevice d(300, 100);
    ASSERT_TRUE(d.open(pdf.c_str()));
    pdf_device = &d;
    line->draw(5, 60, true);
    pdf_device = nullptr;
    EXPECT_FALSE(d.failed);
    left_out = d.left_out();
    ASSERT_TRUE(d.save());
  }
  std::vector<std::string> expected;
  for (const auto &p : pictures)
    if (!p.embedded) expected.push_back(dir.file(p.name));
  EXPECT_EQ(left_out, expected);
  ASSERT_FALSE(status.shown().empty());
  EXPECT_EQ(status.shown().back(),
            "PDF export left out 3 pictures (only .png and .jpg pictures go into a PDF): 'a.gif', 'b.JPG', "
            "'d.jpeg'");
  std::string out;
  EXPECT_EQ(run("qpdf --check " + quote(pdf), &out), 0) << out;
  int images = 0;
  for (const ListedImage &image : list_images(pdf)) images += image.type == "image";
  EXPECT_EQ(images, 3);
}

// However many pictures are left out, the status line holds the reason whole, the names that fit and
// how many more; a name too long for the line alone gives up its middle.
TEST(PdfDevice, TheLeftOutMessageFitsTheStatusLine) {
  PdfDevice d(100, 100);
  ASSERT_TRUE(d.open("unused.pdf"));
  for (int i = 0; i < 12; ++i)
    d.image(("/pictures/picture number " + std::to_string(i) + ".gif").c_str(), 0, 0, 10);
  const std::string many = d.left_out_message();
  EXPECT_LE(many.size(), 127u) << many;
  EXPECT_EQ(many.rfind("PDF export left out 12 pictures (only .png and .jpg pictures go into a PDF): "
                       "'picture number 0.gif', ",
                       0),
            0u)
      << many;
  EXPECT_NE(many.find(" more"), std::string::npos) << many;
  PdfDevice one(100, 100);
  ASSERT_TRUE(one.open("unused.pdf"));
  one.image(("/pictures/" + std::string(200, 'p') + ".tiff").c_str(), 0, 0, 10);
  const std::string long_name = one.left_out_message();
  EXPECT_LE(long_name.size(), 127u) << long_name;
  EXPECT_EQ(
      long_name.rfind("PDF export left out 1 picture (only .png and .jpg pictures go into a PDF): 'ppp", 0),
      0u)
      << long_name;
  EXPECT_EQ(long_name.substr(long_name.size() - 7), "p.tiff'");
}

namespace {

// The left edge of the first word of that text on the PDF's page, in page units (-1 when none).
double word_left(const std::string &pdf, const std::string &word) {
  std::string out;
  if (run("pdftotext -bbox " + quote(pdf) + " -", &out, false) != 0) return -1;
  const std::string end = ">" + word + "</word>";
  const std::size_t at = out.find(end);
  if (at == std::string::npos) return -1;
  const std::size_t x = out.rfind("xMin=\"", at);
  return x == std::string::npos ? -1 : std::atof(out.c_str() + x + 6);
}

}  // namespace

// A drawing past the largest page PDF readers take (14,400 units each way) goes onto that page whole,
// scaled with its proportions kept; what is drawn lands where it would, scaled, also past the 32,767
// units the library writes at most (it writes any larger number as that). A drawing just inside the
// limit keeps its size.
TEST(PdfDevice, DrawingsPastTheLargestPageAreScaledToFitWhole) {
  struct Case {
    float width, height;
  };
  const Case cases[] = {{14400, 300}, {300, 14400},   {14401, 300},  {20013, 300},
                        {300, 20012}, {60000, 45000}, {1000000, 300}};
  test_output::ScratchFolder dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const float scale = std::min({1.0f, 14400 / c.width, 14400 / c.height});
    const std::string pdf = dir.file("scaled.pdf");
    {
      PdfDevice d(c.width, c.height);
      EXPECT_FLOAT_EQ(d.scale, scale);
      EXPECT_NEAR(d.page_width, c.width * scale, 0.01);
      // A page is at least 3 units high: a drawing scaled thinner sits at its top.
      EXPECT_NEAR(d.page_height, std::max(3.0f, c.height * scale), 0.01);
      ASSERT_TRUE(d.open(pdf.c_str()));
      pdf_device = &d;
      // A black square in the bottom-right corner, a quarter of the shorter side.
      const float side = std::min(c.width, c.height) / 4;
      set_color(0);
      fill_rect(c.width - side, c.height - side, side, side);
      // A word three quarters of the way across, large enough to read once scaled.
      FontMetrics m = metrics_for(0, static_cast<int>(std::min(c.height / 3, 20 / scale)));
      draw_text(&m, "Far", 3, c.width * 0.75f, c.height * 0.6f);
      pdf_device = nullptr;
      EXPECT_FALSE(d.failed);
      ASSERT_TRUE(d.save());
    }
    std::string out;
    EXPECT_EQ(run("qpdf --check " + quote(pdf), &out), 0) << out;
    EXPECT_NEAR(word_left(pdf, "Far"), c.width * 0.75 * scale, 1 + c.width * scale / 1000);
    // Rendered 1,000 pixels along its longer side: the square is in the page's bottom-right corner,
    // whole (its middle and the corner itself are black), and the top-left corner is blank.
    ASSERT_EQ(run("pdftoppm -scale-to 1000 -singlefile -png " + quote(pdf) + " " + quote(pdf)), 0);
    const Image img = Image::load_png(pdf + ".png");
    const double page_width = c.width * scale, page_height = std::max(3.0f, c.height * scale);
    const double pixels = 1000 / std::max(page_width, page_height);  // pixels per page unit
    EXPECT_NEAR(img.w, page_width * pixels, 1.5);
    EXPECT_NEAR(img.h, page_height * pixels, 1.5);
    const int square = static_cast<int>(std::min(c.width, c.height) / 4 * scale * pixels);
    const int bottom = static_cast<int>(c.height * scale * pixels) - 1;
    if (square >= 4) {
      EXPECT_TRUE(test_output::same_colour(img.pixel(img.w - 2, bottom - 1), 0, 60));
      EXPECT_TRUE(test_output::same_colour(img.pixel(img.w - square / 2, bottom - square / 2), 0, 60));
      EXPECT_TRUE(test_output::same_colour(img.pixel(img.w - square - 3, bottom - square / 2), 0xFFFFFF00));
    }
    EXPECT_TRUE(test_output::same_colour(img.pixel(1, 0), 0xFFFFFF00));
  }
  // A size no page can have is refused, and said in words.
  PdfDevice negative(-5, 100);
  EXPECT_TRUE(negative.failed);
  EXPECT_EQ(negative.failure_reason(), "the page size is out of range");
}
