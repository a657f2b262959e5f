/* The editor's built-in pictures: tool bar, tabs, mouse-help panel and About window. */
#include "document/resources.h"

VIRIDANE_BLOB(res_croix_png, "croix.png")
VIRIDANE_BLOB(res_plus_png, "plus.png")
VIRIDANE_BLOB(res_hp_mouse_png, "hp-mouse.png")
VIRIDANE_BLOB(res_hp_mouse_1_png, "hp-mouse-1.png")
VIRIDANE_BLOB(res_hp_mouse_2_png, "hp-mouse-2.png")
VIRIDANE_BLOB(res_hp_mouse_3_png, "hp-mouse-3.png")
VIRIDANE_BLOB(res_kbd_png, "kbd.png")
VIRIDANE_BLOB(res_kbd_shift_png, "kbd-shift.png")
VIRIDANE_BLOB(res_kbd_ctrl_png, "kbd-ctrl.png")
VIRIDANE_BLOB(res_kbd_shift_ctrl_png, "kbd-shift-ctrl.png")
VIRIDANE_BLOB(res_about_png, "about.png")
VIRIDANE_BLOB(res_oval_png, "oval.png")
VIRIDANE_BLOB(res_molecule_png, "molecule.png")
VIRIDANE_BLOB(res_rect_png, "rect.png")
VIRIDANE_BLOB(res_recep_png, "recep.png")
VIRIDANE_BLOB(res_complex_png, "complex.png")
VIRIDANE_BLOB(res_bold_png, "bold.png")
VIRIDANE_BLOB(res_italic_png, "italic.png")
VIRIDANE_BLOB(res_memb_ellipse_png, "memb_ellipse.png")
VIRIDANE_BLOB(res_memb_rect_png, "memb_rect.png")
VIRIDANE_BLOB(res_reaction_png, "reaction.png")
VIRIDANE_BLOB(res_metabolite_png, "metabolite.png")

  .section .note.GNU-stack, "", @progbits
