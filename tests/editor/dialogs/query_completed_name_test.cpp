// A file question that ends by itself once the name typed is the only one of its folder: the quick
// typist's keys that spell the rest of that name, and the Enter after them, were meant for the
// question and stay there, whether they come in the batch of the completing key or once the command
// has gone on; any other key goes where it would have gone, and from then on nothing is taken.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "commands_support.h"
#include "common/status_line.h"
#include "document/line.h"
#include "document/network.h"
#include "document/picture.h"
#include "editor/canvas/bio_network.h"
#include "editor/commands/menu_table.h"
#include "editor/dialogs/paths.h"
#include "editor/dialogs/query.h"
#include "editor/dialogs/text_input.h"
#include "editor/shell/main_window.h"
#include "editor_fixture.h"
#include "harness.h"
#include "keys_support.h"
#include "network_files.h"
#include "pointer_fixture.h"
#include "query_folder.h"
#include "query_script.h"
#include "query_window.h"

// Named: the test files are compiled several to a unit.
namespace completed_name_test {

// Keys as the display sends them: Enter as its key with "\r", any other character as itself.
void send_keys(Fl_Window *w, const std::string &text) {
  for (char c : text) {
    if (c == '\r')
      gui::key(w, FL_Enter, "\r");
    else
      gui::key(w, static_cast<unsigned char>(c), std::string(1, c));
  }
}

std::string completed_name_preferences(bool emacs) {
  return std::string("<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"urn:viridane:preferences\">\n") +
         "<pref smart_dialog=\"true\">\n<pref emacs_keys=\"" + (emacs ? "true" : "false") +
         "\">\n</plexaprefs>\n";
}

// The folder of the case: a network whose first species is "Xub", pictures whose names share a
// prefix, a network to insert and one to open.
struct CompletedNameFolder {
  CompletedNameFolder() {
    const std::string picture = canvas_test::read_file(std::string(TESTS_DIR) + "/../resources/plus.png");
    model = files.write("xub.net",
                        "# Plexa: 1.2\n[N2 0 2 0 0\n[S1 0 60 60 0 7 9{Xub}-]\n"
                        "[S2 0 260 60 0 7 9{B}-]\n]\n");
    for (const char *name : {"pic.png", "pic.jpg", "r8.png"}) files.write(name, picture);
    files.write("ins.net", "# Plexa: 1.2\n[N2 0 2 0 0\n[S1 0 60 200 0 7 9{Ins}-]\n]\n");
    // One species more than its header says: the reader says so on the status line.
    files.write("two.net", "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 60 60 0 7 9{T}-]\n[S2 0 160 60 0 7 9{U}-]\n]\n");
  }
  gui::TempFolder files;
  std::string model;
};

// The editor on the case's network, the pointer over the canvas (which so has the keyboard), and the
// text cursor before the "X" of "Xub".
struct CompletedNameEditor {
  explicit CompletedNameEditor(bool emacs)
      : editor({folder.model}, completed_name_preferences(emacs)), r(editor.record()), c(editor.canvas()) {
    remember_directory((folder.files.path() + "/x").c_str());
    editor.point_at_canvas();
    place_cursor();
  }
  Node *xub() const { return keys_test::node_named(*c->network, "Xub"); }
  Line *label() const { return static_cast<Line *>(c->network->nodes()[0]->label.get()); }
  void place_cursor() {
    keys_test::cursor_in(*c, c->network->nodes()[0], 0);
    c->redraw();
    gui::pump();
  }
  // The command's keys, the keys typed in its question in one batch, then the keys sent once the
  // command has returned.
  void run(const std::function<void()> &command, const std::string &in_question, const std::string &after) {
    {
      ModalScript script({[&] { send_keys(r->window, in_question); }});
      command();
    }
    EXPECT_FALSE(r->dialog_line->running);
    send_keys(r->window, after);
    gui::pump();
  }

  CompletedNameFolder folder;
  gui::EditorSession editor;
  MainWindow *r;
  BioNetwork *c;
};

// The command's keys in either set.
struct Command {
  const char *name;
  int emacs_second;  // the letter after Ctrl+X
  int standard;      // the letter with Ctrl (and Shift when shifted)
  bool shifted;
};
const Command kInsertPicture = {"Insert Picture", 'p', 'i', true};
const Command kInsertFile = {"Insert File", 'i', 'i', false};
const Command kOpen = {"Open", 'f', 'o', false};
const Command kLoad = {"Load", 'r', 'l', false};

std::function<void()> keys_of(CompletedNameEditor &e, const Command &command, bool emacs) {
  return [&e, command, emacs] {
    Fl_Window *w = e.r->window;
    if (emacs) {
      gui::key(w, 'x', "\x18", FL_CTRL);
      gui::key(w, command.emacs_second, std::string(1, static_cast<char>(command.emacs_second & 0x1f)),
               FL_CTRL);
    } else {
      gui::key(w, command.standard, std::string(1, static_cast<char>(command.standard & 0x1f)),
               FL_CTRL | (command.shifted ? FL_SHIFT : 0));
    }
  };
}

// Through the real window, in either key set (the session starts with Emacs keys, and the menu's
// toggle turns them off): Insert Picture with the text cursor in "Xub", then Insert File, Open and
// Load.
TEST(QueryCompletedName, TheRestOfTheNameNeverReachesTheCanvas) {
  struct Case {
    const char *what;
    std::string in_question, after, label, picture;
  } cases[] = {
      {"pic.png and Enter in one batch", "pic.png\r", "", "?Xub", "pic.png"},
      {"r8 alone", "r8", "", "?Xub", "r8.png"},
      {"r8.png and Enter in one batch", "r8.png\r", "", "?Xub", "r8.png"},
      {"the rest once the picture is in", "pic.p", "ng\r", "?Xub", "pic.png"},
      {"part of the rest, then Enter", "pic.p", "n\r", "?Xub", "pic.png"},
      // Any other key goes to the label, after the picture as typed, and ends the taking.
      {"a letter between, in the batch", "pic.pnxg", "", "?xgXub", "pic.png"},
      {"a letter between, once the picture is in", "pic.pn", "xg", "?xgXub", "pic.png"},
      {"a letter first, then the rest", "pic.px", "ng", "?xngXub", "pic.png"},
      {"Enter ends the taking", "pic.p\r", "ng", "?ngXub", "pic.png"},
  };
  CompletedNameEditor e(true);
  ASSERT_NE(e.xub(), nullptr);
  const std::string before = canvas_test::content_text(*e.c);
  for (bool emacs : {true, false}) {
    SCOPED_TRACE(emacs ? "Emacs keys" : "standard keys");
    if (!emacs) commands::pick(e.editor, kMenuEmacsKeys);
    ASSERT_EQ(emacs_state, emacs ? 1 : 0);
    for (const Case &k : cases) {
      SCOPED_TRACE(k.what);
      e.place_cursor();
      const std::uint32_t start = e.c->document().journal().position();
      e.run(keys_of(e, kInsertPicture, emacs), k.in_question, k.after);
      Line *label = e.label();
      EXPECT_EQ(label->raw_text(), k.label);
      ASSERT_EQ(label->child(0)->kind(), kind_picture);
      EXPECT_EQ(static_cast<Picture *>(label->child(0))->path, e.folder.files.path() + "/" + k.picture);
      // With the label as it was, one step back gives the network as it was: no key of the name went
      // into the label, not even a Return typed as a line break.
      if (k.label == "?Xub") {
        e.c->undo();
        EXPECT_EQ(canvas_test::content_text(*e.c), before);
      }
      while (e.c->document().journal().position() > start) e.c->undo();
      EXPECT_EQ(canvas_test::content_text(*e.c), before);
      if (::testing::Test::HasFailure()) return;
    }
    {
      SCOPED_TRACE("a click in the label ends the taking");
      e.place_cursor();
      const std::uint32_t start = e.c->document().journal().position();
      e.run(keys_of(e, kInsertPicture, emacs), "pic.p", "");
      float x, y;
      pointer_test::char_point(e.label(), 3, x, y);  // the "b" after the picture, "X" and "u"
      gui::click(e.r->window, e.c->x() + static_cast<int>((e.c->network->x + x) * e.c->zoom),
                 e.c->y() + static_cast<int>((e.c->network->y + y) * e.c->zoom));
      send_keys(e.r->window, "ng");
      gui::pump();
      EXPECT_EQ(e.label()->raw_text(), "?Xungb");
      while (e.c->document().journal().position() > start) e.c->undo();
      EXPECT_EQ(canvas_test::content_text(*e.c), before);
    }
    SCOPED_TRACE("Insert File with the text cursor in a label");
    e.place_cursor();
    e.run(keys_of(e, kInsertFile, emacs), "ins.net\r", "");
    EXPECT_EQ(e.c->network->node_count(), 3);
    EXPECT_EQ(e.label()->raw_text(), "Xub");
    e.c->undo();
    EXPECT_EQ(canvas_test::content_text(*e.c), before);
  }
  // What the reader or the command said stays on the status line: any key reaching the canvas would
  // clear it. These come last, as the first Open replaces the network.
  for (bool emacs : {false, true}) {
    SCOPED_TRACE(emacs ? "Emacs keys" : "standard keys");
    if (emacs) commands::pick(e.editor, kMenuEmacsKeys);
    ASSERT_EQ(emacs_state, emacs ? 1 : 0);
    for (const Command *command : {&kLoad, &kOpen}) {
      SCOPED_TRACE(command->name);
      e.run(keys_of(e, *command, emacs), "t", "");
      const std::string said = status_text();
      EXPECT_NE(said, "");
      send_keys(e.r->window, "wo.net\r");
      gui::pump();
      EXPECT_EQ(status_text(), said);
    }
  }
}

// The line alone, in a window whose canvas records the keys that reach it.
class KeyRecorder : public Fl_Box {
 public:
  KeyRecorder(int x, int y, int w, int h) : Fl_Box(x, y, w, h) {}
  int handle(int event) override {
    if (event == FL_FOCUS || event == FL_UNFOCUS) return 1;
    if (event == FL_KEYDOWN) {
      typed += Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter ? std::string("\r")
                                                                             : std::string(Fl::event_text());
      return 1;
    }
    return Fl_Box::handle(event);
  }
  std::string typed;
};

TEST(QueryCompletedName, OnlyTheRestInOrderAndOneEnterAreTaken) {
  ASSERT_TRUE(gui::open_display());
  QueryFolder folder;
  for (const char *f : {"pic.png", "pic.jpg", "Data.NET"}) folder.file(f);
  folder.folder("sub");
  folder.file("sub/inner.net");
  folder.make_dialog_directory();
  QueryWindow ui;
  Fl_Window *w = ui.win();
  KeyRecorder *recorder = new KeyRecorder(0, 0, 10, 10);
  w->add(recorder);
  using Keys = std::function<void()>;
  auto text = [w](std::string t) -> Keys { return [w, t] { send_keys(w, t); }; };
  struct Case {
    const char *what;
    std::string typed;        // in the question
    std::vector<Keys> after;  // once it has answered
    std::string answer, reached;
  } cases[] = {
      {"the rest and Enter", "pic.p", {text("ng\r")}, "pic.png", ""},
      {"a second Enter is the canvas's", "pic.p", {text("ng\r\r")}, "pic.png", "\r"},
      {"Enter on the keypad", "pic.p", {text("ng"), [w] { gui::key(w, FL_KP_Enter, "\r"); }}, "pic.png", ""},
      {"a key between ends the taking", "pic.p", {text("nxg\r")}, "pic.png", "xg\r"},
      {"keys read with the completing one wait for the command", "pic.pnx", {text("g")}, "pic.png", "xg"},
      {"the rest out of order", "pic.p", {text("gn")}, "pic.png", "gn"},
      {"Shift held for capitals",
       "D",
       {text("ata."), [w] { gui::key(w, FL_Shift_L, "", 0); }, [w] { gui::key(w, 'n', "N", FL_SHIFT); },
        [w] { gui::key(w, 'e', "E", FL_SHIFT); }, [w] { gui::key(w, 't', "T", FL_SHIFT); }, text("\r")},
       "Data.NET",
       ""},
      {"a letter with Ctrl",
       "pic.p",
       {[w] { gui::key(w, 'n', "\x0e", FL_CTRL); }, text("g")},
       "pic.png",
       "\x0eg"},
      {"a click", "pic.p", {text("n"), [w] { gui::click(w, 5, 5); }, text("g\r")}, "pic.png", "g\r"},
      {"in a folder", "sub/i", {text("nner.net\r")}, "sub/inner.net", ""},
      {"a new question",
       "pic.p",
       {[&ui, w] {
          ModalScript none({script::ctrl_g(w)});
          ui.query->ask(w, "Open File: ", Query::file_mode, nullptr, nullptr, true, false);
          Fl::focus(w->child(w->children() - 1));
        },
        text("ng")},
       "pic.png",
       "ng"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    std::string answer;
    {
      ModalScript script({text(k.typed)});
      const char *a = ui.query->ask(w, "Open File: ", Query::file_mode, nullptr, nullptr, true, false);
      answer = a ? a : "(null)";
    }
    EXPECT_EQ(answer, folder.path(k.answer));
    recorder->typed.clear();
    Fl::focus(recorder);
    for (const Keys &keys : k.after) keys();
    gui::pump();
    EXPECT_EQ(recorder->typed, k.reached);
    // Whatever is left of the name ends with a key that is not in it.
    gui::key(w, FL_Escape, "\x1b");
  }
}

}  // namespace completed_name_test
