// The tab bar: the tabs in display order followed by the "+" button. It makes tabs with their
// canvases, switches between them, opens dropped files, and lets the user reorder tabs by dragging.
#pragma once

#include <cstdint>

#include "widgets/my_pack.h"

class Fl_Button;
class Fl_Window;
class TabBtn;
struct MainWindow;

class My_TabGroup : public My_Pack {
 public:
  std::int32_t drag_offset_x = 0;  // pointer minus the dragged tab's position at the press
  std::int32_t drag_offset_y = 0;
  Fl_Window *drag_window = nullptr;  // borderless window showing the dragged tab
  Fl_Button *drag_label = nullptr;
  std::uint8_t dragging = 0;  // the pointer moved far enough during a press on a tab
  MainWindow *main_record = nullptr;
  TabBtn *current_tab = nullptr;

  My_TabGroup(int x, int y, int w, int h, const char *label = nullptr);
  ~My_TabGroup() override;

  void draw() override;
  int handle(int event) override;

  // -1 when every canvas slot is taken, 0 when the file cannot be loaded (the empty tab stays), 1
  // otherwise. A null name makes an empty tab.
  int new_tab(const char *name);
  void next_tab();
  void previous_tab();
  // Opens each file named in a dropped text (one per line, "file://" allowed) that no tab holds yet.
  void open_dropped(const char *text);
  // The first tab whose label part (its width less the close button) covers window x, or null.
  TabBtn *tab_at(int x) const;
  // Makes and shows the drag window for tab at screen position (x, y); answers its button.
  Fl_Button *drag_image(int x, int y, TabBtn *tab);

  int tab_count() const { return children() > 0 ? children() - 1 : 0; }
  TabBtn *tab(int i) const;
  int index_of(const TabBtn *tab) const;

 private:
  // The press on a tab's label that may become a drag: where it was, on the screen, and its tab.
  bool press_pending = false;
  int press_x_root = 0;
  int press_y_root = 0;
  TabBtn *dragged = nullptr;

  void end_drag();
  // Lays the tabs out at once, so that a drag step sees the order it just made.
  void layout_now();
};
