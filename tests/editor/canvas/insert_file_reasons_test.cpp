// Insert File that reads nothing says why, in the words Load uses for the same file: a name that is
// no file, a folder, a file that is no network and a reaction model, which only Load and Open read.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "canvas_fixture.h"
#include "commands_support.h"
#include "common/status_line.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/query.h"
#include "editor/shell/main_window.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor_fixture.h"
#include "harness.h"
#include "network_files.h"
#include "query_script.h"

// Named: the test files are compiled several to a unit.
namespace insert_file_reasons_test {

std::string preferences(bool emacs) {
  const char *on = emacs ? "true" : "false";
  return std::string("<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"urn:viridane:preferences\">\n") +
         "<pref smart_dialog=\"true\">\n<pref emacs_keys=\"" + on + "\">\n</plexaprefs>\n";
}

TEST(InsertFileReasons, EachFailureSaysWhyAsLoadDoes) {
  gui::TempFolder files;
  const std::string base = files.network("base.net", "Base");
  files.write("junk.net", canvas_test::read_file(std::string(TESTS_DIR) + "/../resources/plus.png"));
  files.write("model.ssa", "E1 : A -> B;\n");
  ASSERT_EQ(mkdir((files.path() + "/sub").c_str(), 0700), 0);
  const struct Case {
    const char *name;
    const char *reason;
    bool loads;  // Load reads it
  } cases[] = {
      {"missing.net", "No such file or directory", false},
      {"sub", "Is a directory", false},
      {"junk.net", "not a network", false},
      {"model.ssa", "a reaction model cannot be inserted (Load or Open reads it)", true},
  };
  for (bool emacs : {true, false}) {
    SCOPED_TRACE(emacs ? "Emacs keys" : "standard keys");
    gui::EditorSession editor({base}, preferences(emacs));
    MainWindow *r = editor.record();
    BioNetwork *c = editor.canvas();
    commands::ask_in(files);
    editor.point_at_canvas();
    const std::string before = canvas_test::content_text(*c);
    for (const Case &k : cases) {
      SCOPED_TRACE(k.name);
      const std::uint32_t position = c->document().journal().position();
      {
        ModalScript answer({commands::answer_line(r, k.name)});
        if (emacs) {
          gui::key(r->window, 'x', "\x18", FL_CTRL);
          gui::key(r->window, 'i', "\x09", FL_CTRL);
        } else {
          gui::key(r->window, 'i', "\x09", FL_CTRL);
        }
      }
      gui::pump();
      EXPECT_EQ(std::string(r->status_box->label()),
                std::string("Cannot insert '") + k.name + "': " + k.reason);
      EXPECT_EQ(canvas_test::content_text(*c), before);
      EXPECT_EQ(c->document().journal().position(), position);
      EXPECT_FALSE(c->document().modified());
      if (k.loads) continue;
      // Load of the same file, into a tab of its own, in the same words.
      const int tabs = r->tab_bar->tab_count();
      {
        ModalScript answer({commands::answer_line(r, k.name)});
        if (emacs) {
          gui::key(r->window, 'x', "\x18", FL_CTRL);
          gui::key(r->window, 'r', "\x12", FL_CTRL);
        } else {
          gui::key(r->window, 'l', "\x0c", FL_CTRL);
        }
      }
      gui::pump();
      EXPECT_EQ(std::string(r->status_box->label()),
                std::string("Cannot load '") + k.name + "': " + k.reason);
      ASSERT_EQ(r->tab_bar->tab_count(), tabs + 1);
      r->tab_bar->tab(0)->select();
      gui::pump();
      ASSERT_EQ(editor.canvas(), c);
    }
  }
}

}  // namespace insert_file_reasons_test
