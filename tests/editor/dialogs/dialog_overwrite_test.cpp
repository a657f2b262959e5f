// Save as through the toolkit's file chooser (smart dialogs off): a chosen file that exists is written
// only once the user says yes in the box that follows the chooser.
#include <gtest/gtest.h>

#include <FL/Fl.H>

#include <algorithm>
#include <string>
#include <vector>

#include "commands_support.h"
#include "editor/shell/main_window.h"
#include "network_files.h"

namespace {

using commands::pick;
using commands::read_file;

// The platform chooser gives way to the toolkit's own, which the tests can answer.
class ToolkitChooser {
 public:
  ToolkitChooser() : kept_(Fl::option(Fl::OPTION_FNFC_USES_GTK)) { Fl::option(Fl::OPTION_FNFC_USES_GTK, false); }
  ~ToolkitChooser() { Fl::option(Fl::OPTION_FNFC_USES_GTK, kept_); }

 private:
  bool kept_;
};

gui::ModalScript::Step box_key(int keysym, const char *text) {
  return [=](Fl_Window *w) { gui::key(w, keysym, text); };
}

TEST(DialogOverwrite, SaveAsThroughTheChooserAsksBeforeOverwriting) {
  gui::TempFolder files;
  const std::string source = files.network("pair.net", "P");
  gui::EditorSession editor({source});
  MainWindow *r = editor.record();
  r->smart_dialog = 0;
  ToolkitChooser chooser;
  // A new name is written without a question.
  const std::string fresh = files.path() + "/fresh.net";
  {
    gui::ModalScript script({commands::choose_file(fresh)});
    pick(editor, commands::kSaveAs);
    EXPECT_EQ(script.handled(), 1);
  }
  const std::string saved = read_file(fresh);
  ASSERT_NE(saved, "");
  const std::string other_text = "# another file\n";

  struct Case {
    const char *what;
    bool default_yes;
    gui::ModalScript::Step answer;  // on the box; null when no box is expected
    bool written;
  } cases[] = {
      {"No", false, gui::ModalScript::press("No"), false},
      {"Enter keeps the default no", false, box_key(FL_Enter, "\r"), false},
      {"Escape", true, box_key(FL_Escape, "\033"), false},
      {"Yes", false, gui::ModalScript::press("Yes"), true},
      {"Enter keeps the default yes", true, box_key(FL_Enter, "\r"), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    r->default_yes = c.default_yes;
    const std::string target = files.write("other.net", other_text);
    std::vector<std::string> texts;
    {
      gui::ModalScript script({commands::choose_file(target), c.answer});
      pick(editor, commands::kSaveAs);
      EXPECT_EQ(script.handled(), 2);
      texts = script.texts();
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "File exists, overwrite it?"), texts.end());
    EXPECT_EQ(read_file(target), c.written ? saved : other_text);
      EXPECT_EQ(editor.canvas()->document().file_name(), c.written ? target : fresh);
    if (c.written) {
      // Back to the first name for the next case.
      gui::ModalScript script({commands::choose_file(fresh), gui::ModalScript::press("Yes")});
      pick(editor, commands::kSaveAs);
    }
  }
}

}  // namespace
