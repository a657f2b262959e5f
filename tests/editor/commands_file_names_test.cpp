// The name a plain Save writes to: never a file the network on screen did not come from, whatever undo
// and redo did meanwhile.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "commands_support.h"
#include "common/status_line.h"
#include "document/network.h"
#include "document/network_file.h"
#include "editor/bio_network.h"
#include "editor/main_window.h"
#include "editor/paths.h"
#include "editor/tab_button.h"
#include "editor/tab_group.h"
#include "editor/tool_bar.h"
#include "network_files.h"

namespace {

using commands::pick;
using commands::read_file;

void ask_in(const gui::TempFolder &folder) { remember_directory((folder.path() + "/x").c_str()); }

// The text of a network as the editor itself writes it once shown, so that saving what was read gives
// the same bytes.
std::string written_network(const std::string &label) {
  gui::TempFolder folder;
  const std::string path = folder.network("n.net", label);
  gui::EditorSession editor({path});
  commands::settle(editor.canvas());
  pick(editor, commands::kSave);
  return read_file(path);
}

std::string title(gui::EditorSession &editor) { return editor.window()->label(); }

TEST(UndoAcrossLoads, ANetworkIsNeverSavedUnderTheNameOfAFileItDidNotComeFrom) {
  struct Step {
    int command;
    std::string answer;  // the dialog line's answer, for Open and Save as
  };
  struct Case {
    const char *name;
    std::vector<Step> steps;
    std::string name_after;  // "a", "b", "c" or "" for none
    bool modified_after;
    std::string title_after;
    const char *tab_after;
  };
  const Case cases[] = {
      {"open a file, undo", {{commands::kUndo, ""}}, "", false, "Viridane", "new tab"},
      {"open B over an unmodified A, undo",
       {{commands::kOpen, "b.net"}, {commands::kUndo, ""}},
       "a",
       false,
       "a.net",
       "a.net"},
      {"open B over A, undo, redo",
       {{commands::kOpen, "b.net"}, {commands::kUndo, ""}, {commands::kRedo, ""}},
       "b",
       false,
       "b.net",
       "b.net"},
      // The snapshot after the new protein holds A's name: the state came from A, and A's file no
      // longer holds it once it was saved elsewhere.
      {"edit, save as C, undo",
       {{-1, ""}, {commands::kSaveAs, "c.net"}, {commands::kUndo, ""}},
       "a",
       false,
       "a.net",
       "a.net"},
      {"edit, save as C, undo, redo",
       {{-1, ""}, {commands::kSaveAs, "c.net"}, {commands::kUndo, ""}, {commands::kRedo, ""}},
       "a",
       true,
       "a.net*",
       "a.net"},
      {"edit, save as C, undo, redo, save as C again, undo, redo",
       {{-1, ""},
        {commands::kSaveAs, "c.net"},
        {commands::kUndo, ""},
        {commands::kRedo, ""},
        {commands::kSaveAs, "c.net"},
        {commands::kUndo, ""},
        {commands::kRedo, ""}},
       "a",
       true,
       "a.net*",
       "a.net"},
  };
  const std::string a_bytes = written_network("A"), b_bytes = written_network("B");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    gui::TempFolder folder;
    const std::string a = folder.write("a.net", a_bytes), b = folder.write("b.net", b_bytes);
    gui::EditorSession editor({a});
    MainWindow *r = editor.record();
    r->smart_dialog = 1;
    BioNetwork *canvas = editor.canvas();
    std::string c_bytes;
    for (const Step &step : c.steps) {
      if (step.command < 0) {
        new_protein_cb(nullptr, &r->current_slot);
        continue;
      }
      ask_in(folder);
      std::vector<ModalScript::Step> answers;
      if (!step.answer.empty()) answers.push_back(commands::answer_line(r, step.answer));
      // Save as onto the file it wrote before: "File exists, overwrite it [y/N]: ".
      if (step.command == commands::kSaveAs && !c_bytes.empty()) {
        answers.push_back(script::type(r->window, "y"));
        answers.push_back(script::enter(r->window));
      }
      ModalScript answer(answers);
      pick(editor, step.command);
      if (step.command == commands::kSaveAs) c_bytes = read_file(folder.path() + "/c.net");
    }
    const std::string expected_name = c.name_after.empty() ? "" : folder.path() + "/" + c.name_after + ".net";
    EXPECT_EQ(canvas->file_name, expected_name);
    EXPECT_EQ(canvas->modified != 0, c.modified_after);
    EXPECT_EQ(title(editor), c.title_after);
    EXPECT_STREQ(r->current_tab->label_button->label(), c.tab_after);
    // A plain save writes nothing but the network's own file.
    {
      ModalScript no_question({});
      pick(editor, commands::kSave);
    }
    EXPECT_EQ(read_file(b), b_bytes);
    if (!c_bytes.empty()) {
      EXPECT_EQ(read_file(folder.path() + "/c.net"), c_bytes);
    }
    if (c.name_after != "a" || !c.modified_after) {
      EXPECT_EQ(read_file(a), a_bytes);
    }
    EXPECT_FALSE(canvas->modified);
  }
}

}  // namespace
