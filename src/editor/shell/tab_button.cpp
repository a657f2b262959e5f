/*
 * Makes one tab of the bar as a horizontal pack of a text button and a close button, paints its
 * tab-shaped outline, and switches the editor between tabs. select clears the bar's previous
 * current tab and hides its canvas, then updates the current tab of the bar and of the main
 * window, the current slot, the window title and the zoom slider. close_cb first settles quitting
 * and unsaved changes, then moves the selection to a neighbour, and only after that takes the tab
 * and its canvas out.
 */
#include "editor/shell/tab_button.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/fl_draw.H>

#include <cstring>
#include <string>

#include "document/network.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/dialog.h"
#include "editor/shell/editor_start.h"
#include "editor/shell/main_window.h"
#include "editor/shell/pictures.h"
#include "editor/shell/tab_group.h"
#include "editor/shell/tool_bar.h"

namespace {
// Colours in the toolkit's 0xRRGGBB00 form: the two tab fills and the edge line.
constexpr Fl_Color kSelectedFill = 0xF0F00000;
constexpr Fl_Color kFill = 0xFFFFFF00;
constexpr Fl_Color kOpenEdge = 0x00009000;

// A tab's label: file names are shown as they are, without the toolkit's '&' and '@' label codes.
class TabLabel : public Fl_Button {
 public:
  TabLabel(int x, int y, int w, int h, const char *label) : Fl_Button(x, y, w, h) { copy_label(label); }
  void draw() override {
    if (box()) draw_box(value() ? (down_box() ? down_box() : fl_down(box())) : box(), color());
    fl_font(labelfont(), labelsize());
    fl_color(labelcolor());
    fl_draw(label(), x(), y(), w(), h(), FL_ALIGN_CENTER, nullptr, 0);
  }
};

// Measures in the widget's own font and adds 6 pixels: text 50 pixels wide gives 56.
int label_width(const Fl_Widget *w, const char *text) {
  fl_font(w->labelfont(), w->labelsize());
  return static_cast<int>(fl_width(text)) + 6;
}
}  // namespace

TabBtn::TabBtn(const char *label, int height) : My_Pack(0, 0, 1, height) {
  type(HORIZONTAL);
  // Negative spacing makes the two buttons overlap by one pixel.
  spacing(-1);
  auto *text = new TabLabel(0, 0, 11, height, label);
  text->box(FL_NO_BOX);
  text->labelsize(14);
  text->labelcolor(FL_BLACK);
  text->callback(label_cb, this);
  // The label starts 11 pixels wide and is then sized to its text.
  text->size(label_width(text, text->label()), text->h());
  label_button = text;
  close_button = new Fl_Button(0, 0, 22, 16);
  close_button->box(FL_NO_BOX);
  close_button->down_box(FL_PLASTIC_ROUND_UP_BOX);
  close_button->image(builtin_picture("croix.png"));
  close_button->callback(close_cb, this);
  // Ends the group, so widgets made afterwards do not land inside the tab.
  end();
}

My_TabGroup *TabBtn::bar() const { return static_cast<My_TabGroup *>(parent()); }

void TabBtn::draw() {
  colour = selected ? kSelectedFill : kFill;
  // The fill goes under every child, so they are all drawn again over it.
  clear_damage(FL_DAMAGE_ALL);
  // The first pass, with draw_flag 0, lays the children out as layout_now does, so w() is known
  // before the outline is traced.
  draw_flag = 0;
  My_Pack::draw();
  draw_flag = 1;
  fl_color(colour);
  fl_begin_complex_polygon();
  // The outline cuts the top right corner 8 pixels across and 8 down: a tab at x 100, 60 wide,
  // runs from 101 to 152 along the top and reaches 160 at y + 9.
  fl_vertex(x() + 1, y() + 1);
  fl_vertex(x() + w() - 8, y() + 1);
  fl_vertex(x() + w(), y() + 9);
  fl_vertex(x() + w(), y() + h() - 1);
  fl_vertex(x() + 1, y() + h() - 1);
  fl_end_complex_polygon();
  My_Pack::draw();
  draw_open_edge();
}

void TabBtn::draw_open_edge() const {
  if (parent()) draw_open_edge(parent()->x(), parent()->x() + parent()->w() - 1);
}

void TabBtn::draw_open_edge(int left, int right) const {
  if (!selected || !parent()) return;
  // The selected tab stays open towards its canvas: the bar's edge runs on either side of it.
  const Fl_Widget *b = parent();
  // The edge runs along the bar's bottom row with a gap under the tab: with left 0, right 499 and
  // the tab at 100, 60 wide, lines go from 0 to 99 and from 160 to 499; a side is skipped when the
  // tab reaches that end.
  const int row = b->y() + b->h() - 1;
  fl_color(kOpenEdge);
  fl_line_style(FL_SOLID, 1);
  if (x() - 1 >= left) fl_line(left, row, x() - 1, row);
  if (x() + w() <= right) fl_line(x() + w(), row, right, row);
  fl_line_style(0);
}

void TabBtn::set_label(const char *text) {
  label_button->copy_label(text);
  label_button->size(label_width(label_button, text), label_button->h());
  redraw();
  if (parent()) parent()->redraw();
}

void TabBtn::select() {
  My_TabGroup *b = bar();
  // A tab that is not in a bar is left unchanged.
  if (!b) return;
  MainWindow *r = b->main_record;
  // The old current tab loses its mark and its canvas is hidden first; when that tab is this one,
  // its canvas is shown again further down.
  if (TabBtn *old = b->current_tab) {
    old->selected = 0;
    if (old->canvas) old->canvas->hide();
    old->redraw();
  }
  selected = 1;
  b->current_tab = this;
  // Without a main window only the bar's selection moves; without a canvas the title and the slot
  // keep their old values.
  if (!r) return;
  r->current_tab = this;
  if (!canvas) return;
  r->canvas_pack->resizable(canvas);
  // The title carries the star of the network shown.
  const std::string title = canvas->document().file_name() + (canvas->document().modified() && !canvas->document().file_name().empty() ? "*" : "");
  r->window->copy_label(title.c_str());
  // current_slot is pointed at this canvas's entry in canvas_slots, and that entry's address is
  // what the tool bar callbacks receive.
  for (BioNetwork *&slot : r->canvas_slots) {
    if (slot == canvas) {
      r->current_slot = &slot;
      break;
    }
  }
  // The network is marked for layout before the canvas is shown, and the zoom slider is then set
  // from the canvas's zoom.
  if (canvas->network) canvas->network->set_layout_dirty();
  canvas->show();
  canvas->take_focus();
  set_zoom_slider(canvas, canvas->zoom);
  r->outer_pack->redraw();
}

void TabBtn::label_cb(Fl_Widget *, void *data) {
  auto *t = static_cast<TabBtn *>(data);
  // A click on the label of the tab that is already current does nothing.
  if (t->bar() && t->bar()->current_tab != t) t->select();
}

void TabBtn::close_cb(Fl_Widget *, void *data) {
  auto *t = static_cast<TabBtn *>(data);
  My_TabGroup *b = t->bar();
  if (!b) return;
  MainWindow *r = b->main_record;
  const int count = b->tab_count();
  // Closing the only tab asks to quit instead.
  if (count == 1) {
    // Quitting asks the modified question itself, so a modified network is never dropped unasked.
    if (ask_yes_no("Really quit", "[y/n]: ", "?", r)) quit_editor(t->canvas);
    return;
  }
  if (t->canvas && t->canvas->document().modified() && !ask_yes_no("Modified network, still close", "[y/n]: ", "?", r))
    return;
  if (t == b->current_tab) {
    const int i = b->index_of(t);
    // The current tab passes the selection to its right neighbour, or to its left one when it is
    // last: closing index 2 of 3 selects index 1.
    TabBtn *next = i + 1 < count ? b->tab(i + 1) : b->tab(i - 1);
    next->select();
  } else if (b->current_tab) {
    b->current_tab->select();
  }
  // The tab leaves the bar before its canvas is detached and deleted; t->canvas is cleared first,
  // so the tab no longer points at the freed canvas.
  b->remove(t);
  if (BioNetwork *c = t->canvas) {
    t->canvas = nullptr;
    if (c->parent()) c->parent()->remove(c);
    delete c;
  }
  // The press that called us is still being handled by the close button: delete the tab later.
  Fl::delete_widget(t);
  b->redraw();
  if (r && r->outer_pack) r->outer_pack->redraw();
}
