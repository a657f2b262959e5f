// Keys, pop-up choices, element and creation commands on a canvas whose undo journal cannot be
// written: each change is refused with the journal's message and the network goes back to what the
// journal holds, and no command goes on with elements that the refusal took away.
#include <FL/Enumerations.H>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/arc_geometry.h"
#include "document/line.h"
#include "editor/commands/menu_table.h"
#include "harness.h"
#include "keys_support.h"

using canvas_test::CanvasWindow;
using canvas_test::StatusLog;
using canvas_test::WorkFolder;
using keys_test::press;

namespace {

// Each case runs in a working directory where no file can be made, so the canvas's journal stays
// closed and every change has to be refused. Each case gets a fresh window and sample network,
// then expects the refusal message, an empty network, an unmodified document and no field or line
// left in use.
TEST(KeysRefused, EveryChangeIsRefusedWhenTheJournalCannotBeWritten) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  // A folder where no file can be made, whoever runs the test.
  const std::string locked = canvas_test::unwritable_folder(folder);
  // The canvases are made only after this chdir, so their journals are looked for in the locked
  // folder.
  ASSERT_EQ(chdir(locked.c_str()), 0);
  // The guards switch on the Emacs key state and the display of kinetics for all the cases,
  // including the key presses and the reaction-label cases.
  const test_support::FlagGuard state(emacs_state, 1);
  const test_support::FlagGuard kinetics(show_kinetics, 1);
  // Each case is a name for the trace and one action, given the canvas and the network it shows.
  struct Case {
    const char *name;
    std::function<void(BioNetwork &, Network &)> act;
  };
  // Selects every node both ways: in the canvas's selection list and on the node's own flag.
  auto select_all_nodes = [](BioNetwork &c, Network &net) {
    for (Node *n : net.nodes()) {
      c.selection.push_back(n);
      n->set_selected(true);
    }
  };
  const std::vector<Case> cases = {
      {"colour of three",
       [&](BioNetwork &c, Network &net) {
         select_all_nodes(c, net);
         // Colour and type are applied through the first node while all nodes are selected, so the
         // change would reach every selected node.
         c.apply_colour(net.nodes().front(), 1);
       }},
      {"type of three",
       [&](BioNetwork &c, Network &net) {
         select_all_nodes(c, net);
         c.apply_type(net.nodes().front(), 0);
       }},
      {"reaction made reversible",
       [](BioNetwork &c, Network &net) { c.apply_type(keys_test::arc_named(net, "A>B"), 0x111); }},
      {"fog",
       [&](BioNetwork &c, Network &net) {
         select_all_nodes(c, net);
         c.fog_selection(1);
       }},
      {"align", [](BioNetwork &c, Network &) { c.align_nodes(); }},
      {"colour reactants", [](BioNetwork &c, Network &) { c.colour_reactants(1, 2, 3); }},
      {"delete key",
       [](BioNetwork &c, Network &net) {
         keys_test::select(c, {net.nodes().front()});
         // "\x7f" is the text the Delete key carries; the next case deletes two selected nodes at
         // once.
         press(c, FL_Delete, "\x7f", 0);
       }},
      {"delete two",
       [](BioNetwork &c, Network &net) {
         keys_test::select(c, {net.nodes()[0], net.nodes()[1]});
         press(c, FL_Delete, "\x7f", 0);
       }},
      {"arrows",
       [&](BioNetwork &c, Network &net) {
         select_all_nodes(c, net);
         press(c, FL_Down, "", 0);
       }},
      {"typing",
       [](BioNetwork &c, Network &net) {
         // The label's cursor is put on its first child, that child is selected and the label is
         // marked as edited, so the two presses go in as typed text.
         auto *label = static_cast<Line *>(net.nodes().front()->label.get());
         label->set_cursor(label->child(0));
         c.selection = {label->child(0)};
         c.edited_line = label;
         press(c, 'x', "x", 0);
         press(c, 'y', "y", 0);
       }},
      {"field moved",
       [](BioNetwork &c, Network &net) {
         Arque *reaction = keys_test::arc_named(net, "A>B");
         // With kinetics hidden, the reaction's label is made the current field, and the Right or
         // Delete key then acts inside that field.
         reaction->show_kinetics(false);
         c.current_field = static_cast<Line *>(reaction->label.get());
         press(c, FL_Right, "", 0);
       }},
      {"field deleted",
       [](BioNetwork &c, Network &net) {
         Arque *reaction = keys_test::arc_named(net, "A>B");
         reaction->show_kinetics(false);
         c.current_field = static_cast<Line *>(reaction->label.get());
         press(c, FL_Delete, "\x7f", 0);
       }},
      {"new reaction", [](BioNetwork &c, Network &) { c.new_reaction("s", "p", "E"); }},
      {"new complex", [](BioNetwork &c, Network &) { c.new_complex("A", "B"); }},
      {"new node", [](BioNetwork &c, Network &) { c.new_node("n", 9, 67, 0); }},
      {"add substrate",
       [](BioNetwork &c, Network &net) {
         keys_test::select(c, {keys_test::arc_named(net, "A>B")});
         c.add_reaction_end("sub", 0x200);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    StatusLog log;
    CanvasWindow window;
    BioNetwork &canvas = window.canvas();
    // The journal must be closed before anything is built, or the refusal would not be what the
    // case tests.
    ASSERT_FALSE(canvas.document().journal().is_open());
    canvas_test::build_sample(*canvas.network);
    // The journal holds nothing, so going back to it must leave no nodes, whatever the action
    // added or deleted.
    c.act(canvas, *canvas.network);
    EXPECT_TRUE(log.contains("The undo journal cannot be written: the change is refused.")) << c.name;
    // Back to what the journal holds: nothing.
    EXPECT_EQ(canvas.network->node_count(), 0);
    EXPECT_EQ(canvas.document().modified(), 0);
    // Both pointers must be cleared, so no later key works on a label that the refusal took away.
    EXPECT_EQ(canvas.current_field, nullptr);
    EXPECT_EQ(canvas.edited_line, nullptr);
  }
  // Leaves the locked folder, so it is no longer the working directory when it is removed.
  ASSERT_EQ(chdir(folder.path().c_str()), 0);
  if (geteuid() != 0) rmdir(locked.c_str());
}

}  // namespace
