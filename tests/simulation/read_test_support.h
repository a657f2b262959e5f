// Helpers of the reaction-model reader tests: capture of status messages and readable summaries of
// what a read left behind.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "common/status_line.h"

// Installs a status sink for the life of the object and keeps the messages, in order.
class StatusCapture {
 public:
  StatusCapture() {
    clear();
    set_status_sink(&StatusCapture::sink);
  }
  ~StatusCapture() { set_status_sink(nullptr); }
  const std::string &message() const {
    static const std::string none;
    return all().empty() ? none : all().back();
  }
  int count() const { return static_cast<int>(all().size()); }
  const std::vector<std::string> &messages() const { return all(); }
  void clear() { all().clear(); }

 private:
  static std::vector<std::string> &all() {
    static std::vector<std::string> texts;
    return texts;
  }
  static void sink(const char *text) { all().push_back(text ? text : ""); }
};

// Collects what a function writes to a FILE*.
template <typename F>
std::string written(F &&write) {
  char *buffer = nullptr;
  std::size_t size = 0;
  std::FILE *f = open_memstream(&buffer, &size);
  write(f);
  std::fclose(f);
  std::string out(buffer, size);
  std::free(buffer);
  return out;
}
