#include "editor/shell/menu_keys.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Menu_Window.H>

#include <cstring>
#include <typeinfo>
#include <vector>

namespace {

// Pixels inside a list's edges, or short of a menu bar's last title, within which the pointer lies on
// an item whatever the toolkit's rounding.
constexpr int kMargin = 2;
// No list that holds an item is shorter: an item is a line of text.
constexpr int kShortestList = 10;

// A window that lists a menu's items. The toolkit also shows the menu bar's open title, a pop-up's
// title and tooltips in menu windows; those hold no item, and the pointer over them is off the menu.
bool lists_items(const Fl_Window *w) { return std::strcmp(typeid(*w).name(), "10menuwindow") == 0; }

std::vector<const Fl_Window *> shown_lists() {
  std::vector<const Fl_Window *> lists;
  for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w->shown() && lists_items(w)) lists.push_back(w);
  return lists;
}

// Where the lists stand: a list closed and another opened may share an address, never a place.
std::vector<int> list_places() {
  std::vector<int> places;
  for (const Fl_Window *w : shown_lists()) places.insert(places.end(), {w->x(), w->y(), w->w(), w->h()});
  return places;
}

bool holds(const Fl_Widget *w, int x, int y) {
  return x >= w->x() && x < w->x() + w->w() && y >= w->y() && y < w->y() + w->h();
}

// The menu bar under the bar's own menu window, which the toolkit places, unshown, over the bar.
Fl_Menu_Bar *bar_under(const Fl_Window *grab, Fl_Widget *w) {
  if (!w->visible()) return nullptr;
  if (auto *bar = dynamic_cast<Fl_Menu_Bar *>(w)) {
    const Fl_Window *in = bar->window();
    if (bar->x() + in->x_root() == grab->x() && bar->y() + in->y_root() == grab->y() &&
        bar->w() == grab->w() && bar->h() == grab->h())
      return bar;
  }
  if (Fl_Group *g = w->as_group())
    for (int i = 0; i < g->children(); ++i)
      if (Fl_Menu_Bar *bar = bar_under(grab, g->child(i))) return bar;
  return nullptr;
}

// What the filter knows of the toolkit's open menu. The toolkit keeps that menu's state to itself;
// every event that changes whether it has a current item comes through the dispatch first, so the
// filter follows it, erring towards "none".
class MenuKeyFilter {
 public:
  Fl_Event_Dispatch next = nullptr;

  int dispatch(int event, Fl_Window *window) {
    Fl_Window *grab = dynamic_cast<Fl_Menu_Window *>(Fl::grab());
    if (grab != grab_) start(grab);
    if (grab_) {
      switch (event) {
        case FL_PUSH:
        case FL_DRAG:
        case FL_MOVE:
          pointer_at(Fl::event_x_root(), Fl::event_y_root(), true);
          break;
        case FL_ENTER:
          // Whether the toolkit's menu acts on it or not, this can only take an item away.
          pointer_at(Fl::event_x_root(), Fl::event_y_root(), false);
          break;
        case FL_KEYDOWN:
        case FL_KEYUP:
        case FL_SHORTCUT:
          if (holds_key(event)) return 1;
          break;
        default:
          break;
      }
    }
    return next ? next(event, window) : Fl::handle_(event, window);
  }

 private:
  void start(Fl_Window *grab) {
    grab_ = grab;
    bar_ = nullptr;
    current_ = true;
    letter_ = false;
    if (!grab) return;
    if (!grab->shown()) {
      // A menu bar's menus. Its titles are the first menu.
      for (Fl_Window *w = Fl::first_window(); w && !bar_; w = Fl::next_window(w))
        if (!dynamic_cast<Fl_Menu_Window *>(w)) bar_ = bar_under(grab, w);
      plain_title_ = !bar_;
      titles_end_ = 3;  // where the toolkit lays out the first title
      for (const Fl_Menu_Item *m = bar_ && bar_->menu() ? bar_->menu()->first() : nullptr; m && m->text;
           m = m->next()) {
        if (!m->submenu()) plain_title_ = true;
        titles_end_ += m->measure(nullptr, bar_) + 16;
      }
      plain_in_first_ = plain_title_;
    } else {
      // A choice or a menu button opens its list on its chosen item; a pop-up menu called up over any
      // other widget that holds the keyboard (the canvas) opens on none.
      Fl_Widget *focus = Fl::focus();
      plain_in_first_ = !focus || dynamic_cast<Fl_Menu_ *>(focus);
    }
  }

  bool on_title(int x, int y) const {
    if (!bar_ || !bar_->menu() || y < grab_->y() || y >= grab_->y() + grab_->h() || x < grab_->x())
      return false;
    return x < grab_->x() + titles_end_ - kMargin;
  }

  // The pointer at x, y (screen): on an item, the menu has one; off every menu, it has none; on a list's
  // border it keeps what it had, unless what it had is a plain item of the first menu.
  void pointer_at(int x, int y, bool takes_items) {
    letter_ = false;
    bool on_item = on_title(x, y), inside = false, maybe_first = false;
    for (const Fl_Window *w : shown_lists()) {
      if (!holds(w, x, y)) continue;
      inside = true;
      const int dx = x - w->x(), dy = y - w->y(), border = Fl::box_dx(w->box());
      // A list too short for an item is an empty menu's.
      const bool on = dx >= border + kMargin && dy < w->h() - kMargin && w->h() >= kShortestList;
      on_item = on_item || on;
      // Only the left border is certainly no item.
      if (!bar_ && w == grab_ && dx >= border) maybe_first = true;
    }
    if (on_item && takes_items) {
      current_ = true;
      plain_in_first_ = bar_ ? plain_title_ : maybe_first;
      return;
    }
    if (on_item) return;
    if (!inside || plain_in_first_) current_ = false;
    if (maybe_first) plain_in_first_ = true;
  }

  // Whether the key stays away from the open menu.
  bool holds_key(int event) {
    const int key = Fl::event_key();
    if (key == FL_Escape) return false;
    // A letter chooses by shortcut, which the toolkit does safely with or without a current item.
    if (key < 0x80 && ((key >= 'a' && key <= 'z') || (key >= '0' && key <= '9'))) {
      if (!current_ && event == FL_KEYDOWN) {
        letter_ = true;
        lists_at_letter_ = list_places();
      }
      if (!bar_) plain_in_first_ = true;
      return false;
    }
    // A letter that chose a menu's title opened or closed lists as the toolkit took it.
    if (!current_ && letter_ && list_places() != lists_at_letter_) {
      current_ = true;
      letter_ = false;
      plain_in_first_ = bar_ ? plain_title_ : true;
    }
    if (!current_) return true;
    if (!bar_) plain_in_first_ = true;
    return false;
  }

  Fl_Window *grab_ = nullptr;
  Fl_Menu_Bar *bar_ = nullptr;  // the bar whose menus are open, if any
  bool plain_title_ = false;    // that bar has a title that opens no menu
  int titles_end_ = 0;          // where its last title ends, from the bar's left
  bool current_ = true;         // the menu has a current item, from which keys may step
  // That item may be a plain item of the first menu: the toolkit takes it away when the pointer lies
  // on a list's border.
  bool plain_in_first_ = false;
  bool letter_ = false;  // a letter went to the menu while it had no current item
  std::vector<int> lists_at_letter_;
};

MenuKeyFilter filter;

int filter_menu_keys(int event, Fl_Window *window) { return filter.dispatch(event, window); }

}  // namespace

void install_menu_key_filter() {
  if (Fl::event_dispatch() == filter_menu_keys) return;
  filter.next = Fl::event_dispatch();
  Fl::event_dispatch(filter_menu_keys);
}
