// Every file chooser the commands open, in the toolkit's own chooser (the desktop's turned off): it
// opens in the dialogs' folder with the name the command offers, and a name typed into it key by key,
// the field cleared first, is the name the command uses.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "commands_support.h"
#include "document/line.h"
#include "document/network.h"
#include "document/node.h"
#include "document/picture.h"
#include "editor/canvas/bio_network.h"
#include "editor/commands/menu_table.h"
#include "editor/logic/formula_commands.h"
#include "editor/shell/main_window.h"
#include "editor_fixture.h"
#include "harness.h"
#include "keys_support.h"
#include "network_files.h"

// Named: the test files are compiled several to a unit.
namespace file_chooser_test {

using commands::exists;
using commands::pick;
using commands::read_file;

// The position of the menu item with that label, or -1.
int item_labelled(const char *label) {
  for (int i = 0; i < kMenuItemCount; ++i)
    if (menu_table[i].label() && std::string(menu_table[i].label()) == label) return i;
  return -1;
}

// What the chooser showed and what was typed into it.
struct Seen {
  std::string title;
  std::string offered;   // the field's text as the chooser opened
  std::string selected;  // the part of it selected, which typing replaces
  std::string typed;     // the field's text once the name was typed
};

// Answers the chooser as a user at the keyboard: Ctrl+A, BackSpace, the name one key at a time, Enter.
gui::ModalScript::Step type_name(const std::string &name, Seen &seen) {
  return [name, &seen](Fl_Window *w) {
    seen.title = w->label() ? w->label() : "";
    Fl_File_Input *field = first_widget_of<Fl_File_Input>(w);
    ASSERT_NE(field, nullptr);
    seen.offered = field->value();
    const int from = std::min(field->position(), field->mark()),
              to = std::max(field->position(), field->mark());
    seen.selected = seen.offered.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    gui::key(w, 'a', "\x01", FL_CTRL);
    gui::key(w, FL_BackSpace, "\b");
    gui::type(w, name);
    seen.typed = field->value();
    // Enter once this step is over: a box the chooser opens on it is then the next window answered.
    Fl::add_timeout(
        0.0, [](void *window) { gui::key(static_cast<Fl_Window *>(window), FL_Enter, "\r"); }, w);
  };
}

TEST(FileChoosers, EachOpensInTheDialogsFolderAndUsesTheNameTyped) {
  commands::ToolkitChooser toolkit;
  gui::TempFolder files;
  const std::string folder = files.path() + "/";
  const std::string network = files.network("net.net", "N");
  files.network("other.net", "Other");
  files.write("pic.png", read_file(std::string(TESTS_DIR) + "/../resources/plus.png"));
  files.write("model.xml", "not a model");
  struct Case {
    const char *what;
    bool untitled;  // the canvas has no file
    std::function<void(gui::EditorSession &)> ask;
    const char *title;
    const char *offered;  // the name offered, after the folder
    const char *typed;
    // What the command did with the name; texts are those of the windows that followed the chooser.
    std::function<void(gui::EditorSession &, const std::vector<std::string> &texts)> check;
  } cases[] = {
      {"Load", false, [](gui::EditorSession &e) { pick(e, commands::kLoad); }, "Load", "", "other.net",
       [&](gui::EditorSession &e, const std::vector<std::string> &) {
         EXPECT_EQ(e.canvas()->document().file_name(), folder + "other.net");
         EXPECT_EQ(e.record()->canvas_slots[0]->document().file_name(), network);
       }},
      {"Open", false, [](gui::EditorSession &e) { pick(e, commands::kOpen); }, "Open", "", "other.net",
       [&](gui::EditorSession &e, const std::vector<std::string> &) {
         EXPECT_EQ(e.canvas()->document().file_name(), folder + "other.net");
       }},
      {"Insert", false, [](gui::EditorSession &e) { pick(e, commands::kInsertFile); }, "Insert", "",
       "other.net",
       [&](gui::EditorSession &e, const std::vector<std::string> &) {
         EXPECT_NE(keys_test::node_named(*e.canvas()->network, "Other"), nullptr);
         EXPECT_EQ(e.canvas()->document().file_name(), network);
       }},
      {"Insert Picture", false,
       [](gui::EditorSession &e) {
         e.point_at_canvas();
         keys_test::cursor_in(*e.canvas(), keys_test::node_named(*e.canvas()->network, "N"), 1);
         pick(e, commands::kInsertPicture);
       },
       "Insert Picture", "", "pic.png",
       [&](gui::EditorSession &e, const std::vector<std::string> &) {
         Node *node = keys_test::node_named(*e.canvas()->network, "N?");
         ASSERT_NE(node, nullptr) << canvas_test::content_text(*e.canvas());
         auto *label = static_cast<Line *>(node->label.get());
         ASSERT_EQ(label->child(1)->kind(), kind_picture);
         EXPECT_EQ(static_cast<Picture *>(label->child(1))->path, folder + "pic.png");
       }},
      {"Save of an untitled network", true, [](gui::EditorSession &e) { pick(e, commands::kSave); },
       "Save as", "", "untitled.net",
       [&](gui::EditorSession &e, const std::vector<std::string> &) {
         EXPECT_EQ(e.canvas()->document().file_name(), folder + "untitled.net");
         EXPECT_EQ(read_file(folder + "untitled.net").rfind("# Plexa", 0), 0u);
       }},
      {"Save as", false, [](gui::EditorSession &e) { pick(e, commands::kSaveAs); }, "Save as", "",
       "saved as.net",
       [&](gui::EditorSession &e, const std::vector<std::string> &) {
         EXPECT_EQ(e.canvas()->document().file_name(), folder + "saved as.net");
         EXPECT_EQ(read_file(folder + "saved as.net").rfind("# Plexa", 0), 0u);
       }},
      {"PDF Export", false, [](gui::EditorSession &e) { pick(e, commands::kExportPdf); }, "PDF Export",
       "", "out.pdf",
       [&](gui::EditorSession &, const std::vector<std::string> &) {
         EXPECT_EQ(read_file(folder + "out.pdf").rfind("%PDF-", 0), 0u);
       }},
      {"SVG Export", false, [](gui::EditorSession &e) { pick(e, commands::kExportSvg); }, "SVG Export",
       "", "a~b $c.svg",
       [&](gui::EditorSession &, const std::vector<std::string> &) {
         EXPECT_NE(read_file(folder + "a~b $c.svg").find("<svg "), std::string::npos);
       }},
      {"Save User Manual", false, [](gui::EditorSession &e) { pick(e, commands::kSaveManual); },
       "Save User Manual", "VDQ-User-Manual.html", "manual.html",
       [&](gui::EditorSession &, const std::vector<std::string> &) {
         EXPECT_EQ(read_file(folder + "manual.html").rfind("<html>", 0), 0u);
       }},
      {"Extract Gates", false, [](gui::EditorSession &e) { pick(e, item_labelled("&Extract Gates...")); },
       "Extract Gates", "", "model.xml",
       [&](gui::EditorSession &, const std::vector<std::string> &texts) {
         const std::string said = "'" + folder + "model.xml': format error";
         EXPECT_NE(std::find(texts.begin(), texts.end(), said), texts.end()) << said;
       }},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    gui::EditorSession editor(k.untitled ? std::vector<std::string>{} : std::vector<std::string>{network});
    if (k.untitled) editor.canvas()->new_node("kinase", kNodeProtein | 1, 67, 0);
    commands::settle(editor.canvas());
    commands::ask_in(files);
    Seen seen;
    std::vector<std::string> texts;
    {
      // What follows the chooser: the box that says why a file was refused, and then (where the chooser
      // itself refused the name) the chooser again.
      gui::ModalScript answers(
          {type_name(k.typed, seen), gui::ModalScript::press("Close"), gui::ModalScript::press("Cancel")});
      k.ask(editor);
      gui::pump();
      ASSERT_GE(answers.handled(), 1);
      texts = answers.texts();
    }
    EXPECT_EQ(seen.title, k.title);
    EXPECT_EQ(seen.offered, folder + k.offered);
    EXPECT_EQ(seen.selected, k.offered);
    EXPECT_EQ(seen.typed, folder + k.typed);
    k.check(editor, texts);
    // The formula dialog the gate extraction made goes with the editor.
    release_logic_design(editor.record());
  }
}

}  // namespace file_chooser_test
