/* Pictures built into the label code: the one shown for a picture whose file cannot be read. */
#include "document/resources.h"

VIRIDANE_BLOB(res_no_image_png, "no-image.png")

  .section .note.GNU-stack, "", @progbits
