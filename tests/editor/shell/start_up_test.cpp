/*
 * Tests how the editor starts from its command-line arguments and how it quits. Each test writes
 * real networks into a gui::TempFolder, then builds a gui::EditorSession from a list of file
 * arguments and inspects the MainWindow it records: tabs, window title, status text and profile
 * folder. The quit tests answer modal questions from a scripted list. They read
 * EditorSession::exit_code, which is 0 after a completed quit and -1 when the quit was turned
 * down.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>

#include <algorithm>
#include <string>
#include <vector>

#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/editor_start.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/dialogs/query.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor/dialogs/text_input.h"
#include "editor_fixture.h"
#include "harness.h"
#include "network_files.h"
#include "platform/editor_session.h"
#include "platform/platform.h"
#include "query_script.h"

namespace {

// Collects each tab's document file name in tab order, so one comparison checks the whole list; a
// tab without a file gives an empty name.
std::vector<std::string> canvas_files(const MainWindow *r) {
  std::vector<std::string> out;
  for (int i = 0; i < r->tab_bar->tab_count(); ++i) out.push_back(r->tab_bar->tab(i)->canvas->document().file_name());
  return out;
}

// Tabs follow argument order and the last one opened becomes current. The window title therefore
// shows the second file's full path, while each tab button shows only its base name.
TEST(StartUp, TwoFilesOpenTwoTabsAndTheTitleShowsTheSecond) {
  gui::TempFolder files;
  const std::string a = files.network("first.net", "A"), b = files.network("second.net", "B");
  gui::EditorSession editor({a, b});
  MainWindow *r = editor.record();
  ASSERT_EQ(r->tab_bar->tab_count(), 2);
  EXPECT_EQ(canvas_files(r), (std::vector<std::string>{a, b}));
  EXPECT_STREQ(r->tab_bar->tab(0)->label_button->label(), "first.net");
  EXPECT_STREQ(r->tab_bar->tab(1)->label_button->label(), "second.net");
  EXPECT_EQ(r->window->label(), b);
  EXPECT_EQ(r->current(), r->tab_bar->tab(1)->canvas);
  EXPECT_EQ(r->current_tab, r->tab_bar->tab(1));
  // The editor works in the profile folder.
  EXPECT_EQ(platform::current_directory(), editor.profile());
}

// The test enters the temp folder before the session starts, so relative names resolve there. The
// session then moves into its own profile folder, which is why the directory differs inside the
// block. "./there.net" is checked only by its folder prefix, since the exact spelling after it is
// not pinned down.
TEST(StartUp, RelativeArgumentsResolveAgainstTheLaunchDirectory) {
  gui::TempFolder files;
  files.network("here.net", "H");
  files.network("there.net", "T");
  const std::string before = platform::current_directory();
  ASSERT_TRUE(platform::change_directory(files.path()));
  {
    gui::EditorSession editor({"here.net", "./there.net"});
    MainWindow *r = editor.record();
    ASSERT_EQ(r->tab_bar->tab_count(), 2);
    EXPECT_EQ(r->tab_bar->tab(0)->canvas->document().file_name(), files.path() + "/here.net");
    EXPECT_EQ(r->tab_bar->tab(1)->canvas->document().file_name().find(files.path() + "/"), 0u);
    EXPECT_NE(platform::current_directory(), files.path());
  }
  // Runs after the session is destroyed and puts the test process back in its earlier directory
  // for the tests that follow.
  platform::change_directory(before);
}

// There are 34 files for 32 tab slots. The first 32 open in order, so the last tab holds args[31].
// The overflow is reported in the status line and in the status box rather than aborting start-up.
TEST(StartUp, ThirtyThreeArgumentsGiveThirtyTwoTabs) {
  gui::TempFolder files;
  std::vector<std::string> args;
  for (int i = 0; i < 34; ++i) args.push_back(files.network("n" + std::to_string(i) + ".net", "N"));
  gui::EditorSession editor(args);
  MainWindow *r = editor.record();
  EXPECT_EQ(r->tab_bar->tab_count(), 32);
  EXPECT_EQ(canvas_files(r).back(), args[31]);
  EXPECT_EQ(std::string(status_text()), "no more than 32 tabs");
  EXPECT_STREQ(r->status_box->label(), "no more than 32 tabs");
}

TEST(StartUp, FilesThatDoNotLoad) {
  gui::TempFolder files;
  const std::string broken = files.write("broken.net", "not a network at all\n");
  const std::string missing = files.path() + "/new.net";
  {
    // A first argument naming no file yet: that name is where the first Save writes.
    gui::EditorSession editor({missing, broken});
    MainWindow *r = editor.record();
    // A name with no file yet is kept as the document's name, so it shows as "new.net" even though
    // nothing was read.
    EXPECT_EQ(r->tab_bar->tab(0)->canvas->document().file_name(), missing);
    EXPECT_STREQ(r->tab_bar->tab(0)->label_button->label(), "new.net");
    // A later argument that does not load leaves an empty tab and says so.
    ASSERT_EQ(r->tab_bar->tab_count(), 2);
    EXPECT_STREQ(r->tab_bar->tab(1)->label_button->label(), "New tab");
    EXPECT_EQ(r->tab_bar->tab(1)->canvas->document().file_name(), "");
    EXPECT_EQ(std::string(status_text()), "Cannot load 'broken.net': not a network");
  }
  {
    // A first argument that exists but does not load is never the name a plain Save overwrites.
    const std::string first = files.write("first.net", "not a network either\n");
    gui::EditorSession editor({first});
    MainWindow *r = editor.record();
    // A failed first load clears the file name. The title then falls back to the program name, so
    // a later Save must ask for a name.
    EXPECT_EQ(r->current()->document().file_name(), "");
    EXPECT_STREQ(r->window->label(), "Viridane");
    EXPECT_STREQ(r->tab_bar->tab(0)->label_button->label(), "new tab");
    EXPECT_EQ(std::string(status_text()), "Cannot load 'first.net': not a network");
  }
  {
    // The same for SBML whose conversion fails, with the converter's reason: the first construct it
    // cannot take, before the end of the text inside the reaction.
    const std::string ghost = files.write(
        "ghost.xml",
        "<?xml version=\"1.0\"?>\n<sbml level=\"2\" version=\"4\">\n<model id=\"m\">\n"
        "<listOfReactions>\n<reaction id=\"r\">\n<listOfReactants>\n"
        "<speciesReference species=\"ghost\"/>\n");
    gui::EditorSession editor({ghost});
    EXPECT_EQ(editor.record()->current()->document().file_name(), "");
    EXPECT_EQ(std::string(status_text()),
              "Cannot load 'ghost.xml': only SBML written by this program can be opened (line 7: unknown "
              "species)");
  }
}

// Checks the default start: one empty, unnamed tab that is held in the first canvas slot.
TEST(StartUp, WithoutArgumentsOneEmptyTab) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  EXPECT_EQ(r->tab_bar->tab_count(), 1);
  EXPECT_STREQ(r->window->label(), "Viridane");
  EXPECT_EQ(r->current()->document().file_name(), "");
  EXPECT_EQ(r->current(), r->canvas_slots[0]);
  // The program's own path, for starting it again in viewer mode.
  EXPECT_EQ(program_path, platform::executable_path());
  // The launch directory is stored with a trailing slash, so a relative name can be appended to it
  // directly.
  EXPECT_EQ(r->launch_directory, editor.launch_directory() + '/');
}

// In the first block nothing is modified, so the scripted Cancel is never used. The quit completes
// and every canvas slot is cleared.
TEST(StartUp, QuitAsksOnlyWhenANetworkIsModified) {
  gui::TempFolder files;
  const std::string a = files.network("a.net", "A");
  {
    gui::EditorSession editor({a});
    gui::ModalScript answers({gui::ModalScript::press("Cancel")});
    quit_cb(nullptr, &editor.record()->current_slot);
    EXPECT_EQ(answers.handled(), 0);
    EXPECT_EQ(gui::EditorSession::exit_code(), 0);
    for (BioNetwork *slot : editor.record()->canvas_slots) EXPECT_EQ(slot, nullptr);
  }
  {
    gui::EditorSession editor({a});
    MainWindow *r = editor.record();
    r->tab_bar->new_tab(nullptr);
    // Marking a background tab proves the question covers every tab, not just the current one.
    r->canvas_slots[0]->mark_modified();  // not the current tab
    {
      gui::ModalScript answers({gui::ModalScript::press("Cancel")});
      quit_cb(nullptr, &r->current_slot);
      ASSERT_EQ(answers.handled(), 1);
      EXPECT_NE(std::find(answers.texts().begin(), answers.texts().end(), "Modified network, still quit ?"),
                answers.texts().end());
    }
    // Cancel aborts the quit: the exit code stays -1 and both tabs remain open.
    EXPECT_EQ(gui::EditorSession::exit_code(), -1);
    EXPECT_EQ(r->tab_bar->tab_count(), 2);
    // Each tab's undo journal lives in the profile folder while the editor runs.
    EXPECT_EQ(platform::list_folder(editor.profile(), ".kill_stack_*").size(), 2u);
    // The window's close button is the same command.
    {
      gui::ModalScript answers({gui::ModalScript::press("OK")});
      // The window's own callback runs the quit path; answering OK finishes it and removes the
      // per-tab journals.
      r->window->do_callback();
      EXPECT_EQ(answers.handled(), 1);
    }
    EXPECT_EQ(gui::EditorSession::exit_code(), 0);
    // No working file is left in the profile folder.
    EXPECT_EQ(platform::list_folder(editor.profile(), ".kill_stack_*"), std::vector<std::string>{});
  }
}

// With smart_dialog set, the question is asked on the dialog line instead of a modal box. The
// first script step records the prompt before the answer is typed.
TEST(StartUp, QuitAsksOnTheDialogLineInSmartDialogMode) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  r->smart_dialog = 1;
  r->current()->mark_modified();
  std::string prompt;
  {
    ModalScript answer({[&] { prompt = r->dialog_line->input->label(); }, script::type(r->window, "n"),
                        script::enter(r->window)});
    quit_cb(nullptr, &r->current_slot);
  }
  EXPECT_EQ(prompt, "Modified network, still quit [y/n]: ");
  EXPECT_EQ(gui::EditorSession::exit_code(), -1);
  {
    ModalScript answer({script::type(r->window, "y"), script::enter(r->window)});
    quit_cb(nullptr, &r->current_slot);
  }
  EXPECT_EQ(gui::EditorSession::exit_code(), 0);
}

}  // namespace
