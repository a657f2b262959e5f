// The canvas's keyboard commands: the Emacs-style prefixes Ctrl-X and Escape that reach the menu
// commands, the keys that scroll the view, switch tabs, move the selection, delete, edit the text of a
// label, and move or delete the kinetic or stoichiometry field under the pointer.
#include <FL/Enumerations.H>
#include <FL/Fl.H>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "document/line.h"
#include "document/network.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_table.h"
#include "editor/shell/tab_group.h"

// One for all canvases: a prefix typed in one tab applies to the next key typed in any tab. The
// editor's start-up sets it from the "emacs_keys" preference.
std::int32_t emacs_state = 1;

namespace {

// The values of emacs_state.
enum EmacsState : int { kEmacsOff = 0, kEmacsIdle = 1, kAfterCtrlX = 2, kAfterEscape = 3 };

// The code a letter typed with Ctrl arrives as.
constexpr int ctrl(char letter) { return letter & 0x1f; }
constexpr int kCtrlX = ctrl('x');
constexpr int kEscape = 27;
constexpr int kDelete = 127;
constexpr int kBackSpace = 8;

// Positions in menu_callbacks of the commands the prefixes reach.
enum class Command : int {
  kLoadFile = 0,
  kOpenFile = 1,
  kReopenFile = 2,
  kInsertFile = 3,
  kInsertImage = 4,
  kSaveFile = 5,
  kSaveAs = 6,
  kExportToPdf = 9,
  kExportToSvg = 10,
  kQuit = 11,
  kRedo = 13,
  kCopySelection = 17,
  kDuplicateSelection = 19,
  kZoomIn = 25,
  kZoomOut = 26,
  kResetZoom = 27,
  kDarkMode = 29,
  kPopHelpBox = 48,
};

// The menu's command as the menu would call it: no widget, the current-slot address as user data.
void run_command(BioNetwork &canvas, Command command, bool with_data = true) {
  MenuCallback callback = menu_callbacks[static_cast<int>(command)];
  if (!callback) return;
  void *data =
      with_data && canvas.owner_window ? static_cast<void *>(&canvas.owner_window->current_slot) : nullptr;
  callback(nullptr, data);
}

// Shift, Ctrl, Meta and Alt themselves, left and right.
bool modifier_key(int key) {
  return (key >= FL_Shift_L && key <= FL_Control_R) || (key >= FL_Meta_L && key <= FL_Alt_R);
}

bool arrow_key(int key) { return key == FL_Left || key == FL_Up || key == FL_Right || key == FL_Down; }

// The key event's text when the key is its first byte beyond ASCII (a negative key code) and no Ctrl
// or Alt is held: a character the keyboard typed, in UTF-8. Null otherwise.
const char *typed_text(int key) {
  if (key >= 0 || (Fl::event_state() & (FL_CTRL | FL_ALT))) return nullptr;
  const char *text = Fl::event_text();
  if (!text || Fl::event_length() <= 0 || static_cast<signed char>(text[0]) != key) return nullptr;
  return text;
}

}  // namespace

int BioNetwork::keyboard_command(int key, int x, int y) {
  const int used = dispatch_key(key, x, y);
  if (used || (key != '\t' && key != FL_Tab)) return used;
  // Left to the toolkit, Tab would move the focus to the next widget before any shortcut is tried,
  // and "Start simulation" would never start: the window's shortcuts see it, and the canvas keeps
  // the focus.
  Fl_Window *top = top_window();
  if (!top) return 0;
  Fl::handle(FL_SHORTCUT, top);
  return 1;
}

int BioNetwork::dispatch_key(int key, int x, int y) {
  if (selection.empty() && current_field) return edit_label_key(key);
  if (modifier_key(key)) return 0;
  // The whole event state: Num Lock or a held button makes Ctrl no longer Ctrl alone.
  const int state = Fl::event_state();
  const bool ctrl_alone = state == FL_CTRL;
  switch (emacs_state) {
    case kEmacsOff:
      status_message(nullptr);
      return direct_keys(key, x, y);
    case kAfterCtrlX:
      emacs_state = kEmacsIdle;
      switch (key) {
        case ctrl('c'):
          run_command(*this, Command::kQuit);
          break;
        case ctrl('d'):
          run_command(*this, Command::kDarkMode);
          break;
        case ctrl('f'):
          run_command(*this, Command::kOpenFile);
          break;
        case ctrl('i'):
          run_command(*this, Command::kInsertFile);
          break;
        case ctrl('p'):
          run_command(*this, Command::kInsertImage);
          break;
        case ctrl('r'):
          run_command(*this, Command::kLoadFile);
          break;
        case ctrl('s'):
          run_command(*this, Command::kSaveFile);
          break;
        case ctrl('v'):
          run_command(*this, Command::kReopenFile);
          break;
        case ctrl('w'):
          run_command(*this, Command::kSaveAs);
          break;
        default:
          status_message("Invalid keyboard command");
      }
      return 1;
    case kAfterEscape:
      emacs_state = kEmacsIdle;
      switch (key) {
        case kEscape:
          run_command(*this, Command::kPopHelpBox, false);
          break;
        case '+':
        case '=':
          run_command(*this, Command::kZoomIn);
          break;
        case '-':
          run_command(*this, Command::kZoomOut);
          break;
        case '0':
          run_command(*this, Command::kResetZoom);
          break;
        case '<':
          scroll_to_beginning();
          break;
        case '>':
          scroll_to_end();
          break;
        case 'd':
          run_command(*this, Command::kDuplicateSelection);
          break;
        case 'k':
          run_command(*this, Command::kCopySelection);
          break;
        case 's':
          run_command(*this, Command::kExportToSvg);
          break;
        case 'v':
          page_up();
          break;
        case 'z':
          run_command(*this, Command::kExportToPdf);
          break;
        default:
          status_message("Invalid keyboard command");
      }
      return 1;
    default:
      break;
  }

  // Idle.
  if (key == kCtrlX) {
    if (ctrl_alone) {
      emacs_state = kAfterCtrlX;
      status_message("^X");
      return 1;
    }
    status_message(nullptr);
    return 0;
  }
  if (key == kEscape) {
    if (state == 0) {
      emacs_state = kAfterEscape;
      status_message("Esc-");
      return 1;
    }
    status_message(nullptr);
    return ctrl_alone ? selection_key(key, x, y) : 0;
  }
  // Text beyond ASCII goes into the label that has the text cursor, as letters do.
  if (typed_text(key) && text_cursor_placed()) {
    status_message(nullptr);
    return selection_key(key, x, y);
  }
  // Control codes and bytes above 127 that arrive as text without Ctrl alone are left to the toolkit.
  if (key < 32 && !ctrl_alone) {
    status_message(nullptr);
    return 0;
  }
  status_message(nullptr);
  switch (key) {
    case ctrl('b'):
      return scroll_left();
    case ctrl('f'):
      return scroll_right();
    case ctrl('n'):
      return line_down();
    case ctrl('p'):
      return line_up();
    case ctrl('v'):
      return page_down();
    case '=':
      if (ctrl_alone) {
        run_command(*this, Command::kRedo);
        return 1;
      }
      return selection_key(key, x, y);
    default:
      return direct_keys(key, x, y);
  }
}

int BioNetwork::direct_keys(int key, int x, int y) {
  switch (key) {
    case FL_Home:
      return scroll_to_beginning();
    case FL_Left:
      if (modifier_state & FL_CTRL) return previous_tab();
      return selection.empty() ? scroll_left() : selection_key(key, x, y);
    case FL_Up:
      return selection.empty() ? line_up() : selection_key(key, x, y);
    case FL_Right:
      if (modifier_state & FL_CTRL) return next_tab();
      return selection.empty() ? scroll_right() : selection_key(key, x, y);
    case FL_Down:
      return selection.empty() ? line_down() : selection_key(key, x, y);
    case FL_Page_Up:
      return page_up();
    case FL_Page_Down:
      return page_down();
    case FL_End:
      return scroll_to_end();
    case FL_Delete:
    case kDelete:
    case FL_BackSpace:
      if (delete_key()) return 1;
      return selection_key(key, x, y);
    default:
      return selection_key(key, x, y);
  }
}

bool BioNetwork::delete_key() {
  if (selection.size() == 1) {
    Char *element = selection.front();
    // A label character under the text cursor: the key edits the label instead.
    if (!element->is_selectable() || !is_graph_element(element)) return false;
    drop_fields_before_removal();
    if (hovered == element) hovered = nullptr;
    static_cast<GraphBase *>(element)->remove();
    selection.clear();
    drop_hovered_if_removed();
    mark_modified();
    redraw();
    journal_snapshot();
    report_selection_count();
    return true;
  }
  delete_selection();
  redraw();
  report_selection_count();
  return true;
}

bool BioNetwork::selection_key(int key, int x, int y) {
  // A character typed with Ctrl or Alt held is a command, never text: it goes on to the menu's
  // shortcuts (Ctrl+- zooms out or undoes; it does not type "-").
  if (key >= 32 && key <= 126 && (Fl::event_state() & (FL_CTRL | FL_ALT)) && text_cursor_placed())
    return false;
  bool used = false;
  bool moved = false;
  for (std::size_t i = 0; i < selection.size(); ++i) {
    Char *entry = selection[i];
    if (text_cursor_placed()) {
      Line *line = edited_line;
      int line_key = key;
      // Shift with an arrow leaves the line or enters a script.
      if (arrow_key(key) && (modifier_state & FL_SHIFT)) line_key |= kKeyShift;
      const char *text = typed_text(key);
      entry = text ? line->type_text(text, entry) : line->handle_key(line_key, entry, &edited_line);
      selection[i] = entry;
      if (style_callback && edited_line) {
        if (Char *before = edited_line->previous(entry))
          if (before->font != current_font_attribute || before->colour != current_colour)
            style_callback(this, before->font, before->colour);
      }
      switch (line->last_edit) {
        case edit_insertion:
        case edit_deletion: {
          network->draw(static_cast<float>(x), static_cast<float>(y), false);
          Char *owner = Line::get_object(edited_line);
          // A refused record rebuilds the network: nothing here may be touched after it.
          if (owner && is_graph_element(owner) && !journal_labels(static_cast<GraphBase *>(owner)))
            return true;
          used = true;
          break;
        }
        case edit_ignored:
          return false;
        default:
          used = true;
      }
    } else if (arrow_key(key)) {
      const int dx = key == FL_Right ? 1 : key == FL_Left ? -1 : 0;
      const int dy = key == FL_Down ? 1 : key == FL_Up ? -1 : 0;
      if (entry->move_to(entry->x + static_cast<float>(dx), entry->y + static_cast<float>(dy)) && !moved) {
        move_dx = dx;
        move_dy = dy;
        moved = true;
      }
      used = true;
    }
  }
  if (moved) {
    // As at the end of a drag: the moved nodes belong to the compartments they now stand in, which
    // the replay of the move also does.
    for (Char *element : selection)
      if (element->kind() == kind_node)
        if (Network *home = static_cast<Node *>(element)->home())
          home->assign_compartment(static_cast<Node *>(element));
    if (!journal_move(move_dx, move_dy)) return true;
  }
  redraw();
  return used;
}

int BioNetwork::edit_label_key(int key) {
  Line *field = current_field;
  if (!field || !field->parent || field->parent->kind() != kind_arque) return 0;
  auto *arc = static_cast<Arque *>(field->parent);
  CharPtr *slots[4] = {&arc->label, &arc->residue, &arc->src_stoichiometry, &arc->dst_stoichiometry};
  if (arrow_key(key)) {
    const float step = modifier_state == FL_SHIFT ? 8.0f : 1.0f;
    float tx = field->x, ty = field->y;
    if (key == FL_Left) tx -= step;
    if (key == FL_Right) tx += step;
    if (key == FL_Up) ty -= step;
    if (key == FL_Down) ty += step;
    tx = std::trunc(tx);
    ty = std::trunc(ty);
    // The label and the source stoichiometry sit at the first label's place, the others at the
    // second's.
    const float limits[4][2] = {{arc->label_x, arc->label_y},
                                {arc->residue_x, arc->residue_y},
                                {arc->label_x, arc->label_y},
                                {arc->residue_x, arc->residue_y}};
    for (int i = 0; i < 4; ++i) {
      if (slots[i]->get() != field) continue;
      if (!field->place_at(tx, ty, limits[i][0], limits[i][1])) continue;
      mark_modified();
      if (journal_labels(arc)) redraw();
      break;
    }
    return 1;
  }
  if (key == kEscape || key == FL_Escape) {
    field->x = field->y = 0;
    mark_modified();
    if (journal_labels(arc)) redraw();
    return 0;
  }
  if (key == kDelete || key == FL_Delete || key == kBackSpace || key == FL_BackSpace) {
    for (CharPtr *slot : slots)
      if (slot->get() == field) {
        slot->reset();
        break;
      }
    if (edited_line == field) edited_line = nullptr;
    current_field = nullptr;
    text_hover = 0;
    mark_modified();
    arc->set_layout_dirty();
    // Recorded once the field is gone, so that the record replays the deletion itself.
    if (journal_labels(arc)) redraw();
    return 0;
  }
  return 0;
}

// --- Scrolling ---
// The steps of a tenth of the window are computed in double precision and stored as floats.

int BioNetwork::scrolled(bool across, bool down) {
  start_fade();
  // The kept view centre of a moved axis no longer holds.
  if (across) cached_centre[0] = kNoCentre;
  if (down) cached_centre[1] = kNoCentre;
  redraw();
  return 1;
}

int BioNetwork::scroll_to_beginning() {
  network->x = 10;
  network->y = 10;
  return scrolled(true, true);
}

int BioNetwork::scroll_to_end() {
  const double nh = network->height();
  network->x = 10;
  network->y = static_cast<float>(-(nh - h() / static_cast<double>(zoom) + 20));
  return scrolled(true, true);
}

namespace {
// The origin that shows the network's right or bottom end with a margin of 20 units.
float end_origin(double extent, int window, float zoom) {
  return static_cast<float>(static_cast<int>(-(extent - window / static_cast<double>(zoom) + 20)));
}
}  // namespace

int BioNetwork::page_up() {
  network->y = static_cast<float>(std::min(10.0, network->y + h() / static_cast<double>(zoom) - 20));
  return scrolled(false, true);
}

int BioNetwork::page_down() {
  const float ey = end_origin(network->height(), h(), zoom);
  network->y = static_cast<float>(std::max<double>(ey, network->y - (h() / static_cast<double>(zoom) - 20)));
  return scrolled(false, true);
}

int BioNetwork::line_up() {
  network->y = static_cast<float>(std::min(10.0, network->y + h() / (static_cast<double>(zoom) * 10)));
  return scrolled(false, true);
}

int BioNetwork::line_down() {
  const float ey = end_origin(network->height(), h(), zoom);
  network->y = static_cast<float>(std::max<double>(ey, network->y - h() / (static_cast<double>(zoom) * 10)));
  return scrolled(false, true);
}

int BioNetwork::scroll_left() {
  network->x = static_cast<float>(std::min(10.0, network->x + w() / (static_cast<double>(zoom) * 10)));
  return scrolled(true, false);
}

int BioNetwork::scroll_right() {
  const float ex = end_origin(network->width(), w(), zoom);
  network->x = static_cast<float>(std::max<double>(ex, network->x - w() / (static_cast<double>(zoom) * 10)));
  return scrolled(true, false);
}

int BioNetwork::next_tab() {
  if (owner_window && owner_window->tab_bar) owner_window->tab_bar->next_tab();
  return 1;
}

int BioNetwork::previous_tab() {
  if (owner_window && owner_window->tab_bar) owner_window->tab_bar->previous_tab();
  return 1;
}
