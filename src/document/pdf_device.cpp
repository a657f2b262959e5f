/*
 * Writes the drawing primitives into a one-page libharu PDF document. The constructor registers
 * error_handler with the device itself, so the first library error sets failed; every method then
 * checks usable() or failed and makes no further calls. Drawing coordinates run y downwards and
 * are scaled by at(), so each y is negated onto a page whose origin the constructor moved to the
 * top edge. Fonts and embedded pictures are cached per document, and pictures that cannot go in
 * are collected for a status message. open() must precede save(), which renders the document in
 * memory and copies it to the file.
 */
#include "document/pdf_device.h"

#include <FL/Fl_Image.H>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "document/picture_file.h"
#include "document/resources.h"
#include "document/status.h"
#include "platform/platform.h"
#include "platform/save_message.h"
#include "platform/temp_folder.h"

VIRIDANE_RESOURCE(res_verdana_ttf)
VIRIDANE_RESOURCE(res_verdanab_ttf)
VIRIDANE_RESOURCE(res_verdanai_ttf)
VIRIDANE_RESOURCE(res_verdanaz_ttf)
VIRIDANE_RESOURCE(res_comic_ttf)
VIRIDANE_RESOURCE(res_comicbd_ttf)

int truetype_font_ids[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

// Looked up by exact file name in find_builtin_font, so the names here must match kTrueTypeFiles.
const BuiltinFontFile builtin_font_files[6] = {
    {"comic.ttf", static_cast<std::uint32_t>(RESOURCE_SIZE(res_comic_ttf)), res_comic_ttf_start},
    {"comicbd.ttf", static_cast<std::uint32_t>(RESOURCE_SIZE(res_comicbd_ttf)), res_comicbd_ttf_start},
    {"verdana.ttf", static_cast<std::uint32_t>(RESOURCE_SIZE(res_verdana_ttf)), res_verdana_ttf_start},
    {"verdanab.ttf", static_cast<std::uint32_t>(RESOURCE_SIZE(res_verdanab_ttf)), res_verdanab_ttf_start},
    {"verdanai.ttf", static_cast<std::uint32_t>(RESOURCE_SIZE(res_verdanai_ttf)), res_verdanai_ttf_start},
    {"verdanaz.ttf", static_cast<std::uint32_t>(RESOURCE_SIZE(res_verdanaz_ttf)), res_verdanaz_ttf_start},
};

// A linear, case-sensitive search; a null name finds nothing.
const BuiltinFontFile *find_builtin_font(const char *name) {
  if (!name) return nullptr;
  for (const BuiltinFontFile &f : builtin_font_files)
    if (std::strcmp(f.name, name) == 0) return &f;
  return nullptr;
}

namespace {

const double kRadian = 3.1415926 / 180;

const char *const kStandardFonts[12] = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic"};

// File of each entry of truetype_font_ids (Comic Sans MS has no italic files).
const char *const kTrueTypeFiles[8] = {"comic.ttf",   "comicbd.ttf",  nullptr,        nullptr,
                                       "verdana.ttf", "verdanab.ttf", "verdanai.ttf", "verdanaz.ttf"};

}  // namespace

// Width and height both 0 give an A4 portrait page instead. A negative or non-finite size reaches
// the library unscaled, and any error it reports ends the document.
PdfDevice::PdfDevice(float width, float height) {
  doc = HPDF_New(&PdfDevice::error_handler, this);
  if (!doc) {
    failed = true;
    return;
  }
  page = HPDF_AddPage(doc);
  if (!usable()) return;
  if (width != 0 && height != 0) {
    if (width > 0 && height > 0 && std::isfinite(width) && std::isfinite(height)) {
      // Example: 28800 by 7200 gives scale = min(1, 0.5, 2) = 0.5 and a page of 14400 by 3600.
      scale = std::min({1.0f, kLargestPage / width, kLargestPage / height});
      // Rounding must not take a side past the largest page; a drawing scaled very thin sits at the
      // top of a page of the smallest height the library takes.
      if (scale < 1) {
        width = std::clamp(width * scale, static_cast<float>(HPDF_MIN_PAGE_SIZE), kLargestPage);
        height = std::clamp(height * scale, static_cast<float>(HPDF_MIN_PAGE_SIZE), kLargestPage);
      }
    }
    HPDF_Page_SetWidth(page, width);
    // Each later library call is skipped once failed is set, so only the first error is recorded.
    if (!failed) HPDF_Page_SetHeight(page, height);
  } else {
    HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_PORTRAIT);
  }
  if (failed) return;
  // Read back from the library, so an A4 page gets its real size.
  page_width = HPDF_Page_GetWidth(page);
  page_height = HPDF_Page_GetHeight(page);
  // Moves the origin to the top-left corner, so a drawing point (x, y) maps to page (at(x),
  // -at(y)). For example, y = 10 lands 10 units below the top edge.
  HPDF_Page_Concat(page, 1, 0, 0, 1, 0, page_height);
}

PdfDevice::~PdfDevice() {
  if (doc) HPDF_Free(doc);
}

// Prints every error to stderr but keeps only the first error number. picture_unreadable also
// calls it directly, with a picture error code.
void PdfDevice::error_handler(HPDF_STATUS error_no, HPDF_STATUS detail_no, void *user_data) {
  std::fprintf(stderr, "ERROR: error_no=%04X, detail_no=%u\n", static_cast<unsigned>(error_no),
               static_cast<unsigned>(detail_no));
  if (!user_data) return;
  auto *device = static_cast<PdfDevice *>(user_data);
  if (!device->failed) device->error_no = error_no;
  device->failed = true;
}

// Picture errors name only the file's own name. "/a/b.png" gives "b.png", and a path without '/'
// is shown whole, because rfind's npos plus 1 wraps to 0.
std::string PdfDevice::failure_reason() const {
  if (!failed) return std::string();
  switch (error_no) {
    case HPDF_INVALID_PNG_IMAGE:
    case HPDF_LIBPNG_ERROR:
    case HPDF_INVALID_IMAGE:
    case HPDF_INVALID_JPEG_DATA:
    case HPDF_UNSUPPORTED_JPEG_FORMAT:
      if (unreadable_picture_.empty()) return "a picture cannot be read";
      return "the picture '" + unreadable_picture_.substr(unreadable_picture_.rfind('/') + 1) +
             "' cannot be read";
    case HPDF_FAILD_TO_ALLOC_MEM:
      return "not enough memory";
    case HPDF_PAGE_INVALID_SIZE:
      return "the page size is out of range";
    case HPDF_FILE_OPEN_ERROR:
    case HPDF_FILE_IO_ERROR:
      return "a font file cannot be read";
    case HPDF_TTF_CANNOT_EMBEDDING_FONT:
    case HPDF_TTF_INVALID_CMAP:
    case HPDF_TTF_INVALID_FOMAT:
    case HPDF_TTF_MISSING_TABLE:
    case HPDF_UNSUPPORTED_FONT_TYPE:
    case HPDF_INVALID_FONT:
    case HPDF_INVALID_FONT_NAME:
    case HPDF_PAGE_FONT_NOT_FOUND:
    case HPDF_PAGE_INVALID_FONT:
      return "a font cannot be put into a PDF";
    case HPDF_PAGE_INVALID_FONT_SIZE:
      return "a text is larger than a PDF takes";
    case HPDF_STRING_OUT_OF_RANGE:
      return "a text is longer than a PDF takes";
    case HPDF_EXCEED_GSTATE_LIMIT:
      return "the drawing nests deeper than a PDF takes";
    case HPDF_PAGE_OUT_OF_RANGE:
    case HPDF_REAL_OUT_OF_RANGE:
    case HPDF_INVALID_PARAMETER:
      return "a drawing value is out of the range a PDF takes";
    case HPDF_ZLIB_ERROR:
      return "the drawing could not be compressed";
    // Unlisted codes are shown in hex.
    default: {
      char words[64];
      std::snprintf(words, sizeof words, "the PDF library failed (its error %04X)",
                    static_cast<unsigned>(error_no));
      return words;
    }
  }
}

// Example: scale 0.9999 gives "99%", and 0.00012 gives "0.012%" through %.2g.
std::string PdfDevice::scaled_note() const {
  if (scale >= 1) return std::string();
  // Never rounded up to a size the drawing does not have ("100%" for 99.99%), nor down to "0%".
  const double percent = scale * 100.0;
  char text[32];
  if (percent >= 1)
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(percent));
  else
    std::snprintf(text, sizeof text, "%.2g%%", percent);
  return std::string("scaled to ") + text + " to fit the largest PDF page";
}

// The path must be set here before save() will write anything.
bool PdfDevice::open(const char *path) {
  file_name = path ? path : "";
  if (!usable()) return false;
  HPDF_SetCompressionMode(doc, HPDF_COMP_ALL);
  return !failed;
}

// The stream is rendered first, then rewound with ResetStream before it is read.
bool PdfDevice::save() {
  if (!usable() || file_name.empty()) return false;
  // The document is rendered in memory and copied through a checked, atomically renamed file.
  HPDF_SaveToStream(doc);
  if (failed) return false;
  platform::SafeFile out(file_name);
  if (!out.ok()) return false;
  HPDF_ResetStream(doc);
  std::vector<HPDF_BYTE> buffer(1 << 16);
  // Copies 64 KiB at a time. The loop ends at EOF or on a read that returns no bytes, and a failed
  // write stops the save before commit.
  for (;;) {
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(buffer.size());
    HPDF_STATUS status = HPDF_ReadFromStream(doc, buffer.data(), &size);
    if (failed || (status != HPDF_OK && status != HPDF_STREAM_EOF)) return false;
    if (size && !out.write(buffer.data(), size)) return false;
    if (status == HPDF_STREAM_EOF || size == 0) break;
  }
  if (!out.commit()) return false;
  // Left-out pictures are reported only after the file has been committed.
  if (!left_out_.empty()) status_message("%s", left_out_message().c_str());
  return true;
}

// Fill and stroke share one colour, so fill_ellipse and close_fill_stroke paint outline and inside
// alike. For example, 128 becomes 0.502.
void PdfDevice::set_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  if (!usable()) return;
  HPDF_Page_SetRGBStroke(page, r / 255.0f, g / 255.0f, b / 255.0f);
  if (!failed) HPDF_Page_SetRGBFill(page, r / 255.0f, g / 255.0f, b / 255.0f);
}

// line_width and dash start at -1, so the first call always sets both; later calls skip unchanged
// values. The stored width is the drawing width, and only the page width is scaled.
void PdfDevice::set_line(int dash_style, float width) {
  if (!usable()) return;
  if (width != line_width) {
    HPDF_Page_SetLineWidth(page, at(width));
    line_width = width;
  }
  if (dash_style != dash && !failed) {
    // Style 2 is a one-unit on/off dash with phase 1; every other style is solid.
    if (dash_style == 2) {
      const HPDF_UINT16 pattern[1] = {1};
      HPDF_Page_SetDash(page, pattern, 1, 1);
    } else {
      HPDF_Page_SetDash(page, nullptr, 0, 0);
    }
    dash = dash_style;
  }
}

// Ids 0 to 11 map to the standard fonts in WinAnsi encoding, and 12 to Symbol with its own
// encoding. These are loaded once per document into fonts[id], and a repeated id and size skips
// the page call. Higher ids are matched against truetype_font_ids. An id with no file, or with no
// match, leaves the current font selected.
void PdfDevice::set_font(int font_id, float size) {
  if (!usable() || font_id < 0) return;
  if (font_id <= 12) {
    if (!fonts[font_id]) {
      fonts[font_id] = font_id == 12 ? HPDF_GetFont(doc, "Symbol", nullptr)
                                     : HPDF_GetFont(doc, kStandardFonts[font_id], "WinAnsiEncoding");
      if (failed || !fonts[font_id]) return;
    }
    if (font_slot == font_id && font_size == size) return;
    font_slot = font_id;
    font_size = size;
    HPDF_Page_SetFontAndSize(page, fonts[font_id], at(size));
    font_ascent = static_cast<float>(HPDF_Font_GetAscent(fonts[font_id]));
    font_descent = static_cast<float>(HPDF_Font_GetDescent(fonts[font_id]));
    return;
  }
  for (int i = 0; i < 8; i++) {
    if (truetype_font_ids[i] != font_id) continue;
    if (kTrueTypeFiles[i]) load_ttf_font(kTrueTypeFiles[i], size);
    return;
  }
}

// A file already loaded reuses its slot. Otherwise the first free slot from 13 to 31 is used, and
// when all 19 are taken the current font stays unchanged.
void PdfDevice::load_ttf_font(const char *name, float size) {
  if (!usable() || !name || !*name) return;
  int slot = -1;
  for (int i = 13; i < 32 && slot < 0; i++)
    if (font_files[i] == name) slot = i;
  if (slot < 0) {
    for (int i = 13; i < 32 && slot < 0; i++)
      if (font_files[i].empty()) slot = i;
    if (slot < 0) return;
    const char *loaded = nullptr;
    if (const BuiltinFontFile *builtin = find_builtin_font(name)) {
      // The library reads fonts from files only. The bytes go to a private file that is unlinked
      // as soon as the library holds it open (an embedded font is read again when saving).
      std::string path;
      // The bytes are written out and closed before loading. The file is removed whether or not
      // loading succeeds, and a failed write returns without loading.
      std::FILE *f = platform::private_temp_file(platform::temp_folder() + "viridane-font-", path);
      if (!f) return;
      bool written = std::fwrite(builtin->bytes, 1, builtin->size, f) == builtin->size;
      written = std::fclose(f) == 0 && written;
      if (written) loaded = HPDF_LoadTTFontFromFile(doc, path.c_str(), HPDF_TRUE);
      platform::remove_file(path);
      if (!written) return;
    } else {
      // A name that is not built in is read as a path on disk.
      loaded = HPDF_LoadTTFontFromFile(doc, name, HPDF_TRUE);
    }
    if (failed || !loaded) return;
    HPDF_Font font = HPDF_GetFont(doc, loaded, "WinAnsiEncoding");
    if (failed || !font) return;
    fonts[slot] = font;
    font_files[slot] = name;
  }
  // Unlike set_font, this always resets the page font, even for the same slot and size.
  font_slot = slot;
  font_size = size;
  HPDF_Page_SetFontAndSize(page, fonts[slot], at(size));
  font_ascent = static_cast<float>(HPDF_Font_GetAscent(fonts[slot]));
  font_descent = static_cast<float>(HPDF_Font_GetDescent(fonts[slot]));
}

// The angle is in degrees. Angle 0 only moves the text position; any other angle sets a full
// rotation matrix at the scaled point.
void PdfDevice::text(const char *s, int n, float x, float y, float angle) {
  // Text before any font could be selected is left out rather than failing the whole document.
  if (!usable() || !s || n <= 0 || font_slot < 0) return;
  std::string run(s, static_cast<std::size_t>(n));
  // Cuts the run at its first NUL: "ab\0cd" with n = 5 shows "ab".
  run = run.c_str();  // the library shows a NUL-terminated text
  HPDF_Page_BeginText(page);
  if (failed) return;
  if (angle == 0) {
    HPDF_Page_MoveTextPos(page, at(x), -at(y));
  } else {
    float a = static_cast<float>(angle * kRadian);
    HPDF_Page_SetTextMatrix(page, std::cos(a), -std::sin(a), std::sin(a), std::cos(a), at(x), -at(y));
  }
  if (!failed) HPDF_Page_ShowText(page, run.c_str());
  if (!failed) HPDF_Page_EndText(page);
}

// Output past 3999 characters is cut off by vsnprintf. strlen is used rather than n, because n is
// the length before cutting.
void PdfDevice::textf(int font_id, float size, float x, float y, const char *format, ...) {
  char buffer[4000];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, ap);
  va_end(ap);
  if (n < 0) return;
  set_font(font_id, size);
  // When set_font selects nothing, text() draws with whatever font was selected before, or draws
  // nothing if none was.
  text(buffer, static_cast<int>(std::strlen(buffer)), x, y, 0);
}

// n = -1 measures up to the NUL, and any other negative n measures nothing. The library's width is
// in thousandths of the font size, so 500 at size 12 gives 6 drawing units.
float PdfDevice::text_width(const char *s, int n) {
  if (!usable() || !s || font_slot < 0 || !fonts[font_slot]) return 0;
  std::size_t len = n == -1 ? std::strlen(s) : static_cast<std::size_t>(n < 0 ? 0 : n);
  HPDF_TextWidth w = HPDF_Font_TextWidth(fonts[font_slot], reinterpret_cast<const HPDF_BYTE *>(s),
                                         static_cast<HPDF_UINT>(len));
  return static_cast<float>(w.width) * font_size / 1000;
}

// A nonzero new_path makes this point start a new subpath. Every point clears the flag, so later
// points extend that subpath until a caller sets it again.
void PdfDevice::path_point(float x, float y) {
  if (!usable()) return;
  if (new_path)
    HPDF_Page_MoveTo(page, at(x), -at(y));
  else
    HPDF_Page_LineTo(page, at(x), -at(y));
  new_path = 0;
}

void PdfDevice::curve_to(float x1, float y1, float x2, float y2, float x3, float y3) {
  if (usable()) HPDF_Page_CurveTo(page, at(x1), -at(y1), at(x2), -at(y2), at(x3), -at(y3));
}

void PdfDevice::rect(float x, float y, float w, float h) {
  if (!usable()) return;
  // The negated height makes the rectangle extend downwards from (x, y), matching the drawing's
  // y-down coordinates.
  HPDF_Page_Rectangle(page, at(x), -at(y), at(w), -at(h));
  if (!failed) HPDF_Page_Stroke(page);
}

void PdfDevice::ellipse(float x, float y, float w, float h) {
  if (!usable()) return;
  // The library takes a centre and radii, found here from the bounding box.
  HPDF_Page_Ellipse(page, at(x + w / 2), -at(y + h / 2), at(w / 2), at(h / 2));
  if (!failed) HPDF_Page_Stroke(page);
}

void PdfDevice::fill_ellipse(float x, float y, float w, float h) {
  if (!usable()) return;
  HPDF_Page_Ellipse(page, at(x + w / 2), -at(y + h / 2), at(w / 2), at(h / 2));
  if (!failed) HPDF_Page_FillStroke(page);
}

void PdfDevice::push_clip(float x, float y, float w, float h) {
  if (!usable()) return;
  // The saved state stays pushed, so the clip lasts until a matching restore_state() pops it.
  HPDF_Page_GSave(page);
  if (!failed) HPDF_Page_Rectangle(page, at(x), -at(y), at(w), -at(h));
  if (!failed) HPDF_Page_Clip(page);
  // Ends the path without painting it, so the clip rectangle itself is not drawn.
  if (!failed) HPDF_Page_EndPath(page);
}

// Degrees; the rotation is about the current origin and applies to everything drawn afterwards.
void PdfDevice::rotate(float angle) {
  if (!usable()) return;
  float a = static_cast<float>(angle * kRadian);
  HPDF_Page_Concat(page, std::cos(a), -std::sin(a), std::sin(a), std::cos(a), 0, 0);
}

// The suffix test is case-sensitive: "a.PNG" and "a.jpeg" are left out.
bool PdfDevice::takes_picture(const char *path) {
  if (!usable() || !path) return false;
  const std::size_t len = std::strlen(path);
  const auto ends_with = [&](const char *suffix) {
    const std::size_t n = std::strlen(suffix);
    return len >= n && std::strcmp(path + len - n, suffix) == 0;
  };
  if (ends_with(".png") || ends_with(".jpg")) return true;
  leave_out(path, false);
  return false;
}

// Records which reason applies, and lists each path once, in the order it was first seen.
void PdfDevice::leave_out(const char *path, bool over_budget) {
  (over_budget ? left_out_of_budget_ : left_out_by_name_) = true;
  if (std::find(left_out_.begin(), left_out_.end(), path) == left_out_.end()) left_out_.emplace_back(path);
}

// Uses a picture error code so that failure_reason names this file.
void PdfDevice::picture_unreadable(const char *path) {
  unreadable_picture_ = path;
  error_handler(HPDF_INVALID_PNG_IMAGE, 0, this);
}

void PdfDevice::image(const char *path, float x, float y, int width) {
  if (!takes_picture(path)) return;
  PicturePixels pixels;
  std::string reason;
  const PictureRead read = read_picture_file(path, pixels, reason);
  if (read != PictureRead::read) {
    // Only the budget reason leaves the picture out; any other failure to read ends the whole
    // document.
    if (reason == picture_budget_reason())
      leave_out(path, true);
    else
      picture_unreadable(path);
    return;
  }
  draw_image(embed(path, pixels.width, pixels.height, pixels.channels, pixels.samples.data(),
                   pixels.width * pixels.channels),
             x, y, width);
}

void PdfDevice::image(const char *path, const Fl_Image *pixels, float x, float y, int width) {
  if (!takes_picture(path)) return;
  // Anything other than a single plain pixel array with 1 to 4 channels falls back to reading the
  // file.
  const int d = pixels ? pixels->d() : 0;
  if (!pixels || pixels->w() <= 0 || pixels->h() <= 0 || d < 1 || d > 4 || pixels->count() != 1 ||
      !pixels->data() || !pixels->data()[0]) {
    image(path, x, y, width);
    return;
  }
  draw_image(
      embed(path, pixels->w(), pixels->h(), d, reinterpret_cast<const unsigned char *>(pixels->data()[0]),
            pixels->ld() ? pixels->ld() : pixels->w() * d),
      x, y, width);
}

// img is null after an error or when the picture was left out; either way nothing is drawn.
void PdfDevice::draw_image(HPDF_Image img, float x, float y, int width) {
  if (failed || !img) return;
  HPDF_UINT w = HPDF_Image_GetWidth(img), h = HPDF_Image_GetHeight(img);
  if (w == 0) return;
  // The height keeps the picture's proportions: 400 by 300 pixels drawn 200 wide gives 150. long
  // keeps h * width from overflowing int.
  long height = static_cast<long>(h) * width / static_cast<long>(w);
  // PDF places an image by its lower-left corner, so y + height is passed to put its top edge at
  // y.
  HPDF_Page_DrawImage(page, img, at(x), -at(y + static_cast<float>(height)), at(static_cast<float>(width)),
                      at(static_cast<float>(height)));
}

// The library's own loaders write 16-bit PNG samples under a header that promises half as many bytes,
// drop or garble transparency given by a key colour (and crash on one in an RGB picture), refuse
// interlaced files, abort the program on damaged image data, and take CMYK JPEG files as they come.
// Pictures are therefore embedded as the canvas shows them: 8-bit samples, their alpha as a soft mask.
HPDF_Image PdfDevice::embed(const char *path, int width, int height, int d, const unsigned char *samples,
                            int row_bytes) {
  // Channels 1 and 2 are grey and 3 and 4 are RGB; 2 and 4 carry alpha as their last sample.
  const int colours = d >= 3 ? 3 : 1;
  const bool alpha = d == 2 || d == 4;
  const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The samples laid out here, and the library's own copy of them, which the document keeps.
  const std::int64_t bytes = static_cast<std::int64_t>(pixels) * (colours + (alpha ? 1 : 0));
  PictureMemory laid_out;
  if (!laid_out.take(bytes) || !pictures_.take(bytes)) {
    leave_out(path, true);
    return nullptr;
  }
  std::vector<HPDF_BYTE> colour(pixels * static_cast<std::size_t>(colours));
  std::vector<HPDF_BYTE> mask(alpha ? pixels : 0);
  HPDF_BYTE *colour_out = colour.data();
  HPDF_BYTE *mask_out = mask.data();
  // Splits the interleaved samples into a colour plane and a mask plane. row_bytes steps over any
  // padding at the end of each row.
  for (int row = 0; row < height; ++row) {
    const unsigned char *p = samples + static_cast<std::size_t>(row) * static_cast<std::size_t>(row_bytes);
    for (int col = 0; col < width; ++col, p += d) {
      for (int c = 0; c < colours; c++) *colour_out++ = p[c];
      if (alpha) *mask_out++ = p[d - 1];
    }
  }
  HPDF_Image image = HPDF_LoadRawImageFromMem(doc, colour.data(), static_cast<HPDF_UINT>(width),
                                              static_cast<HPDF_UINT>(height),
                                              colours == 3 ? HPDF_CS_DEVICE_RGB : HPDF_CS_DEVICE_GRAY, 8);
  if (failed || !image) return nullptr;
  if (alpha) {
    HPDF_Image soft = HPDF_LoadRawImageFromMem(doc, mask.data(), static_cast<HPDF_UINT>(width),
                                               static_cast<HPDF_UINT>(height), HPDF_CS_DEVICE_GRAY, 8);
    if (failed || !soft) return nullptr;
    // The grey mask becomes the soft mask, so alpha 0 leaves the page unpainted under that pixel.
    HPDF_Image_AddSMask(image, soft);
    if (failed) return nullptr;
  }
  return image;
}

std::string PdfDevice::left_out_message() const {
  if (left_out_.empty()) return std::string();
  const std::string why = left_out_by_name_ && left_out_of_budget_
                              ? "neither .png nor .jpg, or past the memory for pictures"
                          : left_out_by_name_ ? "only .png and .jpg pictures go into a PDF"
                                              : picture_budget_reason();
  const std::size_t count = left_out_.size();
  std::string text = "PDF export left out " + std::to_string(count) +
                     (count == 1 ? " picture (" : " pictures (") + why + "):";
  // Each picture by its file's own name, as many as the line holds whole, then how many more.
  std::size_t shown = 0;
  // The fit test counts one byte for the comma and reserves the tail. For example, with 3 pictures
  // where only 'a.png' fits, the loop breaks at the second, and the text ends ", 'a.png', and 2
  // more"; the tail is recounted from shown.
  for (const std::string &path : left_out_) {
    const std::size_t slash = path.rfind('/');
    const std::string name = " '" + (slash == std::string::npos ? path : path.substr(slash + 1)) + "'";
    const std::size_t more = count - shown - 1;
    const std::string tail = more ? ", and " + std::to_string(more) + " more" : "";
    if (text.size() + name.size() + 1 + tail.size() > platform::kStatusRoom) {
      // Room for none yet: the first name gives up its middle.
      if (shown == 0) {
        // The 3 bytes hold the space and the two quotes put back around the shortened name.
        const std::size_t room = platform::kStatusRoom - text.size() - tail.size() - 3;
        text += " '" + platform::shortened_in_middle(name.substr(2, name.size() - 3), room) + "'";
        ++shown;
      }
      break;
    }
    text += (shown ? "," : "") + name;
    ++shown;
  }
  if (shown < count) text += ", and " + std::to_string(count - shown) + " more";
  return text;
}

// Each call must be paired with restore_state(); push_clip pushes a state of its own too.
void PdfDevice::save_state() {
  if (usable()) HPDF_Page_GSave(page);
}

void PdfDevice::restore_state() {
  if (usable()) HPDF_Page_GRestore(page);
}

void PdfDevice::translate(float x, float y) {
  // A positive y moves the origin down, matching the drawing's y-down coordinates.
  if (usable()) HPDF_Page_Concat(page, 1, 0, 0, 1, at(x), -at(y));
}

void PdfDevice::close_stroke() {
  if (usable()) HPDF_Page_ClosePathStroke(page);
}

void PdfDevice::close_fill_stroke() {
  if (usable()) HPDF_Page_ClosePathFillStroke(page);
}

void PdfDevice::stroke() {
  if (usable()) HPDF_Page_Stroke(page);
}

// Each line is a separate path that is stroked at once.
void PdfDevice::line(float x1, float y1, float x2, float y2) {
  if (!usable()) return;
  HPDF_Page_MoveTo(page, at(x1), -at(y1));
  if (!failed) HPDF_Page_LineTo(page, at(x2), -at(y2));
  if (!failed) HPDF_Page_Stroke(page);
}
