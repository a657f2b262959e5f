/*
 * Builds a modal window holding a wrapping, embossed message and, once asked for, a Cancel button
 * that grows it to 75 pixels high.
 */
#include "editor/dialogs/please_wait.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

PleaseWait::PleaseWait(int width) : Fl_Double_Window(width, 40, "") {
  message = new Fl_Box(0, 0, width, 40);
  message->labelfont(0);
  message->labelsize(16);
  message->align(FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  message->labeltype(FL_EMBOSSED_LABEL);
  end();
  set_modal();
}

void PleaseWait::offer_cancel(Fl_Callback *give_up, void *data) {
  // The button is made once; later calls only rebind both callbacks.
  if (!cancel_button) {
    size(w(), 75);
    begin();
    cancel_button = new Fl_Button((w() - 80) / 2, 42, 80, 25, "Cancel");
    end();
  }
  cancel_button->callback(give_up, data);
  // Escape reaches a window's own callback.
  callback(give_up, data);
}
