#include "editor/dialogs/please_wait.h"

#include <FL/Fl_Box.H>

PleaseWait::PleaseWait(int width) : Fl_Double_Window(width, 40, "") {
  message = new Fl_Box(0, 0, width, 40);
  message->labelfont(0);
  message->labelsize(16);
  message->align(FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  message->labeltype(FL_EMBOSSED_LABEL);
  end();
  set_modal();
}
