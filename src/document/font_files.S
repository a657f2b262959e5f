/* TrueType files embedded in PDF exports in place of the faces they are named after. The include
   path (set in this folder's CMakeLists.txt) holds resources/ and the system font folder. */
#define BLOB(name, file)        \
  .section .rodata.name, "a";   \
  .balign 16;                   \
  .global name##_start;         \
  .type name##_start, @object;  \
name##_start:                   \
  .incbin file;                 \
  .global name##_end;           \
name##_end:                     \
  .byte 0

BLOB(res_verdana_ttf, "truetype/dejavu/DejaVuSans.ttf")
BLOB(res_verdanab_ttf, "truetype/dejavu/DejaVuSans-Bold.ttf")
BLOB(res_verdanai_ttf, "truetype/dejavu/DejaVuSans-Oblique.ttf")
BLOB(res_verdanaz_ttf, "truetype/dejavu/DejaVuSans-BoldOblique.ttf")
BLOB(res_comic_ttf, "truetype/liberation/LiberationSans-Regular.ttf")
BLOB(res_comicbd_ttf, "truetype/liberation/LiberationSans-Bold.ttf")

  .section .note.GNU-stack, "", @progbits
