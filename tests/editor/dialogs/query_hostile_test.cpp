/*
 * Runs the file question against folders it cannot read, a path of over five thousand bytes, names
 * with newlines and high bytes, more matches than the list holds, and a folder of twenty thousand
 * files. Each test builds its files in a fresh QueryFolder and then drives one modal question with
 * a ModalScript, whose steps type keys and check the field, the listed entries and the status
 * messages while the question waits. SetUp opens the display, makes the window and routes status
 * messages into the shared vector. TearDown takes that route away again.
 */
#include <FL/Fl.H>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "document/status.h"
#include "editor/dialogs/text_input.h"
#include "platform/directory.h"
#include "query_capture.h"
#include "query_folder.h"
#include "query_script.h"
#include "query_window.h"

namespace {

// Every status message of the current test, in order; it is cleared in SetUp. It is global because
// the sink is a plain function and cannot reach the fixture.
std::vector<std::string> messages;
void keep_message(const char *text) {
  // A null message is dropped rather than stored.
  if (text) messages.push_back(text);
}

class QueryHostile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::open_display());
    ui = std::make_unique<QueryWindow>();
    messages.clear();
    set_status_sink(keep_message);
  }
  void TearDown() override { set_status_sink(nullptr); }
  // The script is built before the question opens, so its steps run while the question is waiting.
  // Every question here is a file question over "*.net". A null answer becomes "(null)", so
  // answers compare as strings.
  std::string ask(const char *initial, std::vector<ModalScript::Step> steps, bool auto_accept = false) {
    ModalScript script(std::move(steps));
    const char *a =
        ui->query->ask(ui->win(), "Open File: ", Query::file_mode, "*.net", initial, auto_accept, false);
    return a ? a : "(null)";
  }
  // Copies the listed names in the order the list holds them.
  std::vector<std::string> names() const {
    std::vector<std::string> n;
    for (const FileEntry &e : ui->query->entries) n.push_back(e.name);
    return n;
  }
  std::string shown() const { return ui->query->input->value(); }

  QueryFolder folder;
  std::unique_ptr<QueryWindow> ui;
};

TEST_F(QueryHostile, FoldersThatCannotBeReadLeaveTheAnswerAndSayWhy) {
  folder.file("notes.txt");
  folder.file("a.net");
  folder.file("b.net");
  folder.make_dialog_directory();
  Fl_Window *w = ui->win();
  // Typing "n" completes to notes.txt, the only name starting with n. Typing on to "notes.txt/"
  // asks for a listing inside a plain file. That fails with "Not a directory", and the list keeps
  // the names it had.
  EXPECT_EQ(ask(nullptr, {[&] { EXPECT_EQ(names().size(), 4u); }, script::type(w, "n"),
                          [&] { EXPECT_EQ(shown(), "notes.txt"); }, script::type(w, "otes.txt/"),
                          [&] {
                            EXPECT_EQ(shown(), "notes.txt/");
                            EXPECT_EQ(names(), (std::vector<std::string>{"notes.txt"}));  // as it was
                            ASSERT_FALSE(messages.empty());
                            EXPECT_EQ(messages.back().rfind("Cannot read folder (Not a directory) /", 0), 0u)
                                << messages.back();
                          },
                          script::enter(w)}),
            "notes.txt/");
  // This part is skipped when the test runs as root.
  if (geteuid() != 0) {  // permissions do not stop the superuser
    folder.folder("locked");
    // With no permissions, listing "locked" fails with "Permission denied", yet the typed answer
    // still comes back unchanged.
    std::filesystem::permissions(folder.path("locked"), std::filesystem::perms::none);
    messages.clear();
    EXPECT_EQ(ask(nullptr, {script::type(w, "locked/x"), script::enter(w)}), "locked/x");
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find("Permission denied"), std::string::npos);
    std::filesystem::permissions(folder.path("locked"), std::filesystem::perms::owner_all);
  }
}

TEST_F(QueryHostile, PathsOfFiveThousandBytes) {
  folder.file("a.net");
  folder.make_dialog_directory();
  std::string deep;
  while (deep.size() < 5000) deep += "a_long_folder_name/";
  Fl_Window *w = ui->win();
  const std::string answer =
      ask(deep.c_str(), {script::type(w, "y"),
                         [&] {
                           EXPECT_EQ(shown(), deep + "y");
                           ASSERT_FALSE(messages.empty());
                           EXPECT_NE(messages.back().find("File name too long"), std::string::npos);
                           // The error message is kept under 128 bytes, although the path in it is
                           // over five thousand.
                           EXPECT_LE(messages.back().size(), 127u);
                         },
                         script::enter(w)});
  EXPECT_EQ(answer, deep + "y");

  // A dialog directory too long to read: the question still takes a typed name.
  remember_directory((folder.root() + "/" + deep + "x").c_str());
  messages.clear();
  // The typed name is answered even though the dialog directory could not be read and b.net does
  // not exist.
  EXPECT_EQ(ask(nullptr, {script::type(w, "b.net"), script::enter(w)}), "b.net");
  EXPECT_FALSE(messages.empty());
}

TEST_F(QueryHostile, NamesWithNewlinesAndHighBytes) {
  const std::vector<std::string> odd = {"line\nbreak.net", "\xe9t\xe9.net", "\xff\xfe.xml", "plain.net",
                                        "with space.net"};
  for (const std::string &n : odd) folder.file(n);
  folder.make_dialog_directory();
  Fl_Window *w = ui->win();
  EXPECT_EQ(ask(nullptr, {[&] {
                            // ".." comes first, then the names in byte order, with the high bytes
                            // after every ASCII name.
                            EXPECT_EQ(names(), (std::vector<std::string>{"..", "line\nbreak.net", "plain.net",
                                                                         "with space.net", "\xe9t\xe9.net",
                                                                         "\xff\xfe.xml"}));
                            // The typed high byte matches only one name, so the field completes to
                            // that whole name.
                            EXPECT_FALSE(draw_offscreen(w).empty());  // drawn without harm
                          },
                          script::key(w, 0xe9, "\xe9"), [&] { EXPECT_EQ(shown(), "\xe9t\xe9.net"); },
                          script::enter(w)}),
            "\xe9t\xe9.net");
  // Picked with the pointer, the newline stays in the name.
  EXPECT_EQ(ask(nullptr, {[&] {
                  int x, y;
                  // Entry 1 is the name with the newline, because ".." holds entry 0. The click
                  // lands a few pixels inside its box, and with auto_accept the click alone ends
                  // the question.
                  ui->list->entry_origin(1, x, y);
                  gui::click(w, x + 2, y + 6);
                }},
                true),
            "line\nbreak.net");
}

TEST_F(QueryHostile, SevenHundredMatchesListTheFirst512Found) {
  folder.folder("many");
  // 699 keepNNN names plus kx.net make 700 names starting with k; other.net does not match.
  for (int i = 0; i < 699; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "many/keep%03d.net", i);
    folder.file(name);
  }
  folder.file("many/kx.net");
  folder.file("many/other.net");
  remember_directory(folder.path("many/x").c_str());
  std::vector<std::string> found;
  // Builds the expected list: the first 512 names starting with k in the order the directory
  // yields them, then sorted as the list shows them.
  platform::for_each_entry(folder.path("many"), [&](const char *n) {
    if (n[0] == 'k' && found.size() < 512) found.push_back(n);
  });
  std::sort(found.begin(), found.end());
  Fl_Window *w = ui->win();
  EXPECT_EQ(ask(nullptr, {script::type(w, "k"),
                          [&] {
                            EXPECT_EQ(names(), found);
                            // Every match shortens the shared prefix, also those past the 512 listed.
                            EXPECT_EQ(shown(), "k");
                            EXPECT_TRUE(ui->list->visible());
                            EXPECT_FALSE(draw_offscreen(w).empty());
                          },
                          script::ctrl_g(w)}),
            "(null)");
}

TEST_F(QueryHostile, FolderOfTwentyThousandFiles) {
  folder.folder("big");
  for (int i = 0; i < 20000; ++i) {
    char name[32];
    // Every third file (i % 3 == 0) ends in .dat; the rest end in .net.
    std::snprintf(name, sizeof name, "big/file_%05d.%s", i, i % 3 ? "net" : "dat");
    std::FILE *f = std::fopen(folder.path(name).c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  std::string prefix;
  // The listing stops at 512 entries, however many files the folder holds.
  EXPECT_EQ(ui->query->list_directory(folder.path("big"), prefix), 512);
  EXPECT_EQ(prefix, "");  // ".." is listed too
  prefix = "file_1999";
  // Only file_19990 to file_19999 start with "file_1999", so 10 match. The prefix stays as typed
  // because those names differ in the next character.
  EXPECT_EQ(ui->query->list_directory(folder.path("big"), prefix), 10);
  EXPECT_EQ(prefix, "file_1999");
  prefix = "file_19999";
  // Only file_19999.net matches (19999 % 3 is 1, so it ends in .net). The prefix grows to the
  // whole name, and the single entry is that file, with no "..".
  EXPECT_EQ(ui->query->list_directory(folder.path("big"), prefix), 1);
  EXPECT_EQ(prefix, "file_19999.net");
  EXPECT_EQ(ui->query->entries[0].kind, FileEntry::matching_file);
}

}  // namespace
