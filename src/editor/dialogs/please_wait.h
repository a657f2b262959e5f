// The modal message window shown while the gate extraction runs on its worker thread.
#pragma once

#include <FL/Fl_Double_Window.H>

class Fl_Box;

class PleaseWait : public Fl_Double_Window {
 public:
  // A window width by 40 holding one message box over its whole area.
  explicit PleaseWait(int width);

  Fl_Box *message = nullptr;
};
