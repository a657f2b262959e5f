/* The pictures of the user manual, built into the program; the viewer shows them by name. */
#include "document/resources.h"

VIRIDANE_BLOB(res_manual_vistrel_png, "manual/Vistrel.png")
VIRIDANE_BLOB(res_manual_align_after_png, "manual/align-after.png")
VIRIDANE_BLOB(res_manual_align_before_png, "manual/align-before.png")
VIRIDANE_BLOB(res_manual_banner_png, "manual/banner.png")
VIRIDANE_BLOB(res_manual_duplicate_png, "manual/duplicate.png")
VIRIDANE_BLOB(res_manual_file_selection_box_png, "manual/file-selection-box.png")
VIRIDANE_BLOB(res_manual_fog_png, "manual/fog.png")
VIRIDANE_BLOB(res_manual_formula_box_png, "manual/formula-box.png")
VIRIDANE_BLOB(res_manual_quennel_window_png, "manual/quennel-window.png")
VIRIDANE_BLOB(res_manual_keyboard_commands_png, "manual/keyboard-commands.png")
VIRIDANE_BLOB(res_manual_menu_type_png, "manual/menu-type.png")
VIRIDANE_BLOB(res_manual_menubar_png, "manual/menubar.png")
VIRIDANE_BLOB(res_manual_mouse_commands_png, "manual/mouse-commands.png")
VIRIDANE_BLOB(res_manual_mouse_help_png, "manual/mouse-help.png")
VIRIDANE_BLOB(res_manual_mouse_keyboard_png, "manual/mouse-keyboard.png")
VIRIDANE_BLOB(res_manual_ostrane_png, "manual/ostrane.png")
VIRIDANE_BLOB(res_manual_rubber_band_selection_png, "manual/rubber-band-selection.png")
VIRIDANE_BLOB(res_manual_viridane_png, "manual/viridane.png")
VIRIDANE_BLOB(res_manual_swap_png, "manual/swap.png")

  .section .note.GNU-stack, "", @progbits
