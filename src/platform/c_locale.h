// Numbers in the "C" locale, whatever locale the program runs in: every reader and writer of files and
// models formats and reads its numbers through these.
#pragma once

namespace platform {

// While alive, this thread formats and reads numbers (printf, strtod and their kin) in the "C" locale.
class CLocaleScope {
 public:
  CLocaleScope();
  ~CLocaleScope();
  CLocaleScope(const CLocaleScope &) = delete;
  CLocaleScope &operator=(const CLocaleScope &) = delete;

 private:
  void *previous_;
};

// strtod in the "C" locale.
double c_strtod(const char *text, char **end = nullptr);

}  // namespace platform
