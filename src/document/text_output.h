// Output helpers shared by the file writers: one sink for files and strings, XML escaping, and capturing
// what a writer of the label classes sends to a FILE. Numbers go through platform/c_locale.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/c_locale.h"
#include "platform/xml_text.h"

// Where a record writer puts its text: a file or a string.
class TextSink {
 public:
  explicit TextSink(std::FILE *file) : file_(file) {}
  explicit TextSink(std::string &text) : text_(&text) {}

  std::FILE *file() const { return file_; }
  std::string *text() const { return text_; }
  void put(char c);
  void put(const char *s);
  void put(const std::string &s);
  void format(const char *format, ...) __attribute__((format(printf, 2, 3)));
  // A line feed and level TABs (none for a negative level).
  void new_line(int level);

 private:
  std::FILE *file_ = nullptr;
  std::string *text_ = nullptr;
};

// A value that "%g" writes and the readers read back: non-finite values become finite ones.
double printable(float value);

// "%u" for a palette index, "#%06x" of the RGB part otherwise.
std::string colour_text(std::uint32_t colour);

void write_xml_escaped(std::FILE *file, const std::string &text);

// Everything that writer sends to the FILE it is given.
std::string capture_output(const std::function<void(std::FILE *)> &writer);

// The same for many small texts, through one stream.
class OutputCapture {
 public:
  OutputCapture();
  ~OutputCapture();
  OutputCapture(const OutputCapture &) = delete;
  OutputCapture &operator=(const OutputCapture &) = delete;
  std::string operator()(const std::function<void(std::FILE *)> &writer);

 private:
  char *data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE *file_ = nullptr;
};
