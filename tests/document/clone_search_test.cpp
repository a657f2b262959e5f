// Clone groups, search, roles, default kinetic labels and concentrations.
#include <gtest/gtest.h>

#include "document/line.h"
#include "document/network.h"
#include "document/status.h"
#include "network_fixtures.h"
#include "network_invariants.h"

using namespace network_test;

namespace {

// The three genes labelled A form one group, and g1 leads it because it was added first. The
// protein is alone in its kind and the labelless node joins nothing. Types are compared as whole
// values: a shared gene reads 7, the lone protein reads 9, and g2 drops to 5 once it has no clone
// left.
TEST(Clones, GroupsByKindAndLabel) {
  Network net;
  Node *g1 = add_plain_node(net, "A", kNodeGene | kNodeBorder);
  Node *p = add_plain_node(net, "A", kNodeProtein | kNodeBorder);
  Node *g2 = add_plain_node(net, "A", kNodeGene | kNodeBorder);
  Node *g3 = add_plain_node(net, "A", kNodeGene | kNodeBorder);
  add_plain_node(net, nullptr, kNodeGene | kNodeBorder);
  EXPECT_TRUE(net.detect_clones());
  EXPECT_EQ(g1->type, 7u);
  EXPECT_EQ(g2->type, 7u);
  EXPECT_EQ(p->type, 9u);
  EXPECT_EQ(g1->leader(), nullptr);
  EXPECT_EQ(g2->leader(), g1);
  EXPECT_EQ(g3->leader(), g1);
  // A second detection with nothing new answers false. In this test, true comes only when some
  // node's shared status changes.
  EXPECT_FALSE(net.detect_clones());
  EXPECT_NETWORK_SOUND(net);

  // The group's first member goes: its followers lose their leader at once, and the next detection
  // makes the second member the leader.
  delete g1;
  EXPECT_EQ(g2->leader(), nullptr);
  EXPECT_EQ(g3->leader(), nullptr);
  EXPECT_NETWORK_SOUND(net);
  // g3 is placed under g2 here without any shared bit changing, so detection still answers false.
  EXPECT_FALSE(net.detect_clones());
  EXPECT_EQ(g3->leader(), g2);
  delete g3;
  EXPECT_TRUE(net.detect_clones());  // the last one is no longer shared
  EXPECT_EQ(g2->type, 5u);
  EXPECT_NETWORK_SOUND(net);
}

// b's display of 1 becomes a's too, because detection gives the whole group one display value. c
// carries a subscript, so it is no clone of X and keeps display 0 and no shared bit.
TEST(Clones, DisplayUnifiedAndLabelsCompareScripts) {
  Network net;
  Node *a = add_plain_node(net, "X"), *b = add_plain_node(net, "X"), *c = add_plain_node(net, nullptr);
  c->set_label_element(parse_line("X_{2}"));
  b->display = 1;
  EXPECT_TRUE(net.detect_clones());
  EXPECT_EQ(a->display, 1);
  EXPECT_EQ(b->display, 1);
  EXPECT_EQ(c->display, 0);
  EXPECT_FALSE(c->type & kNodeShared);
}

// A letter of the Symbol face is the Greek letter it shows: a node named alpha is no clone of one named
// "a", in whatever face the "a" stands, while two alphas are clones whatever their other fonts.
TEST(Clones, AGreekLetterIsNotTheLatinLetterItIsStoredAs) {
  Network net;
  Node *alpha = add_plain_node(net, nullptr), *latin = add_plain_node(net, "a"),
       *alpha_bold = add_plain_node(net, nullptr), *latin_times = add_plain_node(net, nullptr),
       *digit = add_plain_node(net, nullptr), *one = add_plain_node(net, "1");
  alpha->set_label_element(parse_line("\xce\xb1"));
  alpha_bold->set_label_element(parse_line("<235F>a"));
  latin_times->set_label_element(parse_line("<35F>a"));
  digit->set_label_element(parse_line("<227F>1"));  // not a letter: the Symbol face shows a 1
  // Leaders follow the order of addition. digit was added before one, so one follows digit,
  // although one's label is plain text.
  EXPECT_TRUE(net.detect_clones());
  EXPECT_EQ(alpha->leader(), nullptr);
  EXPECT_EQ(alpha_bold->leader(), alpha);
  EXPECT_EQ(latin->leader(), nullptr);
  EXPECT_EQ(latin_times->leader(), latin);
  EXPECT_EQ(digit->leader(), nullptr);
  EXPECT_EQ(one->leader(), digit);
  // Line::contains gives the same answers when called directly on the labels: latin's label does
  // not contain alpha's, but alpha_bold's does.
  EXPECT_FALSE(static_cast<Line &>(*latin->label).contains(alpha->label.get()));
  EXPECT_TRUE(static_cast<Line &>(*alpha_bold->label).contains(alpha->label.get()));
}

TEST(Clones, ManyNodesJoinTheFirstMemberOfTheirLabel) {
  Network net;
  // Many distinct labels, each tenth one met twice more far apart.
  std::vector<Node *> first, later;
  for (int i = 0; i < 3000; ++i) first.push_back(add_plain_node(net, ("S" + std::to_string(i)).c_str()));
  // Each tenth index gets two more copies, added after all 3000 first members, so the clones are
  // far from their leaders in the node list.
  for (int i = 0; i < 3000; i += 10)
    for (int copy = 0; copy < 2; ++copy)
      later.push_back(add_plain_node(net, ("S" + std::to_string(i)).c_str()));
  EXPECT_TRUE(net.detect_clones());
  for (int i = 0; i < 3000; ++i) {
    SCOPED_TRACE(i);
    Node *node = first[static_cast<std::size_t>(i)];
    EXPECT_EQ(node->leader(), nullptr);
    // Only first members that have later copies are shared, which makes 300 shared nodes; the
    // other 2700 labels occur once.
    EXPECT_EQ((node->type & kNodeShared) != 0, i % 10 == 0);
  }
  // later holds two copies per tenth index in order, so later[k] belongs to index k / 2 * 10. For
  // example, k = 5 gives index 20 and leader first[20].
  for (std::size_t k = 0; k < later.size(); ++k) EXPECT_EQ(later[k]->leader(), first[k / 2 * 10]);
  EXPECT_FALSE(net.detect_clones());
  EXPECT_NETWORK_SOUND(net);
}

TEST(Clones, ReachIntoLabelNetworks) {
  Network net;
  Node *top = add_plain_node(net, "K");
  auto *inner = new Network;
  Node *deep = add_plain_node(*inner, "K");
  // holder's label is a whole Network that holds deep. inner gets net as its parent before
  // detection, and deep then follows top, the earlier K, and is marked shared.
  Node *holder = add_plain_node(net, nullptr);
  holder->set_label_element(CharPtr(inner));
  inner->parent = &net;
  EXPECT_TRUE(net.detect_clones());
  EXPECT_EQ(deep->leader(), top);
  EXPECT_TRUE(deep->type & kNodeShared);
  EXPECT_NETWORK_SOUND(net);
  Node probe(9, 7);
  probe.set_label("K");
  EXPECT_FALSE(probe.match_clone(kNodeGene, top));  // other kind
}

TEST(Clones, HighlightToggleDisplayAndUserData) {
  Network net;
  Node *a = add_plain_node(net, "A"), *b = add_plain_node(net, "A"), *c = add_plain_node(net, "A");
  Node *other = add_plain_node(net, "B"), *bare = add_plain_node(net, nullptr);
  net.detect_clones();
  // highlight_clones answers 0 for a node in no group and 3, the member count, when it lights b's
  // group. Called again on the same group, it answers -1 and turns every highlight back to 255.
  // While lit, members carry 239 and every other node keeps 255.
  EXPECT_EQ(net.highlight_clones(bare), 0);
  EXPECT_EQ(net.highlight_clones(b), 3);
  EXPECT_EQ(a->highlight, 239u);
  EXPECT_EQ(other->highlight, 255u);
  EXPECT_EQ(net.highlight_clones(b), -1);
  for (Node *n : net.nodes()) EXPECT_EQ(n->highlight, 255u);

  // toggle_display on one member changes the whole group, so a and b follow c to 1. other is in no
  // group and toggles only itself.
  c->toggle_display();
  EXPECT_EQ(a->display, 1);
  EXPECT_EQ(b->display, 1);
  EXPECT_EQ(c->display, 1);
  other->toggle_display();
  EXPECT_EQ(other->display, 1);

  // User data set on any member, follower or leader, is copied to every member of the group and to
  // no other node.
  b->set_user_data("5 uM");
  EXPECT_EQ(a->user_data, "5 uM");
  EXPECT_EQ(c->user_data, "5 uM");
  EXPECT_EQ(other->user_data, "");
  a->set_user_data("1 mM");
  EXPECT_EQ(b->user_data, "1 mM");
  EXPECT_EQ(c->user_data, "1 mM");

  Node probe(kNodeProtein | kNodeBorder, 7);
  probe.set_label("A");
  // probe is not in the network. other has label B and refuses it, while a, with the same label,
  // takes it as a follower.
  EXPECT_TRUE(probe.match_clone(kNodeProtein, other) == false);
  EXPECT_TRUE(probe.match_clone(kNodeProtein, a));  // joins a's group: shared bit and display set
  EXPECT_EQ(probe.leader(), a);
  EXPECT_EQ(probe.display, 1);
  EXPECT_TRUE(probe.type & kNodeShared);
}

TEST(Search, BandsAndStepping) {
  Network net;
  // Three labels contain kinase, and phosphatase is left out. right (y 100) and left_lower (y 160)
  // are only 60 apart in y, while far_down (y 400) sorts after both.
  Node *right = add_plain_node(net, "kinase A", 9, 300, 100);
  Node *left_lower = add_plain_node(net, "kinase B", 9, 50, 160);
  Node *far_down = add_plain_node(net, "kinase C", 9, 10, 400);
  add_plain_node(net, "phosphatase", 9, 0, 0);
  CharPtr pattern = parse_line("kinase");
  EXPECT_EQ(net.search(static_cast<Line *>(pattern.get())), 3);
  ASSERT_EQ(net.hit_count(), 3);
  EXPECT_EQ(net.hits()[0], left_lower);  // one band: smaller x first
  EXPECT_EQ(net.hits()[1], right);
  EXPECT_EQ(net.hits()[2], far_down);
  // The first hit is lit as soon as the search ends. Stepping moves the light, and stepping back
  // before any forward step answers nullptr.
  EXPECT_EQ(left_lower->highlight, 239u);
  EXPECT_EQ(net.next_hit(false), nullptr);
  EXPECT_EQ(net.next_hit(true), right);
  EXPECT_EQ(left_lower->highlight, 255u);
  EXPECT_EQ(net.next_hit(true), far_down);
  EXPECT_EQ(net.next_hit(true), nullptr);  // no wrap-around, highlight kept
  EXPECT_EQ(far_down->highlight, 239u);
  // Stepping back from the end lands on right, index 1, which sets up the index shift checked
  // next.
  EXPECT_EQ(net.next_hit(false), right);

  // Removing a hit takes it out of the list; removing the current one ends the stepping.
  delete left_lower;
  // left_lower was at index 0, before the current hit, so its removal moves right from index 1 to
  // 0.
  EXPECT_EQ(net.hit_count(), 2);
  EXPECT_EQ(net.current_hit, 0);
  EXPECT_NETWORK_SOUND(net);
  delete right;
  EXPECT_EQ(net.current_hit, -1);
  EXPECT_EQ(net.next_hit(true), nullptr);
  EXPECT_NETWORK_SOUND(net);

  CharPtr empty = parse_line("");
  // An empty pattern finds nothing and does not clear the old list; far_down is still its one
  // entry.
  EXPECT_EQ(net.search(static_cast<Line *>(empty.get())), 0);
  EXPECT_EQ(net.hit_count(), 1);  // kept, unused while current_hit is -1
  // A real search lights far_down again, so clear_search can be seen to reset both the stepping
  // and the highlight.
  net.search(static_cast<Line *>(pattern.get()));
  net.clear_search();
  EXPECT_EQ(net.current_hit, -1);
  EXPECT_EQ(far_down->highlight, 255u);
}

TEST(Search, BandOrder) {
  Network net;
  Node *a = add_plain_node(net, "n", 9, 300, 100), *b = add_plain_node(net, "n", 9, 50, 160);
  Node *c = add_plain_node(net, "n", 9, 50, 100), *d = add_plain_node(net, "n", 9, 300, 170);
  // a (300, 100) sorts after b (50, 160), so a 60-unit gap in y still orders by x. e, half a unit
  // to the right of c, compares equal to it.
  EXPECT_GT(compare_node_position(a, b), 0);
  EXPECT_LT(compare_node_position(c, d), 0);
  EXPECT_GT(compare_node_position(d, c), 0);
  Node *e = add_plain_node(net, "n", 9, 50.5f, 100);
  EXPECT_EQ(compare_node_position(c, e), 0);
  // Many hits in an order that is not a strict ordering still sort without harm.
  for (int i = 0; i < 300; ++i) add_plain_node(net, "n", 9, float((i * 37) % 500), float((i * 53) % 700));
  CharPtr pattern = parse_line("n");
  EXPECT_EQ(net.search(static_cast<Line *>(pattern.get())), net.node_count());
}

TEST(Roles, ConsumedProducedAndColours) {
  Network net;
  Node *m1 = add_plain_node(net, "M1", 13), *m2 = add_plain_node(net, "M2", 13),
       *m3 = add_plain_node(net, "M3", 13);
  Node *m4 = add_plain_node(net, "M4", 13), *both = add_plain_node(net, "M5", 13),
       *idle = add_plain_node(net, "M6", 13);
  Node *enzyme = add_plain_node(net, "E", 9), *renzyme = add_plain_node(net, "F", 9),
       *gene = add_plain_node(net, "G", 5);
  Node *x = add_plain_node(net, "X", 13), *y = add_plain_node(net, "Y", 13);
  Arque *r = m1->add_arc(m2, kArcReaction);
  m3->add_arc(r, kArcSubstrate);
  m4->add_arc(r, kArcProduct);
  both->add_arc(r, kArcSubstrate);
  x->add_arc(both, kArcReaction);
  Arque *rev = x->add_arc(y, kArcReversibleReaction);
  enzyme->add_arc(r, kArcCatalysis);
  renzyme->add_arc(rev, kArcCatalysis);
  gene->add_arc(r, kArcSubstrate);
  idle->bg_color = 42;
  gene->bg_color = 43;
  // Roles 1, 2 and 3 take the first, second and third colour given. m1, the reaction's source,
  // gets 1 and 100, and m2, its target, gets 2 and 200. both is a substrate of r and the target of
  // x's reaction, so 1 and 2 combine to 3 and 300.
  net.color_by_role(100, 200, 300);
  EXPECT_EQ(m1->roles, 1);
  EXPECT_EQ(m2->roles, 2);
  EXPECT_EQ(m3->roles, 1);
  EXPECT_EQ(m4->roles, 2);
  EXPECT_EQ(both->roles, 3);
  EXPECT_EQ(enzyme->roles, 2);
  EXPECT_EQ(renzyme->roles, 1);
  EXPECT_EQ(m1->bg_color, 100u);
  EXPECT_EQ(m2->bg_color, 200u);
  EXPECT_EQ(both->bg_color, 300u);
  // idle has no arcs and keeps 42. gene and enzyme also keep their colours, even though enzyme's
  // roles are 2; every recoloured node checked here was added with 13.
  EXPECT_EQ(idle->bg_color, 42u);
  EXPECT_EQ(gene->bg_color, 43u);
  EXPECT_EQ(enzyme->bg_color, 7u);

  // Clones share their leader's roles.
  Node *m2_clone = add_plain_node(net, "M2", 13);
  m2_clone->add_arc(m3, kArcReaction);
  // m2_clone consumes in its own reaction, and the group shares one set of roles: produced 2 and
  // consumed 1 give 3 for both m2 and m2_clone.
  net.classify_roles();
  EXPECT_EQ(m2->roles, 3);
  EXPECT_EQ(m2_clone->roles, 3);
}

TEST(Kinetics, DefaultLabels) {
  Network net;
  Node *a = add_plain_node(net, "A"), *b = add_plain_node(net, "B"), *e = add_plain_node(net, "E");
  Arque *plain_r = a->add_arc(b, kArcReaction);
  Arque *catalysed = b->add_arc(a, kArcReversibleReaction);
  e->add_arc(catalysed, kArcCatalysis);
  Arque *act = e->add_arc(a, kArcActivation), *inh = e->add_arc(b, kArcInhibition);
  Arque *sub = e->add_arc(plain_r, kArcSubstrate), *prod = e->add_arc(plain_r, kArcProduct);
  // e's first arc is the catalysis arc, since the catalysis arc was the first one e added.
  Arque *cat = e->arcs()[0];

  // A catalysed reversible reaction gets K_{m} as its label and K_{cat} as its residue. The new
  // label's parent points back to the arc.
  EXPECT_TRUE(catalysed->show_kinetics(false));
  EXPECT_EQ(plain(catalysed->label), "K_{m}");
  EXPECT_EQ(plain(catalysed->residue), "K_{cat}");
  auto *k = static_cast<Line *>(catalysed->label.get());
  EXPECT_EQ(k->child(0)->font, 66u);
  EXPECT_EQ(k->child(0)->colour, 4u);
  EXPECT_EQ(k->parent, catalysed);

  plain_r->set_label("mine");
  // The empty residue is put in by hand, with its parent set the same way the filled labels have
  // theirs.
  plain_r->residue = parse_line("");
  plain_r->residue->parent = plain_r;
  EXPECT_TRUE(plain_r->show_kinetics(false));
  EXPECT_EQ(plain(plain_r->label), "mine");      // content survives
  EXPECT_EQ(plain(plain_r->residue), "K_{on}");  // an empty label is filled
  // Asking for stoichiometry as well gives the source end 1 and gives the destination end a label
  // in colour 72.
  EXPECT_TRUE(plain_r->show_kinetics(true));
  EXPECT_EQ(plain(plain_r->src_stoichiometry), "1");
  EXPECT_EQ(static_cast<Line *>(plain_r->dst_stoichiometry.get())->child(0)->colour, 72u);

  EXPECT_TRUE(act->show_kinetics(false));
  EXPECT_EQ(plain(act->label), "K_{eq}");
  EXPECT_EQ(plain(act->residue), "X_{fact}");
  // Activation gets rate labels, but asking it for stoichiometry answers false. Inhibition gets no
  // residue, and a substrate arc gets only a source stoichiometry and no rate label.
  EXPECT_FALSE(act->show_kinetics(true));
  EXPECT_TRUE(inh->show_kinetics(false));
  EXPECT_EQ(inh->residue, nullptr);
  EXPECT_TRUE(sub->show_kinetics(true));
  EXPECT_EQ(plain(sub->src_stoichiometry), "1");
  EXPECT_EQ(sub->dst_stoichiometry, nullptr);
  EXPECT_EQ(sub->label, nullptr);
  EXPECT_TRUE(prod->show_kinetics(false));
  EXPECT_EQ(plain(prod->label), "K_{cat}");
  // The catalysis arc takes no kinetic labels in either mode.
  EXPECT_FALSE(cat->show_kinetics(false));
  EXPECT_FALSE(cat->show_kinetics(true));
  EXPECT_NETWORK_SOUND(net);

  int s = 0, d = 0;
  // With no stoichiometry labels the call answers false, yet it still writes 1 into both counts.
  EXPECT_FALSE(cat->stoichiometry(&s, &d));
  EXPECT_EQ(s, 1);
  EXPECT_EQ(d, 1);
  sub->src_stoichiometry = parse_line("3 x");
  sub->src_stoichiometry->parent = sub;
  sub->dst_stoichiometry = parse_line("n");
  sub->dst_stoichiometry->parent = sub;
  // The leading 3 of "3 x" is read as the source count, and d reads 1 for "n". The call answers
  // true, and a null source pointer is accepted.
  EXPECT_TRUE(sub->stoichiometry(&s, &d));
  EXPECT_EQ(s, 3);
  EXPECT_EQ(d, 1);
  EXPECT_TRUE(sub->stoichiometry(nullptr, &d));
}

TEST(Kinetics, TypeNames) {
  struct Case {
    std::uint32_t type;
    const char *name;
  } cases[] = {{0x20, "catalyse"},
               {0x30, "inhibition"},
               {0x40, "activation"},
               {0x50, "influence"},
               {0x110,
                "r\xe9"
                "action"},
               {0x111,
                "r\xe9"
                "action-r\xe9v"},
               {0x190, "transport"},
               {0x200, "substrat"},
               {0x211, "substrat-r\xe9v"},
               {0x401, "produit"},
               {0x411, "produit-r\xe9v"},
               {0xC0, "autre"},
               {0x7, "autre"}};
  Network net;
  Node *a = add_plain_node(net, "A");
  // Each code is added as a loop on a and must map to its fixed name. 0xC0 and 0x7 share one
  // fallback name.
  for (const Case &c : cases) EXPECT_STREQ(a->add_arc(a, c.type)->type_name(), c.name);
}

TEST(Concentration, UnitsAndMessages) {
  struct Case {
    const char *text;
    bool unit;
    float value;
    const char *message;
  } cases[] = {
      {"500 uM", true, 0.5f, ""},
      {"3 mM", true, 3, ""},
      {"2 nM", true, 2, "Invalid concentration unit: expected mM or uM, got: 2 nM."},
      {"", true, 0, ""},
      {"7", true, 7, "Invalid concentration spec: 7."},
      {"abc", true, 0, "Invalid concentration spec: abc."},
      {"1.5e3uM", true, 1.5f, ""},
      {"1.5", false, 1.5f, ""},
      {"abc", false, 0, "Number expected: abc."},
      {"", false, 0, ""},
  };
  for (const Case &c : cases) {
    // A fresh capture for each case makes last() show only that case's message. Empty text gives 0
    // with no message in both modes.
    StatusCapture capture;
    Line line(c.text, 6, 0);
    EXPECT_FLOAT_EQ(parse_concentration(&line, c.unit), c.value) << c.text;
    EXPECT_EQ(capture.last(), c.message) << c.text;
  }
}

}  // namespace
