// Helpers of the label tests: reading and writing labels in each form, and catching status messages.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document/label_syntax.h"
#include "document/line.h"
#include "document/picture.h"
#include "document/status.h"
#include "document/std_char.h"
#include "support/xml_attribute_read.h"

namespace label_test {

// The running state that every file and clipboard text starts with.
constexpr std::uint32_t kStartFont = 67;
constexpr std::uint32_t kStartColour = 0;

// A label read from text the way a label attribute is (children without braces).
inline std::unique_ptr<Line> read_label(const std::string &text, std::uint32_t font = kStartFont,
                                        std::uint32_t colour = kStartColour) {
  auto line = std::make_unique<Line>();
  const char *p = text.c_str();
  line->parse(p, font, colour);
  return line;
}

inline std::string native(Char &item, std::uint32_t font = kStartFont, std::uint32_t colour = kStartColour) {
  std::string out;
  item.write(out, font, colour, 0, 0);
  return out;
}

// Collects what a file writer writes.
class MemoryFile {
 public:
  MemoryFile() { file_ = open_memstream(&data_, &size_); }
  ~MemoryFile() {
    if (file_) std::fclose(file_);
    std::free(data_);
  }
  MemoryFile(const MemoryFile &) = delete;
  MemoryFile &operator=(const MemoryFile &) = delete;
  std::FILE *file() { return file_; }
  std::string text() {
    std::fflush(file_);
    return std::string(data_, size_);
  }

 private:
  char *data_ = nullptr;
  std::size_t size_ = 0;
  std::FILE *file_ = nullptr;
};

inline std::string tagged(Char &item, std::uint32_t font = kStartFont, std::uint32_t colour = kStartColour) {
  MemoryFile f;
  item.save_tagged(f.file(), font, colour);
  return f.text();
}

inline std::string saved(Char &item, std::uint32_t font = kStartFont, std::uint32_t colour = kStartColour) {
  MemoryFile f;
  item.save(f.file(), font, colour, 0);
  return f.text();
}

inline std::string saved_text(Char &item) {
  MemoryFile f;
  item.save_text(f.file());
  return f.text();
}

// Records the status messages shown while it lives.
class StatusLog {
 public:
  StatusLog() {
    messages().clear();
    set_status_sink(&StatusLog::sink);
  }
  ~StatusLog() { set_status_sink(nullptr); }
  StatusLog(const StatusLog &) = delete;
  StatusLog &operator=(const StatusLog &) = delete;
  const std::vector<std::string> &shown() const { return messages(); }
  void clear() { messages().clear(); }

 private:
  static std::vector<std::string> &messages() {
    static std::vector<std::string> list;
    return list;
  }
  static void sink(const char *text) {
    if (text) messages().push_back(text);
  }
};

inline StdChar *char_at(Line &line, int index) {
  Char *c = line.child(index);
  return c && c->kind() == kind_std_char ? static_cast<StdChar *>(c) : nullptr;
}

inline std::string test_data(const std::string &name) { return std::string(TEST_DATA_DIR) + "/" + name; }

}  // namespace label_test
