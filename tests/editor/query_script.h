// Drives modal loops from inside: while a question runs its own event loop, each idle turn of the
// toolkit runs the next scripted step (keys and clicks through the harness, checks of the widgets).
// Should the loop outlive the script, the open modal window is closed and the current question
// cancelled, so that a failing test ends instead of hanging.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "editor/dialogs/query.h"
#include "harness.h"

class ModalScript {
 public:
  using Step = std::function<void()>;

  explicit ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) { Fl::add_idle(idle, this); }
  ~ModalScript() {
    Fl::remove_idle(idle, this);
    EXPECT_EQ(next_, steps_.size()) << "the modal loop ended before the script";
  }
  ModalScript(const ModalScript &) = delete;
  ModalScript &operator=(const ModalScript &) = delete;

 private:
  static void idle(void *data) {
    ModalScript *s = static_cast<ModalScript *>(data);
    if (s->next_ < s->steps_.size()) {
      s->steps_[s->next_++]();
      return;
    }
    if (++s->overrun_ < 50) return;  // let redraws and callbacks settle
    ADD_FAILURE() << "the modal loop outlived its script";
    s->overrun_ = 0;
    if (Fl::modal()) Fl::modal()->hide();
    if (current_query && current_query->running) current_query->cancel();
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int overrun_ = 0;
};

namespace script {

// A key on the window w (the open question's hook routes it).
inline ModalScript::Step key(Fl_Window *w, int keysym, std::string text = "", int state = 0) {
  return [=] { gui::key(w, keysym, text, state); };
}
inline ModalScript::Step type(Fl_Window *w, std::string text) {
  return [=] { gui::type(w, text); };
}
inline ModalScript::Step enter(Fl_Window *w) { return key(w, FL_Enter, "\r"); }
inline ModalScript::Step ctrl_g(Fl_Window *w) { return key(w, 'g', "\x07", FL_CTRL); }
inline ModalScript::Step backspace(Fl_Window *w) { return key(w, FL_BackSpace, "\b"); }

// The button labelled label in the open modal window, or null.
inline Fl_Button *modal_button(const char *label) {
  Fl_Window *w = Fl::modal();
  if (!w) return nullptr;
  for (int i = 0; i < w->children(); ++i) {
    Fl_Button *b = dynamic_cast<Fl_Button *>(w->child(i));
    if (b && b->visible() && b->label() && !std::strcmp(b->label(), label)) return b;
  }
  return nullptr;
}

// A key or a click on the open modal window (a choice box).
inline ModalScript::Step modal_key(int keysym, std::string text = "", int state = 0) {
  return [=] {
    ASSERT_NE(Fl::modal(), nullptr) << "no modal window open";
    gui::key(Fl::modal(), keysym, text, state);
  };
}
inline ModalScript::Step modal_click(const char *label) {
  return [=] {
    Fl_Button *b = modal_button(label);
    ASSERT_NE(b, nullptr) << "no button " << label;
    gui::click(Fl::modal(), b->x() + b->w() / 2, b->y() + b->h() / 2);
  };
}

}  // namespace script
