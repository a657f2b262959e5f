// The panel right of the tool bar that shows what each mouse button would do on the canvas at the
// pointer, for each combination of Shift and Ctrl, with the pressed button and held keys pictured.
#pragma once

#include <FL/Fl_Widget.H>

#include <cstdint>

class MouseHelp : public Fl_Widget {
 public:
  // x offset of each button's caption column from that button's leader start.
  std::int32_t caption_column_x[3] = {-120, 6, 120};
  // Caption of button b (1-3) with modifier index m (0-3) at (b - 1) * 4 + m; not owned.
  const char *captions[12];
  // High digit (bits 4-7): the pressed button 1-3, 4 none; low digit: the modifier index 0-3.
  std::uint32_t button_state = 0x40;
  std::uint32_t last_code = 64;

  MouseHelp(int x, int y, int w, int h);
  ~MouseHelp() override;
  // A code below 16 sets the modifier index, any other the button digit; captions (12, or null to
  // keep them) replace the shown ones. Redraws only when something changed.
  void set_captions(std::uint32_t code, const char **new_captions);
  void clear();
  void draw() override;
  void draw_panel(int button, int bx, int by);
  int handle(int event) override;

 private:
  // Shows the modifiers as every key, button and pointer event of the display leaves them, whatever
  // window or question it goes to: a key let go while a form or the dialog line has the keyboard never
  // reaches the canvas.
  static int follow_modifiers(void *event, void *);
};
