// Ownership without dangling pointers: copies remap their references, merged elements change hands
// cleanly, and any sequence of structure operations leaves a sound network.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "document/line.h"
#include "document/network.h"
#include "document/status.h"
#include "network_fixtures.h"
#include "network_invariants.h"

using namespace network_test;

namespace {

// Compartment, clones, a reaction with side arcs and a modifier, and a label network with arcs of
// its own and arcs crossing into and out of it.
struct Rich {
  // The Rich fixture owns the outer network. inner becomes owned by holder's label once
  // set_label_element takes it.
  std::unique_ptr<Network> net{new Network};
  Network *inner;
  Node *a, *b, *s, *e, *clone_of_a, *deep1, *deep2, *holder;
  Rich() {
    Network &n = *net;
    Compart *comp = n.add_compartment(kCompartRectangle, 0, 0, 500, 500);
    a = add_plain_node(n, "A", 13, 10, 10);
    b = add_plain_node(n, "B", 13, 200, 10);
    s = add_plain_node(n, "S", 13, 100, 100);
    e = add_plain_node(n, "E", 9, 100, -100);
    clone_of_a = add_plain_node(n, "A", 13, 300, 300);
    Arque *r = a->add_arc(b, kArcReaction);
    r->set_label("K");
    s->add_arc(r, kArcSubstrate);
    e->add_arc(r, kArcCatalysis);
    // a is the network's one multi_conc node, which the checker allows at most once.
    a->multi_conc = 1;
    inner = new Network;
    deep1 = add_plain_node(*inner, "D1");
    deep2 = add_plain_node(*inner, "D2");
    deep1->add_arc(deep2, kArcReaction);
    // holder has no text label; its label is replaced by the inner network below.
    holder = add_plain_node(n, nullptr, 9, 50, 400);
    holder->set_label_element(CharPtr(inner));
    // inner's parent is set by hand to the outer network.
    inner->parent = &n;
    a->add_arc(deep1, kArcInhibition);  // into the label network
    deep2->add_arc(b, kArcActivation);  // out of it
    // detect_clones makes the second A follow a. check_compartments puts a into comp, since
    // (10,10) lies inside the 500 by 500 rectangle at the origin.
    n.detect_clones();
    n.check_compartments();
    EXPECT_EQ(clone_of_a->leader(), a);
    EXPECT_EQ(a->compartment(), comp);
  }
};

// The search leaves hits on the original, and the copy must not inherit them. Nodes are compared
// position by position, and no arc destination in the copy may belong to the original.
TEST(NetworkCopy, CopiesArcsAndPointsEveryReferenceAtTheCopy) {
  Rich x;
  CharPtr pattern = parse_line("A");
  x.net->search(static_cast<Line *>(pattern.get()));
  std::unique_ptr<Network> copy(static_cast<Network *>(x.net->clone(nullptr)));
  ASSERT_NETWORK_SOUND(*copy);
  EXPECT_EQ(copy->hit_count(), 0);
  EXPECT_EQ(copy->current_hit, -1);
  ASSERT_EQ(copy->node_count(), x.net->node_count());
  ASSERT_EQ(copy->comp_count(), 1);
  for (int i = 0; i < copy->node_count(); ++i) {
    Node *original = x.net->nodes()[i], *twin = copy->nodes()[i];
    EXPECT_NE(original, twin);
    EXPECT_EQ(twin->owner(), copy.get());
    EXPECT_EQ(twin->arc_count(), original->arc_count());
    for (int k = 0; k < twin->arc_count(); ++k) {
      EXPECT_EQ(twin->arcs()[k]->type, original->arcs()[k]->type);
      EXPECT_FALSE(x.net->contains(twin->arcs()[k]->destination()));
    }
    if (original->compartment()) {
      EXPECT_EQ(twin->compartment(), copy->compartments()[0]);
    }
  }
  // Positions follow creation order: 0 is a, 4 is clone_of_a, 5 is holder.
  Node *a2 = copy->nodes()[0], *clone2 = copy->nodes()[4], *holder2 = copy->nodes()[5];
  EXPECT_EQ(clone2->leader(), a2);
  EXPECT_EQ(a2->multi_conc, 1);
  ASSERT_EQ(holder2->label->kind(), kind_network);
  auto *inner2 = static_cast<Network *>(holder2->label.get());
  EXPECT_NE(inner2, x.inner);
  ASSERT_EQ(inner2->node_count(), 2);
  EXPECT_EQ(inner2->nodes()[0]->arcs()[0]->destination(), inner2->nodes()[1]);
  // a's arc 0 is the reaction and arc 1 is the inhibition into the label network.
  EXPECT_EQ(a2->arcs()[1]->destination(), inner2->nodes()[0]);  // into the copied label network
  EXPECT_EQ(inner2->nodes()[1]->arcs()[0]->destination(), copy->nodes()[1]);
  EXPECT_EQ(plain(a2->arcs()[0]->label), "K");

  // The original goes; the copy stands on its own.
  x.net.reset();
  EXPECT_NETWORK_SOUND(*copy);
  EXPECT_TRUE(copy->detect_clones() == false);
  // Deleting the leader must detach its follower clone2.
  delete a2;
  EXPECT_EQ(clone2->leader(), nullptr);
  EXPECT_NETWORK_SOUND(*copy);
}

// Cloned alone, the label network keeps deep1's arc to deep2 but drops deep2's arc to B, whose
// destination lies outside it.
TEST(NetworkCopy, ArcsLeavingTheCopyAreLeftOut) {
  Rich x;
  // A copy of the label network alone keeps its own arc but not the ones to the outer network.
  std::unique_ptr<Network> part(static_cast<Network *>(x.inner->clone(nullptr)));
  EXPECT_EQ(part->nodes()[0]->arc_count(), 1);
  EXPECT_EQ(part->nodes()[1]->arc_count(), 0);
  EXPECT_NETWORK_SOUND(*part);
  // A label line holding a network is copied with it.
  Line line("ab", 6, 0);
  // The network clone is inserted between the line's two glyphs; cloning the line must produce a
  // separate network.
  line.children.insert(line.children.begin() + 1, CharPtr(x.inner->clone(&line)));
  std::unique_ptr<Line> line_copy(static_cast<Line *>(line.clone(nullptr)));
  ASSERT_EQ(line_copy->child(1)->kind(), kind_network);
  EXPECT_NE(line_copy->child(1), line.child(1));
  EXPECT_NETWORK_SOUND(*static_cast<Network *>(line_copy->child(1)));
}

// duplicate_selection writes the duplicates back into the selection array, so selection[0] is
// holder's copy afterwards.
TEST(NetworkCopy, LeavesScratchLinksAsTheyWere) {
  Rich x;
  // Duplicating the node whose label is a network copies that network while the duplication's own
  // links are set; both sets of links come out right and are cleared.
  Node *selection[2] = {x.holder, x.a};
  // The selection includes the node whose label is a network. Both the duplication's scratch links
  // and those used while copying that network must be cleared afterwards, which the loops below
  // check.
  x.net->duplicate_selection(selection, 2);
  Node *holder2 = selection[0];
  ASSERT_EQ(holder2->label->kind(), kind_network);
  auto *inner2 = static_cast<Network *>(holder2->label.get());
  EXPECT_EQ(inner2->nodes()[0]->arcs()[0]->destination(), inner2->nodes()[1]);
  EXPECT_EQ(inner2->nodes()[1]->arc_count(), 0);  // its arc to B leaves the copied label network
  EXPECT_EQ(selection[1]->arcs().size(), 0u);     // A's arcs end outside the selection
  for (Node *n : x.inner->nodes()) EXPECT_EQ(n->scratch, nullptr);
  for (Node *n : x.net->nodes()) EXPECT_EQ(n->scratch, nullptr);
  EXPECT_NETWORK_SOUND(*x.net);

  // clone must restore a scratch link it did not set.
  x.b->scratch = x.b;  // a link of some operation in progress
  std::unique_ptr<Network> copy(static_cast<Network *>(x.net->clone(nullptr)));
  EXPECT_EQ(x.b->scratch, x.b);
  x.b->scratch = nullptr;
  EXPECT_NETWORK_SOUND(*copy);
}

// take_elements moves everything out of parsed: counts drop to zero, drag_node is cleared and the
// elements change owner. Because find_id already built the id index, the merge must add id 77 to
// it. p loses multi_conc because the target network already has a.
TEST(TakeElements, HandsOverCleanly) {
  Rich x;
  Network parsed;
  Compart *comp = parsed.add_compartment(kCompartEllipse, 0, 0, 50, 50);
  Node *p = add_plain_node(parsed, "P"), *q = add_plain_node(parsed, "Q");
  Arque *pq = p->add_arc(q, kArcReaction);
  pq->set_id(77);
  p->multi_conc = 1;  // this network already has one
  parsed.drag_node = p;
  int before = x.net->node_count();
  x.net->find_id(1);  // the id index exists before the merge
  x.net->take_elements(parsed);
  EXPECT_EQ(parsed.node_count(), 0);
  EXPECT_EQ(parsed.comp_count(), 0);
  EXPECT_EQ(parsed.drag_node, nullptr);
  EXPECT_FALSE(parsed.contains(p));
  EXPECT_EQ(x.net->node_count(), before + 2);
  EXPECT_EQ(p->owner(), x.net.get());
  EXPECT_EQ(comp->network(), x.net.get());
  EXPECT_TRUE(x.net->contains(pq));
  EXPECT_EQ(x.net->find_id(77), pq);
  EXPECT_EQ(p->multi_conc, 0);
  EXPECT_NETWORK_SOUND(*x.net);
  EXPECT_NETWORK_SOUND(parsed);
}

// The arc's label line holds a network whose node follows b. Removing the arc destroys that
// network and must take the node off b's followers.
TEST(Destruction, LabelNetworksInsideArcLabelsAndClones) {
  Rich x;
  // An arc label line holding a network whose node is the leader of a top-level clone.
  Arque *arc = x.a->arcs()[0];
  auto *line = static_cast<Line *>(arc->label.get());
  auto *in_label = new Network;
  Node *buried = add_plain_node(*in_label, "B");
  buried->set_leader(x.b);
  line->children.insert(line->children.begin(), CharPtr(in_label));
  in_label->parent = line;
  EXPECT_NETWORK_SOUND(*x.net);
  arc->remove();  // the label network and its node go with the arc
  EXPECT_TRUE(x.b->followers().empty());
  EXPECT_NETWORK_SOUND(*x.net);
  // Deleting holder destroys inner. That also removes a's inhibition into deep1 and deep2's
  // activation of B, so B's incoming list ends empty once the reaction is gone.
  delete x.holder;  // with its label network and the arcs crossing into it
  EXPECT_EQ(x.a->arc_count(), 0);
  EXPECT_TRUE(x.b->incoming().empty());
  EXPECT_NETWORK_SOUND(*x.net);
}

// Random sequences of structure operations, with the invariants checked after every step.
class RandomOperations : public ::testing::TestWithParam<unsigned> {};

// Swallows status messages during the random run.
void ignore_status(const char *) {}

// The seed decides everything: 30 random nodes, then 1500 steps each picking one of 23 operations.
// The invariants are asserted after every step, naming the operation and step that broke them.
TEST_P(RandomOperations, LeaveASoundNetwork) {
  set_status_sink(ignore_status);  // overlapping compartments are reported on every check
  std::mt19937 rng(GetParam());
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  std::unique_ptr<Network> net(new Network);
  const char *names[] = {"A", "B", "C", "A", "K_{2}", "E"};
  const std::uint32_t node_types[] = {5, 9, 13, 17, 7, 0};
  const std::uint32_t side_types[] = {kArcSubstrate,           kArcProduct,   kArcCatalysis, kArcInhibition,
                                      kArcReversibleSubstrate, kArcActivation};
  auto random_node = [&]() -> Node * {
    return net->node_count() ? net->nodes()[static_cast<std::size_t>(pick(net->node_count()))] : nullptr;
  };
  auto random_arc = [&]() -> Arque * {
    std::vector<Arque *> arcs = net->collect_arcs();
    return arcs.empty() ? nullptr : arcs[static_cast<std::size_t>(pick(static_cast<int>(arcs.size())))];
  };
  auto random_reaction = [&]() -> Arque * {
    std::vector<Arque *> reactions;
    for (Arque *arc : net->collect_arcs())
      if (arc_reaction_like(arc->type)) reactions.push_back(arc);
    return reactions.empty() ? nullptr
                             : reactions[static_cast<std::size_t>(pick(static_cast<int>(reactions.size())))];
  };
  for (int i = 0; i < 30; ++i)
    add_plain_node(*net, names[pick(6)], node_types[pick(6)], float(pick(600)), float(pick(600)));
  for (int step = 0; step < 1500; ++step) {
    int op = pick(23);
    Node *n = random_node(), *m = random_node();
    switch (op) {
      case 0:
      case 1:
        add_plain_node(*net, names[pick(6)], node_types[pick(6)], float(pick(600)), float(pick(600)));
        break;
      case 2:
      case 3:
        // Two picks in three give a reaction and the rest a transport arc.
        if (n && m) n->add_arc(m, pick(3) ? kArcReaction : kArcTransport);
        break;
      case 4:
      case 5:
        // Side arcs always target a reaction-like arc, as the checker requires.
        if (Arque *r = random_reaction(); r && n) n->add_arc(r, side_types[pick(6)]);
        break;
      case 6:
        if (Arque *arc = random_arc()) arc->remove();
        break;
      case 7:
        if (n) n->remove();
        break;
      case 8:
        if (n) {
          // A node taken out of the array is either put back or deleted, so both paths are
          // exercised.
          net->remove_node(n);
          if (pick(2))
            net->add_node(n);
          else
            delete n;
        }
        break;
      case 9:
        // detach is only tried when can_detach allows it.
        if (Arque *arc = random_arc(); arc && n && arc->can_detach(n)) arc->detach(n);
        break;
      case 10:
        if (n && m && net->can_fuse(n, m)) net->fuse(n, m);
        break;
      case 11:
        if (Arque *r = random_reaction(); r && n) r->swap_main_reactant(n);
        break;
      case 12:
        if (Arque *r = random_reaction(); r && n) r->set_main_product(n);
        break;
      case 13: {
        std::vector<Node *> selection;
        for (int k = pick(4); k > 0; --k)
          if (Node *s = random_node()) selection.push_back(s);
        net->duplicate_selection(selection.data(), static_cast<int>(selection.size()));
        break;
      }
      case 14:
        net->detect_clones();
        if (n) net->highlight_clones(n);
        break;
      case 15: {
        CharPtr pattern = parse_line(names[pick(6)]);
        net->search(static_cast<Line *>(pattern.get()));
        net->next_hit(pick(2));
        // Deleting a node that is in the hit list must leave the hits valid.
        if (net->hit_count()) delete net->hits()[0];
        break;
      }
      case 16:
        if (pick(2) || net->comp_count() == 0)
          net->add_compartment(pick(2) ? kCompartRectangle : kCompartEllipse, float(pick(500)),
                               float(pick(500)), float(30 + pick(300)), float(30 + pick(300)));
        else
          net->compartments()[static_cast<std::size_t>(pick(net->comp_count()))]->remove();
        net->check_compartments();
        break;
      case 17:
        if (n) n->set_id(pick(20));
        if (Arque *arc = random_arc()) arc->set_id(pick(20));
        net->find_id(pick(20));
        break;
      case 18: {
        // The network continues as the copy, and the old one is destroyed when the case ends, so
        // the copy must not depend on it.
        std::unique_ptr<Network> copy(static_cast<Network *>(net->clone(nullptr)));
        ASSERT_NETWORK_SOUND(*copy) << "copy at step " << step;
        net.swap(copy);
        break;
      }
      case 19: {
        Network other;
        Node *p = add_plain_node(other, names[pick(6)]), *q = add_plain_node(other, names[pick(6)]);
        p->add_arc(q, kArcReaction);
        // The incoming multi_conc node conflicts with any node that already has the flag, which
        // take_elements must resolve.
        p->multi_conc = 1;
        other.add_compartment(kCompartRectangle, 0, 0, 40, 40);
        net->take_elements(other);
        break;
      }
      case 20:
        if (Arque *arc = random_arc()) arc->set_foggy(pick(2));
        if (n) n->set_foggy(pick(2));
        break;
      case 22:
        if (n) {
          auto *inner = new Network;
          // Gives n a label network whose reaction m's catalysis arc reaches into, unless m is n
          // or there is no m. The find_id call then looks up ids with the new nested level in
          // place.
          Node *p = add_plain_node(*inner, names[pick(6)]), *q = add_plain_node(*inner, names[pick(6)]);
          p->add_arc(q, kArcReaction);
          if (m && m != n) m->add_arc(p, kArcCatalysis);  // across into the label network
          n->set_label_element(CharPtr(inner));
          inner->parent = net.get();
          net->find_id(pick(20));
        }
        break;
      case 21:
        if (n) {
          // Clearing first keeps at most one multi_conc node.
          net->clear_multi_conc();
          n->multi_conc = 1;
          net->flag_pathway(n);
          n->toggle_display();
          n->set_user_data("5 uM");
          net->drag_node = m;
        }
        break;
    }
    ASSERT_NETWORK_SOUND(*net) << "operation " << op << " at step " << step;
  }
  set_status_sink(nullptr);
}

// Four fixed seeds make every failure reproducible.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomOperations, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
