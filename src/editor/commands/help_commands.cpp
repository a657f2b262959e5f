/*
 * Builds the Help menu's About window and the Credits window on first use, then only shows them
 * again on later calls, so each window exists at most once. The About window's Credits button
 * opens the Credits window, and each window's Close button hides its own window through
 * hide_window_cb, which receives that window as user data. The two file-scope pointers stay null
 * until the matching callback first runs, which is what about_window and credits_window report.
 */
#include "editor/commands/help_commands.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>

#include <string>

#include "editor/commands/menu_callbacks.h"
#include "editor/shell/pictures.h"

namespace {

Fl_Double_Window *about = nullptr;
Fl_Double_Window *credits = nullptr;

// The name and version, the picture's room, and a closing line short enough to stand between the
// two buttons.
std::string about_text() {
  // The sixteen empty lines push the closing line down past the picture, which is drawn behind the
  // centred label.
  std::string text = "Viridane\nV2.0";
  for (int i = 0; i < 16; ++i) text += '\n';
  text += "\nBio-networks";
  return text;
}

constexpr const char *kCreditsText =
    "Main design and implementation: the Viridane authors\n"
    "Logic gates plugin: the Lorvex and Cardane authors\n\n"
    "Graphical user interface: FLTK 1.4\n"
    "PDF output: libharu";

}  // namespace

void about_cb(Fl_Widget *, void *) {
  // Built once: later calls skip this block and only show the same window again.
  if (!about) {
    about = new Fl_Double_Window(360, 430, "About Viridane");
    about->color(FL_WHITE);
    auto *box = new Fl_Box(0, 0, 360, 430);
    box->box(FL_NO_BOX);
    box->copy_label(about_text().c_str());
    box->labelsize(18);
    box->labeltype(FL_EMBOSSED_LABEL);
    box->image(builtin_picture("about.png"));
    // The picture is drawn as the label's backdrop, so the text lines fall over and around it.
    box->align(FL_ALIGN_CENTER | FL_ALIGN_IMAGE_BACKDROP);
    auto *credits_button = new Fl_Button(10, 390, 80, 25, "Credits");
    credits_button->callback(credits_cb);
    auto *close = new Fl_Button(270, 390, 80, 25, "Close");
    close->callback(hide_window_cb, about);
    about->end();
  }
  about->show();
}

void credits_cb(Fl_Widget *, void *) {
  if (!credits) {
    credits = new Fl_Double_Window(400, 160, "Contributors");
    credits->color(FL_WHITE);
    auto *box = new Fl_Box(0, 0, 400, 160, kCreditsText);
    box->box(FL_NO_BOX);
    box->color(FL_WHITE);
    box->labelsize(13);
    auto *close = new Fl_Button(310, 124, 80, 25, "Close");
    close->callback(hide_window_cb, credits);
    credits->end();
  }
  credits->show();
}

void hide_window_cb(Fl_Widget *, void *window) {
  if (window) static_cast<Fl_Window *>(window)->hide();
}

Fl_Window *about_window() { return about; }
Fl_Window *credits_window() { return credits; }
