// One tab of the tab bar: a label button that selects it, a close button, and the canvas it shows.
#pragma once

#include <cstdint>

#include "widgets/my_pack.h"

class BioNetwork;
class Fl_Button;
class Fl_Widget;
class My_TabGroup;

class TabBtn : public My_Pack {
 public:
  Fl_Button *close_button = nullptr;
  Fl_Button *label_button = nullptr;
  std::uint8_t selected = 0;
  std::uint32_t colour = 95;  // fill: light yellow when selected, white otherwise (set at each draw)
  BioNetwork *canvas = nullptr;

  TabBtn(const char *label, int height);

  void draw() override;
  // The bar's edge beside the selected tab, which reaches past the tab: the bar draws it as well,
  // when only a part of it away from the tab is drawn again (uncovered by a box, say). The second
  // form runs it from left to right, the bar's extent before it fitted itself to its tabs.
  void draw_open_edge() const;
  void draw_open_edge(int left, int right) const;
  // Makes this tab the current one of its bar and of the main window, and shows its canvas.
  void select();
  // Gives the tab a copy of text as its label, the label button taking the text's width plus 6.
  void set_label(const char *text);
  My_TabGroup *bar() const;

  static void label_cb(Fl_Widget *, void *tab);
  static void close_cb(Fl_Widget *, void *tab);
};
