// The program's own pack group: the toolkit pack's layout, except that the resizable child takes the
// room left by the others wherever it stands, and that a layout pass may run without drawing.
#pragma once

#include <FL/Fl_Pack.H>

class My_Pack : public Fl_Pack {
 public:
  My_Pack(int x, int y, int w, int h, const char *label = nullptr);

  // While set, draw lays the children out and draws them; while clear, it only lays them out and
  // adjusts the pack's own size (the curves viewer clears it around a layout pass).
  unsigned char draw_flag = 1;

  void draw() override;
  // Changes only the pack's own box; the next draw lays the children out.
  void resize(int x, int y, int w, int h) override;
};
