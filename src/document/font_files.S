/* TrueType files embedded in PDF exports in place of the faces they are named after: DejaVu Sans
   for Verdana, Liberation Sans for Comic Sans MS (the packaged Comic Neue has PostScript outlines,
   which the PDF library cannot embed). */
#include "document/resources.h"

VIRIDANE_BLOB(res_verdana_ttf, "truetype/dejavu/DejaVuSans.ttf")
VIRIDANE_BLOB(res_verdanab_ttf, "truetype/dejavu/DejaVuSans-Bold.ttf")
VIRIDANE_BLOB(res_verdanai_ttf, "truetype/dejavu/DejaVuSans-Oblique.ttf")
VIRIDANE_BLOB(res_verdanaz_ttf, "truetype/dejavu/DejaVuSans-BoldOblique.ttf")
VIRIDANE_BLOB(res_comic_ttf, "truetype/liberation/LiberationSans-Regular.ttf")
VIRIDANE_BLOB(res_comicbd_ttf, "truetype/liberation/LiberationSans-Bold.ttf")

  .section .note.GNU-stack, "", @progbits
