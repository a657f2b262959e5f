// "&Load...", "&Open..." and "&ReOpen" through the real menu bar: files into new or current tabs, a
// file that a tab already shows, modified networks, and files that do not load.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "commands_support.h"
#include "common/status_line.h"
#include "document/network.h"
#include "document/node.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/paths.h"
#include "editor/shell/main_window.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "network_files.h"

namespace {

using commands::ask_in;
using commands::native_text;
using commands::pick;

std::string first_label(BioNetwork *c) {
  std::string text;
  c->network->nodes()[0]->label->text(text);
  return text;
}

TEST(TabCommands, LoadOpensANewTabAndRefusesAFileAlreadyShown) {
  gui::TempFolder files;
  const std::string alpha = files.network("alpha.net", "A");
  const std::string beta = files.network("beta.net", "B");
  gui::EditorSession editor({alpha});
  MainWindow *r = editor.record();
  r->smart_dialog = 1;
  ask_in(files);
  std::string prompt;
  {
    // "b" names beta.net alone: the question ends with its absolute name.
    ModalScript answer({[&] { prompt = r->dialog_line->input->label(); }, script::type(r->window, "b")});
    pick(editor, commands::kLoad);
  }
  EXPECT_EQ(prompt, "Load File: ");
  ASSERT_EQ(r->tab_bar->tab_count(), 2);
  BioNetwork *c = editor.canvas();
  EXPECT_EQ(c->document().file_name(), beta);
  EXPECT_EQ(first_label(c), "B");
  EXPECT_STREQ(r->current_tab->label_button->label(), "beta.net");
  // Both files are shown now: loading either again is refused on the status line.
  for (const char *typed : {"a", "b"}) {
    SCOPED_TRACE(typed);
    status_message(nullptr);
    ask_in(files);
    {
      ModalScript answer({script::type(r->window, typed)});
      pick(editor, commands::kLoad);
    }
    EXPECT_EQ(status_text(), "File already loaded in another tab...");
    EXPECT_EQ(r->tab_bar->tab_count(), 2);
  }
  // In the pop-up mode the refusal is a choice box with the one button "Close".
  r->smart_dialog = 0;
  Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
  std::vector<std::string> texts;
  {
    gui::ModalScript chooser({commands::choose_file(alpha), gui::ModalScript::press("Close")});
    pick(editor, commands::kLoad);
    EXPECT_EQ(chooser.handled(), 2);
    texts = chooser.texts();
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), "File already loaded in another tab..."), texts.end());
  EXPECT_EQ(r->tab_bar->tab_count(), 2);
}

// A file already shown is known by the file its path leads to: through a symbolically linked folder
// it is refused by Load, Open and a drop as by its own path.
TEST(TabCommands, AFileShownIsKnownThroughALinkedFolder) {
  gui::TempFolder files;
  ASSERT_EQ(mkdir((files.path() + "/real").c_str(), 0700), 0);
  ASSERT_EQ(symlink((files.path() + "/real").c_str(), (files.path() + "/linked").c_str()), 0);
  const std::string alpha = files.network("real/alpha.net", "A");
  const std::string linked = files.path() + "/linked/alpha.net";
  gui::EditorSession editor({alpha});
  MainWindow *r = editor.record();
  r->smart_dialog = 1;
  for (int command : {commands::kLoad, commands::kOpen}) {
    SCOPED_TRACE(command == commands::kLoad ? "Load" : "Open");
    status_message(nullptr);
    ask_in(files);
    {
      ModalScript answer({commands::answer_line(r, linked)});
      pick(editor, command);
    }
    EXPECT_EQ(status_text(), "File already loaded in another tab...");
    EXPECT_EQ(r->tab_bar->tab_count(), 1);
  }
  r->tab_bar->open_dropped(("file://" + linked + "\r\n").c_str());
  EXPECT_EQ(r->tab_bar->tab_count(), 1);
}

// Save as in one tab onto the file another tab shows: that tab's next plain save asks before it
// overwrites what the first wrote (Enter keeps the default No).
TEST(TabCommands, SaveAsOverTheFileOfAnotherTabMakesItsSaveAsk) {
  gui::TempFolder files;
  const std::string one = files.network("one.net", "A"), two = files.network("two.net", "B");
  gui::EditorSession editor({one, two});
  MainWindow *r = editor.record();
  r->smart_dialog = 1;
  ASSERT_EQ(r->tab_bar->tab_count(), 2);
  TabBtn *first = r->tab_bar->tab(0), *second = r->tab_bar->tab(1);
  second->select();
  ask_in(files);
  {
    // "File exists, overwrite it [y/N]: " answered yes.
    ModalScript answer(
        {commands::answer_line(r, "one.net"), script::type(r->window, "y"), script::enter(r->window)});
    pick(editor, commands::kSaveAs);
  }
  const std::string written = commands::read_file(one);
  ASSERT_NE(written.find("{B}"), std::string::npos);
  first->select();
  BioNetwork *c = editor.canvas();
  ASSERT_EQ(c, first->canvas);
  c->new_node("kinase", kNodeProtein | 1, 67, 0);
  std::string prompt;
  {
    ModalScript answer({[&] { prompt = r->dialog_line->input->label(); }, script::enter(r->window)});
    pick(editor, commands::kSave);
  }
  EXPECT_EQ(prompt, "'" + one + "' changed on disk since it was read. Overwrite it? [y/n]: ");
  EXPECT_EQ(commands::read_file(one), written);
  EXPECT_EQ(status_text(), "'" + one + "' not saved");
}

TEST(TabCommands, LoadOfAFileThatDoesNotLoadLeavesTheEmptyTab) {
  gui::TempFolder files;
  const std::string bad = files.write("bad.net", "not a network\n");
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  r->smart_dialog = 1;
  ask_in(files);
  {
    ModalScript answer({script::type(r->window, "b")});
    pick(editor, commands::kLoad);
  }
  EXPECT_EQ(status_text(), "Cannot load 'bad.net': not a network");
  EXPECT_EQ(r->tab_bar->tab_count(), 2);
  EXPECT_TRUE(editor.canvas()->document().file_name().empty());
  // With every slot taken, no tab is made.
  while (r->tab_bar->new_tab(nullptr) == 1) {
  }
  const int tabs = r->tab_bar->tab_count();
  EXPECT_EQ(tabs, 32);
  const std::string other = files.network("other.net", "O");
  ask_in(files);
  {
    ModalScript answer({script::type(r->window, "o")});
    pick(editor, commands::kLoad);
  }
  EXPECT_EQ(status_text(), "no more than 32 tabs");
  EXPECT_EQ(r->tab_bar->tab_count(), tabs);
}

TEST(TabCommands, OpenReplacesTheCurrentNetworkAfterAskingWhenModified) {
  gui::TempFolder files;
  const std::string alpha = files.network("alpha.net", "A");
  const std::string beta = files.network("beta.net", "B");
  gui::EditorSession editor({alpha});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  r->smart_dialog = 1;
  c->mark_modified();
  std::string question;
  {
    // Declined: no file is asked for.
    ModalScript answer({[&] { question = r->dialog_line->input->label(); }, script::type(r->window, "n"),
                        script::enter(r->window)});
    pick(editor, commands::kOpen);
  }
  EXPECT_EQ(question, "Modified network, still want to open a new one [y/n]: ");
  EXPECT_EQ(c->document().file_name(), alpha);
  ask_in(files);
  remember_directory("/tmp/x");
  ask_in(files);
  {
    ModalScript answer(
        {script::type(r->window, "y"), script::enter(r->window), script::type(r->window, "b")});
    pick(editor, commands::kOpen);
  }
  EXPECT_EQ(editor.canvas(), c);
  EXPECT_EQ(r->tab_bar->tab_count(), 1);
  EXPECT_EQ(c->document().file_name(), beta);
  EXPECT_EQ(first_label(c), "B");
  EXPECT_EQ(c->document().modified(), 0);
  EXPECT_STREQ(r->current_tab->label_button->label(), "beta.net");
  EXPECT_EQ(std::string(dialog_directory()), files.path());
  // The file the current tab holds is refused too.
  ask_in(files);
  {
    ModalScript answer({script::type(r->window, "b")});
    pick(editor, commands::kOpen);
  }
  EXPECT_EQ(status_text(), "File already loaded in another tab...");
  // Undo goes back to the network shown before the open.
  pick(editor, commands::kUndo);
  EXPECT_EQ(first_label(c), "A");
}

TEST(TabCommands, OpenOfAFileThatDoesNotLoadKeepsTheNetworkAndItsName) {
  gui::TempFolder files;
  const std::string alpha = files.network("alpha.net", "A");
  const std::string bad = files.write("bad.net", "not a network\n");
  gui::EditorSession editor({alpha});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  commands::settle(c);
  const std::string before = native_text(c);
  r->smart_dialog = 1;
  ask_in(files);
  {
    ModalScript answer({script::type(r->window, "b")});
    pick(editor, commands::kOpen);
  }
  EXPECT_EQ(status_text(), "Cannot load 'bad.net': not a network");
  EXPECT_EQ(c->document().file_name(), alpha);
  EXPECT_EQ(native_text(c), before);
  EXPECT_STREQ(r->current_tab->label_button->label(), "alpha.net");
  // In the pop-up mode the report is a choice box.
  r->smart_dialog = 0;
  Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
  gui::ModalScript chooser({commands::choose_file(bad), gui::ModalScript::press("Close")});
  pick(editor, commands::kOpen);
  EXPECT_EQ(chooser.handled(), 2);
  const auto &texts = chooser.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Cannot load 'bad.net': not a network"), texts.end());
}

TEST(TabCommands, ReOpenLoadsTheTabsOwnFileAgain) {
  gui::TempFolder files;
  const std::string alpha = files.network("alpha.net", "A");
  gui::EditorSession editor({alpha});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  commands::settle(c);
  const std::string before = native_text(c);
  r->smart_dialog = 1;
  c->network->nodes()[0]->x += 50;
  c->journal_snapshot();
  c->mark_modified();
  {
    ModalScript answer({script::type(r->window, "n"), script::enter(r->window)});
    pick(editor, commands::kReOpen);
  }
  EXPECT_NE(native_text(c), before);
  std::string question;
  {
    ModalScript answer({[&] { question = r->dialog_line->input->label(); }, script::type(r->window, "y"),
                        script::enter(r->window)});
    pick(editor, commands::kReOpen);
  }
  gui::pump();
  EXPECT_EQ(question, "Modified network, still want to reopen it [y/n]: ");
  EXPECT_EQ(native_text(c), before);
  EXPECT_EQ(c->document().modified(), 0);
  EXPECT_EQ(c->document().file_name(), alpha);
  // Gone from the disk: the network stays as it is.
  std::remove(alpha.c_str());
  pick(editor, commands::kReOpen);
  gui::pump();
  EXPECT_EQ(status_text(), "Cannot reload 'alpha.net': No such file or directory");
  EXPECT_EQ(native_text(c), before);
}

// The window title carries the star of the tab shown: an edit shows it, switching to an unmodified tab
// hides it, and switching back shows it again.
TEST(TabCommands, TheTitleShowsTheStarOfTheTabShown) {
  gui::TempFolder files;
  const std::string alpha = files.network("alpha.net", "A"), beta = files.network("beta.net", "B");
  gui::EditorSession editor({alpha, beta});
  MainWindow *r = editor.record();
  ASSERT_EQ(r->tab_bar->tab_count(), 2);
  TabBtn *first = r->tab_bar->tab(0), *second = r->tab_bar->tab(1);
  first->select();
  first->canvas->new_node("kinase", kNodeProtein | 1, 67, 0);
  struct Step {
    TabBtn *shown;
    std::string title;
  } steps[] = {{second, beta}, {first, alpha + "*"}, {second, beta}, {first, alpha + "*"}};
  for (const Step &step : steps) {
    step.shown->select();
    EXPECT_EQ(editor.window()->label(), step.title);
  }
  // A change in the tab behind leaves the title to the tab shown.
  second->canvas->mark_modified();
  EXPECT_EQ(editor.window()->label(), alpha + "*");
}

TEST(TabCommands, ReOpenWithoutAFileDoesNothing) {
  gui::EditorSession editor;
  BioNetwork *c = editor.canvas();
  c->mark_modified();
  const std::string status = status_text();
  pick(editor, commands::kReOpen);
  EXPECT_EQ(status_text(), status);
  EXPECT_EQ(c->document().modified(), 1);
}

}  // namespace
