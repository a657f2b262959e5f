// The Edit menu's commands through the real menu bar: each change undoes to the network as it was,
// byte for byte, and redoes to the changed one; cut leaves the clipboard alone, copy fills it.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>

#include <functional>
#include <string>

#include "commands_support.h"
#include "document/arque.h"
#include "document/network.h"
#include "document/node.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "network_files.h"

namespace {

using commands::native_text;
using commands::pick;

// The clipboard's plain text, as a paste delivers it to a widget.
class PasteReceiver : public Fl_Box {
 public:
  PasteReceiver() : Fl_Box(0, 0, 1, 1) {}
  int handle(int event) override {
    if (event == FL_PASTE) {
      text.assign(Fl::event_text(), static_cast<std::size_t>(Fl::event_length()));
      return 1;
    }
    return Fl_Box::handle(event);
  }
  std::string text;
};

std::string clipboard() {
  PasteReceiver receiver;
  receiver.text = "(nothing pasted)";
  Fl::paste(receiver, 1, Fl::clipboard_plain_text);
  return receiver.text;
}

void select_nodes(BioNetwork *c, std::initializer_list<int> indexes) {
  for (int i : indexes) {
    Node *n = c->network->nodes()[static_cast<std::size_t>(i)];
    n->set_selected(true);
    c->selection.push_back(n);
  }
  if (c->selection_callback) c->selection_callback(c, c->selection_count());
}

TEST(EditCommands, EachChangeUndoesAndRedoesByteForByte) {
  gui::TempFolder files;
  const std::string model = files.write("model.ssa", commands::kModel);
  const struct {
    const char *name;
    int position;
    std::function<void(BioNetwork *)> before;  // what the user did first
  } cases[] = {
      {"colour reactants", commands::kColourReactants, [](BioNetwork *) {}},
      {"fog", commands::kFog, [](BioNetwork *c) { select_nodes(c, {0}); }},
      {"share clones", commands::kShareClones,
       [](BioNetwork *c) {
         // Two species of one name: shared once the command has run.
         c->network->nodes()[1]->label.reset(c->network->nodes()[0]->label->clone(c->network->nodes()[1]));
       }},
      {"align", commands::kAlignNodes, [](BioNetwork *c) { c->network->nodes()[0]->y += 37; }},
      {"duplicate", commands::kDuplicate,
       [](BioNetwork *c) {
         select_nodes(c, {0, 1});
       }},
      {"cut", commands::kCut, [](BioNetwork *c) { select_nodes(c, {1}); }},
  };
  // One editor for the table; each case starts from the model loaded afresh, which replaces the
  // network, its journal, the selection and the modified flag.
  gui::EditorSession editor({model});
  BioNetwork *c = editor.canvas();
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    ASSERT_TRUE(c->open_file(model.c_str()));
    ASSERT_EQ(c->document().modified(), 0);
    ASSERT_EQ(c->selection_count(), 0);
    commands::settle(c);
    k.before(c);
    // The user's own edits before the command are journalled as every edit is.
    c->network->set_layout_dirty();
    c->network->draw(0, 0, false);
    c->journal_snapshot();
    commands::settle(c);
    const std::string before = native_text(c);
    // Compared as the user sees them: after the repaint that follows each command.
    pick(editor, k.position);
    gui::pump();
    const std::string after = native_text(c);
    EXPECT_NE(after, before);
    EXPECT_EQ(c->document().modified(), 1);
    pick(editor, commands::kUndo);
    gui::pump();
    EXPECT_EQ(native_text(c), before);
    pick(editor, commands::kRedo);
    gui::pump();
    EXPECT_EQ(native_text(c), after);
  }
}

TEST(EditCommands, UnfogGivesTheColoursBack) {
  gui::TempFolder files;
  gui::EditorSession editor({files.write("model.ssa", commands::kModel)});
  BioNetwork *c = editor.canvas();
  select_nodes(c, {0});
  commands::settle(c);
  const std::string before = native_text(c);
  pick(editor, commands::kFog);
  EXPECT_EQ(c->network->nodes()[0]->foggy, 1);
  pick(editor, commands::kUnfog);
  EXPECT_EQ(c->network->nodes()[0]->foggy, 0);
  EXPECT_EQ(native_text(c), before);
  // Unfogging what is not fogged changes nothing.
  ASSERT_TRUE(c->save_file(c->document().file_name().c_str()));
  pick(editor, commands::kUnfog);
  EXPECT_EQ(c->document().modified(), 0);
}

TEST(EditCommands, SelectAllMakesCutCopyAndDuplicateAvailable) {
  gui::TempFolder files;
  gui::EditorSession editor({files.write("three.net", commands::species_network({"A", "B", "C"}))});
  BioNetwork *c = editor.canvas();
  for (int p : {commands::kCut, commands::kCopy, commands::kDuplicate}) EXPECT_FALSE(menu_table[p].active());
  pick(editor, commands::kSelectAll);
  EXPECT_EQ(c->selection_count(), 3);
  for (Node *n : c->network->nodes()) EXPECT_EQ(n->selected, 1);
  for (int p : {commands::kCut, commands::kCopy, commands::kDuplicate}) EXPECT_TRUE(menu_table[p].active());
  // Selecting is not a change of the network.
  EXPECT_EQ(c->document().modified(), 0);
}

TEST(EditCommands, CutNeverChangesTheClipboardAndCopyFillsIt) {
  gui::ClipboardLock lock;
  gui::TempFolder files;
  gui::EditorSession editor({files.write("three.net", commands::species_network({"A", "B", "C"}))});
  BioNetwork *c = editor.canvas();
  const char kept[] = "text the user copied elsewhere";
  Fl::copy(kept, static_cast<int>(sizeof kept - 1), 1, Fl::clipboard_plain_text);
  select_nodes(c, {0});
  pick(editor, commands::kCut);
  EXPECT_EQ(c->network->node_count(), 2);
  EXPECT_EQ(clipboard(), kept);

  select_nodes(c, {0, 1});
  pick(editor, commands::kCopy);
  const std::string copied = clipboard();
  EXPECT_EQ(copied.compare(0, 2, "[N"), 0) << copied;
  EXPECT_NE(copied.find("{B}"), std::string::npos) << copied;
  EXPECT_NE(copied.find("{C}"), std::string::npos) << copied;
  EXPECT_EQ(copied.back(), '\n');
  // Copying is not a change.
  pick(editor, commands::kUndo);
  EXPECT_EQ(c->network->node_count(), 3);
}

TEST(EditCommands, CopyOfArcsAlonePutsAnEmptyText) {
  gui::ClipboardLock lock;
  gui::TempFolder files;
  gui::EditorSession editor({files.write("model.ssa", commands::kModel)});
  BioNetwork *c = editor.canvas();
  Arque *arc = nullptr;
  for (Node *n : c->network->nodes())
    if (!arc && n->arc_count() > 0) arc = n->arcs()[0];
  ASSERT_NE(arc, nullptr);
  arc->set_selected(true);
  c->selection = {arc};
  c->selection_callback(c, 1);
  Fl::copy("before", 6, 1, Fl::clipboard_plain_text);
  pick(editor, commands::kCopy);
  EXPECT_EQ(clipboard(), "");
}

}  // namespace
