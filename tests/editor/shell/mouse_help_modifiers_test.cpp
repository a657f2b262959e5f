// The mouse-help panel shows Shift and Ctrl as they are, also when they are let go while the search
// form or the dialog line has the keyboard, so that their release never reaches the canvas.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <string>

#include "commands_support.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/dialog.h"
#include "editor/dialogs/query.h"
#include "editor/shell/main_window.h"
#include "editor/shell/mouse_help.h"
#include "editor_fixture.h"
#include "harness.h"
#include "query_script.h"

// Named: the test files are compiled several to a unit.
namespace mouse_help_modifiers_test {

std::string preferences(bool dialog_line) {
  return std::string("<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"urn:viridane:preferences\">\n") +
         "<pref smart_dialog=\"" + (dialog_line ? "true" : "false") +
         "\">\n<pref emacs_keys=\"false\">\n</plexaprefs>\n";
}

// The modifier row the panel shows held: 0 none, 1 Shift, 2 Ctrl, 3 both.
unsigned held(const MainWindow *r) { return r->mouse_help->button_state & 15; }

TEST(MouseHelpModifiers, KeysLetGoWhileAQuestionHasTheKeyboard) {
  for (bool dialog_line : {false, true}) {
    SCOPED_TRACE(dialog_line ? "dialog line" : "search form");
    gui::EditorSession editor({}, preferences(dialog_line));
    MainWindow *r = editor.record();
    BioNetwork *c = editor.canvas();
    gui::move(r->window, c->x() + c->w() / 2, c->y() + c->h() / 2);
    gui::pump();
    ASSERT_EQ(held(r), 0u);
    // Ctrl goes down over the canvas; Shift goes down and up over it.
    gui::display_key(r->window, FL_Control_L, true);
    EXPECT_EQ(held(r), 2u);
    gui::display_key(r->window, FL_Shift_L, true, FL_CTRL);
    EXPECT_EQ(held(r), 3u);
    gui::display_key(r->window, FL_Shift_L, false, FL_CTRL | FL_SHIFT);
    EXPECT_EQ(held(r), 2u);
    if (!dialog_line) {
      // Ctrl+F shows the search form, which takes the keyboard, and Ctrl is let go there.
      gui::key(r->window, 'f', "\x06", FL_CTRL);
      ASSERT_NE(r->form, nullptr);
      ASSERT_TRUE(r->form->shown());
      gui::display_key(r->form, FL_Control_L, false, FL_CTRL);
      EXPECT_EQ(held(r), 0u);
      gui::display_key(r->form, FL_Shift_L, true);
      EXPECT_EQ(held(r), 1u);
      gui::display_key(r->form, FL_Shift_L, false, FL_SHIFT);
      EXPECT_EQ(held(r), 0u);
      r->form->hide();
      gui::pump();
      continue;
    }
    // Ctrl+F asks on the dialog line, which takes every key of the window until it is answered.
    unsigned after_release = 9, after_shift = 9;
    ModalScript search(
        {[&] { gui::display_key(r->window, FL_Control_L, false, FL_CTRL); }, [&] { after_release = held(r); },
         [&] { gui::display_key(r->window, FL_Shift_L, true); }, [&] { after_shift = held(r); },
         [&] { gui::display_key(r->window, FL_Shift_L, false, FL_SHIFT); },
         [&] { gui::key(r->window, 'g', "\x07", FL_CTRL); }});
    gui::key(r->window, 'f', "\x06", FL_CTRL);
    EXPECT_FALSE(r->dialog_line->running);
    EXPECT_EQ(after_release, 0u);
    EXPECT_EQ(after_shift, 1u);
    EXPECT_EQ(held(r), 0u);
  }
}

}  // namespace mouse_help_modifiers_test
