// Picture files decoded by readers that stop on damaged input, never hanging or crashing: PNG
// (libpng), JPEG (libjpeg) and GIF (giflib), told apart by their content whatever the file's name. No
// picture is decoded larger than the bounds below, whatever its header claims, and all of them share
// one memory budget.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr int kPictureSideLimit = 16384;
constexpr std::int64_t kPicturePixelLimit = std::int64_t{1} << 26;
constexpr std::int64_t kPictureFileLimit = std::int64_t{256} << 20;
// What all pictures of the program may take together: the decoded pixels of every picture kept, and
// while one is read, its file's bytes and the decoder's working memory.
constexpr std::int64_t kPictureMemoryBudget = std::int64_t{512} << 20;

// A share of the pictures' memory budget, given back when it goes (or is moved from).
class PictureMemory {
 public:
  PictureMemory() = default;
  PictureMemory(PictureMemory &&other) noexcept : bytes_(other.bytes_) { other.bytes_ = 0; }
  PictureMemory &operator=(PictureMemory &&other) noexcept;
  ~PictureMemory() { give_back(); }
  PictureMemory(const PictureMemory &) = delete;
  PictureMemory &operator=(const PictureMemory &) = delete;

  // Takes that many more bytes of the budget; false, taking nothing, when fewer are left.
  bool take(std::int64_t bytes);
  void give_back();
  std::int64_t bytes() const { return bytes_; }

 private:
  std::int64_t bytes_ = 0;
};

// The budget and what the pictures hold of it now.
std::int64_t picture_memory_budget();
std::int64_t picture_memory_in_use();
// Another budget (for tests); answers the one it replaces.
std::int64_t set_picture_memory_budget(std::int64_t bytes);
// The reason given for a picture refused because the budget is spent.
std::string picture_budget_reason();

// A decoded picture as 8-bit samples, rows from the top: grey, grey and alpha, RGB or RGBA (channels
// 1 to 4). The first frame of an animated GIF. The samples hold their share of the budget.
struct PicturePixels {
  int width = 0, height = 0, channels = 0;
  std::vector<unsigned char> samples;
  PictureMemory memory;
};

// Decodes a whole picture file held in memory. False, with the reason, when the bytes are no PNG, JPEG
// or GIF picture, are damaged, would decode larger than the bounds, or would pass the budget.
bool decode_picture(const unsigned char *bytes, std::size_t size, PicturePixels &out, std::string &reason);

enum class PictureRead { read, missing, failed };

// What tells a picture file from any other: the same file reached by any spelling of its name gives
// the same text, a file written since or another file in its place gives another.
using PictureIdentity = std::string;

// A picture file reached by the name every open of the program takes, and opened without waiting.
class PictureFile {
 public:
  PictureFile() = default;
  ~PictureFile();
  PictureFile(const PictureFile &) = delete;
  PictureFile &operator=(const PictureFile &) = delete;

  // missing when no file has that name (reason empty); failed with the reason when it cannot be read:
  // it is no regular file (a device or a pipe must neither block nor flood the reader), or it is
  // larger than kPictureFileLimit, which its size tells before anything is read.
  PictureRead open(const std::string &path, std::string &reason);
  const PictureIdentity &identity() const { return identity_; }
  // Reads and decodes the file opened.
  PictureRead read(PicturePixels &out, std::string &reason);

 private:
  std::FILE *file_ = nullptr;
  PictureIdentity identity_;
};

// Opens, reads and decodes the file at path.
PictureRead read_picture_file(const std::string &path, PicturePixels &out, std::string &reason);
