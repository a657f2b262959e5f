/*
 * Runs the tab bar as a pack whose children are the tabs in order and, last, the "+" button, so
 * tab counts and indexes skip that final child. A press on a tab's label shows a floating copy of
 * the tab; once the pointer travels past a threshold, the tab moves within the pack; a release
 * either ends the drag or replays the press to the children as a click. new_tab makes a tab with
 * its canvas in the main window's canvas pack, and open_dropped feeds it names from a drop.
 */
#include "editor/shell/tab_group.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <cstdlib>
#include <cstring>
#include <string>

#include "editor/canvas/bio_network.h"
#include "editor/canvas/canvas_attachment.h"
#include "editor/shell/main_window.h"
#include "editor/dialogs/paths.h"
#include "editor/shell/pictures.h"
#include "editor/shell/tab_button.h"

namespace {
// The pointer must move more than this many pixels from the press before a drag starts.
constexpr int kDragThreshold = 5;

}  // namespace

My_TabGroup::My_TabGroup(int x, int y, int w, int h, const char *label) : My_Pack(x, y, w, h, label) {
  builtin_picture("croix.png");
  builtin_picture("plus.png");
}

// A drag window left over from an unfinished drag is hidden and deleted together with the bar.
My_TabGroup::~My_TabGroup() {
  end_drag();
}

// Out-of-range indexes, including -1 from index_of and the "+" button's index, give null.
TabBtn *My_TabGroup::tab(int i) const {
  return i >= 0 && i < tab_count() ? static_cast<TabBtn *>(child(i)) : nullptr;
}

int My_TabGroup::index_of(const TabBtn *t) const {
  for (int i = 0; i < tab_count(); ++i)
    if (child(i) == t) return i;
  return -1;
}

void My_TabGroup::draw() {
  // With no current tab the first one becomes current, so its open edge gets drawn.
  if (!current_tab && tab_count() > 0) current_tab = tab(0);
  fl_color(color());
  // The pack fits itself to its tabs as it draws: the edge runs the width the window gave it.
  const int left = x(), right = x() + w() - 1;
  // The background leaves a one-pixel border at the left, top and right and two rows at the
  // bottom.
  fl_rectf(x() + 1, y() + 1, w() - 2, h() - 3);
  My_Pack::draw();
  if (current_tab) current_tab->draw_open_edge(left, right);
}

TabBtn *My_TabGroup::tab_at(int px) const {
  for (int i = 0; i < tab_count(); ++i) {
    TabBtn *t = tab(i);
    // The close button's width is taken off each tab's right end, so a press there finds no tab
    // and reaches the close button: a tab at 100, 80 wide with a 22-wide close button answers for
    // 100 to 157.
    const int close = t->close_button ? t->close_button->w() : 0;
    if (px >= t->x() && px < t->x() + t->w() - close) return t;
  }
  return nullptr;
}

Fl_Button *My_TabGroup::drag_image(int sx, int sy, TabBtn *t) {
  end_drag();
  Fl_Group *saved = Fl_Group::current();
  // No group is current while the window is made, so it becomes a top-level window instead of
  // joining an open group; the previous current group is then restored.
  Fl_Group::current(nullptr);
  drag_window = new Fl_Window(sx, sy, t->w(), t->h());
  drag_window->border(0);
  // The window is borderless and override-redirect, and it carries the tab's label, label size and
  // colour.
  drag_window->set_override();
  drag_label = new Fl_Button(0, 0, t->w(), t->h());
  drag_label->box(FL_EMBOSSED_BOX);
  drag_label->copy_label(t->label_button->label());
  drag_label->labelsize(t->label_button->labelsize());
  drag_label->color(t->colour);
  drag_window->end();
  Fl_Group::current(saved);
  drag_window->show();
  return drag_label;
}

void My_TabGroup::end_drag() {
  if (!drag_window) return;
  drag_window->hide();
  delete drag_window;  // deletes its button
  drag_window = nullptr;
  drag_label = nullptr;
}

void My_TabGroup::layout_now() {
  draw_flag = 0;
  My_Pack::draw();
  draw_flag = 1;
}

int My_TabGroup::handle(int event) {
  switch (event) {
    case FL_PUSH: {
      dragging = 0;
      // The push on a tab label is claimed, so the children get no push yet; the drag window
      // appears at the tab's screen place straight away.
      press_pending = true;
      press_x_root = Fl::event_x_root();
      press_y_root = Fl::event_y_root();
      dragged = tab_at(Fl::event_x());
      // A press elsewhere, such as on the "+" button or a close button, goes to the children
      // directly.
      if (!dragged) return My_Pack::handle(event);
      drag_offset_x = Fl::event_x() - dragged->x();
      drag_offset_y = Fl::event_y() - dragged->y();
      drag_image(press_x_root - drag_offset_x, press_y_root - drag_offset_y, dragged);
      return 1;
    }
    case FL_DRAG: {
      // Until the pointer leaves a 5-pixel square around the press, drags are swallowed: at 3
      // pixels away nothing moves, and at 6 pixels the drag starts.
      if (press_pending && std::abs(Fl::event_x_root() - press_x_root) <= kDragThreshold &&
          std::abs(Fl::event_y_root() - press_y_root) <= kDragThreshold)
        return 1;
      press_pending = false;
      if (!drag_window || !dragged) return 1;
      dragging = 1;
      drag_window->position(Fl::event_x_root() - drag_offset_x, Fl::event_y_root() - drag_offset_y);
      drag_label->color(dragged->colour);
      const int ey = Fl::event_y();
      // Tabs are reordered only while the pointer stays within the dragged tab's height; otherwise
      // the floating copy just follows the pointer.
      if (ey >= dragged->y() && ey <= dragged->y() + dragged->h()) {
        if (parent()) parent()->redraw();
        const int ex = Fl::event_x();
        for (int i = 0; i < tab_count(); ++i) {
          TabBtn *t = tab(i);
          // The target is the first tab whose left half holds the pointer.
          if (ex < t->x() || ex > t->x() + t->w() / 2) continue;
          if (t != dragged) {
            // Dragging tab 0 onto tab 2 inserts at 3, which leaves it at index 2 once it is taken
            // out of its old place; dragging tab 2 onto tab 0 inserts at 0.
            const int from = index_of(dragged);
            // The group's insert counts the place before the moved child is taken out.
            insert(*dragged, from < i ? i + 1 : i);
            layout_now();
          }
          break;
        }
      }
      return 1;
    }
    case FL_RELEASE: {
      end_drag();
      if (parent()) parent()->redraw();
      if (!dragging) {
        // A press that never became a drag is a click on the tab's label or close button.
        My_Pack::handle(FL_PUSH);
        My_Pack::handle(FL_RELEASE);
        // The replay over, no child is left holding the mouse.
        Fl::pushed(nullptr);
      }
      dragging = 0;
      press_pending = false;
      dragged = nullptr;
      return 1;
    }
    default:
      return My_Pack::handle(event);
  }
}

int My_TabGroup::new_tab(const char *name) {
  MainWindow *r = main_record;
  if (!r) return -1;
  bool free_slot = false;
  // A new tab needs at least one empty canvas slot in the main window.
  for (BioNetwork *slot : r->canvas_slots) free_slot = free_slot || slot == nullptr;
  if (!free_slot) return -1;

  Fl_Group *saved = Fl_Group::current();
  // With no current group, the tab and the canvas are made unattached; the tab then goes before
  // the "+" button, the last child.
  Fl_Group::current(nullptr);
  auto *t = new TabBtn("New tab", 20);
  insert(*t, children() > 0 ? children() - 1 : 0);
  hide();
  show();

  BioNetwork *old_canvas = current_tab ? current_tab->canvas : nullptr;
  // The canvas takes the current canvas's geometry, or the canvas pack's when no tab has one, and
  // takes the old canvas's place in the pack; the old canvas is then hidden.
  const Fl_Widget *place = old_canvas ? static_cast<const Fl_Widget *>(old_canvas) : r->canvas_pack;
  auto *c = new BioNetwork(place->x(), place->y(), place->w(), place->h());
  Fl_Group::current(saved);
  attach_canvas(c, r);
  r->canvas_pack->insert(*c, old_canvas ? r->canvas_pack->find(old_canvas) : r->canvas_pack->children());
  if (old_canvas) old_canvas->hide();
  t->canvas = c;
  r->canvas_pack->resizable(c);
  c->show();
  if (current_tab) {
    current_tab->selected = 0;
    current_tab->redraw();
  }
  t->selected = 1;
  current_tab = t;
  r->current_tab = t;

  // An unnamed tab keeps the label "New tab" while the window reads "Untitled".
  if (!name) {
    r->window->copy_label("Untitled");
    t->redraw();
    return 1;
  }
  const std::string path = expand_path(name);
  // A file that fails to open gives 0, with the new empty tab already selected.
  if (!c->open_file(path.c_str())) return 0;
  remember_directory(path.c_str());
  r->window->copy_label(c->document().file_name().c_str());
  // The tab shows the path after its last slash, while the title gets the document's file name.
  t->set_label(after_last_slash(path).c_str());
  return 1;
}

void My_TabGroup::next_tab() {
  const int n = tab_count();
  if (n < 2) return;
  const int i = index_of(current_tab);
  // Wraps around, so the last tab moves to the first; with no current tab, index -1 picks the
  // first tab here and the last one in previous_tab.
  tab(i + 1 < n ? i + 1 : 0)->select();
}

void My_TabGroup::previous_tab() {
  const int n = tab_count();
  if (n < 2) return;
  const int i = index_of(current_tab);
  tab(i > 0 ? i - 1 : n - 1)->select();
}

void My_TabGroup::open_dropped(const char *text) {
  if (!text) return;
  const char *p = text;
  while (*p) {
    const char *end = std::strchr(p, '\n');
    // Each line is one name, and the last may lack a newline.
    std::string name(p, end ? static_cast<std::size_t>(end - p) : std::strlen(p));
    p = end ? end + 1 : p + name.size();
    // File managers send URI lists with CR LF line ends.
    if (!name.empty() && name.back() == '\r') name.pop_back();
    if (name.compare(0, 7, "file://") == 0) name.erase(0, 7);
    if (name.empty()) continue;
    bool open = false;
    for (int i = 0; i < tab_count() && !open; ++i) {
      const BioNetwork *c = tab(i)->canvas;
      // A name some tab already shows is skipped, so a name repeated in one drop opens once if its
      // first load succeeds; new_tab's result is not checked.
      open = c && c->document().shows_file(name);
    }
    if (!open) new_tab(name.c_str());
  }
}
