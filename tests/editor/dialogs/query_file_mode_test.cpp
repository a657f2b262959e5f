/*
 * Tests the file question of the query line. The fixture builds a folder tree, makes it the dialog
 * directory and opens the question with a script of steps. The steps run while the question is
 * open, so they can check the listing, the completion shown and the panel's layout, and then end
 * the question with Enter or Ctrl+G. Each test checks what `ask` answers once the question has
 * returned, along with completion, auto-accept, pointer picks and plain editing.
 */
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/dialogs/text_input.h"
#include "query_capture.h"
#include "query_folder.h"
#include "query_script.h"
#include "query_window.h"

// After the test framework: the drawing header brings the X11 macros in.
#include <FL/fl_draw.H>

namespace {

class QueryFileMode : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::open_display());
    ui = std::make_unique<QueryWindow>();
    // Names beginning with dots sit beside ordinary ones so the first test can check which of them
    // the listing shows and in what order.
    for (const char *f : {"abc.net", "abd.net", "zeta.xml", "notes.txt", ".hidden", ".a", "..x"})
      folder.file(f);
    // The true flag goes with `run.sh` being listed as executable once no patterns are given.
    folder.file("run.sh", true);
    folder.folder("sub");
    folder.file("sub/inner.net");
    folder.file("sub/other.xml");
    folder.folder("only");
    folder.file("only/single.net");
    folder.folder("my folder");
    folder.file("my folder/a b.net");
    // Relative answers and the first listing both start from this folder, so it is set only after
    // every entry exists.
    folder.make_dialog_directory();
  }
  // Opens a file question and runs the steps inside it; answers what it answers ("(null)" for null).
  std::string ask(std::vector<ModalScript::Step> steps, bool auto_accept = false,
                  const char *initial = nullptr, const char *patterns = "*.net *.xml") {
    // The script is built before `ask`, so its steps are ready once the question waits; it ends
    // when this method returns.
    ModalScript script(std::move(steps));
    const char *a =
        ui->query->ask(ui->win(), "Open File: ", Query::file_mode, patterns, initial, auto_accept, false);
    // A null answer becomes "(null)", so it can be compared as a string and no `std::string` is
    // built from a null pointer.
    return a ? a : "(null)";
  }
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const FileEntry &e : ui->query->entries) n.push_back(e.name);
    return n;
  }
  std::string shown() const { return ui->query->input->value(); }
  bool list_shown() const { return ui->list->visible(); }
  // Clicks the listed entry named name.
  ModalScript::Step click_entry(const std::string &name) {
    // The entry is looked up when the step runs, not when it is made, so it uses the listing shown
    // at that moment.
    return [this, name] {
      int index = -1;
      for (std::size_t i = 0; i < ui->query->entries.size(); ++i)
        if (ui->query->entries[i].name == name) index = static_cast<int>(i);
      // A failed assert here returns only from this step, and the script goes on with its next
      // one.
      ASSERT_GE(index, 0) << name << " is not listed";
      int x, y;
      ui->list->entry_origin(index, x, y);
      // The 3 and 6 pixel offsets from the entry's origin put the click inside the entry's text.
      gui::click(ui->win(), x + 3, y + 6);
    };
  }

  QueryFolder folder;
  std::unique_ptr<QueryWindow> ui;
};

TEST_F(QueryFileMode, EmptyAnswerListsTheWholeDialogDirectory) {
  Fl_Window *w = ui->win();
  const std::string answer = ask(
      {[&] {
         EXPECT_TRUE(ui->query->visible());
         EXPECT_TRUE(list_shown());
         EXPECT_STREQ(ui->query->input->label(), "Open File: ");
         // The prompt box is as wide as its label in the size 11 label font, plus 10.
         fl_font(ui->query->input->labelfont(), 11);
         EXPECT_EQ(ui->query->prompt_box->w(), static_cast<int>(fl_width("Open File: ")) + 10);
         // The order is byte order, so "..x" comes before ".a" because '.' sorts below 'a'.
         // ".hidden" is not among the names, and ".." comes first.
         EXPECT_EQ(names(), (std::vector<std::string>{"..", "..x", ".a", "abc.net", "abd.net", "my folder",
                                                      "notes.txt", "only", "run.sh", "sub", "zeta.xml"}));
         std::vector<FileEntry::Kind> kinds;
         for (const FileEntry &e : ui->query->entries) kinds.push_back(e.kind);
         using K = FileEntry;
         // With the patterns "*.net *.xml" only those files count as matching, and every other
         // file is an other_file.
         EXPECT_EQ(kinds,
                   (std::vector<FileEntry::Kind>{K::directory, K::other_file, K::other_file, K::matching_file,
                                                 K::matching_file, K::directory, K::other_file, K::directory,
                                                 K::other_file, K::directory, K::matching_file}));
         EXPECT_EQ(shown(), "");
       },
       script::ctrl_g(w)});
  // Ctrl+G ends the question with no answer, and it hides both the question and the panel.
  EXPECT_EQ(answer, "(null)");
  EXPECT_FALSE(ui->query->visible());
  EXPECT_FALSE(list_shown());

  // Without patterns every file matches, and the execute bit shows.
  ask({[&] {
         for (const FileEntry &e : ui->query->entries) {
           if (e.name == "run.sh") {
             EXPECT_EQ(e.kind, FileEntry::executable);
           } else if (e.name == "notes.txt") {
             EXPECT_EQ(e.kind, FileEntry::matching_file);
           }
         }
       },
       script::ctrl_g(w)},
      false, nullptr, nullptr);
}

// For example, a cell of 80 gives 700/80 = 8 columns and ceil(11/8) = 2 rows. That fills
// (11-1)/2+1 = 6 columns, so the panel is 6*80+10 wide.
TEST_F(QueryFileMode, ListLayoutInColumns) {
  ask({[&] {
         const Query *q = ui->query;
         fl_font(FL_HELVETICA_BOLD, 12);
         // "my folder" has 9 characters, and each cell holds the longest name plus two widths of
         // "n" and 2 pixels.
         const int cell = static_cast<int>((9 + 2) * fl_width("n") + 2);  // "my folder" is the longest name
         EXPECT_EQ(q->cell_width, cell);
         const int columns = 700 / cell;
         EXPECT_EQ(q->rows, (11 + columns - 1) / columns);
         EXPECT_EQ(q->panel_width, cell * ((11 - 1) / q->rows + 1) + 10);
         EXPECT_EQ(q->panel_height, fl_height() * q->rows + 10);
         EXPECT_EQ(ui->list->h(), q->panel_height);
         gui::pump();
         // Once the layout has been pumped, the canvas starts right below the list.
         EXPECT_EQ(ui->canvas->y(), ui->list->y() + ui->list->h());  // the canvas gives way to the list
         // The panel: centred, framed in blue, filled in its paper colour.
         gui::Image shot = draw_offscreen(ui->win());
         // The panel is centred in the 700-wide window. The first pixel checked lies inside it and
         // the second on its frame, while x = 2 lies outside it.
         const int x0 = (700 - q->panel_width) / 2;
         EXPECT_EQ(shot.at(x0 + 5, ui->list->y() + ui->list->h() - 5), (std::vector<int>{245, 240, 233}));
         EXPECT_EQ(shot.at(x0, ui->list->y() + 20), (std::vector<int>{0, 0, 255}));
         EXPECT_EQ(shot.at(2, ui->list->y() + 20), (std::vector<int>{255, 255, 255}));
       },
       script::ctrl_g(ui->win())});
}

TEST_F(QueryFileMode, TypingCompletesAndAutoAcceptEndsWithTheAbsolutePath) {
  Fl_Window *w = ui->win();
  EXPECT_EQ(ask({script::type(w, "a"),
                 [&] {
                   // "a" is the start of both abc.net and abd.net, so only their shared prefix
                   // "ab" is filled in.
                   EXPECT_EQ(shown(), "ab");
                   EXPECT_EQ(names(), (std::vector<std::string>{"abc.net", "abd.net"}));
                   EXPECT_TRUE(list_shown());
                 },
                 script::type(w, "bc")},
                true),
            folder.path("abc.net"));
  EXPECT_FALSE(ui->query->visible());

  // Without auto-accept the completed name waits for Enter.
  EXPECT_EQ(ask({script::type(w, "abc"),
                 [&] {
                   EXPECT_EQ(shown(), "abc.net");
                   EXPECT_FALSE(list_shown());
                   EXPECT_TRUE(ui->query->running);
                 },
                 script::enter(w)}),
            "abc.net");
}

TEST_F(QueryFileMode, AutoAcceptListsAUniqueFolder) {
  Fl_Window *w = ui->win();
  EXPECT_EQ(ask({script::type(w, "o"),
                 [&] {
                   // The only match for "o" is a folder, so it is completed with its separator and
                   // its contents are listed.
                   EXPECT_EQ(shown(), "only/");
                   EXPECT_EQ(names(), (std::vector<std::string>{"..", "single.net"}));
                   EXPECT_TRUE(list_shown());
                 },
                 script::key(w, FL_End), script::type(w, "s")},
                true),
            folder.path("only/single.net"));

  // Without auto-accept a folder is entered by typing its separator.
  EXPECT_EQ(ask({script::type(w, "s"), [&] { EXPECT_EQ(shown(), "sub"); }, script::type(w, "ub/"),
                 [&] {
                   EXPECT_EQ(shown(), "sub/");
                   EXPECT_EQ(names(), (std::vector<std::string>{"..", "inner.net", "other.xml"}));
                 },
                 script::type(w, "i"), [&] { EXPECT_EQ(shown(), "sub/inner.net"); }, script::enter(w)}),
            "sub/inner.net");

  // Names with blanks complete like any other.
  EXPECT_EQ(ask({script::type(w, "m"), [&] { EXPECT_EQ(shown(), "my folder/"); }, script::type(w, "y folder/a")},
                true),
            folder.path("my folder/a b.net"));
}

TEST_F(QueryFileMode, PrefixesCompareByteByByte) {
  Fl_Window *w = ui->win();
  EXPECT_EQ(ask({script::type(w, "A"),
                 [&] {
                   // Names are compared case for case, so "A" matches nothing and stays as typed.
                   EXPECT_EQ(shown(), "A");  // abc.net does not match
                   EXPECT_TRUE(names().empty());
                 },
                 script::enter(w)}),
            "A");
}

TEST_F(QueryFileMode, BackspaceNeverCompletes) {
  Fl_Window *w = ui->win();
  // The backspace takes the completed "b" away and nothing is filled in again.
  EXPECT_EQ(ask({script::type(w, "a"), [&] { EXPECT_EQ(shown(), "ab"); }, script::backspace(w),
                 [&] { EXPECT_EQ(shown(), "a"); }, script::enter(w)}),
            "a");
}

TEST_F(QueryFileMode, RootAndHomeForms) {
  Fl_Window *w = ui->win();
  // An absolute answer keeps its root; typing on through an offered name keeps it.
  const std::string start = folder.root() + "/s";
  EXPECT_EQ(
      ask({script::type(w, "u"), [&] { EXPECT_EQ(shown(), folder.root() + "/sub"); }, script::type(w, "b/"),
           [&] { EXPECT_EQ(shown(), folder.root() + "/sub/"); }, script::enter(w)},
          false, start.c_str()),
      folder.root() + "/sub/");
  // "/t" completes from the system root, and typing "mp" over the offered rest leaves it as it
  // was.
  EXPECT_EQ(ask({script::type(w, "/t"), [&] { EXPECT_EQ(shown(), "/tmp"); }, script::type(w, "mp"),
                 [&] { EXPECT_EQ(shown(), "/tmp"); }, script::ctrl_g(w)}),
            "(null)");
  EXPECT_EQ(ask({script::type(w, "/"),
                 [&] {
                   EXPECT_EQ(shown(), "/");
                   bool has_tmp = false;
                   for (const std::string &n : names()) has_tmp = has_tmp || n == "tmp";
                   EXPECT_TRUE(has_tmp);
                 },
                 script::ctrl_g(w)}),
            "(null)");
}

TEST_F(QueryFileMode, PointerHoversAndPicks) {
  Fl_Window *w = ui->win();
  int x = 0, y = 0;
  EXPECT_EQ(ask({[&] {
                   // In the sorted listing of the first test, index 3 is abc.net.
                   const int index = 3;  // abc.net
                   ui->list->entry_origin(index, x, y);
                   gui::move(w, x + 3, y + 6);
                   EXPECT_EQ(ui->list->hovered_entry(), index);
                   gui::Image shot = draw_offscreen(w);
                   // The pixel just left of the entry's origin belongs to the black hover box.
                   EXPECT_EQ(shot.at(x - 1, y + 1), (std::vector<int>{0, 0, 0}));  // the hover box
                   // A point at x = 1 lies on no entry, so no entry is hovered.
                   gui::move(w, 1, ui->list->y() + 3);
                   EXPECT_EQ(ui->list->hovered_entry(), -1);
                 },
                 click_entry("sub"),
                 [&] {
                   EXPECT_EQ(shown(), "sub/");
                   EXPECT_EQ(names(), (std::vector<std::string>{"..", "inner.net", "other.xml"}));
                 },
                 click_entry(".."), [&] { EXPECT_EQ(shown(), "sub/../"); }, click_entry("sub"),
                 click_entry("inner.net"),
                 [&] {
                   EXPECT_EQ(shown(), "sub/../sub/inner.net");
                   EXPECT_TRUE(ui->query->running);
                 },
                 script::enter(w)}),
            "sub/../sub/inner.net");
  // With auto-accept a picked file ends the question.
  EXPECT_EQ(ask({click_entry("zeta.xml")}, true), "zeta.xml");
  // A pick on the blank panel does nothing.
  EXPECT_EQ(ask({[&] { gui::click(w, 699, ui->list->y() + ui->list->h() - 3); },
                 [&] { EXPECT_EQ(shown(), ""); }, script::ctrl_g(w)}),
            "(null)");
}

TEST_F(QueryFileMode, EditsWithoutCompletionStillMakeTheAnswer) {
  Fl_Window *w = ui->win();
  // The initial name is kept while nothing matches it; cursor keys and Ctrl+K edit it.
  EXPECT_EQ(ask({[&] { EXPECT_EQ(shown(), "draft.net"); }, script::key(w, FL_Left), script::key(w, FL_Left),
                 script::key(w, FL_Left), script::key(w, FL_Left), script::key(w, 'k', "\x0b", FL_CTRL),
                 script::enter(w)},
                false, "draft.net"),
            "draft");
  // A preselected initial answer is replaced by the first key.
  EXPECT_EQ(ask({[&] {
                   EXPECT_EQ(ui->query->input->position(), 0);
                   EXPECT_EQ(ui->query->input->mark(), 12);
                 },
                 script::type(w, "x"), script::enter(w)},
                false, "\001Untitled.svg"),
            "x");
}

TEST_F(QueryFileMode, ModalLoopDropsShortcutsAndForeignEvents) {
  // The variable is static so that the callback, a lambda with no captures, can reach it.
  static int pressed;
  pressed = 0;
  ui->window->begin();
  Fl_Button *save = new Fl_Button(600, 0, 90, 18, "Save");
  ui->window->end();
  save->shortcut(FL_CTRL + 's');
  save->callback([](Fl_Widget *, void *) { ++pressed; });
  Fl_Window *w = ui->win();
  // The click at (645, 9) lands inside the button's 600–690 by 0–18 box. Neither it nor the
  // shortcut reaches the button while the question runs, and "z" completes to zeta.xml.
  EXPECT_EQ(ask({script::key(w, 's', "\x13", FL_CTRL), [&] { gui::click(w, 645, 9); }, script::type(w, "z"),
                 script::enter(w)}),
            "zeta.xml");
  EXPECT_EQ(pressed, 0);
  // The same keys work again once the question is over.
  gui::key(w, 's', "\x13", FL_CTRL);
  // After the question ends, the same shortcut presses the button once.
  EXPECT_EQ(pressed, 1);
}

}  // namespace
