// After a file question ended by completing the only name of its folder, the keys that spell the
// rest of that name belong to the question only while they are typed at typing speed: after a pause
// of about a second every key goes where it would have gone. Keys are typed at times of the editor's
// clock, which the tests run by hand.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "commands_support.h"
#include "document/line.h"
#include "document/network.h"
#include "document/picture.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/paths.h"
#include "editor/dialogs/query.h"
#include "editor/shell/main_window.h"
#include "editor_fixture.h"
#include "harness.h"
#include "keys_support.h"
#include "network_files.h"
#include "query_script.h"

// Named: the test files are compiled several to a unit.
namespace query_rest_pause_test {

std::string preferences(bool emacs) {
  return std::string("<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"urn:viridane:preferences\">\n") +
         "<pref smart_dialog=\"true\">\n<pref emacs_keys=\"" + (emacs ? "true" : "false") +
         "\">\n</plexaprefs>\n";
}

// What the user does after the question: waits, then types keys.
struct Step {
  double seconds;
  std::string keys;
};

void send(Fl_Window *w, const std::string &keys) {
  for (char c : keys) {
    if (c == '\r')
      gui::key(w, FL_Enter, "\r");
    else
      gui::key(w, static_cast<unsigned char>(c), std::string(1, c));
  }
}

TEST(QueryRestPause, TheRestOfANameIsTakenOnlyAtTypingSpeed) {
  const struct Case {
    const char *what;
    std::vector<Step> after;
    const char *label;  // raw text afterwards, '?' the picture
  } cases[] = {
      {"ic after a pause of 3 s", {{3, "ic"}}, "?icXub"},
      {"ic after a pause of 10 s", {{10, "ic"}}, "?icXub"},
      {"ic at once", {{0, "ic"}}, "?Xub"},
      {"ic at typing speed, then Enter, then a letter",
       {{0.3, "i"}, {0.9, "c"}, {0.3, "\r"}, {0.3, "z"}},
       "?zXub"},
      {"a pause after i", {{0.3, "i"}, {2, "c"}}, "?cXub"},
  };
  gui::TempFolder files;
  const std::string model = files.write("xub.net",
                                        "# Plexa: 1.2\n[N2 0 2 0 0\n[S1 0 60 60 0 7 9{Xub}-]\n"
                                        "[S2 0 260 60 0 7 9{B}-]\n]\n");
  // The folder's only picture: "p" names it whole.
  const std::string picture =
      files.write("pic.png", canvas_test::read_file(std::string(TESTS_DIR) + "/../resources/plus.png"));
  for (bool emacs : {true, false}) {
    SCOPED_TRACE(emacs ? "Emacs keys" : "standard keys");
    gui::EditorSession editor({model}, preferences(emacs));
    MainWindow *r = editor.record();
    BioNetwork *c = editor.canvas();
    commands::ask_in(files);
    editor.point_at_canvas();
    const std::string before = canvas_test::content_text(*c);
    for (const Case &k : cases) {
      SCOPED_TRACE(k.what);
      Line *label = keys_test::cursor_in(*c, keys_test::node_named(*c->network, "Xub"), 0);
      c->redraw();
      gui::pump();
      const std::uint32_t start = c->document().journal().position();
      {
        ModalScript typed({[&] { send(r->window, "p"); }});
        if (emacs) {
          gui::key(r->window, 'x', "\x18", FL_CTRL);
          gui::key(r->window, 'p', "\x10", FL_CTRL);
        } else {
          gui::key(r->window, 'i', "\x09", FL_CTRL | FL_SHIFT);
        }
      }
      EXPECT_FALSE(r->dialog_line->running);
      ASSERT_EQ(label->raw_text(), "?Xub");
      EXPECT_EQ(static_cast<Picture *>(label->child(0))->path, picture);
      for (const Step &step : k.after) {
        gui::run_time(step.seconds);
        gui::pump();
        send(r->window, step.keys);
      }
      gui::pump();
      EXPECT_EQ(label->raw_text(), k.label);
      while (c->document().journal().position() > start) c->undo();
      EXPECT_EQ(canvas_test::content_text(*c), before);
    }
  }
}

}  // namespace query_rest_pause_test
