/*
 * Holds the manual's PNG pictures built into the program: a fixed table pairs each file name with
 * its bytes and length, looked up by exact name. manual_picture_image decodes an entry the first
 * time its index is asked for and keeps the image for the rest of the run, so every caller gets
 * the same pointer and none owns it. A picture whose bytes fail to decode is tried only once and
 * then always answers null. Indices outside the table answer null without touching the caches.
 */
#include "html/html_pictures.h"

#include <FL/Fl_PNG_Image.H>

#include <memory>

#include "document/resources.h"

// Each line names one embedded resource whose _start symbol and RESOURCE_SIZE the table below
// reads.
VIRIDANE_RESOURCE(res_manual_vistrel_png)
VIRIDANE_RESOURCE(res_manual_align_after_png)
VIRIDANE_RESOURCE(res_manual_align_before_png)
VIRIDANE_RESOURCE(res_manual_banner_png)
VIRIDANE_RESOURCE(res_manual_duplicate_png)
VIRIDANE_RESOURCE(res_manual_file_selection_box_png)
VIRIDANE_RESOURCE(res_manual_fog_png)
VIRIDANE_RESOURCE(res_manual_formula_box_png)
VIRIDANE_RESOURCE(res_manual_quennel_window_png)
VIRIDANE_RESOURCE(res_manual_keyboard_commands_png)
VIRIDANE_RESOURCE(res_manual_menu_type_png)
VIRIDANE_RESOURCE(res_manual_menubar_png)
VIRIDANE_RESOURCE(res_manual_mouse_commands_png)
VIRIDANE_RESOURCE(res_manual_mouse_help_png)
VIRIDANE_RESOURCE(res_manual_mouse_keyboard_png)
VIRIDANE_RESOURCE(res_manual_ostrane_png)
VIRIDANE_RESOURCE(res_manual_rubber_band_selection_png)
VIRIDANE_RESOURCE(res_manual_viridane_png)
VIRIDANE_RESOURCE(res_manual_swap_png)

namespace {

// The order here fixes the indices that manual_picture_index returns and manual_picture_image
// takes; the array has exactly kManualPictureCount slots.
const ManualPicture pictures[kManualPictureCount] = {
    {"Vistrel.png", res_manual_vistrel_png_start, RESOURCE_SIZE(res_manual_vistrel_png)},
    {"align-after.png", res_manual_align_after_png_start, RESOURCE_SIZE(res_manual_align_after_png)},
    {"align-before.png", res_manual_align_before_png_start, RESOURCE_SIZE(res_manual_align_before_png)},
    {"banner.png", res_manual_banner_png_start, RESOURCE_SIZE(res_manual_banner_png)},
    {"duplicate.png", res_manual_duplicate_png_start, RESOURCE_SIZE(res_manual_duplicate_png)},
    {"file-selection-box.png", res_manual_file_selection_box_png_start,
     RESOURCE_SIZE(res_manual_file_selection_box_png)},
    {"fog.png", res_manual_fog_png_start, RESOURCE_SIZE(res_manual_fog_png)},
    {"formula-box.png", res_manual_formula_box_png_start, RESOURCE_SIZE(res_manual_formula_box_png)},
    {"quennel-window.png", res_manual_quennel_window_png_start, RESOURCE_SIZE(res_manual_quennel_window_png)},
    {"keyboard-commands.png", res_manual_keyboard_commands_png_start,
     RESOURCE_SIZE(res_manual_keyboard_commands_png)},
    {"menu-type.png", res_manual_menu_type_png_start, RESOURCE_SIZE(res_manual_menu_type_png)},
    {"menubar.png", res_manual_menubar_png_start, RESOURCE_SIZE(res_manual_menubar_png)},
    {"mouse-commands.png", res_manual_mouse_commands_png_start, RESOURCE_SIZE(res_manual_mouse_commands_png)},
    {"mouse-help.png", res_manual_mouse_help_png_start, RESOURCE_SIZE(res_manual_mouse_help_png)},
    {"mouse-keyboard.png", res_manual_mouse_keyboard_png_start, RESOURCE_SIZE(res_manual_mouse_keyboard_png)},
    {"ostrane.png", res_manual_ostrane_png_start, RESOURCE_SIZE(res_manual_ostrane_png)},
    {"rubber-band-selection.png", res_manual_rubber_band_selection_png_start,
     RESOURCE_SIZE(res_manual_rubber_band_selection_png)},
    {"viridane.png", res_manual_viridane_png_start, RESOURCE_SIZE(res_manual_viridane_png)},
    {"swap.png", res_manual_swap_png_start, RESOURCE_SIZE(res_manual_swap_png)},
};

}  // namespace

const ManualPicture *manual_pictures() { return pictures; }

// Exact, case-sensitive comparison in table order; "Fog.png" gives -1.
int manual_picture_index(std::string_view name) {
  for (int i = 0; i < kManualPictureCount; ++i)
    if (name == pictures[i].name) return i;
  return -1;
}

Fl_Image *manual_picture_image(int index) {
  if (index < 0 || index >= kManualPictureCount) return nullptr;
  // Static per-index caches: decoded owns each image for the run, and tried makes a failure final
  // so bad bytes are not decoded again on later calls.
  static std::unique_ptr<Fl_PNG_Image> decoded[kManualPictureCount];
  static bool tried[kManualPictureCount] = {};
  if (!tried[index]) {
    tried[index] = true;
    const ManualPicture &p = pictures[index];
    auto image = std::make_unique<Fl_PNG_Image>(p.name, p.bytes, static_cast<int>(p.size));
    // An image is kept only with a positive width and height and no failure reported by the
    // loader; otherwise its slot stays null.
    if (image->w() > 0 && image->h() > 0 && !image->fail()) decoded[index] = std::move(image);
  }
  return decoded[index].get();
}
