// The pictures of the user manual built into the program, which the documentation viewer shows by
// name and the saved manual writes beside its page.
#pragma once

#include <cstddef>
#include <string_view>

class Fl_Image;

struct ManualPicture {
  const char *name;
  const unsigned char *bytes;  // PNG
  std::size_t size;
};

constexpr int kManualPictureCount = 19;

// The table, in its fixed order; the first entry also stands for a name not in it.
const ManualPicture *manual_pictures();
// The index of the picture of exactly that name, or -1.
int manual_picture_index(std::string_view name);
// The picture decoded, once for the run; null when its bytes do not decode.
Fl_Image *manual_picture_image(int index);
