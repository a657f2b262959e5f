// Names typed on the dialog line in file mode come back as typed: the completion only offers the rest
// of a name, selected, and Enter takes what the field shows.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/dialogs/text_input.h"
#include "query_folder.h"
#include "query_script.h"
#include "query_window.h"

namespace {

// Keys: "\r" Enter, "\b" Backspace, any other text typed one key per character. "@" in a key or an
// answer stands for the scratch folder's absolute path.
struct TypedCase {
  const char *what;
  bool empty_folder;  // the dialog directory holds nothing at all
  bool auto_accept;
  std::vector<std::string> keys;
  std::string answer;
};

std::string with_root(std::string text, const std::string &root) {
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, root);
  return text;
}

class QueryTypedNames : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::open_display());
    ui = std::make_unique<QueryWindow>();
    for (const char *f : {"model.net", "mini.xml", "abc.net", "abd.net"}) full.file(f);
    full.folder("sub");
    full.file("sub/inner.net");
    full.folder("only");
    full.file("only/single.net");
    full.folder("w");  // empty
  }
  std::string ask(std::vector<ModalScript::Step> steps, bool auto_accept, const char *initial = nullptr) {
    ModalScript script(std::move(steps));
    const char *a = ui->query->ask(ui->win(), "Save as: ", Query::file_mode, "*.net *.xml", initial,
                                   auto_accept, false);
    return a ? a : "(null)";
  }
  std::string shown() const { return ui->query->input->value(); }

  QueryFolder full, empty;
  std::unique_ptr<QueryWindow> ui;
};

TEST_F(QueryTypedNames, AnswerIsWhatWasTypedOrTheCompletionAccepted) {
  const TypedCase cases[] = {
      {"a new name sharing its start with a file", false, false, {"model2.net", "\r"}, "model2.net"},
      {"an absolute path typed in full", false, false, {"@/sub/new.net", "\r"}, "@/sub/new.net"},
      {"an absolute path of an existing file", false, false, {"@/sub/inner.net", "\r"}, "@/sub/inner.net"},
      {"a unique prefix, then Enter", false, false, {"mo", "\r"}, "model.net"},
      {"typed through the whole offer", false, false, {"model", "\r"}, "model.net"},
      {"a key that differs from the offer", false, false, {"ax", "\r"}, "ax"},
      {"a unique prefix with auto-accept", false, true, {"mo"}, "@/model.net"},
      {"through a folder with auto-accept", false, true, {"only/s"}, "@/only/single.net"},
      {"Backspace takes the offer away", false, false, {"mo", "\b", "\r"}, "mo"},
      {"Backspace then the typed text", false, false, {"mo", "\b", "\b", "\r"}, "m"},
      {"an empty folder inside", false, false, {"./w/t1.net", "\r"}, "./w/t1.net"},
      {"a dot in an empty folder", true, false, {"./t1.net", "\r"}, "./t1.net"},
      {"a name in an empty folder", true, false, {"t1.net", "\r"}, "t1.net"},
      {"the parent folder typed", true, false, {"../", "\r"}, "../"},
  };
  Fl_Window *w = ui->win();
  for (const TypedCase &c : cases) {
    SCOPED_TRACE(c.what);
    (c.empty_folder ? empty : full).make_dialog_directory();
    std::vector<ModalScript::Step> steps;
    for (const std::string &k : c.keys) {
      if (k == "\r")
        steps.push_back(script::enter(w));
      else if (k == "\b")
        steps.push_back(script::backspace(w));
      else
        steps.push_back(script::type(w, with_root(k, full.root())));
    }
    EXPECT_EQ(ask(std::move(steps), c.auto_accept), with_root(c.answer, full.root()));
  }
}

TEST_F(QueryTypedNames, TheOfferIsSelectedAfterTheTypedText) {
  full.make_dialog_directory();
  Fl_Window *w = ui->win();
  TextInput *in = ui->query->input;
  EXPECT_EQ(ask({script::type(w, "mo"),
                 [&] {
                   EXPECT_EQ(shown(), "model.net");
                   EXPECT_EQ(in->position(), 2);
                   EXPECT_EQ(in->mark(), 9);
                   EXPECT_FALSE(ui->list->visible());
                 },
                 script::type(w, "d"),  // the next offered character: typed on through the offer
                 [&] {
                   EXPECT_EQ(shown(), "model.net");
                   EXPECT_EQ(in->position(), 3);
                   EXPECT_EQ(in->mark(), 9);
                 },
                 script::type(w, "x"),
                 [&] {
                   EXPECT_EQ(shown(), "modx");
                   EXPECT_EQ(in->position(), in->mark());
                 },
                 script::ctrl_g(w)},
                false),
            "(null)");
  // Two names share "ab": the shared part is offered and both are listed.
  EXPECT_EQ(ask({script::type(w, "a"),
                 [&] {
                   EXPECT_EQ(shown(), "ab");
                   EXPECT_EQ(in->position(), 1);
                   EXPECT_EQ(in->mark(), 2);
                   EXPECT_TRUE(ui->list->visible());
                 },
                 script::ctrl_g(w)},
                false),
            "(null)");
  // A unique folder with auto-accept: its name and separator are offered and its content listed.
  EXPECT_EQ(ask({script::type(w, "o"),
                 [&] {
                   EXPECT_EQ(shown(), "only/");
                   EXPECT_EQ(in->position(), 1);
                   EXPECT_EQ(in->mark(), 5);
                   ASSERT_EQ(ui->query->entries.size(), 2u);
                   EXPECT_EQ(ui->query->entries[1].name, "single.net");
                 },
                 script::enter(w)},
                true),
            "only/");
  // In an empty folder ".." is listed alone but never offered.
  empty.make_dialog_directory();
  EXPECT_EQ(ask({[&] { EXPECT_EQ(shown(), ""); }, script::type(w, "."),
                 [&] {
                   EXPECT_EQ(shown(), "..");  // a typed dot may still be completed to the parent
                   EXPECT_EQ(in->position(), 1);
                 },
                 script::type(w, "/"),
                 [&] {
                   EXPECT_EQ(shown(), "./");
                   EXPECT_EQ(in->position(), in->mark());
                 },
                 script::ctrl_g(w)},
                false),
            "(null)");
}

TEST_F(QueryTypedNames, AnOfferedNameIsNotLengthenedIntoAnotherFile) {
  full.file("out.svg.old");
  full.make_dialog_directory();
  Fl_Window *w = ui->win();
  EXPECT_EQ(ask({[&] { EXPECT_EQ(shown(), "out.svg"); }, script::enter(w)}, false, "out.svg"), "out.svg");
}

}  // namespace
