// The modal message window shown while the gate extraction, or a formula request, runs on its worker
// thread.
#pragma once

#include <FL/Fl_Double_Window.H>

class Fl_Box;
class Fl_Button;

class PleaseWait : public Fl_Double_Window {
 public:
  // A window width by 40 holding one message box over its whole area.
  explicit PleaseWait(int width);

  // Gives the window a "Cancel" button under the message, which calls give_up with data; Escape calls
  // it too.
  void offer_cancel(Fl_Callback *give_up, void *data);

  Fl_Box *message = nullptr;
  Fl_Button *cancel_button = nullptr;  // null until offered
};
