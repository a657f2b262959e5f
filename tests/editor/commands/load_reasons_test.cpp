// Load, Open and Insert File of files that cannot be read, or only in part, through the keys of
// either set: the reason stays on the status line once the command is over, a tab holding part of
// a file asks before a plain save overwrites it, and an insert of part of a file says so.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "commands_support.h"
#include "common/status_line.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/paths.h"
#include "editor/shell/main_window.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "network_files.h"
#include "platform/editor_session.h"

// Named: the test files are compiled several to a unit.
namespace load_reasons_test {

using canvas_test::content_text;
using commands::read_file;

// The two ways a user meets these commands: the Emacs keys with the dialog line, and the standard
// shortcuts with the file chooser and the boxes.
struct KeySet {
  const char *name;
  bool emacs;
};
const KeySet kEmacsWithLine = {"Emacs keys, dialog line", true};
const KeySet kStandardWithBoxes = {"standard keys, boxes", false};

std::string preferences(const KeySet &keys) {
  const char *on = keys.emacs ? "true" : "false";
  return std::string("<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"urn:viridane:preferences\">\n") +
         "<pref smart_dialog=\"" + on + "\">\n<pref emacs_keys=\"" + on + "\">\n</plexaprefs>\n";
}

enum class Command { load, open, insert, save };

// The command's keys: Ctrl+X and a second key in the Emacs set, one shortcut in the standard set.
void press_command(MainWindow *r, const KeySet &keys, Command command) {
  const char emacs_second[] = {'r', 'f', 'i', 's'};
  const char standard[] = {'l', 'o', 'i', 's'};
  const int at = static_cast<int>(command);
  const char letter = keys.emacs ? emacs_second[at] : standard[at];
  if (keys.emacs) gui::key(r->window, 'x', "\x18", FL_CTRL);
  gui::key(r->window, letter, std::string(1, static_cast<char>(letter & 0x1f)), FL_CTRL);
}

// The files of the case, cut from a network the import laid out.
struct Files {
  Files() {
    const std::string whole = read_file(std::string(TESTS_DIR) + "/simulation/data/import_decorated.net");
    base = folder.network("base.net", "Base");
    // A picture under a network's name.
    junk = folder.write("junk.net", read_file(std::string(TESTS_DIR) + "/../resources/plus.png"));
    // Inside the first species record, and after its label.
    cut40 = folder.write("cut40.net", whole.substr(0, 40));
    cut60 = folder.write("cut60.net", whole.substr(0, 60));
  }
  gui::TempFolder folder;
  std::string base, junk, cut40, cut60;
};

// The reader's words for each cut file: the record read so far, its line break shown as a blank.
const char kCut40Error[] = "3: Format error: s-10 = '                     1 60 70 0'";
const char kCut60Error[] = "3: Format error: s-10 = '                    3{A}-%1 mM'";

// The editor on base.net with the pointer over its canvas, which so has the keyboard.
struct Editor {
  Editor(const Files &files, const KeySet &keys)
      : keys(keys), session({files.base}, preferences(keys)), r(session.record()) {
    commands::ask_in(files.folder);
    BioNetwork *c = session.canvas();
    gui::move(r->window, c->x() + c->w() - 40, c->y() + c->h() - 40);
    commands::settle(c);
  }

  // Runs the command by its keys and answers its file question with path. With boxes, a box the
  // command shows then is closed and its text kept in boxed.
  void run(Command command, const std::string &path) {
    boxed.clear();
    if (keys.emacs) {
      ModalScript answer({commands::answer_line(r, path)});
      press_command(r, keys, command);
    } else {
      commands::ToolkitChooser chooser;
      gui::ModalScript answer({commands::choose_file(path), gui::ModalScript::press("Close")});
      press_command(r, keys, command);
      for (const std::string &text : answer.texts())
        if (text.rfind("Cannot", 0) == 0) boxed = text;
    }
    after_command();
  }

  // A plain save refused at its question (the default answer); answers the question asked.
  std::string save_refused() {
    std::string asked;
    if (keys.emacs) {
      ModalScript answer({[&] { asked = r->dialog_line->input->label(); }, script::enter(r->window)});
      press_command(r, keys, Command::save);
    } else {
      gui::ModalScript answer({gui::ModalScript::press("No")});
      press_command(r, keys, Command::save);
      for (const std::string &text : answer.texts())
        if (text.find("Overwrite") != std::string::npos) asked = text;
    }
    gui::pump();
    return asked;
  }

  // Lets the window draw and the pointer move over the canvas, as after any command.
  void after_command() {
    gui::pump();
    BioNetwork *c = session.canvas();
    gui::move(r->window, c->x() + c->w() / 2, c->y() + c->h() / 2);
    gui::pump();
  }

  // The status line as the user sees it, and as the program keeps it.
  std::string shown() const {
    const std::string label = r->status_box->label() ? r->status_box->label() : "";
    EXPECT_EQ(label, status_text());
    return label;
  }

  KeySet keys;
  gui::EditorSession session;
  MainWindow *r;
  std::string boxed;
};

// What reading each file says and leaves: "" for a file read whole.
struct Case {
  const char *what;
  std::string Files::*file;
  const char *error;  // the reader's words for a file read in part; null for a refused file
  int nodes;
  bool opened;  // Open as well as Load (both go through the same reading)
};
const Case kCases[] = {
    {"a picture named .net", &Files::junk, nullptr, 0, true},
    {"cut inside the first species", &Files::cut40, kCut40Error, 0, false},
    {"cut after the first species' label", &Files::cut60, kCut60Error, 1, true},
};

TEST(LoadReasons, LoadAndOpenSayWhyAndATabHoldingPartOfAFileAsksBeforeASave) {
  for (const KeySet &keys : {kEmacsWithLine, kStandardWithBoxes}) {
    SCOPED_TRACE(keys.name);
    Files files;
    Editor e(files, keys);
    MainWindow *r = e.r;
    BioNetwork *first = e.session.canvas();
    const std::string base_text = content_text(*first);
    // The empty network of a new tab whose file did not load (the picture comes first).
    std::string empty_text;
    for (const Case &k : kCases) {
      SCOPED_TRACE(k.what);
      const std::string path = files.*k.file;
      const std::string bytes = read_file(path);
      for (Command command : {Command::load, Command::open}) {
        if (command == Command::open && !k.opened) continue;
        SCOPED_TRACE(command == Command::load ? "Load" : "Open");
        r->tab_bar->tab(0)->select();
        const int tabs = r->tab_bar->tab_count();
        e.run(command, path);
        BioNetwork *c = e.session.canvas();
        // Load goes to a new tab, which stays when the file does not load; Open into the first.
        EXPECT_EQ(r->tab_bar->tab_count(), command == Command::load ? tabs + 1 : tabs);
        EXPECT_EQ(c == first, command == Command::open);
        if (!k.error) {
          const std::string refused = "Cannot load 'junk.net': not a network";
          EXPECT_EQ(e.shown(), refused);
          if (!keys.emacs && command == Command::open) {
            EXPECT_EQ(e.boxed, refused);
          }
          if (command == Command::load) {
            EXPECT_STREQ(r->current_tab->label_button->label(), "New tab");
            EXPECT_EQ(c->document().file_name(), "");
            EXPECT_EQ(c->network->node_count(), 0);
            empty_text = content_text(*c);
          } else {
            EXPECT_EQ(c->document().file_name(), files.base);
            EXPECT_EQ(content_text(*c), base_text);
          }
          continue;
        }
        // Read in part: what was read is shown under the file's name, with the reader's words.
        EXPECT_EQ(e.shown(), k.error);
        EXPECT_EQ(e.boxed, "");
        EXPECT_EQ(c->document().file_name(), path);
        EXPECT_STREQ(r->current_tab->label_button->label(), after_last_slash(path).c_str());
        EXPECT_EQ(c->network->node_count(), k.nodes);
        EXPECT_FALSE(c->document().modified());
        // A plain save asks first, and is refused by the default answer: the file stays as it was.
        if (command == Command::load) {
          const std::string asked = e.save_refused();
          EXPECT_EQ(asked.rfind("'" + path + "' was not read completely. Overwrite it with what was read?", 0), 0u)
              << asked;
          EXPECT_EQ(read_file(path), bytes);
          EXPECT_EQ(e.shown(), "'" + path + "' not saved");
        }
        // Undo gives back what the tab showed before the load.
        c->undo();
        EXPECT_EQ(c->document().file_name(), command == Command::load ? "" : files.base);
        EXPECT_EQ(content_text(*c), command == Command::open ? base_text : empty_text);
      }
    }
  }
}

TEST(LoadReasons, InsertFileSaysWhyAndThatWhatItReadWasInserted) {
  for (const KeySet &keys : {kEmacsWithLine, kStandardWithBoxes}) {
    SCOPED_TRACE(keys.name);
    Files files;
    Editor e(files, keys);
    BioNetwork *c = e.session.canvas();
    const std::string before = content_text(*c);
    const int nodes = c->network->node_count();
    for (const Case &k : kCases) {
      SCOPED_TRACE(k.what);
      const std::string path = files.*k.file;
      const std::uint32_t position = c->document().journal().position();
      e.run(Command::insert, path);
      ASSERT_EQ(e.session.canvas(), c);
      EXPECT_EQ(c->document().file_name(), files.base);
      EXPECT_EQ(e.boxed, "");
      if (!k.error) {
        EXPECT_EQ(e.shown(), "Cannot insert 'junk.net': not a network");
        EXPECT_EQ(content_text(*c), before);
        EXPECT_EQ(c->document().journal().position(), position);
        EXPECT_FALSE(c->document().modified());
        continue;
      }
      EXPECT_EQ(e.shown(), std::string("Inserted what was read of damaged '") + after_last_slash(path) + "': " + k.error);
      EXPECT_EQ(c->network->node_count(), nodes + k.nodes);
      EXPECT_TRUE(c->document().modified());
      // One step back gives the network as it was.
      c->undo();
      EXPECT_EQ(c->document().journal().position(), position);
      EXPECT_EQ(content_text(*c), before);
      EXPECT_FALSE(c->document().modified());
    }
  }
}

// A file named on the command line relative to the folder the program was started from (not the
// profile folder it works in), whose rewrite never finished, says where its old bytes are, as one named
// by its whole path does: as the first file argument and as a later one.
TEST(LoadReasons, AFileNamedRelativeToTheLaunchFolderNamesItsOldBytes) {
  gui::TempFolder launch;
  launch.network("whole.net", "A");
  for (const char *name : {"f.net", "g.net"}) launch.write(name, "\x01garbled");
  launch.write(".f.net.oldAbC123", "old bytes");
  launch.write(".g.net.oldXyZ789", "old bytes");
  const std::string back = platform::current_directory();
  ASSERT_TRUE(platform::change_directory(launch.path()));
  struct Case {
    std::vector<std::string> arguments;
    std::string said;
  } cases[] = {
      {{"f.net"}, "Cannot load 'f.net': not a network; its old bytes are in '.f.net.oldAbC123'"},
      {{"whole.net", "g.net"}, "Cannot load 'g.net': not a network; its old bytes are in '.g.net.oldXyZ789'"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.arguments.back());
    gui::EditorSession editor(c.arguments);
    EXPECT_EQ(status_text(), c.said);
  }
  EXPECT_TRUE(platform::change_directory(back));
}

}  // namespace load_reasons_test
