/*
 * Builds the editor's style tool bar and its zoom and progress sliders, and holds the callbacks
 * they call. The style lives in the shared current_font_attribute and current_colour and their
 * default copies. The face, size, bold and italic controls rewrite bits of the font attribute and
 * apply it to the selected text of the current canvas. sync_style_toolbar works the other way: it
 * sets that state from a canvas and moves the controls to match. Creation buttons reach their
 * canvas through the main window's current slot, so one set of buttons serves every tab.
 */
#include "editor/shell/tool_bar.h"

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Toggle_Button.H>
#include <FL/Fl_Value_Slider.H>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "document/drawing.h"
#include "document/font_metrics.h"
#include "document/network.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/canvas/canvas_attachment.h"
#include "editor/shell/main_window.h"
#include "editor/shell/pictures.h"
#include "editor/shell/preferences.h"
#include "editor/commands/view_commands.h"

namespace {
// Menu items carry a small integer in their user-data pointer; data_value reads it back, cut to 32
// bits.
void *value_data(std::uintptr_t v) { return reinterpret_cast<void *>(v); }
std::uint32_t data_value(void *data) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(data));
}

// The text of the "Custom" item while it shows an RGB colour.
char custom_text[16] = "Custom";
}  // namespace

// Each face item passes its face number, which font_face_cb stores in bits 5 to 7; Symbol passes
// 7, which sync_style_toolbar maps back to item 5.
Fl_Menu_Item font_menu[kFontMenuItems] = {
    {"Verdana", 0, font_face_cb, value_data(0), 0, 0, 0, 0, 0},
    {"Times New Roman", 0, font_face_cb, value_data(1), 0, 0, 0, 0, 0},
    {"Arial", 0, font_face_cb, value_data(2), 0, 0, 0, 0, 0},
    {"Courier New", 0, font_face_cb, value_data(3), 0, 0, 0, 0, 0},
    {"Comic Sans MS", 0, font_face_cb, value_data(4), 0, 0, 0, 0, 0},
    {"Symbol", 0, font_face_cb, value_data(7), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

// Filled at run time by build_size_menu: one item per font size, then a closing null item.
Fl_Menu_Item size_menu[kSizeMenuItems] = {};

// Items pass toolkit colour values; the custom item has no callback, and its label is the
// custom_text buffer, which sync_style_toolbar rewrites to show an RGB colour.
Fl_Menu_Item colour_menu[kColourMenuItems] = {
    {"Pick Color", 0, pick_colour_cb, value_data(255), FL_MENU_DIVIDER, 0, 0, 0, 0},
    {custom_text, 0, nullptr, value_data(255), 0, 0, 0, 0, 0},
    {"Red", 0, colour_menu_cb, value_data(1), 0, 0, 0, 0, 0},
    {"Medium Red", 0, colour_menu_cb, value_data(89), 0, 0, 0, 0, 0},
    {"Dark Red", 0, colour_menu_cb, value_data(72), 0, 0, 0, 0, 0},
    {"Green", 0, colour_menu_cb, value_data(2), 0, 0, 0, 0, 0},
    {"Medium Green", 0, colour_menu_cb, value_data(68), 0, 0, 0, 0, 0},
    {"Dark Green", 0, colour_menu_cb, value_data(58), 0, 0, 0, 0, 0},
    {"Light Blue", 0, colour_menu_cb, value_data(247), 0, 0, 0, 0, 0},
    {"Blue", 0, colour_menu_cb, value_data(4), 0, 0, 0, 0, 0},
    {"Yellow", 0, colour_menu_cb, value_data(3), 0, 0, 0, 0, 0},
    {"Cyan", 0, colour_menu_cb, value_data(6), 0, 0, 0, 0, 0},
    {"Magenta", 0, colour_menu_cb, value_data(5), 0, 0, 0, 0, 0},
    {"White", 0, colour_menu_cb, value_data(7), 0, 0, 0, 0, 0},
    {"Orange", 0, colour_menu_cb, value_data(92), 0, 0, 0, 0, 0},
    {"Black", 0, colour_menu_cb, value_data(0), 0, 0, 0, 0, 0},
    {"Grey", 0, colour_menu_cb, value_data(0xA0A0A000u), 0, 0, 0, 0, 0},
    {"Light Grey", 0, colour_menu_cb, value_data(48), 0, 0, 0, 0, 0},
    {"Dark Grey", 0, colour_menu_cb, value_data(30), 0, 0, 0, 0, 0},
    {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
};

namespace {
Fl_Button *picture_button(MainWindow *r, const char *picture, const char *tooltip, Fl_Callback *callback,
                          const char *label = nullptr) {
  auto *b = new Fl_Button(0, 0, 25, 25, label);
  b->image(builtin_picture(picture));
  b->align(FL_ALIGN_IMAGE_BACKDROP);
  b->tooltip(tooltip);
  // The callback data is the address of the window's current slot, not a canvas, so the callback
  // can find whichever canvas is current when the button is pressed.
  b->callback(callback, &r->current_slot);
  return b;
}

Fl_Choice *choice(int w, const char *tooltip, Fl_Menu_Item *items) {
  auto *c = new Fl_Choice(0, 0, w, 25);
  c->tooltip(tooltip);
  c->menu(items);
  return c;
}

Fl_Toggle_Button *style_toggle(MainWindow *r, const char *picture, const char *tooltip,
                               Fl_Callback *callback) {
  auto *b = new Fl_Toggle_Button(0, 0, 25, 25);
  b->image(builtin_picture(picture));
  b->tooltip(tooltip);
  b->callback(callback, &r->current_slot);
  return b;
}

void build_size_menu() {
  // init_font_sizes runs before the labels are read from size_label_table.
  init_font_sizes();
  for (int i = 0; i < kFontSizeCount; ++i) {
    size_menu[i] = Fl_Menu_Item{size_label_table[i], 0, font_size_cb, value_data(i), 0, 0, 0, 0, 0};
  }
  size_menu[kFontSizeCount] = Fl_Menu_Item{nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0};
}

// The index of the first item of menu whose text is text, or -1.
int find_item(const Fl_Menu_Item *menu, const std::string &text) {
  for (int i = 0; menu[i].label(); ++i) {
    if (text == menu[i].label()) return i;
  }
  return -1;
}

void show_item(Fl_Choice *c, const Fl_Menu_Item *menu, const std::string &text, const std::string &fallback) {
  // Falls back to the fallback text's item, then to item 0 when neither is found; a face
  // preference that is not in the menu shows "Arial".
  int i = find_item(menu, text);
  if (i < 0) i = find_item(menu, fallback);
  c->value(i < 0 ? 0 : i);
}

// The current canvas's network lays itself out again at the next repaint.
void mark_layout() {
  BioNetwork *canvas = main_window ? main_window->current() : nullptr;
  if (canvas && canvas->network) canvas->network->set_layout_dirty();
}

// Applies the tool bar's style to the selected characters of the label being edited.
void apply_style(std::uint32_t colour) {
  if (!main_window) return;
  BioNetwork *canvas = main_window->current();
  if (!canvas) return;
  canvas->apply_text_style(current_font_attribute, colour);
  canvas->redraw();
}

void new_node(void *data, const char *text, std::uint32_t kind) {
  // The kind gets its low bit set, and the node is made with the current font and colour.
  if (BioNetwork *c = canvas_of(data)) c->new_node(text, kind | 1, current_font_attribute, current_colour);
}

void new_compartment(void *data, std::uint32_t shape) {
  BioNetwork *c = canvas_of(data);
  if (!c) return;
  // Without a network only a redraw happens; otherwise the compartment is added, the document is
  // marked modified and a journal snapshot is taken, in that order.
  if (c->network) {
    c->network->add_compartment(shape, 0, 0, 0, 0);
    c->mark_modified();
    c->journal_snapshot();
  }
  c->redraw();
}
}  // namespace

// Widgets join whatever group is current at the call, in this order, which is their order on the
// bar; the menu arrays are stored on the window record at the end.
void build_tool_bar(MainWindow *r) {
  picture_button(r, "oval.png", "new protein", new_protein_cb);
  picture_button(r, "molecule.png", "new molecule", new_molecule_cb);
  picture_button(r, "rect.png", "new gene", new_gene_cb);
  picture_button(r, "recep.png", "new membrane receptor", new_receptor_cb);
  picture_button(r, "complex.png", "new complex", new_complex_cb);
  r->face_choice = choice(180, "Font face", font_menu);
  r->face_choice->down_box(FL_DOWN_BOX);
  build_size_menu();
  r->size_choice = choice(50, "Font size", size_menu);
  Fl_Toggle_Button *bold = style_toggle(r, "bold.png", "Bold", bold_cb);
  bold->align(FL_ALIGN_TOP | FL_ALIGN_INSIDE);
  r->bold_button = bold;
  r->italic_button = style_toggle(r, "italic.png", "Italic", italic_cb);
  r->colour_choice = choice(100, "Colour", colour_menu);
  picture_button(r, "memb_ellipse.png", "new round compartment", new_round_compartment_cb);
  picture_button(r, "memb_rect.png", "new oval compartment", new_oval_compartment_cb);
  picture_button(r, "reaction.png", "new reaction", new_reaction_cb);
  picture_button(r, "metabolite.png", "add substrate", add_substrate_cb, "s");
  picture_button(r, "metabolite.png", "add product", add_product_cb, "p");
  r->font_menu = font_menu;
  r->size_menu = size_menu;
  r->colour_menu = colour_menu;
}

void build_sliders(MainWindow *r) {
  // The zoom slider runs in whole percents from 10 to 200 and starts at the saved preference; the
  // progress slider, from 0 to 1, is created hidden.
  auto *zoom = new Fl_Value_Slider(20, 0, 180, 17);
  zoom->type(FL_HOR_NICE_SLIDER);
  zoom->textsize(12);
  zoom->textcolor(FL_BLUE);
  zoom->range(10, 200);
  zoom->step(1);
  zoom->value(preference_number(kPrefZoom));
  zoom->callback(zoom_slider_cb, &r->current_slot);
  r->zoom_slider = zoom;
  auto *progress = new Fl_Slider(20, 0, 180, 17);
  progress->type(FL_HOR_FILL_SLIDER);
  progress->box(FL_FLAT_BOX);
  progress->selection_color(fl_rgb_color(0x17, 0x75, 0xC3));
  progress->range(0, 1);
  progress->value(0);
  progress->hide();
  r->progress_slider = progress;
}

void show_preferred_style(MainWindow *r) {
  // The custom item gets back its plain label before the preferred face, size and colour are
  // shown, each falling back to Arial, 14 and Black.
  std::snprintf(custom_text, sizeof custom_text, "%s", "Custom");
  show_item(r->face_choice, font_menu, preference_text(kPrefFace), "Arial");
  show_item(r->size_choice, size_menu, preference_text(kPrefSize), "14");
  show_item(r->colour_choice, colour_menu, preference_text(kPrefColour), "Black");
}

void sync_style_toolbar(BioNetwork *, std::uint32_t font, std::uint32_t colour) {
  const std::uint32_t previous_font = current_font_attribute, previous_colour = current_colour;
  // The current and the default style both take the given values; the previous ones are kept so
  // that only what changed touches the widgets.
  current_colour = default_colour = colour;
  current_font_attribute = default_font_attribute = font;
  MainWindow *r = main_window;
  if (!r) return;
  // The size index joins the low three bits and bits 8 to 10: font 0x123 gives 3 + 8 × 1 = 11, and
  // its bits 5 to 7 give face 1.
  r->size_index = (font & 7) + 8 * ((font >> 8) & 7);
  if (font != previous_font) {
    const int face = static_cast<int>((font >> 5) & 7);
    // Menu item 5 holds face value 7, so 7 maps to it; faces 0 to 4 are their own items, and 5 or
    // 6 fall back to item 0.
    if (r->face_choice) r->face_choice->value(face == 7 ? 5 : face <= 4 ? face : 0);
    // The size choice moves only when the index is inside the size menu.
    if (r->size_choice && r->size_index < static_cast<std::uint32_t>(kFontSizeCount))
      r->size_choice->value(static_cast<int>(r->size_index));
    if (r->bold_button) r->bold_button->value((font & kFontBold) ? 1 : 0);
    if (r->italic_button) r->italic_button->value((font & kFontItalic) ? 1 : 0);
    mark_layout();
  }
  if (colour != previous_colour && r->colour_choice) {
    // Colours above 255 are RGB values, which the custom item shows in hex: 0x1775C300 reads
    // "#1775c3".
    if (colour > 255) {
      std::snprintf(custom_text, sizeof custom_text, "#%06x", colour >> 8);
      r->colour_choice->value(kCustomColourItem);
    } else {
      int shown = 0;  // "Pick Color" when no item has that colour
      // The search starts at the custom item and stops at the menu's null label.
      for (int i = kCustomColourItem; colour_menu[i].label(); ++i) {
        if (data_value(colour_menu[i].user_data()) == colour) {
          shown = i;
          break;
        }
      }
      r->colour_choice->value(shown);
    }
    r->colour_choice->redraw();
  }
}

void set_zoom_slider(BioNetwork *, float zoom) {
  // The slider steps by whole percents: rounding keeps 0.95 from showing, and saving, as 94.
  if (main_window && main_window->zoom_slider)
    main_window->zoom_slider->value(std::floor(zoom * 100.0 + 0.5));
}

void new_protein_cb(Fl_Widget *, void *data) { new_node(data, "protein", 8); }
void new_molecule_cb(Fl_Widget *, void *data) { new_node(data, "molecule", 12); }
void new_gene_cb(Fl_Widget *, void *data) { new_node(data, "gene", 4); }
void new_receptor_cb(Fl_Widget *, void *data) { new_node(data, "receptor", 16); }

void new_complex_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) c->new_complex("A", "B");
}

void font_face_cb(Fl_Widget *, void *data) {
  mark_layout();
  // Bits 5 to 7 of the attribute hold the face: the Symbol item passes 7, which sets all three.
  current_font_attribute = (current_font_attribute & ~0xE0u) | ((data_value(data) & 7) << 5);
  apply_style(current_colour);
}

void font_size_cb(Fl_Widget *, void *data) {
  mark_layout();
  const std::uint32_t index = data_value(data);
  if (main_window) main_window->size_index = index;
  // The window keeps the same index that sync_style_toolbar computes from an attribute, while
  // with_font_size_index writes it into the size bits.
  current_font_attribute = with_font_size_index(current_font_attribute, static_cast<int>(index));
  apply_style(current_colour);
}

void bold_cb(Fl_Widget *w, void *) {
  mark_layout();
  const bool on = static_cast<Fl_Button *>(w)->value() != 0;
  current_font_attribute = on ? current_font_attribute | kFontBold : current_font_attribute & ~kFontBold;
  apply_style(current_colour);
}

void italic_cb(Fl_Widget *w, void *) {
  mark_layout();
  const bool on = static_cast<Fl_Button *>(w)->value() != 0;
  current_font_attribute = on ? current_font_attribute | kFontItalic : current_font_attribute & ~kFontItalic;
  apply_style(current_colour);
}

void colour_menu_cb(Fl_Widget *, void *data) {
  const std::uint32_t c = data_value(data);
  current_colour = c;
  apply_style(c);
  // default_colour is set after the style is applied, and pick_colour_cb opens the chooser on it.
  default_colour = c;
}

// The chosen colour follows the same path as a fixed menu colour.
void pick_colour_cb(Fl_Widget *w, void *) { colour_menu_cb(w, value_data(choose_colour(default_colour))); }

void new_round_compartment_cb(Fl_Widget *, void *data) { new_compartment(data, 12); }
void new_oval_compartment_cb(Fl_Widget *, void *data) { new_compartment(data, 8); }

void new_reaction_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) c->new_reaction("s", "p", "E");
}

void add_substrate_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) c->add_reaction_end("sub", 0x200);
}

void add_product_cb(Fl_Widget *, void *data) {
  if (BioNetwork *c = canvas_of(data)) c->add_reaction_end("prod", 0x401);
}
