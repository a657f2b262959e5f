/*
 * Pairs each built-in picture's file name with its bytes linked into the program, and decodes a
 * picture from those bytes the first time its name is asked for. Lookup compares names one by one
 * through the table; the decoded image is held in a static slot matching its table entry, so later
 * calls with the same name return the same image without decoding again, and it stays until the
 * program ends.
 */
#include "editor/shell/pictures.h"

#include <FL/Fl_PNG_Image.H>

#include <cstring>
#include <memory>

#include "document/resources.h"

// Each line names an embedded file whose start and size the PICTURE entries below read.
VIRIDANE_RESOURCE(res_croix_png)
VIRIDANE_RESOURCE(res_plus_png)
VIRIDANE_RESOURCE(res_hp_mouse_png)
VIRIDANE_RESOURCE(res_hp_mouse_1_png)
VIRIDANE_RESOURCE(res_hp_mouse_2_png)
VIRIDANE_RESOURCE(res_hp_mouse_3_png)
VIRIDANE_RESOURCE(res_kbd_png)
VIRIDANE_RESOURCE(res_kbd_shift_png)
VIRIDANE_RESOURCE(res_kbd_ctrl_png)
VIRIDANE_RESOURCE(res_kbd_shift_ctrl_png)
VIRIDANE_RESOURCE(res_about_png)
VIRIDANE_RESOURCE(res_oval_png)
VIRIDANE_RESOURCE(res_molecule_png)
VIRIDANE_RESOURCE(res_rect_png)
VIRIDANE_RESOURCE(res_recep_png)
VIRIDANE_RESOURCE(res_complex_png)
VIRIDANE_RESOURCE(res_bold_png)
VIRIDANE_RESOURCE(res_italic_png)
VIRIDANE_RESOURCE(res_memb_ellipse_png)
VIRIDANE_RESOURCE(res_memb_rect_png)
VIRIDANE_RESOURCE(res_reaction_png)
VIRIDANE_RESOURCE(res_metabolite_png)
// Shared with the labels, which show it for a picture that cannot be read.
VIRIDANE_RESOURCE(res_no_image_png)

#define PICTURE(file, symbol) \
  { file, symbol##_start, RESOURCE_SIZE(symbol) }

const BuiltinPicture builtin_pictures[kBuiltinPictureCount] = {
    PICTURE("croix.png", res_croix_png),
    PICTURE("plus.png", res_plus_png),
    PICTURE("hp-mouse.png", res_hp_mouse_png),
    PICTURE("hp-mouse-1.png", res_hp_mouse_1_png),
    PICTURE("hp-mouse-2.png", res_hp_mouse_2_png),
    PICTURE("hp-mouse-3.png", res_hp_mouse_3_png),
    PICTURE("kbd.png", res_kbd_png),
    PICTURE("kbd-shift.png", res_kbd_shift_png),
    PICTURE("kbd-ctrl.png", res_kbd_ctrl_png),
    PICTURE("kbd-shift-ctrl.png", res_kbd_shift_ctrl_png),
    PICTURE("about.png", res_about_png),
    PICTURE("oval.png", res_oval_png),
    PICTURE("molecule.png", res_molecule_png),
    PICTURE("rect.png", res_rect_png),
    PICTURE("recep.png", res_recep_png),
    PICTURE("complex.png", res_complex_png),
    PICTURE("bold.png", res_bold_png),
    PICTURE("italic.png", res_italic_png),
    PICTURE("memb_ellipse.png", res_memb_ellipse_png),
    PICTURE("memb_rect.png", res_memb_rect_png),
    PICTURE("reaction.png", res_reaction_png),
    PICTURE("metabolite.png", res_metabolite_png),
    PICTURE("no-image.png", res_no_image_png),
};

Fl_PNG_Image *builtin_picture(const char *name) {
  // One slot per table entry, in the same order; empty until that entry is first asked for.
  static std::unique_ptr<Fl_PNG_Image> decoded[kBuiltinPictureCount];
  for (int i = 0; i < kBuiltinPictureCount; ++i) {
    if (std::strcmp(builtin_pictures[i].name, name) != 0) continue;
    if (!decoded[i]) {
      // The table's name is passed as the image's name, and the image is decoded from the bytes in
      // memory.
      decoded[i] = std::make_unique<Fl_PNG_Image>(builtin_pictures[i].name, builtin_pictures[i].bytes,
                                                  static_cast<int>(builtin_pictures[i].size));
    }
    return decoded[i].get();
  }
  // A name must match a table entry exactly, extension included.
  return nullptr;
}
