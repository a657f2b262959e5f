// A picture put into a label by Insert Picture leaves nothing selected: the keys after it act on the
// label as it shows, through the dialog line and through the pop-up chooser alike.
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
namespace label_insertion_test {

// How the user asks: the dialog line or the pop-up chooser, in one of the key sets.
struct Setting {
  const char *what;
  bool dialog_line;
  bool emacs;
};

std::string preferences(const Setting &s) {
  return std::string("<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"urn:viridane:preferences\">\n") +
         "<pref smart_dialog=\"" + (s.dialog_line ? "true" : "false") + "\">\n<pref emacs_keys=\"" +
         (s.emacs ? "true" : "false") + "\">\n</plexaprefs>\n";
}

struct Key {
  int keysym;
  const char *text;
};
const Key kUp = {FL_Up, ""};
const Key kLetterX = {'x', "x"};
const Key kBackSpace = {FL_BackSpace, "\b"};

TEST(LabelInsertion, KeysAfterInsertPictureActOnTheLabelAsShown) {
  const struct Case {
    const char *what;
    std::vector<Key> keys;
    const char *label;  // raw text afterwards, '?' the picture
    bool emacs;         // in the Emacs key set too (where BackSpace is no key of the label)
  } cases[] = {
      {"Up, then x", {kUp, kLetterX}, "Xu?xb", true},
      {"Up, then BackSpace", {kUp, kBackSpace}, "Xub", false},
  };
  gui::TempFolder files;
  const std::string model = files.write("xub.net",
                                        "# Plexa: 1.2\n[N2 0 2 0 0\n[S1 0 60 60 0 7 9{Xub}-]\n"
                                        "[S2 0 260 60 0 7 9{B}-]\n]\n");
  const std::string picture =
      files.write("pic.png", canvas_test::read_file(std::string(TESTS_DIR) + "/../resources/plus.png"));
  for (const Setting &setting : {Setting{"dialog line, standard keys", true, false},
                                 Setting{"pop-up chooser, standard keys", false, false},
                                 Setting{"dialog line, Emacs keys", true, true}}) {
    SCOPED_TRACE(setting.what);
    gui::EditorSession editor({model}, preferences(setting));
    MainWindow *r = editor.record();
    BioNetwork *c = editor.canvas();
    commands::ask_in(files);
    editor.point_at_canvas();
    const std::string before = canvas_test::content_text(*c);
    for (const Case &k : cases) {
      if (setting.emacs && !k.emacs) continue;
      SCOPED_TRACE(k.what);
      Node *xub = keys_test::node_named(*c->network, "Xub");
      ASSERT_NE(xub, nullptr);
      Line *label = keys_test::cursor_in(*c, xub, 2);  // before the "b"
      c->redraw();
      gui::pump();
      const std::uint32_t start = c->document().journal().position();
      if (setting.dialog_line) {
        ModalScript answer({commands::answer_line(r, "pic.png")});
        if (setting.emacs) {
          gui::key(r->window, 'x', "\x18", FL_CTRL);
          gui::key(r->window, 'p', "\x10", FL_CTRL);
        } else {
          gui::key(r->window, 'i', "\x09", FL_CTRL | FL_SHIFT);
        }
      } else {
        commands::ToolkitChooser chooser;
        gui::ModalScript answer({commands::choose_file(picture)});
        gui::key(r->window, 'i', "\x09", FL_CTRL | FL_SHIFT);
      }
      gui::pump();
      ASSERT_EQ(label->raw_text(), "Xu?b");
      ASSERT_EQ(label->child(2)->kind(), kind_picture);
      EXPECT_EQ(static_cast<Picture *>(label->child(2))->path, picture);
      for (const Key &key : k.keys) gui::key(r->window, key.keysym, key.text);
      gui::pump();
      EXPECT_EQ(label->raw_text(), k.label);
      // The label as typed is what the journal keeps, and undo gives the network as it was.
      while (c->document().journal().position() > start) c->undo();
      EXPECT_EQ(canvas_test::content_text(*c), before);
    }
  }
}

}  // namespace label_insertion_test
