// The SBML converter's refusals as the status line shows them: each with its longest words, after a
// file name of 30 characters, at a line of 6 digits, in the words of every command that reads a file.
#include <FL/Fl_Box.H>
#include <gtest/gtest.h>

#include <string>

#include "common/status_line.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor_fixture.h"
#include "network_files.h"
#include "simulation/sbml_refusal_cases.h"

namespace status_line_refusals_test {

using sbml_cases::every_refusal;
using sbml_cases::Refusal;

TEST(StatusLineRefusals, EveryConverterRefusalIsShownWholeWithItsLine) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  gui::TempFolder folder;
  const std::string lines(199999, '\n');
  for (const Refusal &k : every_refusal()) {
    // The room for the model comes from the file's size here.
    if (k.room != sbml_cases::kRoom) continue;
    SCOPED_TRACE(k.what);
    const std::string path =
        folder.write("abcdefghijklmnopqrstuvwxyz.xml", sbml_cases::with_lines_before(k.sbml, lines));
    ASSERT_FALSE(c->document().open(path, true));
    const std::string place = k.line ? "line " + std::to_string(k.line + 199999) + ": " : "";
    for (const char *verb : {"Cannot load", "Cannot reload", "Cannot insert"}) {
      const std::string message = c->document().load_failure(verb, path);
      EXPECT_EQ(message, std::string(verb) +
                             " 'abcdefghijklmnopqrstuvwxyz.xml': only SBML written by this program " +
                             "can be opened (" + place + k.reason + ")");
      status_message("%s", message.c_str());
      EXPECT_EQ(std::string(r->status_box->label()), message);
    }
  }
}

}  // namespace status_line_refusals_test
