// The pictures built into the editor, decoded from memory on first use and kept for the whole run.
#pragma once

#include <FL/Fl_PNG_Image.H>

#include <cstddef>

struct BuiltinPicture {
  const char *name;
  const unsigned char *bytes;
  std::size_t size;
};

constexpr int kBuiltinPictureCount = 23;
// "croix.png" first, "no-image.png" last.
extern const BuiltinPicture builtin_pictures[kBuiltinPictureCount];

// The decoded picture of that name; null when the table has no such name.
Fl_PNG_Image *builtin_picture(const char *name);
