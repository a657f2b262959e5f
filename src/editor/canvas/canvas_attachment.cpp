/*
 * Connects a BioNetwork canvas to its MainWindow and supplies the window-side functions that the
 * canvas calls back into. attach_canvas has to run first: it records the owner window, takes a
 * free slot, installs the callbacks below, and copies the canvas preferences and their menu check
 * marks. The title, alert, menu-state and mouse-help callbacks then act on the owner window, and
 * the mouse-help and concentration callbacks fall back to the global main_window when a canvas has
 * no owner. A colour is either a palette index below 256 or an RGB shifted left by eight, and it
 * is converted through a palette snapshot taken on first use.
 */
#include "editor/canvas/canvas_attachment.h"

#include <FL/Fl.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_ask.H>

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

#include "document/arc_geometry.h"
#include "document/arque.h"
#include "document/node.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/dialog.h"
#include "editor/shell/main_window.h"
#include "editor/commands/command_questions.h"
#include "editor/commands/menu_table.h"
#include "editor/shell/mouse_help.h"
#include "editor/shell/preferences.h"
#include "editor/dialogs/query.h"
#include "editor/shell/tab_group.h"
#include "editor/shell/tool_bar.h"

void attach_canvas(BioNetwork *c, MainWindow *r) {
  c->owner_window = r;
  // The loop binds each slot by reference, so the element of the array itself is written and
  // current_slot points at it. When every slot is already filled, the loop ends without storing c
  // and current_slot keeps its old value.
  for (BioNetwork *&slot : r->canvas_slots) {
    if (!slot) {
      slot = c;
      r->current_slot = &slot;
      break;
    }
  }
  // All callbacks except choose_colour receive the canvas as their first argument, so one set of
  // free functions serves every canvas.
  c->modified_callback = update_window_title;
  c->alert_callback = alert_cb;
  c->style_callback = sync_style_toolbar;
  c->selection_callback = selection_menu_state_cb;
  c->concentration_callback = concentration_dialog_cb;
  c->mouse_help_callback = mouse_help_caption_cb;
  c->colour_callback = choose_colour;

  // A set flag checks its menu item. An unset flag leaves that menu item as it was.
  c->show_boundary = preference_flag(kPrefBoundary);
  if (c->show_boundary) menu_table[kMenuShowBoundary].set();
  // The zoom preference is a percentage: 150 gives a zoom of 1.5.
  c->zoom = static_cast<float>(preference_number(kPrefZoom) / 100.0);
  c->show_grid = preference_flag(kPrefGrid);
  if (c->show_grid) menu_table[kMenuShowGrid].set();
  c->use_annotation = preference_flag(kPrefUseAnnotation);
  if (c->use_annotation) menu_table[kMenuSbmlAnnotation].set();
  c->bars_always_visible = preference_flag(kPrefLiftAlwaysVisible);
  c->bar_track_colour = preference_number(kPrefLiftBackground);
  c->smart_move = preference_flag(kPrefSmartMove);
  if (c->smart_move) menu_table[kMenuSmartMove].set();
  // These two flags are assigned without going through c, so they are not stored per canvas.
  show_kinetics = preference_flag(kPrefKinetics);
  if (show_kinetics) menu_table[kMenuShowKinetics].set();
  show_stoichiometry = preference_flag(kPrefStoichiometry);
  if (show_stoichiometry) menu_table[kMenuShowStoichiometry].set();

  BioNetwork::set_colour_menu(r->colour_menu, kColourMenuItems);
}

void update_window_title(BioNetwork *c, int modified) {
  // Nothing happens for a canvas that has no owner window, or whose record has no top-level
  // window.
  if (!c || !c->owner_window || !c->owner_window->window) return;
  // The title is the network shown's: a tab behind it keeps its star to itself.
  if (c->owner_window->current() && c->owner_window->current() != c) return;
  // An unnamed document gets the bare program name and no modified star. Example: "data/net.xml"
  // while modified gives "net.xml*", and "net.xml" has no slash so it is used whole.
  std::string title = "Viridane";
  if (!c->document().file_name().empty()) {
    const std::size_t slash = c->document().file_name().rfind('/');
    title = slash == std::string::npos ? c->document().file_name() : c->document().file_name().substr(slash + 1);
    if (modified) title += "*";
  }
  // copy_label makes the window keep its own copy of the text, so the local string may go out of
  // scope.
  c->owner_window->window->copy_label(title.c_str());
}

// The text is passed as the argument of a "%s" format, so any percent signs in it are shown
// literally. A null text shows an empty alert.
void alert_cb(BioNetwork *, const char *text) { fl_alert("%s", text ? text : ""); }

void selection_menu_state_cb(BioNetwork *, int has_selection) {
  // The three items are enabled together for any nonzero count and disabled together for zero.
  for (int position : {kMenuDuplicate, kMenuCut, kMenuCopy}) {
    if (has_selection)
      menu_table[position].activate();
    else
      menu_table[position].deactivate();
  }
}

void mouse_help_caption_cb(BioNetwork *c, const char **captions, int state) {
  MainWindow *r = c && c->owner_window ? c->owner_window : main_window;
  if (r && r->mouse_help) r->mouse_help->set_captions(static_cast<std::uint32_t>(state), captions);
}

namespace {
// The toolkit's palette as it was when first asked: later changes of the grey ramp by the GUI
// background do not move the colours that files hold.
const std::array<std::uint32_t, 256> &kept_palette() {
  // The static initialiser builds the table once, on the first call, and later calls return the
  // same table. Each entry packs one toolkit colour as 0xRRGGBB.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
      unsigned char red, green, blue;
      Fl::get_color(static_cast<Fl_Color>(i), red, green, blue);
      t[i] = (static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) | blue;
    }
    return t;
  }();
  return table;
}
}  // namespace

// This is a linear search of the snapshot, so when a colour appears more than once the lowest
// index wins. With no match the RGB moves into the top 24 bits: 0x123456 gives 0x12345600. Any
// nonzero RGB shifted this way is at least 256, so it cannot be read back as an index.
std::uint32_t palette_colour(std::uint32_t rgb) {
  const auto &table = kept_palette();
  for (unsigned i = 0; i < 256; ++i)
    if (table[i] == rgb) return i;
  return rgb << 8;
}

std::uint32_t choose_colour(std::uint32_t colour) {
  const auto &table = kept_palette();
  // Values below 256 are read as palette indexes. Larger values carry 0xRRGGBB in their top 24
  // bits, so 0x12345600 opens the chooser at 0x123456.
  const std::uint32_t rgb = colour < 256 ? table[colour] : colour >> 8;
  uchar red = (rgb >> 16) & 255, green = (rgb >> 8) & 255, blue = rgb & 255;
  // The chooser returns 0 when cancelled, and then the incoming colour value is returned
  // unchanged.
  if (!fl_color_chooser("Color Selection", red, green, blue, 2)) return colour;
  // The pick goes back through palette_colour, so a colour that equals a palette entry is stored
  // as that entry's index.
  return palette_colour((static_cast<std::uint32_t>(red) << 16) | (static_cast<std::uint32_t>(green) << 8) |
                        blue);
}

namespace {
// The node's concentration becomes text: the canvas is modified, and the change journalled.
void set_concentration_text(BioNetwork *c, Node *node, const char *text) {
  node->user_data = text;
  c->mark_modified();
  c->journal_snapshot();
}
}  // namespace

void concentration_dialog_cb(BioNetwork *c, Node *node) {
  MainWindow *r = c && c->owner_window ? c->owner_window : main_window;
  if (!r || !node) return;
  // The old text is copied before asking, because it serves as the default answer and the answer
  // is written back into the same field.
  const std::string text = node->user_data;
  // On the dialog line any non-null answer is stored without the concentration_accepted check. A
  // null answer means the question was cancelled.
  if (r->smart_dialog && r->dialog_line) {
    const char *answer =
        r->dialog_line->ask(r->window, "Concentration: ", Query::text_mode, nullptr, text.c_str(), false, false);
    if (answer) set_concentration_text(c, node, answer);
    return;
  }
  Dialog::Use use;
  // The ok handler runs when the form is accepted, not here. It captures c and node as pointers,
  // so both must still exist at that point.
  use.ok = [c, node](const char *const *values, int count) {
    if (count >= 1 && concentration_accepted(values[0])) set_concentration_text(c, node, values[0]);
  };
  Dialog *form = command_form(r, std::move(use));
  form->set_input_type(0);
  form->show_form("Init. Concentration", text.c_str());
}

// strtod must consume at least one character, and trailing spaces are skipped after it. For
// example, "2.5" and "2.5 mM" are accepted, "3 nM" is accepted through its second letter, and
// "abc" is refused because end stays at text. end[1] is read only after *end is known to be
// nonzero.
bool concentration_accepted(const char *text) {
  if (!text) return false;
  char *end = nullptr;
  std::strtod(text, &end);
  if (end == text) return false;
  while (std::isspace(static_cast<unsigned char>(*end))) ++end;
  if (!*end) return true;
  return end[0] == 'm' || end[0] == 'u' || (end[1] == 'M');
}

void new_tab_cb(Fl_Widget *button, void *) {
  // The button's parent is taken to be the tab group. A return of -1 from new_tab means no tab was
  // added, and the status line says so.
  auto *bar = static_cast<My_TabGroup *>(button->parent());
  if (bar && bar->new_tab(nullptr) == -1) status_message("no more than 32 tabs");
}
