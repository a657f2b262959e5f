// What the command tests share: choosing a menu item as the user does, answering the dialog line's
// file questions, and reading the files the commands write.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/network.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_table.h"
#include "editor/commands/toolkit_file_chooser.h"
#include "editor/dialogs/paths.h"
#include "editor/dialogs/query.h"
#include "editor/dialogs/text_input.h"
#include "editor_fixture.h"
#include "harness.h"
#include "network_files.h"
#include "platform/platform.h"
#include "query_script.h"
#include "support/scratch_folder.h"

namespace commands {

// Positions of the items the tests choose.
enum : int {
  kLoad = 1,
  kOpen = 2,
  kReOpen = 3,
  kInsertFile = 4,
  kInsertPicture = 5,
  kSave = 6,
  kSaveAs = 7,
  kSaveManual = 9,
  kExportPdf = 10,
  kExportSvg = 11,
  kUndo = 15,
  kRedo = 16,
  kFindReactant = 17,
  kSelectAll = 18,
  kCut = 19,
  kCopy = 20,
  kPaste = 21,
  kDuplicate = 22,
  kAlignNodes = 23,
  kShareClones = 24,
  kColourReactants = 25,
  kFog = 26,
  kUnfog = 27,
  kZoomIn = 30,
  kZoomOut = 31,
  kZoomReset = 32,
  kGuiBackground = 33,
  kStochastic = 47,
  kDeterministic = 48,
  kStartSimulation = 49,
  kDuration = 50,
  kAbout = 60,
};

inline Fl_Menu_Bar *menu_bar(Fl_Widget *w) { return first_widget_of<Fl_Menu_Bar>(w); }

// Chooses the item at that position of the menu table through the window's menu bar, which checks a
// toggle or a radio item before the callback runs. The item must be active, as for a user.
inline void pick(gui::EditorSession &editor, int position) {
  Fl_Menu_Bar *bar = menu_bar(editor.window());
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(menu_table[position].active()) << menu_table[position].label() << " is inactive";
  bar->picked(&menu_table[position]);
}

// A dialog-line answer: the field takes the text (as if typed and edited), then Enter.
inline ModalScript::Step answer_line(MainWindow *r, const std::string &text) {
  return [r, text] {
    r->dialog_line->input->value(text.c_str());
    gui::key(r->window, FL_Enter, "\r");
  };
}

// The answer of the toolkit's own file chooser (the platform's, with its desktop chooser turned off):
// the name typed into its field, then OK.
inline gui::ModalScript::Step choose_file(const std::string &path) {
  return [path](Fl_Window *w) {
    Fl_File_Input *field = first_widget_of<Fl_File_Input>(w);
    ASSERT_NE(field, nullptr);
    field->value(path.c_str());
    Fl_Return_Button *ok = first_widget_of<Fl_Return_Button>(w);
    ASSERT_NE(ok, nullptr);
    ok->do_callback();
  };
}

// The platform's file chooser gives way to the toolkit's own, which the tests can answer.
class ToolkitChooser {
 public:
  ToolkitChooser() : kept_(Fl::option(Fl::OPTION_FNFC_USES_GTK)) { Fl::option(Fl::OPTION_FNFC_USES_GTK, false); }
  ~ToolkitChooser() { Fl::option(Fl::OPTION_FNFC_USES_GTK, kept_); }
  ToolkitChooser(const ToolkitChooser &) = delete;
  ToolkitChooser &operator=(const ToolkitChooser &) = delete;

 private:
  bool kept_;
};

// The preferences of a user of the Emacs keys and the dialog line.
inline std::string emacs_line_preferences() {
  return "<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"urn:viridane:preferences\">\n"
         "<pref smart_dialog=\"true\">\n<pref emacs_keys=\"true\">\n</plexaprefs>\n";
}

// The file question is asked in the folder of the test's files.
inline void ask_in(const gui::TempFolder &folder) { remember_directory((folder.path() + "/x").c_str()); }

// The text of the dialog line's field as the open question shows it.
inline ModalScript::Step read_line(MainWindow *r, std::string &out) {
  return [r, &out] { out = r->dialog_line->input->value(); };
}

using test_support::read_file;
using test_support::write_file;

// A reaction model: laid out by the import, with enzymes, arcs and labels.
constexpr const char kModel[] =
    "duration = 5;\n[A] = 2 mM;\n[B] = 1 mM;\nE1 : A -> B | 0.5 mM - 10;\nE2 : B -> C;\ndisplay (A, B, C);\n";

// A native network of unlinked species with these names, 100 units apart.
inline std::string species_network(const std::vector<std::string> &names) {
  std::string text = "# Plexa: 1.2\n[N" + std::to_string(names.size()) + " 0 2 0 0\n";
  for (std::size_t i = 0; i < names.size(); ++i)
    text += "[S" + std::to_string(i + 1) + " 0 " + std::to_string(20 + 100 * i) + " 20 0 7 9{" + names[i] +
            "}-]\n";
  return text + "]\n";
}

// Lets the canvas draw until its network is laid out and placed as the user sees it: the first
// repaint of a loaded network settles its origin, and a question's own event loop would repaint it
// in the middle of a command.
inline void settle(BioNetwork *c) {
  c->redraw();
  gui::wait_for_expose(c);
  for (int i = 0; i < 50 && (c->damage() || c->network->layout_dirty()); ++i) gui::pump();
  gui::pump();
}

// The canvas's network as native text.
inline std::string native_text(BioNetwork *c) {
  char *buffer = nullptr;
  std::size_t size = 0;
  std::FILE *f = open_memstream(&buffer, &size);
  c->write_network_text(f);
  std::fclose(f);
  std::string text(buffer, size);
  std::free(buffer);
  return text;
}

inline std::vector<std::string> folder_names(const std::string &folder) {
  return platform::list_folder(folder, "*");
}

inline bool exists(const std::string &path) {
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}

// Runs a shell command of the output checkers; answers its exit code and its output.
inline int run(const std::string &command, std::string *output = nullptr) {
  std::FILE *p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return -1;
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
  const int status = pclose(p);
  if (output) *output = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace commands
