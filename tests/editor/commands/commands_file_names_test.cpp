// The name a plain Save writes to: never a file that was read only in part without asking first, and
// never a file the user saved away from, whatever undo and redo did meanwhile.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "commands_support.h"
#include "common/status_line.h"
#include "document/network.h"
#include "document/network_file.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor/dialogs/paths.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor/shell/tool_bar.h"
#include "network_files.h"

namespace {

using commands::ask_in;
using commands::pick;
using commands::read_file;

// A native file of eight species with "zz" typed into the fourth one's record.
std::string damaged_text_file(const gui::TempFolder &folder) {
  std::string text = commands::species_network({"A", "B", "C", "D", "E", "F", "G", "H"});
  const std::size_t fourth = text.find("[S4 0 ");
  text.insert(fourth + 6, "zz");
  return folder.write("damaged.net", text);
}

// An SBML file whose native network names a node that is not there as the source of an arc.
std::string damaged_xml_file(const gui::TempFolder &folder) {
  Network sample;
  canvas_test::build_sample(sample);
  const std::string path = folder.path() + "/damaged.xml";
  EXPECT_TRUE(save_sbml_file(sample, path, "damaged"));
  std::string text = read_file(path);
  const std::size_t arc = text.find("<plexa:arc ");
  const std::size_t source = text.find("src_id=\"", arc) + 8;
  text.replace(source, text.find('"', source) - source, "66");
  return folder.write("damaged.xml", text);
}

// Native files whose labels hold characters no label can: they are left out, named on the status line.
std::string unheld_text_file(const gui::TempFolder &folder) {
  return folder.write("unheld.net",
                      "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 40 40 0 7 9{Hexokinase \xCE\xB1\xE2\x86\x92\xCE\xB2 "
                      "\xC3\xA9 \xC3\xBC \xE8\x91\xA1\xE8\x90\x84\xE7\xB3\x96}-]\n]\n");
}

std::string unheld_xml_file(const gui::TempFolder &folder) {
  Network sample;
  canvas_test::build_sample(sample);
  const std::string path = folder.path() + "/unheld.xml";
  EXPECT_TRUE(save_sbml_file(sample, path, "unheld"));
  std::string text = read_file(path);
  const std::size_t label = text.find(" label=\"", text.find("<plexa:node ")) + 8;
  text.insert(label, "&#x2192;");
  return folder.write("unheld.xml", text);
}

struct PartialFile {
  const char *name;
  std::function<std::string(const gui::TempFolder &)> make;
  const char *message;  // the start of what the status line says after the load
  int nodes;            // what stays on screen
};

enum class Way { command_line, load, open };
const char *way_name(Way way) {
  return way == Way::command_line ? "command line" : way == Way::load ? "Load" : "Open";
}

// The question of a plain save, as the dialog line shows it, and its offered answer.
struct Question {
  std::string prompt, offered;
};

// Plain save through the menu, answering the dialog line's question (if one comes) with keys.
Question save_answering(gui::EditorSession &editor, const std::string &keys) {
  MainWindow *r = editor.record();
  Question q;
  std::vector<ModalScript::Step> steps = {[&] {
    q.prompt = r->dialog_line->input->label();
    q.offered = r->dialog_line->input->value();
  }};
  if (!keys.empty()) steps.push_back(script::type(r->window, keys));
  steps.push_back(script::enter(r->window));
  ModalScript answer(steps);
  pick(editor, commands::kSave);
  return q;
}

TEST(PartialLoads, APlainSaveAsksBeforeOverwritingAFileReadInPart) {
  const PartialFile files[] = {
      {"native text with a damaged record", damaged_text_file, "6: Format error: ", 3},
      {"native XML with an arc from a missing node", damaged_xml_file, "arc(", 0},
      {"native text with characters no label holds", unheld_text_file,
       "Label text left out (not Latin-1 or Greek), line 3: ", 1},
      {"native XML with a character no label holds", unheld_xml_file,
       "Label text left out (not Latin-1 or Greek): ", 0},
      {"comment without a network",
       [](const gui::TempFolder &f) { return f.write("comment.net", "# Plexa: 1.2\n# only this\n"); },
       "No network in '", 0},
  };
  for (const PartialFile &file : files) {
    for (Way way : {Way::command_line, Way::load, Way::open}) {
      SCOPED_TRACE(std::string(file.name) + " through " + way_name(way));
      gui::TempFolder folder;
      const std::string path = file.make(folder);
      const std::string bytes = read_file(path);
      std::unique_ptr<gui::EditorSession> editor;
      if (way == Way::command_line) {
        editor = std::make_unique<gui::EditorSession>(std::vector<std::string>{path});
      } else {
        editor = std::make_unique<gui::EditorSession>();
        MainWindow *r = editor->record();
        r->smart_dialog = 1;
        ask_in(folder);
        ModalScript answer({commands::answer_line(r, path)});
        pick(*editor, way == Way::load ? commands::kLoad : commands::kOpen);
      }
      MainWindow *r = editor->record();
      r->smart_dialog = 1;
      BioNetwork *c = editor->canvas();
      ASSERT_EQ(c->document().file_name(), path);
      EXPECT_EQ(status_text().rfind(file.message, 0), 0u) << status_text();
      if (file.message[0] == 'N') {
        EXPECT_EQ(status_text(), "No network in '" + path + "'");
      }
      if (file.nodes) {
        EXPECT_EQ(c->network->node_count(), file.nodes);
      }
      EXPECT_FALSE(c->document().modified());

      // Enter takes the offered No: nothing is written, and the status line says so.
      const Question asked = save_answering(*editor, "");
      EXPECT_EQ(asked.prompt,
                "'" + path + "' was not read completely. Overwrite it with what was read? [y/n]: ");
      EXPECT_EQ(asked.offered, "No");
      EXPECT_EQ(read_file(path), bytes);
      EXPECT_EQ(status_text(), "'" + path + "' not saved");
      // The usual default answer does not make it Yes.
      r->default_yes = 1;
      EXPECT_EQ(save_answering(*editor, "").offered, "No");
      r->default_yes = 0;
      EXPECT_EQ(read_file(path), bytes);

      // Yes writes what was read; the file holds the whole network then, and asks no more.
      save_answering(*editor, "y");
      const std::string written = read_file(path);
      EXPECT_NE(written, bytes);
      {
        ModalScript no_question({});
        pick(*editor, commands::kSave);
      }
      EXPECT_EQ(read_file(path), written);
    }
  }
}

TEST(PartialLoads, SaveAsWorksAsUsualAndLeavesAnOrdinaryTab) {
  gui::TempFolder folder;
  const std::string damaged = damaged_text_file(folder);
  const std::string bytes = read_file(damaged);
  gui::EditorSession editor({damaged});
  MainWindow *r = editor.record();
  r->smart_dialog = 1;
  ask_in(folder);
  {
    ModalScript answer({commands::answer_line(r, "kept.net")});
    pick(editor, commands::kSaveAs);
  }
  const std::string kept = folder.path() + "/kept.net";
  EXPECT_EQ(editor.canvas()->document().file_name(), kept);
  const std::string saved = read_file(kept);
  EXPECT_NE(saved.find("[S3 "), std::string::npos);
  new_protein_cb(nullptr, &r->current_slot);
  {
    ModalScript no_question({});
    pick(editor, commands::kSave);
  }
  EXPECT_NE(read_file(kept), saved);
  EXPECT_EQ(read_file(damaged), bytes);
}

TEST(PartialLoads, WithoutTheDialogLineTheBoxOffersNoEvenWhenYesIsTheUsualDefault) {
  gui::TempFolder folder;
  const std::string damaged = damaged_text_file(folder);
  const std::string bytes = read_file(damaged);
  gui::EditorSession editor({damaged});
  MainWindow *r = editor.record();
  r->smart_dialog = 0;
  r->default_yes = 1;
  const std::string question = "'" + damaged + "' was not read completely. Overwrite it with what was read?";
  std::vector<std::string> texts;
  {
    gui::ModalScript answer({[](Fl_Window *w) { gui::key(w, FL_Enter, "\r"); }});
    pick(editor, commands::kSave);
    EXPECT_EQ(answer.handled(), 1);
    texts = answer.texts();
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), question), texts.end());
  EXPECT_EQ(read_file(damaged), bytes);
  EXPECT_EQ(status_text(), "'" + damaged + "' not saved");
  {
    gui::ModalScript answer({gui::ModalScript::press("Yes")});
    pick(editor, commands::kSave);
    EXPECT_EQ(answer.handled(), 1);
  }
  EXPECT_NE(read_file(damaged), bytes);
}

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
      // Save as renames every point since the load: undo and redo never send a plain save back to A.
      {"edit, save as C, undo",
       {{-1, ""}, {commands::kSaveAs, "c.net"}, {commands::kUndo, ""}},
       "c",
       true,
       "c.net*",
       "c.net"},
      {"edit, save as C, undo, redo",
       {{-1, ""}, {commands::kSaveAs, "c.net"}, {commands::kUndo, ""}, {commands::kRedo, ""}},
       "c",
       false,
       "c.net",
       "c.net"},
      {"edit, save as C, undo, redo, save as C again, undo, redo",
       {{-1, ""},
        {commands::kSaveAs, "c.net"},
        {commands::kUndo, ""},
        {commands::kRedo, ""},
        {commands::kSaveAs, "c.net"},
        {commands::kUndo, ""},
        {commands::kRedo, ""}},
       "c",
       false,
       "c.net",
       "c.net"},
      // Undo across the load of B gives back the name of what was shown before it: C, since Save as.
      {"edit, save as C, open B, undo",
       {{-1, ""}, {commands::kSaveAs, "c.net"}, {commands::kOpen, "b.net"}, {commands::kUndo, ""}},
       "c",
       false,
       "c.net",
       "c.net"},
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
    EXPECT_EQ(canvas->document().file_name(), expected_name);
    EXPECT_EQ(canvas->document().modified() != 0, c.modified_after);
    EXPECT_EQ(title(editor), c.title_after);
    EXPECT_STREQ(r->current_tab->label_button->label(), c.tab_after);
    // A plain save writes nothing but the network's own file; without one it asks for a name, and
    // none is given.
    {
      std::vector<ModalScript::Step> answers;
      if (expected_name.empty()) answers.push_back(script::ctrl_g(r->window));
      ModalScript answer(answers);
      pick(editor, commands::kSave);
    }
    const bool written = c.modified_after;
    if (c.name_after != "b" || !written) {
      EXPECT_EQ(read_file(b), b_bytes);
    }
    if (!c_bytes.empty() && (c.name_after != "c" || !written)) {
      EXPECT_EQ(read_file(folder.path() + "/c.net"), c_bytes);
    }
    if (c.name_after != "a" || !written) {
      EXPECT_EQ(read_file(a), a_bytes);
    }
    EXPECT_FALSE(canvas->document().modified());
  }
}

}  // namespace
