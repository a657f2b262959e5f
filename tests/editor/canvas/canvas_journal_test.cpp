// The undo journal: random edit sequences undone and redone byte for byte, the record layouts, the
// modified state against the last save, numbered journals shared by no two canvases or processes,
// and journals that cannot be written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/line.h"
#include "document/network.h"
#include "document/network_file.h"
#include "harness.h"

using canvas_test::CanvasWindow;
using canvas_test::content_text;
using canvas_test::native_text;
using canvas_test::StatusLog;
using canvas_test::WorkFolder;

namespace {

// Where each selected element stands in the network's tables, which survive a reload unlike the
// element objects: the selection as the journal must give it back.
std::vector<std::string> selection_places(BioNetwork &canvas) {
  // Each selected element gets its table position, "C" plus the compartment index, "N" plus the
  // node index, or "A" plus the node index, a dot and the arc index. The selection's order is
  // kept, so two selections holding the same elements in a different order compare unequal.
  std::vector<std::string> places;
  Network &net = *canvas.network;
  for (Char *element : canvas.selection) {
    // An element found in no table keeps "?", which still shows up as a mismatch when the two
    // states are compared.
    std::string place = "?";
    for (int i = 0; i < net.comp_count(); ++i)
      if (net.compartments()[static_cast<std::size_t>(i)] == element) place = "C" + std::to_string(i);
    for (int i = 0; i < net.node_count(); ++i) {
      Node *node = net.nodes()[static_cast<std::size_t>(i)];
      if (node == element) place = "N" + std::to_string(i);
      // Arcs are looked up under the node whose arc list holds them, so the first arc of node 2
      // reads "A2.0".
      for (int j = 0; j < node->arc_count(); ++j)
        if (node->arcs()[static_cast<std::size_t>(j)] == element)
          place = "A" + std::to_string(i) + "." + std::to_string(j);
    }
    places.push_back(place);
  }
  return places;
}

using canvas_test::JournalRecord;
using canvas_test::u32_at;

// The records of a journal file from its start up to end, read as the layout says.
std::vector<JournalRecord> journal_records(const std::string &path, std::uint32_t end) {
  // parse_journal reports through stop where its last record ended. If that differs from the
  // journal's end, the records are misaligned even if each one parsed.
  std::size_t stop = 0;
  std::vector<JournalRecord> records = canvas_test::parse_journal(canvas_test::read_file(path), end, &stop);
  EXPECT_EQ(stop, end) << "records do not end where the journal says";
  return records;
}

// One checkpoint of the random sequence. text and selection are compared after both undo and redo,
// record_view after undo, and view after redo.
struct State {
  std::string text;
  std::vector<std::string> selection;
  float view_x = 0, view_y = 0;                // after the repaint that followed the record
  float record_view_x = 0, record_view_y = 0;  // when the record was written
};

// The view fields are left at zero here, and the caller fills them in once the repaint has moved
// the origin.
State state_of(BioNetwork &canvas) { return {content_text(canvas), selection_places(canvas), 0, 0}; }

// One random edit made through the network operations and the journal writers; answers false when
// the edit found nothing to act on.
class RandomEditor {
 public:
  // A fixed seed makes each edit sequence repeat exactly, so a failing seed can be run again.
  RandomEditor(BioNetwork &canvas, unsigned seed) : canvas_(canvas), random_(seed) {}

  bool edit() {
    Network &net = *canvas_.network;
    // Most records are written from a view of their own.
    if (pick(3) == 0) {
      // The view's origin lands between -200 and 199 on each axis, about once in three edits.
      net.x = static_cast<float>(pick(400)) - 200;
      net.y = static_cast<float>(pick(400)) - 200;
    }
    // Cases 0 and 1 both add a node, so adding gets 20 in 100. Case 9 is split evenly, which gives
    // select 15 in 100 and compartments 5 in 100.
    switch (pick(10)) {
      case 0:
      case 1:
        return add_node();
      case 2:
        return add_arc();
      case 3:
        return remove_node();
      case 4:
        return select();
      case 5:
        return move();
      case 6:
        return set_type();
      case 7:
        return set_colour();
      case 8:
        return set_labels();
      default:
        return pick(2) ? add_compartment() : select();
    }
  }

 private:
  // The result is uniform over 0 to n - 1, and n must be at least 1. Every caller either passes a
  // constant or first checks that the collection is not empty.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  Node *any_node() {
    Network &net = *canvas_.network;
    // Answers nullptr for an empty network, and the callers turn that into a rejected edit.
    return net.node_count() ? net.nodes()[static_cast<std::size_t>(pick(net.node_count()))] : nullptr;
  }

  // Compartments come first, then each node followed by its own arcs, so a single uniform pick
  // covers every kind of element.
  std::vector<GraphBase *> elements() {
    std::vector<GraphBase *> all;
    Network &net = *canvas_.network;
    for (Compart *c : net.compartments()) all.push_back(c);
    for (Node *n : net.nodes()) {
      all.push_back(n);
      for (Arque *a : n->arcs()) all.push_back(a);
    }
    return all;
  }

  void clear_selection() {
    // Flags are cleared before the vector, so no element stays marked as selected once it is off
    // the list.
    for (Char *c : canvas_.selection) c->set_selected(false);
    canvas_.selection.clear();
  }

  bool add_node() {
    static const std::uint32_t types[] = {kNodeProtein | kNodeBorder, kNodeMolecule | kNodeBorder, kNodeGene,
                                          kNodeReceptor | kNodeBorder, kNodeProtein};
    // Positions that the native text rounds, as imported networks have them.
    canvas_test::add_node(*canvas_.network, "n" + std::to_string(counter_++), types[pick(5)],
                          static_cast<float>(pick(600)) + static_cast<float>(pick(1000)) / 997.0f,
                          static_cast<float>(pick(400)) + static_cast<float>(pick(1000)) / 991.0f);
    // The snapshot's result is the edit's result, and the test then requires that the journal
    // grew.
    return canvas_.journal_snapshot();
  }

  bool add_arc() {
    Node *a = any_node(), *b = any_node();
    // Two distinct nodes are needed, and with one node or none the edit is rejected.
    if (!a || !b || a == b) return false;
    // Either a new reaction arc from a to b, or a modifier from b onto a's first arc. A node
    // without arcs always takes the first branch.
    if (pick(2) == 0 || a->arc_count() == 0) {
      // A pair of nodes holds at most two arcs, counted in both directions together.
      if (a->count_arcs_to(b) + b->count_arcs_to(a) >= 2) return false;
      a->add_arc(b, pick(2) ? kArcReaction : kArcReversibleReaction);
    } else {
      Arque *reaction = a->arcs().front();
      // A modifier needs a reaction-like target that b does not already start from or point at.
      if (!arc_reaction_like(reaction->type) || b == reaction->source() || b->count_arcs_to(reaction))
        return false;
      b->add_arc(reaction, pick(2) ? kArcSubstrate : kArcCatalysis);
    }
    // Each structural edit marks the layout dirty and draws once before it writes its record.
    canvas_.network->set_layout_dirty();
    canvas_.network->draw(0, 0, false);
    return canvas_.journal_snapshot();
  }

  bool remove_node() {
    Node *node = any_node();
    if (!node) return false;
    // The selection is emptied first, so it cannot keep the node or its arcs once the node is
    // removed.
    clear_selection();
    node->remove();
    canvas_.network->set_layout_dirty();
    canvas_.network->draw(0, 0, false);
    return canvas_.journal_snapshot();
  }

  bool add_compartment() {
    Network &net = *canvas_.network;
    // Width runs from 80 to 279 and height from 60 to 209, at a corner between 0 and 299.
    net.add_compartment(pick(2) ? kCompartRectangle : kCompartEllipse, static_cast<float>(pick(300)),
                        static_cast<float>(pick(300)), static_cast<float>(80 + pick(200)),
                        static_cast<float>(60 + pick(150)));
    // Every node is assigned again, because the new compartment may now enclose any of them.
    for (Node *node : net.nodes()) net.assign_compartment(node);
    canvas_.network->set_layout_dirty();
    net.draw(0, 0, false);
    return canvas_.journal_snapshot();
  }

  bool select() {
    std::vector<GraphBase *> all = elements();
    if (all.empty()) return false;
    clear_selection();
    // Between 1 and min(4, size) picks are made. Skipped arcs and repeats can leave fewer elements
    // selected, even none, and the selection record is written anyway.
    const int n = 1 + pick(std::min<int>(4, static_cast<int>(all.size())));
    for (int i = 0; i < n; ++i) {
      GraphBase *element = all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
      // Nodes mostly: the selection that moves.
      if (element->kind() == kind_arque && pick(2)) continue;
      // A repeated pick is skipped, so no element appears twice in the selection.
      if (std::find(canvas_.selection.begin(), canvas_.selection.end(), element) != canvas_.selection.end())
        continue;
      element->set_selected(true);
      canvas_.selection.push_back(element);
    }
    return canvas_.journal_selection();
  }

  bool move() {
    if (canvas_.selection.empty()) return false;
    // Offsets run from -40 to 40 on each axis. A zero move is rejected, because it would change
    // nothing.
    const int dx = pick(81) - 40, dy = pick(81) - 40;
    if (dx == 0 && dy == 0) return false;
    for (Char *c : canvas_.selection)
      c->move_to(c->x + static_cast<float>(dx), c->y + static_cast<float>(dy));
    // Only nodes can change compartment by moving, so only nodes are assigned again.
    for (Char *c : canvas_.selection)
      if (c->kind() == kind_node) canvas_.network->assign_compartment(static_cast<Node *>(c));
    canvas_.network->set_layout_dirty();
    canvas_.network->draw(0, 0, false);
    // The move record holds the offset alone, and replaying it needs the selection that the
    // earlier records rebuild.
    return canvas_.journal_move(dx, dy);
  }

  bool set_type() {
    std::vector<GraphBase *> all = elements();
    if (all.empty()) return false;
    GraphBase *element = all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
    std::uint32_t value;
    if (element->kind() == kind_node) {
      // Node types are raw values from 0 to 6.
      value = static_cast<std::uint32_t>(pick(7));
    } else if (element->kind() == kind_arque) {
      // Types that keep the arc's role: reaction-like arcs stay reactions, modifiers stay modifiers.
      const auto *arc = static_cast<Arque *>(element);
      if (arc_reaction_like(arc->type))
        value = pick(2) ? kArcReaction : kArcReversibleReaction;
      else
        value = pick(2) ? kArcInhibition : kArcActivation;
    } else {
      return false;
    }
    // When set_type reports no change, no record is written and the edit counts as rejected.
    if (!element->set_type(value)) return false;
    canvas_.network->set_layout_dirty();
    canvas_.network->draw(0, 0, false);
    // Kind 3 is the type record. Together with the snapshot (0), selection (1), move (2), colour
    // (4) and labels (5), these make up the six kinds the test requires.
    return canvas_.journal_value(3, element, value);
  }

  bool set_colour() {
    std::vector<GraphBase *> all = elements();
    if (all.empty()) return false;
    GraphBase *element = all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
    const std::uint32_t value =
        pick(2) ? static_cast<std::uint32_t>(pick(256)) : static_cast<std::uint32_t>(pick(0xFFFFFF) + 1) << 8;
    if (!element->set_fill_color(value)) return false;
    return canvas_.journal_value(4, element, value);
  }

  bool set_labels() {
    static const char *texts[] = {"X_{1}", "<1C>red^{+}", "k = 0.5", "<83F>bold{x_{2}}", "", "A\\{b\\}"};
    std::vector<GraphBase *> all = elements();
    if (all.empty()) return false;
    GraphBase *element = all[static_cast<std::size_t>(pick(static_cast<int>(all.size())))];
    // Each call builds a fresh parsed Line owned by the element. About one in three also gets an
    // offset between -10 and 9 on each axis.
    auto line = [&](Char *owner) {
      std::uint32_t font = 67, colour = 0;
      const char *text = texts[pick(6)];
      auto l = std::make_unique<Line>();
      l->parse(text, font, colour);
      l->parent = owner;
      if (pick(3) == 0) {
        l->x = static_cast<float>(pick(20)) - 10;
        l->y = static_cast<float>(pick(20)) - 10;
      }
      // release hands the Line to CharPtr, so the element alone owns it.
      return CharPtr(l.release());
    };
    // Nodes take their label through set_label_element, and other elements have it assigned
    // directly.
    if (element->kind() == kind_node)
      static_cast<Node *>(element)->set_label_element(line(element));
    else
      element->label = line(element);
    // The residue is replaced or cleared with even odds, so the records also cover labels that
    // vanish.
    element->residue = pick(2) ? line(element) : nullptr;
    // Half of the arcs also change their stoichiometry, and the destination slot can end up empty.
    if (element->kind() == kind_arque && pick(2)) {
      auto *arc = static_cast<Arque *>(element);
      arc->src_stoichiometry = line(element);
      arc->dst_stoichiometry = pick(2) ? line(element) : nullptr;
    }
    canvas_.network->set_layout_dirty();
    canvas_.network->draw(0, 0, false);
    return canvas_.journal_labels(element);
  }

  BioNetwork &canvas_;
  std::mt19937 random_;
  int counter_ = 0;
};

TEST(CanvasJournal, RandomEditsUndoAndRedoByteForByte) {
  ASSERT_TRUE(gui::open_display());
  // Three seeds give three independent sequences, and each one runs in its own folder and window.
  for (unsigned seed : {11u, 2024u, 77777u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    WorkFolder folder;
    CanvasWindow win;
    BioNetwork &canvas = win.canvas();
    Network sample;
    canvas_test::build_sample(sample);
    ASSERT_TRUE(save_native_file(sample, folder.file("sample.net")));
    ASSERT_TRUE(canvas.open_file(folder.file("sample.net").c_str()));
    canvas.network->normalise_origin();  // the repaint after the load

    // states[0] is the state just after the load, which is what undoing the first edit must give
    // back.
    std::vector<State> states{state_of(canvas)};
    states.front().view_x = canvas.network->x;
    states.front().view_y = canvas.network->y;
    RandomEditor editor(canvas, seed);
    // 201 states means the load plus 200 accepted edits. Rejected edits do not count.
    while (states.size() < 201) {
      const std::uint32_t before = canvas.document().journal().end();
      if (!editor.edit()) continue;
      // Every accepted edit must have added a record, or the undo loop below would go out of step
      // with states.
      ASSERT_GT(canvas.document().journal().end(), before);
      // The view is captured before the repaint moves it, because this is the view the record was
      // written from.
      const float record_x = canvas.network->x, record_y = canvas.network->y;
      // The repaint after an edit puts the network's top-left element at its origin.
      canvas.network->normalise_origin();
      State s = state_of(canvas);
      s.view_x = canvas.network->x;
      s.view_y = canvas.network->y;
      s.record_view_x = record_x;
      s.record_view_y = record_y;
      states.push_back(s);
    }
    // Every kind of record is in the sequence.
    std::set<std::uint32_t> kinds;
    for (const JournalRecord &r : journal_records(canvas.document().journal().path(), canvas.document().journal().end()))
      kinds.insert(r.kind);
    // Kinds 0 to 5 must all occur, so the byte-for-byte checks cover every record layout.
    EXPECT_EQ(kinds, (std::set<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    const std::size_t last = states.size() - 1;
    // The loop walks back from the last edit. Undoing edit k must give state k - 1, with the view
    // that record k was written from.
    for (std::size_t k = last; k >= 1; --k) {
      canvas.undo();
      const State now = state_of(canvas);
      ASSERT_EQ(now.text, states[k - 1].text) << "undo of edit " << k;
      ASSERT_EQ(now.selection, states[k - 1].selection) << "undo of edit " << k;
      // The view comes back to where the undone record was written.
      ASSERT_EQ(canvas.network->x, states[k].record_view_x) << "undo of edit " << k;
      ASSERT_EQ(canvas.network->y, states[k].record_view_y) << "undo of edit " << k;
    }
    // Back before the load: the empty canvas, which has no file.
    canvas.undo();
    EXPECT_EQ(canvas.network->node_count(), 0);
    EXPECT_EQ(canvas.document().file_name(), "");
    EXPECT_FALSE(canvas.can_undo());
    // The first redo restores the load, file name included, before the edits are redone.
    canvas.redo();
    EXPECT_EQ(canvas.document().file_name(), folder.file("sample.net"));
    for (std::size_t k = 1; k <= last; ++k) {
      canvas.redo();
      const State now = state_of(canvas);
      ASSERT_EQ(now.text, states[k].text) << "redo of edit " << k;
      ASSERT_EQ(now.selection, states[k].selection) << "redo of edit " << k;
      // After a redo the view is the one that the repaint following that edit left.
      ASSERT_EQ(canvas.network->x, states[k].view_x) << "redo of edit " << k;
      ASSERT_EQ(canvas.network->y, states[k].view_y) << "redo of edit " << k;
    }
    EXPECT_FALSE(canvas.can_redo());

    // A new edit after some undos ends the way forward.
    for (int i = 0; i < 5; ++i) canvas.undo();
    ASSERT_TRUE(canvas.can_redo());
    const std::string undone = content_text(canvas);
    canvas_test::add_node(*canvas.network, "late", kNodeGene, 30, 30);
    ASSERT_TRUE(canvas.journal_snapshot());
    EXPECT_FALSE(canvas.can_redo());
    const std::string after = content_text(canvas);
    // With nothing left to redo, the redo changes nothing.
    canvas.redo();
    EXPECT_EQ(content_text(canvas), after);
    // The undo goes back to the state before "late" was added, not to a discarded redo.
    canvas.undo();
    EXPECT_EQ(content_text(canvas), undone);
  }
}

}  // namespace

namespace {

// A canvas holding the sample network loaded from a file of the work folder.
struct LoadedCanvas {
  WorkFolder folder;
  CanvasWindow win;
  std::vector<int> modified_calls;
  // The file is written under name, so tests can control what the load snapshot records as the
  // file name.
  explicit LoadedCanvas(const std::string &name = "sample.net") {
    Network sample;
    canvas_test::build_sample(sample);
    EXPECT_TRUE(save_native_file(sample, folder.file(name)));
    // The callback finds this fixture through user_data, which is set before open_file so the
    // load's own notices are caught.
    canvas().modified_callback = [](BioNetwork *c, int flag) {
      static_cast<LoadedCanvas *>(c->user_data())->modified_calls.push_back(flag);
    };
    canvas().user_data(this);
    EXPECT_TRUE(canvas().open_file(folder.file(name).c_str()));
    canvas().network->normalise_origin();  // the repaint after the load
  }
  BioNetwork &canvas() { return win.canvas(); }
  // Nodes are found by their label's plain text, and the lookup answers nullptr when none matches.
  Node *node(const char *label) {
    for (Node *n : canvas().network->nodes())
      if (n->label && plain_text(*n->label) == label) return n;
    return nullptr;
  }
  // Replaces the whole selection, then journals it, so every test starts its edits from a recorded
  // selection.
  void select(std::vector<GraphBase *> elements) {
    for (Char *c : canvas().selection) c->set_selected(false);
    canvas().selection.clear();
    for (GraphBase *e : elements) {
      e->set_selected(true);
      canvas().selection.push_back(e);
    }
    ASSERT_TRUE(canvas().journal_selection());
  }
};

TEST(CanvasJournal, UndoOfTheLoadGivesTheEmptyUntitledCanvas) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  {
    // On a fresh canvas with an empty journal, undo and redo leave the end at 0 and the network
    // empty.
    CanvasWindow fresh;
    fresh.canvas().undo();
    fresh.canvas().redo();
    EXPECT_EQ(fresh.canvas().document().journal().end(), 0u);
    EXPECT_EQ(fresh.canvas().network->node_count(), 0);
    EXPECT_FALSE(fresh.canvas().document().modified());
  }
  LoadedCanvas loaded;
  BioNetwork &canvas = loaded.canvas();
  const std::string text = native_text(canvas);
  const std::string name = canvas.document().file_name();
  // Clearing the list makes back() report the flag sent by the undo, not by the load.
  loaded.modified_calls.clear();
  canvas.undo();
  EXPECT_EQ(canvas.network->node_count(), 0);
  EXPECT_EQ(canvas.network->x, 8);
  // The empty network never came from the file: a save must not write it there.
  EXPECT_EQ(canvas.document().file_name(), "");
  EXPECT_FALSE(canvas.document().modified());
  // The undo reports the document as unmodified through the callback.
  EXPECT_EQ(loaded.modified_calls.back(), 0);
  canvas.redo();
  EXPECT_EQ(native_text(canvas), text);
  EXPECT_EQ(canvas.document().file_name(), name);
  EXPECT_FALSE(canvas.document().modified());
  EXPECT_EQ(loaded.modified_calls.back(), 0);
}

TEST(CanvasJournal, UndoOfAMoveReplaysTheSelectionAndRedoTheMove) {
  ASSERT_TRUE(gui::open_display());
  LoadedCanvas loaded;
  BioNetwork &canvas = loaded.canvas();
  Node *a = loaded.node("A");
  const float x = a->x, y = a->y;
  loaded.select({a});
  // The node is moved first and journaled second, and the record holds only the offset of 30, 10.
  a->move_to(x + 30, y + 10);
  ASSERT_TRUE(canvas.journal_move(30, 10));
  EXPECT_TRUE(canvas.document().modified());
  canvas.undo();
  // The node is looked up again after the undo, instead of trusting the earlier pointer.
  a = loaded.node("A");
  EXPECT_EQ(a->x, x);
  EXPECT_EQ(a->y, y);
  ASSERT_EQ(canvas.selection_count(), 1);
  EXPECT_EQ(canvas.selection.front(), a);
  EXPECT_TRUE(a->selected);
  // The undo is back at the saved file's state, so nothing is modified.
  EXPECT_FALSE(canvas.document().modified());
  canvas.redo();
  EXPECT_EQ(a->x, x + 30);
  EXPECT_EQ(a->y, y + 10);
  EXPECT_TRUE(canvas.document().modified());
}

TEST(CanvasJournal, ThreeRecolouredNodesComeBackOneAtATime) {
  ASSERT_TRUE(gui::open_display());
  LoadedCanvas loaded;
  BioNetwork &canvas = loaded.canvas();
  std::vector<Node *> nodes = {loaded.node("A"), loaded.node("B"), loaded.node("S")};
  const std::vector<std::uint32_t> before = {nodes[0]->fill_color(), nodes[1]->fill_color(),
                                             nodes[2]->fill_color()};
  loaded.select({nodes[0], nodes[1], nodes[2]});
  const std::uint32_t start = canvas.document().journal().end();
  for (Node *n : nodes) {
    ASSERT_TRUE(n->set_fill_color(0x12345600));
    ASSERT_TRUE(canvas.journal_value(4, n, 0x12345600));
  }
  EXPECT_EQ(canvas.document().journal().end() - start, 3 * 24u);  // three records of 16 + 8 bytes
  // Records are undone newest first. After one undo only S (i = 2) has its old colour back, after
  // two B as well, and after three all of them.
  for (int undone = 1; undone <= 3; ++undone) {
    canvas.undo();
    for (int i = 0; i < 3; ++i) {
      Node *n = loaded.node(i == 0 ? "A" : i == 1 ? "B" : "S");
      EXPECT_EQ(n->fill_color(), i >= 3 - undone ? before[static_cast<std::size_t>(i)] : 0x12345600u)
          << undone << " undone, node " << i;
    }
  }
}

TEST(CanvasJournal, RecordLayouts) {
  ASSERT_TRUE(gui::open_display());
  LoadedCanvas loaded("my model.net");
  BioNetwork &canvas = loaded.canvas();
  Node *a = loaded.node("A");
  Arque *reaction = a->arcs().front();
  canvas.network->x = 12.5f;
  canvas.network->y = -3;
  // The view is set before this record, so the selection record carries 12.5 and -3.
  loaded.select({a, reaction});
  // No element is moved, so only the record's layout is under test.
  ASSERT_TRUE(canvas.journal_move(-7, 9));
  ASSERT_TRUE(canvas.journal_value(3, a, 2));
  a->set_label("A");
  ASSERT_TRUE(canvas.journal_labels(reaction));
  std::vector<JournalRecord> records = journal_records(canvas.document().journal().path(), canvas.document().journal().end());
  // Five records: the load snapshot, the selection, the move, the type and the labels.
  ASSERT_EQ(records.size(), 5u);
  // The snapshot of the load: previous none, an empty selection, the name and flag lines, the text.
  const JournalRecord &snap = records[0];
  EXPECT_EQ(snap.kind, 0u);
  EXPECT_EQ(u32_at(snap.body, 0), 0xFFFFFFFFu);
  EXPECT_EQ(u32_at(snap.body, 4), 4u);
  const std::string text = snap.body.substr(8, snap.length);
  // rfind with position 0 can only match at the start, so this checks a prefix. The name with a
  // space appears as is.
  EXPECT_EQ(text.rfind("#" + loaded.folder.file("my model.net") + "\n#modified = 0\n[N4 1 2 ", 0), 0u)
      << text;
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(u32_at(snap.body, 8 + snap.length), 0u);
  // Selection: the node and its arc by their snapshot ids.
  EXPECT_EQ(records[1].kind, 1u);
  // 12 bytes are a 4-byte count of 2 followed by two 4-byte ids, with A's id first.
  EXPECT_EQ(records[1].length, 12u);
  EXPECT_EQ(u32_at(records[1].body, 0), 2u);
  EXPECT_EQ(u32_at(records[1].body, 4), static_cast<std::uint32_t>(a->id()));
  EXPECT_EQ(records[1].view_x, 12.5f);
  EXPECT_EQ(records[1].view_y, -3.0f);
  // Move and type.
  EXPECT_EQ(records[2].kind, 2u);
  // Two 32-bit offsets, read back through int32 so that -7 keeps its sign.
  EXPECT_EQ(records[2].length, 8u);
  EXPECT_EQ(static_cast<std::int32_t>(u32_at(records[2].body, 0)), -7);
  EXPECT_EQ(static_cast<std::int32_t>(u32_at(records[2].body, 4)), 9);
  EXPECT_EQ(records[3].kind, 3u);
  EXPECT_EQ(u32_at(records[3].body, 4), 2u);
  // Labels of an arc without any: four empty slots.
  EXPECT_EQ(records[4].kind, 5u);
  // The first four bytes are skipped, and the rest is four empty braced slots.
  EXPECT_EQ(records[4].body.substr(4), "{}{}{}{}");
  // Undoing and redoing replays the labels record, which must leave all three arc slots empty.
  canvas.undo();
  canvas.redo();
  Arque *arc = loaded.node("A")->arcs().front();
  EXPECT_FALSE(arc->label);
  EXPECT_FALSE(arc->src_stoichiometry);
  EXPECT_FALSE(arc->dst_stoichiometry);
}

TEST(CanvasJournal, SnapshotNamesTheFileOnACommentLine) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  CanvasWindow win;
  BioNetwork &canvas = win.canvas();
  canvas_test::add_node(*canvas.network, "X", kNodeGene, 40, 40);
  // This snapshot is written before any file name is set.
  ASSERT_TRUE(canvas.journal_snapshot());
  // Line breaks and backslashes are escaped; a name that reads as none is told from none.
  const std::string name = "odd\nname\\.net\r";
  canvas.document().set_file_name(name);
  // The mark makes the next snapshot's flag line read 1.
  canvas.mark_modified();
  canvas_test::add_node(*canvas.network, "Y", kNodeGene, 90, 40);
  ASSERT_TRUE(canvas.journal_snapshot());
  canvas.document().set_file_name("::::");
  canvas_test::add_node(*canvas.network, "Z", kNodeGene, 140, 40);
  ASSERT_TRUE(canvas.journal_snapshot());
  std::vector<JournalRecord> records = journal_records(canvas.document().journal().path(), canvas.document().journal().end());
  ASSERT_EQ(records.size(), 3u);
  // With no file name the line reads ::::, so a real name of :::: is written below with a leading
  // backslash.
  EXPECT_EQ(records[0].body.substr(8, 22), "#::::\n#modified = 0\n[N");
  // Newline and carriage return become \n and \r, and a backslash is doubled, so the name stays on
  // one comment line.
  EXPECT_EQ(records[1].body.substr(8, 39), "#odd\\nname\\\\.net\\r\n#modified = 1\n[N2 0 ");
  EXPECT_EQ(records[2].body.substr(8, 7), "#\\::::\n");
  EXPECT_EQ(u32_at(records[1].body, 0), 0u);  // previous snapshot
  // The line tells what the name was; with no load between them, every state comes back under the
  // name the document has now.
  canvas.undo();
  // Undo restores the network but keeps the current name, because no load lies between the
  // records.
  EXPECT_EQ(canvas.network->node_count(), 2);
  EXPECT_EQ(canvas.document().file_name(), "::::");
  canvas.undo();
  EXPECT_EQ(canvas.network->node_count(), 1);
  EXPECT_EQ(canvas.document().file_name(), "::::");
  canvas.redo();
  canvas.redo();
  EXPECT_EQ(canvas.network->node_count(), 3);
  EXPECT_EQ(canvas.document().file_name(), "::::");
}

TEST(CanvasJournal, ModifiedMeansDifferentFromTheLastSave) {
  ASSERT_TRUE(gui::open_display());
  LoadedCanvas loaded;
  BioNetwork &canvas = loaded.canvas();
  EXPECT_FALSE(canvas.document().modified());
  loaded.select({loaded.node("A")});
  EXPECT_FALSE(canvas.document().modified());  // a selection changes nothing
  Node *b = loaded.node("B");
  b->set_fill_color(3);
  ASSERT_TRUE(canvas.journal_value(4, b, 3));
  EXPECT_TRUE(canvas.document().modified());
  canvas.undo();
  EXPECT_FALSE(canvas.document().modified());  // back to the file
  canvas.undo();
  EXPECT_FALSE(canvas.document().modified());  // only the selection undone
  canvas.redo();
  canvas.redo();
  EXPECT_TRUE(canvas.document().modified());
  // Saving under the document's own name makes the current state the saved one.
  ASSERT_TRUE(canvas.save_file(canvas.document().file_name().c_str()));
  EXPECT_FALSE(canvas.document().modified());
  canvas.undo();
  // Stepping back from the saved state counts as modified, and stepping forward again clears it.
  EXPECT_TRUE(canvas.document().modified());
  canvas.redo();
  EXPECT_FALSE(canvas.document().modified());
  // Undone past the save and edited anew: the saved state is out of reach.
  canvas.undo();
  // The new record after an undo cuts off the saved state, so no undo or redo can reach it again.
  loaded.node("B")->set_fill_color(4);
  ASSERT_TRUE(canvas.journal_value(4, loaded.node("B"), 4));
  canvas.undo();
  EXPECT_TRUE(canvas.document().modified());
}

TEST(CanvasJournal, AResizedCompartmentComesBackWhole) {
  ASSERT_TRUE(gui::open_display());
  LoadedCanvas loaded;
  BioNetwork &canvas = loaded.canvas();
  Compart *c = canvas.network->compartments().front();
  const std::string before = native_text(canvas);
  loaded.select({c});
  c->active_handle = 1;  // the right side
  // Dragging the right-side handle resizes the compartment. The move record of 40, 0 then has to
  // replay that resize, not a shift.
  ASSERT_TRUE(c->drag_handle(40, 0));
  ASSERT_TRUE(canvas.journal_move(40, 0));
  const std::string after = native_text(canvas);
  ASSERT_NE(after, before);
  canvas.undo();
  EXPECT_EQ(native_text(canvas), before);
  canvas.redo();
  EXPECT_EQ(native_text(canvas), after);
}

// Saving and copying number the elements their own way; the records written afterwards still name
// them as the snapshot did, also after an undo has rebuilt the network.
TEST(CanvasJournal, RecordsNameElementsAsTheSnapshotDoes) {
  ASSERT_TRUE(gui::open_display());
  LoadedCanvas loaded;
  BioNetwork &canvas = loaded.canvas();
  // A node added after the load, with a snapshot and an undo and redo, so the network is rebuilt
  // from the journal before the saves.
  canvas_test::add_node(*canvas.network, "Z", kNodeGene, 400, 60);
  ASSERT_TRUE(canvas.journal_snapshot());
  canvas.undo();
  canvas.redo();
  std::uint32_t colour = 0x11223300;
  for (const char *target : {"renumbered.xml", "renumbered.net"}) {
    SCOPED_TRACE(target);
    // Each pass uses its own colour, 0x11223400 and then 0x11223500, so the second redo cannot
    // pass on the first pass's value.
    colour += 0x100;
    ASSERT_TRUE(canvas.save_file(loaded.folder.file(target).c_str()));
    // The copy numbers E and Z from 1, the ids of the compartment and A in the snapshot.
    loaded.select({loaded.node("E"), loaded.node("Z")});
    EXPECT_FALSE(canvas.copy_selection().empty());
    // The selection is journaled in the other order, Z before E, and that order must come back.
    loaded.select({loaded.node("Z"), loaded.node("E")});
    Node *e = loaded.node("E");
    ASSERT_TRUE(e->set_fill_color(colour));
    ASSERT_TRUE(canvas.journal_value(4, e, colour));
    const std::string coloured = native_text(canvas);
    // Two undos take back the colour and then the selection. One redo must give Z and E again as
    // N4 and N3.
    canvas.undo();
    canvas.undo();
    canvas.redo();
    EXPECT_EQ(selection_places(canvas), (std::vector<std::string>{"N4", "N3"}));
    canvas.redo();
    EXPECT_EQ(native_text(canvas), coloured);
    EXPECT_EQ(loaded.node("E")->fill_color(), colour);
  }
}

}  // namespace
