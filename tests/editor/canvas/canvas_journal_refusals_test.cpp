// Changes on a canvas whose journal cannot take their record, in the real main window: the journal
// could not be made at all (a profile folder where no file can be created), or it stops taking records
// after a few (a full disk). Each change is refused with its message, nothing of it is ever shown, and
// the network stays exactly as it was, its place on the canvas included.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "commands_support.h"
#include "document/line.h"
#include "document/network.h"
#include "document/network_file.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor/dialogs/paths.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor/shell/tool_bar.h"
#include "editor_fixture.h"
#include "harness.h"
#include "keys_support.h"
#include "network_files.h"

namespace {

using commands::native_text;

const char kRefused[] = "The undo journal cannot be written: the change is refused.";
const char kPasted[] = "[N1 0 2 0 0\n[S1 0 20 20 0 7 9{P}-]\n]\n";

void (*const kToolBar[])(Fl_Widget *, void *) = {
    new_protein_cb,           new_molecule_cb,        new_gene_cb,
    new_receptor_cb,          new_complex_cb,         new_reaction_cb,
    new_round_compartment_cb, new_oval_compartment_cb};
const char *const kToolBarNames[] = {"new protein",           "new molecule",        "new gene",
                                     "new receptor",          "new complex",         "new reaction",
                                     "new round compartment", "new oval compartment"};

struct RefusalCase {
  std::string name;
  // Only where the journal held a network: what the change needs first (a selected reaction, a text
  // cursor in a label), done while records are still taken.
  std::function<void(BioNetwork *)> prepare;
  std::function<void(gui::EditorSession &, BioNetwork *)> act;
  std::string chosen;     // the file the chooser answers, when the change asks for one
  bool new_tab = false;   // the change goes to a tab of its own, which must stay empty
  bool reported = false;  // the command says in a box of its own that the file was not loaded
};

void text_cursor_in(BioNetwork *c, const char *label_text) {
  Node *node = keys_test::node_named(*c->network, label_text);
  ASSERT_NE(node, nullptr);
  auto *label = static_cast<Line *>(node->label.get());
  label->set_cursor(label->child(0));
  c->selection = {label->child(0)};
  c->edited_line = label;
}

std::vector<RefusalCase> refusal_cases(const std::string &other_file) {
  std::vector<RefusalCase> all;
  for (std::size_t i = 0; i < sizeof kToolBar / sizeof kToolBar[0]; ++i) {
    auto callback = kToolBar[i];
    all.push_back(
        {kToolBarNames[i], nullptr,
         [callback](gui::EditorSession &e, BioNetwork *) { callback(nullptr, &e.record()->current_slot); },
         ""});
  }
  all.push_back(
      {"paste of nodes", nullptr, [](gui::EditorSession &, BioNetwork *c) { c->paste_text(kPasted); }, ""});
  all.push_back({"Open", nullptr,
                 [](gui::EditorSession &e, BioNetwork *) { commands::pick(e, commands::kOpen); }, other_file,
                 false, true});
  all.push_back({"Load", nullptr,
                 [](gui::EditorSession &e, BioNetwork *) { commands::pick(e, commands::kLoad); }, other_file,
                 true});
  all.push_back({"Insert", nullptr,
                 [](gui::EditorSession &e, BioNetwork *) { commands::pick(e, commands::kInsertFile); },
                 other_file});
  return all;
}

std::vector<RefusalCase> cases_on_a_network() {
  auto select_reaction = [](BioNetwork *c) {
    keys_test::select(*c, {keys_test::arc_named(*c->network, "A>B")});
    ASSERT_TRUE(c->journal_selection());
  };
  return {
      {"add substrate", select_reaction,
       [](gui::EditorSession &e, BioNetwork *) { add_substrate_cb(nullptr, &e.record()->current_slot); }, ""},
      {"add product", select_reaction,
       [](gui::EditorSession &e, BioNetwork *) { add_product_cb(nullptr, &e.record()->current_slot); }, ""},
      {"typed label change", [](BioNetwork *c) { text_cursor_in(c, "A"); },
       [](gui::EditorSession &, BioNetwork *c) { keys_test::press(*c, 'x', "x", 0); }, ""},
      {"paste into a label", [](BioNetwork *c) { text_cursor_in(c, "B"); },
       [](gui::EditorSession &, BioNetwork *c) { c->paste_text("zz"); }, ""},
  };
}

// The native text of a new tab's empty canvas once shown. Known before the session of a test starts:
// a session of its own would take the menu over.
std::string empty_text() {
  static const std::string text = [] {
    gui::EditorSession fresh;
    commands::settle(fresh.canvas());
    return native_text(fresh.canvas());
  }();
  return text;
}

bool holds_nodes(const std::string &text) { return text.find("[S") != std::string::npos; }

// Runs the change while disk (when given) refuses to grow files, answers its questions and its message,
// and checks what the canvas showed under the message and holds afterwards.
void expect_refused(gui::EditorSession &editor, const RefusalCase &c, std::uint64_t disk) {
  SCOPED_TRACE(c.name);
  MainWindow *r = editor.record();
  BioNetwork *canvas = editor.canvas();
  commands::settle(canvas);
  const std::string before = native_text(canvas);
  const std::uint8_t modified = canvas->document().modified();
  const int tabs = r->tab_bar->tab_count();
  std::vector<gui::ModalScript::Step> steps;
  if (c.name == "Open" && canvas->document().modified()) steps.push_back(gui::ModalScript::press("OK"));
  if (!c.chosen.empty()) steps.push_back(commands::choose_file(c.chosen));
  std::string shown;
  steps.push_back([&](Fl_Window *w) {
    BioNetwork *now = editor.canvas();
    now->redraw();
    Fl::flush();
    shown = native_text(now);
    gui::ModalScript::press("Close")(w);
  });
  if (c.reported) steps.push_back(gui::ModalScript::press("Close"));
  std::vector<std::string> texts;
  {
    gui::ModalScript answers(steps);
    std::unique_ptr<canvas_test::FullDisk> full;
    if (disk) full = std::make_unique<canvas_test::FullDisk>(disk);
    c.act(editor, canvas);
    EXPECT_EQ(answers.handled(), static_cast<int>(steps.size()));
    texts = answers.texts();
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), kRefused), texts.end());
  if (c.new_tab) {
    // The new tab keeps its empty canvas; the tab it came from is untouched.
    EXPECT_EQ(r->tab_bar->tab_count(), tabs + 1);
    EXPECT_FALSE(holds_nodes(shown)) << shown;
    commands::settle(editor.canvas());
    EXPECT_EQ(native_text(editor.canvas()), empty_text());
    EXPECT_TRUE(editor.canvas()->document().file_name().empty());
    EXPECT_EQ(native_text(canvas), before);
    r->tab_bar->tab(0)->select();
    ASSERT_EQ(editor.canvas(), canvas);
    return;
  }
  EXPECT_EQ(shown, before) << "shown under the message";
  commands::settle(canvas);
  EXPECT_EQ(native_text(canvas), before);
  EXPECT_EQ(canvas->document().modified(), modified);
  const std::string title = editor.window()->label();
  EXPECT_EQ(!title.empty() && title.back() == '*', modified != 0) << title;
  EXPECT_EQ(canvas->edited_line, nullptr);
}

class JournalRefusals : public ::testing::Test {
 protected:
  void SetUp() override {
    Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
    empty_text();
    Network sample;
    canvas_test::build_sample(sample);
    sample_ = files_.path() + "/sample.net";
    ASSERT_TRUE(save_native_file(sample, sample_));
    other_ = files_.network("other.net", "O");
  }

  gui::TempFolder files_;
  std::string sample_, other_;
};

TEST_F(JournalRefusals, AJournalThatCannotBeMadeRefusesEveryChange) {
  canvas_test::WorkFolder folder;
  const std::string locked = canvas_test::unwritable_folder(folder);
  {
    gui::EditorSession editor({}, std::string(), locked);
    MainWindow *r = editor.record();
    r->smart_dialog = 0;
    BioNetwork *c = editor.canvas();
    ASSERT_FALSE(c->document().journal().is_open());
    // Scrolled away from where a new canvas stands: the refusals keep the view too.
    c->network->x = 157;
    c->network->y = 93;
    remember_directory((files_.path() + "/x").c_str());
    for (const RefusalCase &one : refusal_cases(other_)) expect_refused(editor, one, 0);
  }
  if (geteuid() != 0) rmdir(locked.c_str());
}

TEST_F(JournalRefusals, AFileOnTheCommandLineIsNotLoadedWithoutAJournal) {
  canvas_test::WorkFolder folder;
  const std::string locked = canvas_test::unwritable_folder(folder);
  const std::string empty = empty_text();
  std::vector<std::string> texts;
  {
    gui::ModalScript answers({gui::ModalScript::press("Close")});
    gui::EditorSession editor({sample_}, std::string(), locked);
    texts = answers.texts();
    BioNetwork *c = editor.canvas();
    commands::settle(c);
    EXPECT_EQ(native_text(c), empty);
    EXPECT_TRUE(c->document().file_name().empty());
    EXPECT_STREQ(editor.window()->label(), "Viridane");
    EXPECT_EQ(status_text(), "Cannot load " + sample_);
  }
  EXPECT_NE(std::find(texts.begin(), texts.end(), kRefused), texts.end());
  if (geteuid() != 0) rmdir(locked.c_str());
}

TEST_F(JournalRefusals, AJournalThatStopsTakingRecordsRefusesEveryChange) {
  gui::EditorSession editor({sample_});
  MainWindow *r = editor.record();
  r->smart_dialog = 0;
  BioNetwork *c = editor.canvas();
  ASSERT_TRUE(c->document().journal().is_open());
  commands::settle(c);
  // A few records taken: the load, a selection, a recolouring.
  keys_test::select(*c, {keys_test::node_named(*c->network, "S")});
  ASSERT_TRUE(c->journal_selection());
  c->apply_colour(keys_test::node_named(*c->network, "S"), 3);
  ASSERT_GT(c->document().journal().end(), 0u);
  remember_directory((files_.path() + "/x").c_str());
  std::vector<RefusalCase> all = refusal_cases(other_);
  for (const RefusalCase &one : cases_on_a_network()) all.push_back(one);
  for (const RefusalCase &one : all) {
    if (one.prepare) one.prepare(c);
    // Not one byte more: neither this journal nor a new tab's takes a record.
    expect_refused(editor, one, 1);
    ASSERT_EQ(editor.canvas(), c);
  }
  // Records are taken again once there is room.
  c->paste_text(kPasted);
  EXPECT_EQ(keys_test::node_named(*c->network, "P") != nullptr, true);
}

}  // namespace
