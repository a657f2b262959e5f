// Picture files decoded by readers that stop on damaged input, never hanging or crashing: PNG
// (libpng), JPEG (libjpeg) and GIF (giflib), told apart by their content whatever the file's name. No
// picture is decoded larger than the bounds below, whatever its header claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int kPictureSideLimit = 16384;
constexpr std::int64_t kPicturePixelLimit = std::int64_t{1} << 26;
constexpr std::int64_t kPictureFileLimit = std::int64_t{256} << 20;

// A decoded picture as 8-bit samples, rows from the top: grey, grey and alpha, RGB or RGBA (channels
// 1 to 4). The first frame of an animated GIF.
struct PicturePixels {
  int width = 0, height = 0, channels = 0;
  std::vector<unsigned char> samples;
};

// Decodes a whole picture file held in memory. False, with the reason, when the bytes are no PNG, JPEG
// or GIF picture, are damaged, or would decode larger than the bounds.
bool decode_picture(const unsigned char *bytes, std::size_t size, PicturePixels &out, std::string &reason);

enum class PictureRead { read, missing, failed };

// Reads and decodes the file at path. Only a regular file is read: a device or a pipe must neither
// block nor flood the reader. missing when no file has that name (reason empty); failed with the
// reason when there is one that cannot be read or decoded.
PictureRead read_picture_file(const std::string &path, PicturePixels &out, std::string &reason);
