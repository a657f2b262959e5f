// Files built into the program. Each blob is included by an assembler file in this folder, which
// finds it on the include path of this folder's CMakeLists.txt (resources/, then the system's font
// folder):
//     #include "document/resources.h"
//     VIRIDANE_BLOB(res_name_png, "name.png")
// and C++ code declares and reads it:
//     VIRIDANE_RESOURCE(res_name_png)
//     ... res_name_png_start, RESOURCE_SIZE(res_name_png) ...
#pragma once

#ifdef __ASSEMBLER__

// A read-only blob between the symbols name_start and name_end (followed by one NUL byte, so that
// text blobs can be read as C strings).
#define VIRIDANE_BLOB(name, file) \
  .section .rodata.name, "a";     \
  .balign 16;                     \
  .global name##_start;           \
  .type name##_start, @object;    \
  name##_start:                   \
  .incbin file;                   \
  .global name##_end;             \
  name##_end:                     \
  .byte 0

#else

#include <cstddef>

#define VIRIDANE_RESOURCE(name)                  \
  extern "C" const unsigned char name##_start[]; \
  extern "C" const unsigned char name##_end[];

#define RESOURCE_SIZE(name) static_cast<std::size_t>(name##_end - name##_start)

#endif
