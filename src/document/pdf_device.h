// The PDF file target of the drawing primitives: one libharu document with one page.
#pragma once

#include <hpdf.h>

#include <cstdint>
#include <string>
#include <vector>

#include "document/picture_file.h"

class Fl_Image;

// Toolkit font ids of the faces that the PDF draws with built-in TrueType files: entries 0-3 Comic
// Sans MS, 4-7 Verdana, in the variant order plain, bold, italic, bold italic; -1 until the face
// lookup of the font metrics has run.
extern int truetype_font_ids[8];

// A TrueType file carried in the program.
struct BuiltinFontFile {
  const char *name;
  std::uint32_t size;
  const unsigned char *bytes;
};
extern const BuiltinFontFile builtin_font_files[6];
// The built-in file of that name, or null.
const BuiltinFontFile *find_builtin_font(const char *name);

// Library errors do not unwind: the handler records the error, every later call does nothing, and a
// failed document is never saved.
//
// A drawing larger than the largest page PDF readers take goes onto that page scaled down whole. The
// device scales every coordinate and length itself rather than through the page's matrix: the library
// writes any number past 32,767 as 32,767.
struct PdfDevice {
  // The largest page side PDF readers take, in page units.
  static constexpr float kLargestPage = 14400;

  HPDF_Doc doc = nullptr;
  HPDF_Page page = nullptr;
  HPDF_Font fonts[32] = {};    // 0-11 standard fonts by toolkit id, 12 Symbol, 13-31 TrueType
  std::string font_files[32];  // TrueType file name of each used slot 13-31; empty when free
  std::int32_t font_slot = -1;
  std::string file_name;
  float font_size = 0;
  float font_ascent = 0;
  float font_descent = 0;
  std::uint8_t new_path = 0;
  float page_width = 0;
  float page_height = 0;
  std::int32_t dash = -1;
  float line_width = -1;
  bool failed = false;  // a library error ended this document
  HPDF_STATUS error_no = 0;  // the library's number of that error
  float scale = 1;           // page units per drawing unit: below 1 when the drawing was scaled to fit

  // A page of that size in drawing units, scaled to fit the largest page when larger.
  PdfDevice(float width, float height);
  ~PdfDevice();  // frees the document
  PdfDevice(const PdfDevice &) = delete;
  PdfDevice &operator=(const PdfDevice &) = delete;

  bool open(const char *path);
  // Writes the document to file_name (temporary file renamed into place); false and nothing left
  // behind when the document failed or the file could not be written.
  bool save();

  static void error_handler(HPDF_STATUS error_no, HPDF_STATUS detail_no, void *user_data);
  // Why the document failed, in words for the status line; empty while it has not.
  std::string failure_reason() const;
  // The status line's words for a drawing scaled to fit ("scaled to 72% to fit the largest PDF page");
  // empty when it was not.
  std::string scaled_note() const;

  void set_rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void set_line(int dash_style, float width);
  void set_font(int font_id, float size);
  void load_ttf_font(const char *file_name, float size);
  void text(const char *text, int n, float x, float y, float angle);
  void textf(int font_id, float size, float x, float y, const char *format, ...)
      __attribute__((format(printf, 6, 7)));
  float text_width(const char *text, int n);
  void path_point(float x, float y);
  void rect(float x, float y, float w, float h);
  void ellipse(float x, float y, float w, float h);
  void fill_ellipse(float x, float y, float w, float h);
  void push_clip(float x, float y, float w, float h);
  void rotate(float angle);
  // The picture of the file at path, its top-left corner at (x, y), width wide and as high as its
  // pixels' proportions make it. Only a path ending exactly in ".png" or ".jpg" goes into the document,
  // drawn from its pixels as the canvas decodes them (a file that cannot be decoded is a library
  // error); any other is left out and named. One whose pixels would pass the pictures' memory budget
  // is left out too.
  void image(const char *path, float x, float y, int width);
  // The same from the pixels the screen shows of it (the file is not read again).
  void image(const char *path, const Fl_Image *pixels, float x, float y, int width);
  // The pictures left out, each once, in drawing order, and the status line's words for them (empty
  // when none); save() shows those words once the document is written.
  const std::vector<std::string> &left_out() const { return left_out_; }
  std::string left_out_message() const;

  // Graphics state and painting operators used by the primitives.
  void save_state();
  void restore_state();
  void translate(float x, float y);  // drawing coordinates: y downwards
  void close_stroke();
  void close_fill_stroke();
  void stroke();
  void line(float x1, float y1, float x2, float y2);
  // Bezier segment from the current point (drawing coordinates).
  void curve_to(float x1, float y1, float x2, float y2, float x3, float y3);

 private:
  bool usable() const { return !failed && doc && page; }
  // Whether a picture of that path goes into the document; when not, it is noted as left out.
  bool takes_picture(const char *path);
  void leave_out(const char *path, bool over_budget);
  // Ends the document as a library error would, naming the picture.
  void picture_unreadable(const char *path);
  // A length or coordinate of the drawing on the page.
  float at(float v) const { return v * scale; }
  // The pixels as an image of the document; null after an error (reported like a library error) or
  // when they would pass the budget (then left out).
  HPDF_Image embed(const char *path, int width, int height, int channels, const unsigned char *samples,
                   int row_bytes);
  void draw_image(HPDF_Image image, float x, float y, int width);

  std::vector<std::string> left_out_;
  std::string unreadable_picture_;  // the file whose picture failed the document, if one did
  bool left_out_of_budget_ = false, left_out_by_name_ = false;
  // The document's copies of the pictures it holds, counted in the pictures' budget until it goes.
  PictureMemory pictures_;
};
