// Files built into the program. Each blob is one assembler file in this folder (see
// font_files.S) that includes the file's bytes with .incbin between a start and an end symbol.
#pragma once

#include <cstddef>

#define VIRIDANE_RESOURCE(name)                  \
  extern "C" const unsigned char name##_start[]; \
  extern "C" const unsigned char name##_end[];

#define RESOURCE_SIZE(name) static_cast<std::size_t>(name##_end - name##_start)

VIRIDANE_RESOURCE(res_verdana_ttf)
VIRIDANE_RESOURCE(res_verdanab_ttf)
VIRIDANE_RESOURCE(res_verdanai_ttf)
VIRIDANE_RESOURCE(res_verdanaz_ttf)
VIRIDANE_RESOURCE(res_comic_ttf)
VIRIDANE_RESOURCE(res_comicbd_ttf)
