// The canvas's events: presses through the mouse-action table, double and triple clicks, drags,
// releases, the wheel, keys, pastes and dropped files.
#include "editor/canvas/canvas_pointer.h"

#include <FL/Fl.H>
#include <FL/filename.H>

#include <cmath>
#include <string>
#include <vector>

#include "document/drawing.h"
#include "document/line.h"
#include "document/network.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/canvas/canvas_hover.h"
#include "editor/shell/main_window.h"
#include "editor/shell/tab_group.h"
#include "editor/shell/tool_bar.h"
#include "widgets/timers.h"

// Shared by every canvas and indexed by mouse_action_index, so 96 slots hold 3 buttons times 4
// modifier indices times 8 kinds. For example, button 2 with Shift lands in row (1 * 4 + 1) * 8 =
// 40, plus the kind of the element under the pointer.
BioNetwork::MouseAction mouse_actions[kMouseActionCount];

namespace {

// The gap is measured between consecutive presses, not from the first one, so a triple click only
// needs each of its two gaps to stay under a quarter second.
constexpr std::int64_t kClickInterval = 250000;  // microseconds between the presses of one click

// Alt with button 1 counts as button 2 everywhere this is used: the table, click counting, drag
// and release. If Alt changes between press and release, the release button no longer matches the
// press and pointer_release is skipped.
int event_button() {
  const int button = Fl::event_button();
  return button == 1 && Fl::event_state(FL_ALT) ? 2 : button;
}

// Every caption slot is reset to action_names[0] before the first is set, so captions left by an
// earlier call never show. Without a help callback nothing is written.
void send_drag_caption(BioNetwork &canvas, const char *caption) {
  if (!canvas.mouse_help_callback) return;
  const char **captions = canvas.pointer_state.drag_captions;
  for (int i = 0; i < kCaptionCount; ++i) captions[i] = action_names[0];
  captions[0] = caption;
  canvas.mouse_help_callback(&canvas, captions, 0);
}

const char *kMoveSelectionCaption = "move selection";
const char *kFuseNodeCaption = "fuse node";

}  // namespace

// Shift adds 1 and Ctrl adds 2, giving 0 to 3; Shift+Ctrl gives 3. Any other modifier, Alt
// included, is ignored.
int modifier_index(unsigned state) { return ((state & FL_SHIFT) ? 1 : 0) + ((state & FL_CTRL) ? 2 : 0); }

// Walks up from line until it meets the element whose parent is a node, arc or compartment. That
// element is returned only if it is itself a line. The owner is set whenever such a parent is
// found, even when the result is null.
Line *label_top(Line *line, GraphBase **owner) {
  if (owner) *owner = nullptr;
  for (Char *item = line; item && item->parent; item = item->parent) {
    const int k = item->parent->kind();
    if (k == kind_node || k == kind_arque || k == kind_compart) {
      if (owner) *owner = static_cast<GraphBase *>(item->parent);
      return item->kind() == kind_line ? static_cast<Line *>(item) : nullptr;
    }
  }
  return nullptr;
}

// Safe to call from every constructor: once button 1 on the background is filled, later calls
// return at once.
void fill_mouse_actions() {
  // The table is its own mark: button 1 on the background always has an action.
  if (mouse_actions[mouse_action_index(1, 0, BioNetwork::kNoKind)]) return;
  struct Entry {
    int button, modifiers, kind;
    BioNetwork::MouseAction action;
  };
  const int kChar = kind_std_char, kComp = kind_compart, kArc = kind_arque, kNode = kind_node,
            kNone = BioNetwork::kNoKind;
  // Combinations not listed keep a null action, so for example Shift+Ctrl with button 1 acts only
  // on nodes.
  const Entry entries[] = {
      {1, 0, kChar, &BioNetwork::select_pointed},      {1, 0, kComp, &BioNetwork::select_pointed},
      {1, 0, kArc, &BioNetwork::select_pointed},       {1, 0, kNode, &BioNetwork::select_pointed},
      {1, 0, kNone, &BioNetwork::select_pointed},      {1, 1, kArc, &BioNetwork::add_reactant},
      {1, 1, kNode, &BioNetwork::link_or_align},       {1, 2, kArc, &BioNetwork::add_to_selection},
      {1, 2, kNode, &BioNetwork::add_to_selection},    {1, 3, kNode, &BioNetwork::multiple_conc},
      {2, 0, kArc, &BioNetwork::detach_reactant},      {2, 0, kNode, &BioNetwork::set_concentration},
      {2, 0, kNone, &BioNetwork::duplicate_selection}, {2, 1, kNode, &BioNetwork::toggle_clones},
      {2, 2, kNode, &BioNetwork::set_concentration},   {2, 3, kNode, &BioNetwork::select_connected},
      {3, 0, kChar, &BioNetwork::start_move_label},    {3, 0, kComp, &BioNetwork::popup_menu},
      {3, 0, kArc, &BioNetwork::popup_menu},           {3, 0, kNode, &BioNetwork::popup_menu},
      {3, 0, kNone, &BioNetwork::start_scroll},        {3, 1, kArc, &BioNetwork::add_kinetics_fields},
      {3, 1, kNode, &BioNetwork::display_molecule},    {3, 2, kComp, &BioNetwork::popup_menu},
      {3, 2, kArc, &BioNetwork::popup_menu},           {3, 2, kNode, &BioNetwork::popup_menu},
  };
  for (const Entry &e : entries) mouse_actions[mouse_action_index(e.button, e.modifiers, e.kind)] = e.action;
}

// --- Events ---

int BioNetwork::handle(int event) {
  // Only Shift and Ctrl are kept, read afresh for each event. The press, drag, release and wheel
  // paths therefore see the state of the current event.
  modifier_state = static_cast<std::uint32_t>(Fl::event_state() & (FL_SHIFT | FL_CTRL));
  switch (event) {
    case FL_PUSH: {
      status_message(nullptr);
      const int button = event_button();
      take_focus();
      // The time is stored on every press, the second and third of a click included, so the next
      // gap is always measured from the latest press.
      const std::int64_t now = clock_microseconds();
      const std::int64_t elapsed = now - pointer_state.last_push_time;
      pointer_state.last_push_time = now;
      // elapsed > 0 rejects equal or backward timestamps, and the button must match, so presses of
      // two different buttons never join into one click.
      if (pointer_state.have_push && elapsed > 0 && elapsed < kClickInterval &&
          button == pointer_state.last_click_button) {
        // The second and third presses of a click reach neither the bars nor the table.
        if (++pointer_state.click_count == 2) {
          // A quick second press of button 2 or 3 only blocks drags until release. It does not run
          // its action a second time.
          if (button != 1) {
            pointer_state.ignore_drag = true;
            return 1;
          }
          pointer_state.ignore_drag = false;
          if (edit_mode == 2 && edited_line) {
            edited_line->select_word(edited_line->cursor);
            redraw();
          }
          pointer_state.word_select = true;
          return 1;
        }
        // Third press. Resetting last_click_button to -1 means a fourth quick press cannot match,
        // so it starts a new click and reaches the table again.
        pointer_state.ignore_drag = true;
        if (button == 1 && edit_mode == 2 && edited_line) {
          edited_line->select_all();
          redraw();
        }
        pointer_state.last_click_button = -1;
        return 1;
      }
      // First press of a click. pressed_button lets only the matching release reach
      // pointer_release.
      pointer_state.have_push = true;
      pointer_state.click_count = 1;
      pointer_state.last_click_button = pointer_state.pressed_button = button;
      pointer_push(button, Fl::event_x(), Fl::event_y());
      if (mouse_help_callback) mouse_help_callback(this, nullptr, 16 * button);
      return 1;
    }
    case FL_RELEASE: {
      const int button = event_button();
      pointer_state.ignore_drag = pointer_state.word_select = false;
      if (button == pointer_state.pressed_button) pointer_release(button, Fl::event_x(), Fl::event_y());
      // Cleared so that a later release without a press of that button is ignored.
      pointer_state.pressed_button = -1;
      if (mouse_help_callback) mouse_help_callback(this, nullptr, 64);
      return 1;
    }
    case FL_DRAG:
      if (!pointer_state.ignore_drag) pointer_drag(event_button(), Fl::event_x(), Fl::event_y());
      return 1;
    case FL_MOVE:
      // Kept for the wheel, which zooms around the last pointer position seen here.
      pointer_x = Fl::event_x();
      pointer_y = Fl::event_y();
      pointer_motion(pointer_x, pointer_y);
      return 1;
    case FL_ENTER:
      take_focus();
      redraw();
      return 1;
    case FL_LEAVE:
      scrollbar_leave();
      redraw();
      return 1;
    case FL_FOCUS:
    case FL_UNFOCUS: {
      const std::uint8_t focus = event == FL_FOCUS ? 1 : 0;
      // Only a real change of focus redraws.
      if (focus != has_focus) {
        has_focus = focus;
        redraw();
      }
      return 1;
    }
    case FL_KEYDOWN: {
      int key;
      if (Fl::event_length() > 0) {
        // Typed text takes priority; its first byte is read as signed char, so bytes above 127
        // reach keyboard_command as negative values.
        key = static_cast<signed char>(Fl::event_text()[0]);
      } else {
        key = Fl::event_key();
        if (mouse_help_callback) {
          // The event state may not yet include the key being pressed, so the code reports the new
          // key together with the other one held: 1 Shift, 2 Ctrl, 3 both, matching
          // modifier_index.
          if (key == FL_Shift_L || key == FL_Shift_R)
            mouse_help_callback(this, nullptr, Fl::event_state(FL_CTRL) ? 3 : 1);
          else if (key == FL_Control_L || key == FL_Control_R)
            mouse_help_callback(this, nullptr, Fl::event_state(FL_SHIFT) ? 3 : 2);
        }
      }
      return keyboard_command(key, 0, 0);
    }
    case FL_KEYUP:
      if (mouse_help_callback) {
        const int key = Fl::event_key();
        // On key up the reported state is what remains held once this key is released.
        if (key == FL_Shift_L || key == FL_Shift_R)
          mouse_help_callback(this, nullptr, Fl::event_state(FL_CTRL) ? 2 : 0);
        else if (key == FL_Control_L || key == FL_Control_R)
          mouse_help_callback(this, nullptr, Fl::event_state(FL_SHIFT) ? 1 : 0);
      }
      return 1;
    case FL_PASTE: {
      if (Fl::event_length() <= 0 || !Fl::event_text()) return 1;
      // A paste right after a drop carries the dropped file names. The flag is cleared first, so
      // only that one paste is treated this way.
      if (pointer_state.drop_pending) {
        pointer_state.drop_pending = false;
        // fl_decode_uri works in place on a NUL-terminated string, and the event text need not end
        // in NUL, hence the terminated copy.
        std::vector<char> text(Fl::event_text(), Fl::event_text() + Fl::event_length());
        text.push_back('\0');
        fl_decode_uri(text.data());
        // A canvas with no window of its own hands the drop to the main window's tab bar. Without
        // either, the drop is dropped silently.
        MainWindow *owner = owner_window ? owner_window : main_window;
        if (owner && owner->tab_bar) owner->tab_bar->open_dropped(text.data());
        return 1;
      }
      // The copy has exactly event_length bytes, so text with no terminating NUL is passed intact.
      paste_text(std::string(Fl::event_text(), static_cast<std::size_t>(Fl::event_length())).c_str());
      return 1;
    }
    case FL_MOUSEWHEEL: {
      const int dy = Fl::event_dy();
      if (dy == 0) return 1;
      // Without Ctrl each wheel step scrolls 32 network units. Only Shift held exactly scrolls
      // sideways; otherwise y moves, against the sign of dy.
      if (!(modifier_state & FL_CTRL)) {
        const float d = 32.0f * static_cast<float>(dy);
        if (modifier_state == FL_SHIFT)
          network->x += d;
        else
          network->y -= d;
        start_fade();
        cached_centre[0] = cached_centre[1] = kNoCentre;
        redraw();
        return 1;
      }
      // Ctrl zooms by 0.1 per event whatever the size of dy. From 2.0 a step up gives 2.1, which
      // passes 2.01 and is refused, so zoom stays between about 0.1 and 2.0.
      const float z = dy > 0 ? zoom + 0.1f : zoom - 0.1f;
      if (dy > 0 ? static_cast<double>(z) > 2.01 : static_cast<double>(z) < 0.099) return 1;
      if (z == zoom) return 1;
      set_zoom_slider(this, z);
      // keep_centre runs around the last pointer position both before and after zoom changes.
      keep_centre(pointer_x, pointer_y);
      zoom = z;
      redraw();
      keep_centre(pointer_x, pointer_y);
      return 1;
    }
    // Accepting these is what lets a drop reach FL_DND_RELEASE.
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_LEAVE:
      return 1;
    case FL_DND_RELEASE:
      // The toolkit delivers the dropped text as a paste.
      pointer_state.drop_pending = true;
      return 1;
    default:
      return Fl_Gl_Window::handle(event);
  }
}

// --- Press ---

void BioNetwork::pointer_push(int button, int x, int y) {
  // The table has rows for buttons 1 to 3 only.
  if (!network || button < 1 || button > 3) return;
  if (button == 1) {
    // Scrollbars get button 1 first. The horizontal bar is tried only when the press lies in the
    // bottom strip and the bar is shown; a press on either bar stops here.
    push_vscrollbar(x, y);
    if (y >= h() - bar_width && !hbar.hidden) push_hscrollbar(x, y);
    if (vbar.pressed || hbar.pressed) return;
  }
  // Per-press state is reset before any action runs, so the release of this press sees only what
  // this press and its drag produce.
  move_dx = move_dy = 0;
  pointer_state.neighbours_aligned = false;
  press_x = static_cast<float>(x);
  press_y = static_cast<float>(y);
  // Window pixels to network units; at zoom 2 a press at (100, 50) becomes (50, 25).
  const float nx = static_cast<float>(x) / zoom, ny = static_cast<float>(y) / zoom;
  Line *line = nullptr;
  Char *element = nullptr;
  // find may write an offset into x_out. press_offset_x takes it only when something was hit, so a
  // miss keeps the earlier value.
  float x_out = static_cast<float>(press_offset_x);
  Char *pointed = network->find(nx, ny, &line, &element, &x_out);
  if (pointed) press_offset_x = static_cast<std::int32_t>(x_out);
  int kind = pointed ? pointed->kind() : kNoKind;
  const int m = modifier_index(modifier_state);
  // A node places its labels itself: button 3 on their text acts on the node, as the help says.
  GraphBase *owner = nullptr;
  // Only for no modifiers or Ctrl, the two button-3 rows that have popup_menu for nodes.
  if (button == 3 && (m == 0 || m == 2) && kind == kind_std_char && line && label_top(line, &owner) &&
      owner && owner->kind() == kind_node) {
    pointed = owner;
    kind = kind_node;
  }
  // Guards the table index against a kind outside 0..kNoKind.
  if (kind < 0 || kind > kNoKind) return;
  const MouseAction action = mouse_actions[mouse_action_index(button, m, kind)];
  if (!action) return;
  // pointer_drag uses this to tell a pan of the background from a label move.
  pointer_state.last_pushed_kind = kind;
  (this->*action)(x, y, std::trunc(nx), std::trunc(ny), pointed, kind, line, element);
}

// --- Drag ---

void BioNetwork::pointer_drag(int button, int x, int y) {
  if (!network) return;
  const float nx = std::trunc(static_cast<float>(x) / zoom), ny = std::trunc(static_cast<float>(y) / zoom);
  if (button == 3) {
    // Pan of the background. The origin is recomputed from the press values and the current
    // pointer each time, not added step by step, so rounding cannot build up.
    if (pointer_state.last_pushed_kind == kNoKind) {
      scrollbar_drag = 1;
      if (press_offset_x == kNoPress || modifier_state != 0) return;
      network->x = (static_cast<float>(x) + press_x - static_cast<float>(press_offset_x)) / zoom;
      network->y = (static_cast<float>(y) + press_y - static_cast<float>(press_offset_y)) / zoom;
      cached_centre[0] = cached_centre[1] = kNoCentre;
      start_fade();
      redraw();
      return;
    }
    // Label dragging is handled only for arc labels, and only while a label move started by
    // start_move_label is active.
    if (!label_moving || !pointer_state.moved_label || !pointer_state.moved_label_owner ||
        pointer_state.moved_label_owner->kind() != kind_arque)
      return;
    auto *arc = static_cast<Arque *>(pointer_state.moved_label_owner);
    Line *label = pointer_state.moved_label;
    const float to_x = nx - static_cast<float>(press_offset_x),
                to_y = ny - static_cast<float>(press_offset_y);
    // Each label keeps to the network's side of the point it is placed from.
    bool moved = false;
    // The label and the source stoichiometry are placed from label_x/label_y, the residue and
    // destination stoichiometry from residue_x/residue_y. Any other label is left where it is.
    if (label == arc->label.get() || label == arc->src_stoichiometry.get())
      moved = label->place_at(to_x, to_y, arc->label_x, arc->label_y);
    else if (label == arc->residue.get() || label == arc->dst_stoichiometry.get())
      moved = label->place_at(to_x, to_y, arc->residue_x, arc->residue_y);
    // Changes are marked only when place_at reports a move; the journal record waits for the
    // release.
    if (moved) {
      pointer_state.label_moved = true;
      mark_modified();
      redraw();
    }
    return;
  }
  if (button != 1) return;

  for (ScrollBarState *bar : {&vbar, &hbar}) {
    if (!bar->pressed) continue;
    // A press on a bar drags its thumb, or nothing after a page jump.
    if (bar->grabbed) {
      scrollbar_drag = 1;
      if (bar == &vbar)
        drag_vscrollbar(y);
      else
        drag_hscrollbar(x);
    }
    return;
  }

  if (edit_mode == 1) {
    // Rubber band, only without modifiers and after a press that set an offset.
    if (modifier_state != 0 || press_offset_x == kNoPress) return;
    // The band spans from the press corner to the pointer whichever way it goes: press (10, 40)
    // and pointer (4, 60) give x 4, y 40, width 6, height 20.
    rubber_band[0] = std::min(press_offset_x, x);
    rubber_band[1] = std::min(press_offset_y, y);
    rubber_band[2] = std::abs(x - press_offset_x);
    rubber_band[3] = std::abs(y - press_offset_y);
    // A copy taken before the selection is rebuilt, for the comparison below.
    const std::vector<Char *> before = selection;
    for (Char *element : selection) element->set_selected(false);
    selection.clear();
    // The band is moved into the network's pixel frame so that node positions, scaled by zoom and
    // truncated, can be compared directly.
    const float left = static_cast<float>(rubber_band[0]) - network->x * zoom;
    const float top = static_cast<float>(rubber_band[1]) - network->y * zoom;
    for (Node *node : network->nodes()) {
      const float px = std::trunc(node->x * zoom), py = std::trunc(node->y * zoom);
      if (left <= px && px <= left + static_cast<float>(rubber_band[2]) && top <= py &&
          py <= top + static_cast<float>(rubber_band[3]) && node->selectable) {
        node->set_selected(true);
        selection.push_back(node);
      }
    }
    // The same nodes selected: only the band moved over the network's picture.
    if (selection == before)
      redraw_overlays();
    else
      redraw();
    press_x = static_cast<float>(x);
    press_y = static_cast<float>(y);
    return;
  }

  if (edit_mode == 0) {
    // Only a selection led by a compartment or a node is moved, and only without modifiers.
    if (selection.empty() || modifier_state != 0) return;
    Char *first = selection.front();
    const int first_kind = first->kind();
    if (first_kind != kind_compart && first_kind != kind_node) return;
    // The selection moves by whole network units from the press, so that the move record gives back
    // the very positions at every zoom.
    const std::int32_t total_x = static_cast<std::int32_t>((static_cast<float>(x) - press_x) / zoom);
    const std::int32_t total_y = static_cast<std::int32_t>((static_cast<float>(y) - press_y) / zoom);
    const float dx = static_cast<float>(total_x - move_dx), dy = static_cast<float>(total_y - move_dy);
    if (first_kind == kind_compart) {
      // A refused step is tried again, larger, by the next one.
      if ((dx != 0 || dy != 0) && static_cast<Compart *>(first)->drag_handle(dx, dy)) {
        move_dx = total_x;
        move_dy = total_y;
        redraw();
      }
      network->normalise_origin();
      return;
    }
    move_dx = total_x;
    move_dy = total_y;
    // Every selected element moves by the same step, whatever its kind.
    for (Char *element : selection) element->move_to(element->x + dx, element->y + dy);
    if (selection.size() > 1) {
      send_drag_caption(*this, kMoveSelectionCaption);
    } else {
      Node *dragged = static_cast<Node *>(first);
      // drag_node is set only while neighbours are aligned and the node under the pointer is
      // found, and is cleared before the redraw.
      network->drag_node = dragged;
      // Once set, the flag stays for the rest of the drag, and the release then records a snapshot
      // instead of a move.
      if (smart_move && dragged->align_neighbours()) pointer_state.neighbours_aligned = true;
      Line *line = nullptr;
      Char *under = network->find(nx, ny, &line, nullptr, nullptr);
      Node *target = under && under->kind() == kind_node ? static_cast<Node *>(under) : nullptr;
      fuse_target = target;
      // The highlight and caption change only when the element under the pointer changes. A fuse
      // needs the same node_kind and the home network's consent.
      if (under != fuse_highlight) {
        const char *caption = kMoveSelectionCaption;
        if (fuse_highlight) fuse_highlight->hovered = 0;
        fuse_highlight = nullptr;
        Network *home = dragged->home();
        if (target && node_kind(target->type) == node_kind(dragged->type) && home &&
            home->can_fuse(dragged, target)) {
          target->hovered = 1;
          fuse_highlight = target;
          caption = kFuseNodeCaption;
        } else {
          fuse_target = nullptr;
        }
        send_drag_caption(*this, caption);
      } else if (!fuse_target) {
        send_drag_caption(*this, kMoveSelectionCaption);
      }
      network->drag_node = nullptr;
    }
    redraw();
    network->normalise_origin();
    return;
  }

  if (edit_mode == 2 && edited_line && !selection.empty()) {
    // Only the horizontal distance from the press, in network units, extends the text selection;
    // word steps are used after a double click.
    const float dx = (static_cast<float>(x) - press_x) / zoom;
    bool changed = false;
    Char *end = pointer_state.word_select ? edited_line->drag_select_words(dx, &changed)
                                          : edited_line->drag_select(dx, &changed);
    if (end) selection.front() = end;
    if (changed) redraw();
  }
}

// --- Release ---

void BioNetwork::pointer_release(int button, int x, int y) {
  // Cleared before the network check, so a release always ends scrollbar dragging.
  scrollbar_drag = 0;
  if (!network) return;
  network->drag_node = nullptr;
  if (button == 3) {
    press_offset_x = kNoPress;
    if (label_moving) {
      label_moving = 0;
      text_hover = 0;
      // The label move is recorded only if a label actually moved and its owner is still in the
      // network.
      if (pointer_state.label_moved && pointer_state.moved_label_owner &&
          network->contains(pointer_state.moved_label_owner))
        journal_labels(pointer_state.moved_label_owner);
      pointer_state.label_moved = false;
    } else {
      // End of a pan or of a button-3 press with no label move.
      set_cursor(FL_CURSOR_DEFAULT);
      redraw();
    }
    return;
  }
  if (button != 1) return;
  if (release_scrollbars()) return;

  bool due = false, refused = false;
  Line *line = nullptr;
  // The pointer lands over text only when find reports a line, which gives the insert cursor.
  network->find(std::trunc(static_cast<float>(x) / zoom), std::trunc(static_cast<float>(y) / zoom), &line,
                nullptr, nullptr);
  if (line) {
    set_cursor(FL_CURSOR_INSERT);
    due = true;
  } else {
    set_cursor(FL_CURSOR_DEFAULT);
  }

  if (edit_mode == 1) {
    // A band of nonzero size needs a redraw to erase it.
    if (rubber_band[2] + rubber_band[3] > 0) due = true;
    // A refused record has rebuilt the network: the rest of the release reports what it now holds.
    if (!selection.empty() && modifier_state == 0 && !journal_selection()) refused = true;
  }

  if (refused) {
    due = true;
  } else if (fuse_target && !selection.empty() && selection.front()->kind() == kind_node) {
    // The first selected node survives and the node under it is merged in.
    Node *kept = static_cast<Node *>(selection.front());
    Node *gone = fuse_target;
    fuse_target = nullptr;
    fuse_highlight = nullptr;
    // The merged node goes: nothing may point at it or into its labels.
    if (hovered == gone) hovered = nullptr;
    if (edited_line && Line::get_object(edited_line) == gone) edited_line = nullptr;
    if (current_field && Line::get_object(current_field) == gone) current_field = nullptr;
    if (Network *home = kept->home()) home->fuse(kept, gone);
    mark_modified();
    journal_snapshot();
    due = true;
  } else if (move_dx != 0 || move_dy != 0) {
    // After a move, compartments are checked if a compartment led it, and each moved node is given
    // the compartment it now lies in.
    if (!selection.empty() && selection.front()->kind() == kind_compart) network->check_compartments();
    for (Char *element : selection)
      if (element->kind() == kind_node)
        if (Network *home = static_cast<Node *>(element)->home())
          home->assign_compartment(static_cast<Node *>(element));
    mark_modified();
    // Aligned neighbours moved too, so a plain offset record would not restore them; a full
    // snapshot is taken instead.
    if (pointer_state.neighbours_aligned)
      journal_snapshot();
    else
      journal_move(move_dx, move_dy);
    move_dx = move_dy = 0;
    due = true;
  }
  // The fuse state is cleared after every button-1 release, whichever branch ran.
  fuse_target = nullptr;
  if (fuse_highlight) fuse_highlight->hovered = 0;
  fuse_highlight = nullptr;

  // Reports the node only when it is the single selected element, otherwise null.
  if (node_selected_callback)
    node_selected_callback(this, selection.size() == 1 && selection.front()->kind() == kind_node
                                     ? static_cast<Node *>(selection.front())
                                     : nullptr);
  report_selection_count();
  // Clearing width and height hides the band; press_offset_x is reset so later drags without a new
  // press do nothing.
  rubber_band[2] = rubber_band[3] = 0;
  press_offset_x = kNoPress;
  if (due) redraw();
}
