/*
 * Sends text to either a FILE or a string through one sink, formats through a stack buffer with a
 * heap fallback, makes floats printable, and captures a FILE writer's output by handing it an
 * in-memory stream. OutputCapture keeps one stream and rewinds it for each capture.
 */
#include "document/text_output.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <limits>

#include "document/label_syntax.h"

void TextSink::put(char c) {
  if (file_)
    std::fputc(c, file_);
  else
    *text_ += c;
}

void TextSink::put(const char *s) {
  if (file_)
    std::fputs(s, file_);
  else
    *text_ += s;
}

void TextSink::put(const std::string &s) {
  if (file_)
    write_string(file_, s);
  else
    *text_ += s;
}

void TextSink::format(const char *format, ...) {
  char buffer[512];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, ap);
  va_end(ap);
  // A negative result is a formatting error, and nothing is written.
  if (n < 0) return;
  if (static_cast<std::size_t>(n) < sizeof buffer) {
    if (file_)
      std::fwrite(buffer, 1, static_cast<std::size_t>(n), file_);
    else
      text_->append(buffer, static_cast<std::size_t>(n));
    return;
  }
  // vsnprintf returned the full length: a 600-character result gives n = 600, so a 601-byte buffer
  // holds it and its NUL, and the NUL is then cut off. The first va_list is used up, so va_start
  // runs again.
  std::string big(static_cast<std::size_t>(n) + 1, '\0');
  va_start(ap, format);
  std::vsnprintf(&big[0], big.size(), format, ap);
  va_end(ap);
  big.resize(static_cast<std::size_t>(n));
  put(big);
}

void TextSink::new_line(int level) {
  put('\n');
  for (int i = 0; i < level; ++i) put('\t');
}

double printable(float value) {
  if (std::isnan(value)) return 0;
  // Infinities become the largest finite float of the same sign.
  if (std::isinf(value))
    return value > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
  return value;
}

std::string colour_text(std::uint32_t colour) {
  char text[16];
  color_to_text(text, colour);
  return text;
}

void write_xml_escaped(std::FILE *file, const std::string &text) { write_string(file, xml_escape(text)); }

std::string capture_output(const std::function<void(std::FILE *)> &writer) {
  char *data = nullptr;
  std::size_t size = 0;
  std::FILE *file = open_memstream(&data, &size);
  // When no stream can be opened, the writer is never called.
  if (!file) return std::string();
  writer(file);
  std::fclose(file);
  std::string out(data, size);
  std::free(data);
  return out;
}

OutputCapture::OutputCapture() { file_ = open_memstream(&data_, &size_); }

OutputCapture::~OutputCapture() {
  if (file_) std::fclose(file_);
  std::free(data_);
}

std::string OutputCapture::operator()(const std::function<void(std::FILE *)> &writer) {
  if (!file_) return capture_output(writer);
  // The stream is rewound, not emptied, so earlier longer text may remain past this writer's end.
  // Taking ftell's length after the flush returns only the new text.
  std::fseek(file_, 0, SEEK_SET);
  writer(file_);
  std::fflush(file_);
  const long length = std::ftell(file_);
  return length > 0 && data_ ? std::string(data_, static_cast<std::size_t>(length)) : std::string();
}
