// The native text format: round trips over the corpus, the written layout, the reader's messages,
// merging, the selection writer, old files and atomic saving.
#include "document/native_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/label_syntax.h"
#include "document/line.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "document/network_file.h"
#include "document/picture.h"
#include "document/status.h"
#include "document/std_char.h"
#include "label_support.h"
#include "native_corpus.h"
#include "network_fixtures.h"
#include "network_invariants.h"
#include "platform/platform.h"
#include "support/line_ends.h"

using namespace format_test;
using label_test::StatusLog;
using network_test::plain;

namespace {

std::unique_ptr<Network> read_back(const std::string &text) { return read_network_text(text.c_str()); }

// The file text of a network record without the header.
// The messages as printf shows them: "%30.30s" pads to 30 characters; the line of the text where
// the error stands comes first.
std::string format_error(int line, const char *context) {
  char text[128];
  std::snprintf(text, sizeof text, "%d: Format error: s-10 = '%30.30s'", line, context);
  return text;
}

std::string geometry_error(const char *context) {
  char text[128];
  std::snprintf(text, sizeof text, "Compartment geometry format error: '%10.10s", context);
  return text;
}

}  // namespace

TEST(NativeText, CorpusRoundTripsByteForByte) {
  for (const CorpusEntry &entry : corpus()) {
    SCOPED_TRACE(entry.name);
    StatusLog messages;
    auto net = entry.build();
    net->detect_clones();
    lay_out(*net);
    const std::string first = native_text(*net);
    auto back = read_back(first);
    ASSERT_TRUE(back);
    EXPECT_NETWORK_SOUND(*back);
    EXPECT_EQ(back->node_count(), net->node_count());
    EXPECT_EQ(back->comp_count(), net->comp_count());
    const std::string second = native_text(*back);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(messages.shown().empty()) << messages.shown().front();
  }
}

TEST(NativeText, LargeGeneratedNetworkRoundTrips) {
  auto net = generated_network(4000);
  lay_out(*net);
  const std::string first = native_text(*net);
  auto back = read_back(first);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->node_count(), 4000);
  EXPECT_EQ(native_text(*back), first);
}

namespace {

void label_layout(Char *item, std::vector<float> &out) {
  if (!item) return;
  for (float v : {item->x, item->y, item->cached_width, item->cached_height}) out.push_back(v);
  if (item->kind() == kind_line) {
    Line *line = static_cast<Line *>(item);
    for (int i = 0; i < line->count(); ++i) label_layout(line->child(i), out);
  } else if (item->kind() == kind_std_char) {
    StdChar *c = static_cast<StdChar *>(item);
    label_layout(c->subscript.get(), out);
    label_layout(c->superscript.get(), out);
  }
}

// Everything the layout derives: node sizes, arc geometry and twin sides, and where every character of
// every label sits.
std::vector<float> layout_state(Network &net) {
  std::vector<float> out;
  for (Node *node : net.nodes()) {
    for (float v : {node->cached_width, node->cached_height}) out.push_back(v);
    label_layout(node->label.get(), out);
    label_layout(node->residue.get(), out);
    for (Arque *arc : node->arcs()) {
      for (float v :
           {arc->x,       arc->y,         arc->start_x,   arc->start_y, arc->end_x,
            arc->end_y,   arc->x1,        arc->y1,        arc->x2,      arc->y2,
            arc->base_x,  arc->base_y,    arc->tip_x,     arc->tip_y,   arc->label_x,
            arc->label_y, arc->residue_x, arc->residue_y, arc->angle,   static_cast<float>(arc->parallel)})
        out.push_back(v);
      for (CharPtr *slot : {&arc->label, &arc->residue, &arc->src_stoichiometry, &arc->dst_stoichiometry})
        label_layout(slot->get(), out);
    }
  }
  return out;
}

// Arcs whose places depend on the order of placing: twins between two nodes, both ways.
std::unique_ptr<Network> twin_arcs() {
  auto net = std::make_unique<Network>();
  Node *a = add_node(*net, "A", kNodeMolecule | kNodeBorder, 60, 40);
  Node *b = add_node(*net, "B", kNodeMolecule | kNodeBorder, 200, 160);
  Arque *first = add_arc(a, b, kArcInhibition);
  set_arc_label(first->label, first, "K_{i}");
  add_arc(a, b, kArcActivation);
  add_arc(b, a, kArcReaction);
  return net;
}

// A reaction from the first node onto a reaction from a later one: the pass meets it first.
std::unique_ptr<Network> reaction_onto_later_reaction() {
  auto net = std::make_unique<Network>();
  Node *e = add_node(*net, "E", kNodeMolecule | kNodeBorder, 60, 40);
  Node *c = add_node(*net, "C", kNodeMolecule | kNodeBorder, 150, 160);
  Node *d = add_node(*net, "D", kNodeMolecule | kNodeBorder, 300, 160);
  Arque *later = add_arc(c, d, kArcReaction);
  add_arc(e, later, kArcReaction);
  return net;
}

}  // namespace

TEST(NativeReaders, LayOutAsAFullLayoutDoes) {
  // Nodes and arcs are laid out as their records are read when the order of placing cannot matter; the
  // result must be the pass's: every node measured, then reaction-like arcs, then the others.
  std::vector<std::unique_ptr<Network>> nets;
  for (const CorpusEntry &entry : corpus()) nets.push_back(entry.build());
  nets.push_back(generated_network(300));
  nets.push_back(twin_arcs());
  nets.push_back(reaction_onto_later_reaction());
  const struct {
    const char *name;
    std::unique_ptr<Network> (*read)(Network &net);
  } readers[] = {
      {"native text", [](Network &net) { return read_back(native_text(net)); }},
      {"native XML", [](Network &net) { return load_xml(native_xml(net).c_str()); }},
  };
  for (const auto &reader : readers)
    for (std::size_t i = 0; i < nets.size(); ++i) {
      SCOPED_TRACE(std::string(reader.name) + " " + std::to_string(i));
      Network *net = nets[i].get();
      lay_out(*net);
      auto back = reader.read(*net);
      ASSERT_TRUE(back);
      const std::vector<float> read = layout_state(*back);
      EXPECT_TRUE(back->layout_dirty());
      // What placing an arc reads of other arcs, back to how a new arc has it: twin side and anchors.
      for (Node *node : back->nodes())
        for (Arque *arc : node->arcs()) {
          arc->parallel = 0;
          arc->x = arc->y = arc->start_x = arc->start_y = arc->end_y = 0;
          arc->end_x = -1;
        }
      for (Node *node : back->nodes()) node->draw(0, 0, false);
      back->set_layout_dirty(false);
      for (bool reactions : {true, false})
        for (Node *node : back->nodes())
          for (Arque *arc : node->arcs())
            if (arc_reaction_like(arc->type) == reactions) arc->place_labels(0, 0);
      back->set_layout_dirty();
      EXPECT_EQ(layout_state(*back), read);
    }
}

TEST(NativeText, WrittenLayout) {
  Network empty;
  empty.x = empty.y = 0;
  EXPECT_EQ(native_text(empty), "# Plexa: 1.2\n[N0 0 2 0 0]\n");

  auto net = corpus()[0].build();
  lay_out(*net);
  const std::string text = native_text(*net);
  // A node without label and residue, an arc without labels, stoichiometry with and without offsets.
  EXPECT_NE(text.find("\n[S13 0 500 400 0 #112233 9--]"), std::string::npos) << text;
  EXPECT_NE(text.find("\n[A15 0 272 2 1 2{}{}]"), std::string::npos) << text;
  EXPECT_NE(text.find("{<66F>2}(1 1){1}]"), std::string::npos) << text;
  // A destination stoichiometry alone keeps the source slot as an empty label.
  EXPECT_NE(text.find("[A20 0 1025 2 8 14{}{}{}{<66F>3}(-1 2)]"), std::string::npos) << text;
  EXPECT_NE(text.find("\n[A25 0 64 2 12 16F{"), std::string::npos) << text;
}

TEST(NativeText, FileLevelsIndentNestedRecords) {
  auto net = corpus()[1].build();
  lay_out(*net);
  label_test::MemoryFile file;
  std::uint32_t font = 67, colour = 0;
  net->save(file.file(), font, colour, 1);
  const std::string text = file.text();
  EXPECT_EQ(text.rfind("\n\t[N4 3 2 0 0\n\t\t[C1 8 10 10 400 300 4{<3F>Cell}{81:41+1+-2+3}]", 0), 0u) << text;
  EXPECT_NE(text.find("\n\t\t[S4 1 100 100"), std::string::npos);
  EXPECT_NE(text.find("\n\t\t[A8 0 400 2 4 5{}{}]\n\t\t[A9 "), std::string::npos) << text;
}

TEST(NativeText, BufferFormShiftsAndStartsRecordsOnNewLines) {
  auto net = corpus()[1].build();
  std::string out;
  std::uint32_t font = 67, colour = 0;
  net->write(out, font, colour, 5, -5);
  EXPECT_EQ(out.rfind("[N4 3 2 0 0[C1 8 15 5 400 300 4{<3F>Cell}{81:41+1+-2+3}][C2 12 55.5 55 ", 0), 0u)
      << out;
  EXPECT_NE(out.find("\n[S4 1 105 95 0 7 5{<0C>G}-]"), std::string::npos) << out;
  EXPECT_NE(out.find("\n[A8 0 400 2 4 5{}{}]"), std::string::npos);
  // Every whole write numbers from 1: a second one gives the same text.
  std::string again;
  net->write(again, font, colour, 5, -5);
  EXPECT_EQ(again, out);
}

TEST(NativeText, ArcsOntoLaterReactionsComeLastAndReadBack) {
  auto net = corpus()[3].build();
  const std::string text = native_text(*net);
  // The enzyme's arcs take the ids 6, 7 and 8 in table order; the two onto the reactions (ids 10 and
  // 12) come after every other arc.
  EXPECT_LT(text.find("[A8 "), text.find("[A6 ")) << text;
  EXPECT_LT(text.find("[A10 "), text.find("[A6 "));
  EXPECT_LT(text.find("[A12 "), text.find("[A7 "));
  auto back = read_back(text);
  ASSERT_TRUE(back);
  EXPECT_NETWORK_SOUND(*back);
  Node *enzyme = back->nodes()[0];
  ASSERT_EQ(enzyme->arc_count(), 3);
  Arque *first = back->nodes()[2]->arcs()[0];
  Arque *second = back->nodes()[3]->arcs()[0];
  // The table order of the enzyme's arcs comes back from their ids.
  EXPECT_EQ(enzyme->arcs()[0]->destination(), first);
  EXPECT_EQ(enzyme->arcs()[1]->destination(), second);
  EXPECT_EQ(enzyme->arcs()[2]->destination(), back->nodes()[1]);
  EXPECT_EQ(plain(enzyme->arcs()[0]->label), "2");
  EXPECT_EQ(native_text(*back), text);
}

TEST(NativeText, ChainsOfArcsOntoLaterArcsReadBack) {
  // A catalysis onto a reaction-like arc that itself ends on a later reaction: each arc is written
  // after the arc it ends on.
  Network net;
  Node *a = add_node(net, "A", kNodeProtein, 0, 0);
  Node *b = add_node(net, "B", kNodeProtein, 0, 0);
  Node *c = add_node(net, "C", kNodeProtein, 0, 0);
  Node *d = add_node(net, "D", kNodeProtein, 0, 0);
  Arque *r2 = add_arc(c, d, kArcReaction);
  Arque *r1 = add_arc(b, r2, kArcReaction);
  add_arc(a, r1, kArcCatalysis);
  const std::string text = native_text(net);
  EXPECT_LT(text.find("[A7 "), text.find("[A6 "));
  EXPECT_LT(text.find("[A6 "), text.find("[A5 "));
  StatusLog messages;
  auto back = read_back(text);
  ASSERT_TRUE(back);
  EXPECT_TRUE(messages.shown().empty()) << messages.shown().front();
  EXPECT_EQ(back->nodes()[0]->arcs()[0]->destination(), back->nodes()[1]->arcs()[0]);
  EXPECT_EQ(back->nodes()[1]->arcs()[0]->destination(), back->nodes()[2]->arcs()[0]);
  EXPECT_EQ(native_text(*back), text);
  for (Node *node : net.nodes())
    for (Arque *arc : node->arcs()) EXPECT_EQ(arc->scratch, nullptr);
}

TEST(NativeText, EmptyArcLabelsAreWrittenAsNone) {
  // "{}" is no label: an empty kinetic label with an offset must not leave its offset behind.
  Network net;
  Node *a = add_node(net, "A", kNodeProtein, 0, 0);
  Node *b = add_node(net, "B", kNodeProtein, 0, 0);
  Arque *arc = add_arc(a, b, kArcReaction);
  set_arc_label(arc->label, arc, "", 3, 4);
  set_arc_label(arc->residue, arc, "", 1, 1);
  set_arc_label(arc->src_stoichiometry, arc, "", 2, 2);
  const std::string text = native_text(net);
  EXPECT_NE(text.find("[A3 0 272 2 1 2{}{}{}(2 2)]"), std::string::npos) << text;
  StatusLog messages;
  auto back = read_back(text);
  EXPECT_TRUE(messages.shown().empty());
  Arque *read = back->nodes()[0]->arcs()[0];
  EXPECT_FALSE(read->label);
  EXPECT_FALSE(read->residue);
  ASSERT_TRUE(read->src_stoichiometry);
  EXPECT_EQ(read->src_stoichiometry->x, 2);
  EXPECT_EQ(native_text(*back), text);
  // A kinetic label that reads empty is none too, offset and all.
  messages.clear();
  auto empty =
      read_back("[N2 0 2 0 0 [S1 0 0 0 0 7 9{a}-][S2 0 9 9 0 7 9{b}-][A3 0 272 2 1 2{<67F>}(5 5){<1C>}]]");
  ASSERT_TRUE(empty);
  const Arque *emptied = empty->nodes()[0]->arcs()[0];
  EXPECT_FALSE(emptied->label);
  EXPECT_FALSE(emptied->residue);
  EXPECT_TRUE(messages.shown().empty());
}

TEST(NativeText, CompartmentsWithoutLabelKeepAnEmptyOne) {
  Network net;
  Compart *c = net.add_compartment(kCompartRectangle, 0, 0, 50, 40);
  c->label.reset();
  const std::string text = native_text(net);
  EXPECT_NE(text.find("[C1 8 0 0 50 40 4{}{80:40+0+0+0}]"), std::string::npos) << text;
  auto back = read_back(text);
  ASSERT_EQ(back->comp_count(), 1);
  EXPECT_EQ(plain(back->compartments()[0]->label), "");
  // A record without label field reads the same way; "-" gives the default label.
  auto bare = read_back("[N0 2 2 0 0 [C1 8 0 0 50 40 4][C2 8 0 0 50 40 4-]]");
  ASSERT_EQ(bare->comp_count(), 2);
  EXPECT_EQ(plain(bare->compartments()[0]->label), "");
  EXPECT_EQ(plain(bare->compartments()[1]->label), "Comp2");
}

TEST(NativeText, LabelNetworksAfterANarrowCompartmentStayInPlace) {
  // An arc label holding two networks, the first with a compartment narrower than its empty label:
  // the compartment is widened to 10 as any layout widens it, and the second network sits after it.
  const std::string text =
      "[N1 0 0 0 0\n[S1 1 0 0 0 0 0{}{}]\n[A2 0 0 0 1 1{[N0 1 0 0 0\n[C3 0 0 0 0 0 0{}]][N0 0 0 0 0]}{}]]";
  auto net = read_back(text);
  ASSERT_TRUE(net);
  const std::string first = native_text(*net);
  EXPECT_NE(first.find("[C3 0 0 0 10 0 0{}{80:40+0+0+0}]][N0 0 0 10 0]"), std::string::npos) << first;
  auto back = read_back(first);
  ASSERT_TRUE(back);
  EXPECT_EQ(native_text(*back), first);
}

TEST(NativeText, LabelNetworksKeepTheirElementsAndArcs) {
  auto net = corpus()[2].build();
  lay_out(*net);
  auto back = read_back(native_text(*net));
  ASSERT_TRUE(back);
  Node *holder = back->nodes()[1];
  ASSERT_TRUE(holder->label);
  ASSERT_EQ(holder->label->kind(), kind_network);
  Network *inner = static_cast<Network *>(holder->label.get());
  EXPECT_EQ(inner->parent, back.get());
  EXPECT_EQ(inner->align, 1);
  // Its position is where the node's layout put it.
  EXPECT_EQ(inner->x, static_cast<float>(static_cast<int>(net->nodes()[1]->label->x)));
  ASSERT_EQ(inner->node_count(), 4);
  ASSERT_EQ(inner->nodes()[0]->arc_count(), 1);
  Arque *reaction = inner->nodes()[0]->arcs()[0];
  EXPECT_EQ(reaction->destination(), inner->nodes()[1]);
  ASSERT_EQ(inner->nodes()[2]->arc_count(), 1);
  EXPECT_EQ(inner->nodes()[2]->arcs()[0]->destination(), reaction);
  Network *deep = static_cast<Network *>(inner->nodes()[3]->label.get());
  ASSERT_TRUE(deep && deep->kind() == kind_network);
  ASSERT_EQ(deep->node_count(), 2);
  EXPECT_EQ(deep->nodes()[0]->arcs()[0]->destination(), deep->nodes()[1]);
  // The network inside a label line keeps its arc too.
  Line *mixed = static_cast<Line *>(back->nodes()[2]->label.get());
  ASSERT_EQ(mixed->child(3)->kind(), kind_network);
  Network *in_line = static_cast<Network *>(mixed->child(3));
  ASSERT_EQ(in_line->node_count(), 2);
  ASSERT_EQ(in_line->nodes()[0]->arc_count(), 1);
  EXPECT_EQ(in_line->nodes()[0]->arcs()[0]->destination(), in_line->nodes()[1]);
  EXPECT_EQ(back->find_id(7), deep->nodes()[0]);
}

TEST(NativeText, EscapedTextReadsBackAsWritten) {
  auto net = corpus()[4].build();
  lay_out(*net);
  auto back = read_back(native_text(*net));
  ASSERT_TRUE(back);
  const char *expected[] = {"10 uM",   "]x]",     ".5 uM", "%;F.", ";1 uM, 2 uM, 3 uM",
                            "F$x}\\y", "  2 mM ", "\"&<>"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(back->nodes()[i]->user_data, expected[i]) << i;
  EXPECT_EQ(back->nodes()[2]->selectable, 0);
  EXPECT_EQ(back->nodes()[3]->display, 1);
  EXPECT_EQ(back->nodes()[4]->multi_conc, 1);
  EXPECT_EQ(back->nodes()[6]->foggy, 1);
  EXPECT_EQ(back->nodes()[6]->label->foggy, 1);
  Line *label = static_cast<Line *>(back->nodes()[0]->label.get());
  ASSERT_EQ(label->child(1)->kind(), kind_picture);
  EXPECT_EQ(static_cast<Picture *>(label->child(1))->path, "my pic].png");
  EXPECT_EQ(static_cast<Picture *>(back->nodes()[1]->label->kind() == kind_line
                                       ? static_cast<Line *>(back->nodes()[1]->label.get())->child(0)
                                       : nullptr)
                ->path,
            "dir{1}/a\\b.png");
  EXPECT_EQ(static_cast<Line *>(back->nodes()[2]->label.get())->raw_text(), "a{b}c[d#e^f_g");
}

TEST(NativeText, MultipleConcentrationSpecies) {
  Network net;
  Node *a = add_node(net, "A", kNodeProtein, 10, 10);
  Node *b = add_node(net, "B", kNodeProtein, 50, 10);
  Node *b2 = add_node(net, "B", kNodeProtein, 90, 10);
  net.set_multi_conc_species("B");
  // Another network's name marks nothing here, and this one's nothing there.
  Network other;
  Node *other_a = add_node(other, "A", kNodeProtein, 10, 10);
  Node *other_b = add_node(other, "B", kNodeProtein, 50, 10);
  other.set_multi_conc_species("A");
  const std::string text = native_text(net);
  EXPECT_NE(text.find("{B}-;]"), std::string::npos) << text;
  EXPECT_EQ(text.find("{A}-;"), std::string::npos);
  // One node per network carries it.
  EXPECT_EQ(b->multi_conc, 1);
  EXPECT_EQ(b2->multi_conc, 0);
  EXPECT_EQ(a->multi_conc, 0);
  const std::string other_text = native_text(other);
  EXPECT_NE(other_text.find("{A}-;]"), std::string::npos) << other_text;
  EXPECT_EQ(other_b->multi_conc, 0);
  EXPECT_EQ(other_a->multi_conc, 1);
  // Reading the flag names the species of the network read, and of no other.
  auto back = read_back(text);
  EXPECT_EQ(back->multi_conc_species(), "B");
  EXPECT_EQ(back->nodes()[1]->multi_conc, 1);
  EXPECT_EQ(other.multi_conc_species(), "A");
  // Nothing named: nothing marked, not even nodes without a label text.
  Network plain;
  add_node(plain, nullptr, kNodeProtein, 0, 0);
  add_node(plain, "", kNodeProtein, 0, 0);
  EXPECT_EQ(native_text(plain).find(';'), std::string::npos);
  // A name too long for the viewer's buffer names nothing rather than a prefix.
  plain.set_multi_conc_species(std::string(256, 'x'));
  EXPECT_EQ(plain.multi_conc_species(), "");
  plain.set_multi_conc_species(std::string(255, 'x'));
  EXPECT_EQ(plain.multi_conc_species(), std::string(255, 'x'));
}

TEST(NativeText, ReadingDefaultsAndOptionalFields) {
  StatusLog messages;
  // x and y are optional; separator bytes (TAB, bytes above 127) may follow every number; exponents.
  auto net = read_back(
      "[N2\t0 \x85 1\n[C7 12 1e+06 -2.5e-05 80.9 40.7 #0000ff-{80:40+0+0+0}]"
      "[S3 0 1e-05 2.5 0 7 9-{x}]\n[S4 0 5 5 12 7 0{y}{z}F.%$ignored}$more}data]]");
  ASSERT_TRUE(net);
  EXPECT_TRUE(messages.shown().empty()) << messages.shown().front();
  EXPECT_EQ(net->align, 1);
  EXPECT_EQ(net->x, 0);
  ASSERT_EQ(net->comp_count(), 1);
  Compart *c = net->compartments()[0];
  EXPECT_EQ(c->x, 1e6f);
  EXPECT_FLOAT_EQ(c->y, -2.5e-5f);
  EXPECT_EQ(c->height(), 40);
  EXPECT_EQ(c->colour, 0x0000ff00u);
  EXPECT_EQ(plain(c->label), "Comp7");
  EXPECT_EQ(c->label->font, 6u);
  ASSERT_EQ(net->node_count(), 2);
  Node *n = net->nodes()[0];
  EXPECT_FLOAT_EQ(n->x, 1e-5f);
  EXPECT_EQ(plain(n->label), "<none>");
  EXPECT_EQ(plain(n->residue), "x");
  Node *m = net->nodes()[1];
  EXPECT_EQ(m->foggy, 1);
  EXPECT_EQ(m->selectable, 0);
  EXPECT_EQ(m->display, 1);
  EXPECT_EQ(m->user_data, "data");
  EXPECT_EQ(m->colour, 12u);
  EXPECT_EQ(net->next_id, 4);
}

TEST(NativeText, HugeCoordinatesAreKeptWithinABillion) {
  auto net = read_back(
      "[N2 1 2 9e99 -9e99\n[C1 8 1e30 0 5e12 7e12 4{c}{80:40+0+0+0}]"
      "\n[S2 0 -1e20 3e38 0 7 9{a}-]\n[S3 0 1 1 0 7 9{b}-]\n[A4 0 32 2 2 3{k}(1e39 -1e39){}]]");
  ASSERT_TRUE(net);
  EXPECT_EQ(net->x, 1e9f);
  EXPECT_EQ(net->y, -1e9f);
  EXPECT_EQ(net->compartments()[0]->x, 1e9f);
  EXPECT_EQ(net->compartments()[0]->height(), 1000000000);
  EXPECT_EQ(net->nodes()[0]->x, -1e9f);
  EXPECT_EQ(net->nodes()[0]->y, 1e9f);
  EXPECT_EQ(net->nodes()[0]->arcs()[0]->label->x, 1e9f);
  const std::string text = native_text(*net);
  EXPECT_EQ(native_text(*read_back(text)), text);
}

TEST(NativeText, OldVersionConvertsArcTypes) {
  StatusLog messages;
  auto net = read_back(
      "# Plexa: 1.0\n[N3 0 2 0 0\n[S1 0 0 0 0 7 9{a}-]\n[S2 0 0 0 0 7 9{b}-]\n[S3 0 0 0 0 7 9{c}-]"
      "\n[A4 0 272 2 1 2{}{}]\n[A5 0 513 2 3 4{}{}]\n[A6 0 1024 2 3 4{}{}]\n[A7 0 529 2 3 4{}{}]]");
  ASSERT_TRUE(net);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0], "Old file version (1) you are advised to save this network.");
  const auto &arcs = net->nodes()[2]->arcs();
  ASSERT_EQ(arcs.size(), 3u);
  EXPECT_EQ(arcs[0]->type, kArcProduct);
  EXPECT_EQ(arcs[1]->type, kArcSubstrate);
  EXPECT_EQ(arcs[2]->type, kArcReversibleProduct);
  auto current = read_back("[N2 0 2 0 0\n[S1 0 0 0 0 7 9{a}-]\n[S2 0 0 0 0 7 9{b}-]\n[A3 0 513 2 1 2{}{}]]");
  EXPECT_EQ(current->nodes()[0]->arcs()[0]->type, 513u);
}

// Every message of the reader, with what stays of the network.
TEST(NativeText, MalformedInputMessages) {
  struct Case {
    const char *text;
    std::vector<std::string> messages;
    int nodes;  // nodes of the network read; -1 when no network comes back
  };
  const std::string long_tail = "[N1 0 2 0 0\n[S1 0 0 0 0 7 9{abcdefghij}-]\n]";
  const Case cases[] = {
      // The file's line feed in the excerpt shows as a blank: the message stays on one line.
      {"[N1 0 2 0 0\n[S1 0 10 10 0 7 9{a}-]\nxyz]", {format_error(3, " 7 9{a}-] xyz]")}, 1},
      {"[N1 0 2 0 0\n[S1 0 0 0 0 7 9{ab}-]", {format_error(2, " 7 9{ab}-]")}, 1},
      {"[N1 0 2 0 0 [S1 0 0 0 0 7 9a-]]", {format_error(1, " 0 0 0 7 9a-]]")}, 0},
      {"[N1 0 2 0 0 [S1 0 0 0 0 7 9{a}[P0 1 1 x]]]", {format_error(1, "0 0 7 9{a}[P0 1 1 x]]]")}, 0},
      {"[N0 1 2 0 0 [C1 8 0 0 50 50 4{c}{80:40+0}]]", {geometry_error("}]]")}, 0},
      {"[N0 1 2 0 0 [C1 8 0 0 50 50 4{c}{80;40+0+0+0}]]", {geometry_error(";40+0+0+0}")}, 0},
      {"[N3 0 2 0 0 [S5 0 0 0 0 7 9{a}-][S5 0 0 0 0 7 9{b}-][S6 0 0 0 0 7 9{c}-]]",
       {"Node with duplicated: 5."},
       3},
      {"[N2 0 2 0 0 [S1 0 0 0 0 7 9{a}-][S2 0 0 0 0 7 9{b}-][A3 0 272 2 9 2{}{}][S4 0 0 0 0 7 9{c}-]]",
       {"arc(3): unknown source node id: 9."},
       2},
      {"[N2 0 2 0 0 [S1 0 0 0 0 7 9{a}-][S2 0 0 0 0 7 9{b}-][A3 0 272 2 1 2.5e+06{}{}]]",
       {"arc(3): unknown destination id: 2.5e+06."},
       2},
      // An arc whose source is no node, or whose destination is a compartment or a plain arc.
      {"[N2 1 2 0 0 [C9 8 0 0 9 9 4-][S1 0 0 0 0 7 9{a}-][S2 0 0 0 0 7 9{b}-][A3 0 272 2 1 9{}{}]]",
       {"format error in arc #3 from 1 to 9."},
       2},
      {"[N2 0 2 0 0 [S1 0 0 0 0 7 9{a}-][S2 0 0 0 0 7 9{b}-][A3 0 32 2 1 2{}{}][A4 0 32 2 1 3{x}{}][A5 0 32 "
       "2 3 "
       "1{}{}]]",
       {"format error in arc #4 from 1 to 3.", "format error in arc #5 from 3 to 1."},
       2},
      {"[N2 0 2 0 0 [S1 0 0 0 0 7 9{a}-][S2 0 0 0 0 7 9{b}-][A3 0 272 2 1 2{k}(1 2{}]]",
       {"format error in label offset (arc #3)."},
       2},
      {"[N2 0 2 0 0 [S1 0 0 0 0 7 9{a}-][S2 0 0 0 0 7 9{b}-][A3 0 272 2 1 2{}{k}(1]]",
       {"format error in residu offset (arc #3)."},
       2},
      {"[N2 0 2 0 0 [S1 0 0 0 0 7 9{a}-][S2 0 0 0 0 7 9{b}-][A3 0 272 2 1 2{}{}{1}(1 1 1)]]",
       {"format error in src stoech offset (arc #3)."},
       2},
      {"[N2 0 2 0 0 [S1 0 0 0 0 7 9{a}-][S2 0 0 0 0 7 9{b}-][A3 0 272 2 1 2{}{}{1}{2}(]]",
       {"format error in dest stoech offset (arc #3)."},
       2},
      {"[N3 0 2 0 0 [S1 0 0 0 0 7 9{a}-][S2 0 0 0 0 7 9{b}-]]",
       {"Wrong number of nodes: 3 in header, 2 specified."},
       2},
      {"[N2 0 2 0 0 [S1 0 0 0 0 7 9--][S2 0 0 0 0 7 9--][S3 0 0 0 0 7 9--][S4 0 0 0 0 7 9--]]",
       {"Wrong number of nodes: 2 in header, 4 specified."},
       4},
      // A nested record that fails stops the whole read.
      {"[N2 0 2 0 0 [S1 0 0 0 0 7 9[N1 0 2 0 0 [S2 0 0 0 0 7 9{b}-] ? ]-][S3 0 0 0 0 7 9{c}-]]",
       {format_error(1, " 7 9{b}-] ? ]-][S3 0 0 0 0 7 9")},
       0},
      {long_tail.c_str(), {}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    StatusLog messages;
    auto net = read_back(c.text);
    EXPECT_EQ(messages.shown(), c.messages);
    if (c.nodes < 0) {
      EXPECT_FALSE(net);
    } else {
      ASSERT_TRUE(net);
      EXPECT_EQ(net->node_count(), c.nodes);
      EXPECT_NETWORK_SOUND(*net);
    }
  }
}

TEST(NativeText, DuplicateNodesTakeIdsFromOneCounter) {
  StatusLog messages;
  auto net = read_back(
      "[N3 0 2 0 0 [S5 0 0 0 0 7 9{a}-][S5 0 0 0 0 7 9{b}-][S5 0 0 0 0 7 9{c}-][A6 0 32 2 5 5{}{}]]");
  ASSERT_TRUE(net);
  ASSERT_EQ(messages.shown().size(), 2u);
  EXPECT_EQ(messages.shown()[0], "Node with duplicated: 5.");
  EXPECT_EQ(messages.shown()[1], "Node with duplicated: 5.");
  const int second = net->nodes()[1]->id(), third = net->nodes()[2]->id();
  EXPECT_GE(second, 10000);
  EXPECT_EQ(third, second + 1);
  // Arcs resolve to the first node of the id.
  ASSERT_EQ(net->nodes()[0]->arc_count(), 1);
  EXPECT_EQ(net->nodes()[0]->arcs()[0]->destination(), net->nodes()[0]);
}

TEST(NativeText, ErrorContextNeverReachesBeforeTheText) {
  StatusLog messages;
  auto net = read_back("[Nx]");
  ASSERT_TRUE(net);
  ASSERT_EQ(messages.shown().size(), 1u);
  EXPECT_EQ(messages.shown()[0], format_error(1, "[Nx]"));
}

TEST(NativeText, SelectionMovesToTwentyAndKeepsArcsAmongTheNodes) {
  Network net;
  Node *a = add_node(net, "A", kNodeProtein, 115.7f, 80);
  Node *b = add_node(net, "B", kNodeProtein, 200, 40.2f);
  Node *c = add_node(net, "C", kNodeProtein, 300, 300);
  Node *e = add_node(net, "E", kNodeProtein, 300, 100);
  Arque *ab = add_arc(a, b, kArcReaction);
  add_arc(c, ab, kArcCatalysis);  // c is not selected
  add_arc(e, ab, kArcCatalysis);
  add_arc(a, c, kArcInfluence);
  Node *selection[] = {e, a, b};
  std::string out;
  std::uint32_t font = 67, colour = 0;
  write_selection(out, net, selection, 3, font, colour);
  EXPECT_EQ(out,
            "[N3 0 2 0 0\n[S1 1 205 80 0 7 8{E}-]\n[S2 2 20.7 60 0 7 8{A}-]\n[S3 0 105 20.2 0 7 8{B}-]"
            "\n[A4 0 272 2 2 3{}{}]\n[A5 0 32 2 1 4{}{}]]");
  for (Node *node : {a, b, e}) EXPECT_EQ(node->scratch, nullptr);
  EXPECT_EQ(ab->scratch, nullptr);
  out.clear();
  write_selection(out, net, nullptr, 0, font, colour);
  EXPECT_EQ(out, "[N0 0 2 0 0]");
}

// A pasted label network keeps its arcs; a selection of a whole pasted network writes the same text.
TEST(NativeText, SelectionKeepsArcsOfLabelNetworks) {
  auto net = corpus()[2].build();
  lay_out(*net);
  Node *holder = net->nodes()[1];
  const Network &inner = static_cast<const Network &>(*holder->label);
  int inner_arcs = 0;
  for (const Node *node : inner.nodes()) inner_arcs += node->arc_count();
  ASSERT_GT(inner_arcs, 0);
  std::vector<Node *> all(net->nodes().begin(), net->nodes().end());
  for (const std::vector<Node *> &selection : {std::vector<Node *>{holder}, all}) {
    std::string out;
    std::uint32_t font = 67, colour = 0;
    write_selection(out, *net, selection.data(), static_cast<int>(selection.size()), font, colour);
    StatusLog messages;
    auto back = read_back(out + "\n");
    ASSERT_TRUE(back);
    EXPECT_TRUE(messages.shown().empty()) << messages.shown().front();
    ASSERT_EQ(back->node_count(), static_cast<int>(selection.size()));
    EXPECT_NETWORK_SOUND(*back);
    const Network &pasted =
        static_cast<const Network &>(*back->nodes()[selection.size() == 1 ? 0 : 1]->label);
    ASSERT_EQ(pasted.node_count(), 4);
    int pasted_arcs = 0;
    for (const Node *node : pasted.nodes()) pasted_arcs += node->arc_count();
    EXPECT_EQ(pasted_arcs, inner_arcs);
    if (selection.size() == 1) continue;  // the holder's own arc leaves the selection
    lay_out(*back);
    std::vector<Node *> again(back->nodes().begin(), back->nodes().end());
    std::string second;
    font = 67;
    colour = 0;
    write_selection(second, *back, again.data(), static_cast<int>(again.size()), font, colour);
    EXPECT_EQ(second, out);
  }
}

TEST(NativeText, MergeMovesThePastedElementsRightOfTheNetwork) {
  Network net;
  add_node(net, "wide", kNodeProtein, 290, 10);
  net.compartments();
  lay_out(net);
  const float width = net.width();
  auto source = corpus()[1].build();
  lay_out(*source);
  const std::string text = native_text(*source);
  MergedElements merged = merge_network(net, text.c_str(), false);
  ASSERT_TRUE(merged.parsed);
  const float offset = static_cast<float>(static_cast<int>(width + 20));
  ASSERT_EQ(merged.nodes.size(), 4u);
  ASSERT_EQ(merged.compartments.size(), 3u);
  EXPECT_EQ(net.node_count(), 5);
  EXPECT_EQ(net.comp_count(), 3);
  EXPECT_EQ(merged.nodes[0]->x, 100 + offset);
  EXPECT_EQ(merged.compartments[1]->x, 50.5f + offset);
  EXPECT_EQ(merged.nodes[0]->owner(), &net);
  EXPECT_EQ(merged.nodes[0]->compartment(), merged.compartments[0]);
  EXPECT_EQ(merged.nodes[0]->arcs()[0]->destination(), merged.nodes[1]);
  EXPECT_NETWORK_SOUND(net);
  // A label network moved along now belongs to this network.
  auto labels = corpus()[2].build();
  lay_out(*labels);
  MergedElements more = merge_network(net, native_text(*labels).c_str(), false);
  ASSERT_EQ(more.nodes.size(), 4u);
  EXPECT_EQ(more.nodes[1]->label->parent, &net);
  EXPECT_NETWORK_SOUND(net);
  EXPECT_FALSE(merge_network(net, "plain text", false).parsed);
}

TEST(NativeText, MergeIntoAWidthOf300MovesBy320) {
  Network net;
  net.add_compartment(kCompartRectangle, 0, 0, 300, 100);
  lay_out(net);
  ASSERT_EQ(net.width(), 300);
  MergedElements merged = merge_network(net, "[N1 0 2 0 0\n[S1 0 10 20 0 7 9{p}-]]", false);
  ASSERT_EQ(merged.nodes.size(), 1u);
  EXPECT_EQ(merged.nodes[0]->x, 330);
}

TEST(NativeText, SavingReplacesTheFileOnlyWhenComplete) {
  const std::string folder = platform::private_temp_folder("/tmp/viridane_native_");
  ASSERT_FALSE(folder.empty());
  auto net = corpus()[0].build();
  lay_out(*net);
  const std::string path = folder + "/net.net";
  ASSERT_TRUE(save_native_file(*net, path));
  std::ifstream in(path);
  std::stringstream content;
  content << in.rdbuf();
  EXPECT_EQ(content.str(), native_text(*net));
  // A target that cannot be replaced (a folder) is reported and left as it was.
  const std::string blocked = folder + "/blocked";
  platform::private_temp_folder(blocked);
  const std::vector<std::string> before = platform::list_folder(folder, "*");
  const std::string made = platform::list_folder(folder, "blocked*").front();
  EXPECT_FALSE(save_native_file(*net, folder + "/" + made));
  EXPECT_TRUE(platform::file_status(folder + "/" + made).is_directory);
  EXPECT_EQ(platform::list_folder(folder, "*"), before);
  EXPECT_FALSE(save_native_file(*net, folder + "/missing/net.net"));
  platform::remove_file(path);
  std::remove((folder + "/" + made).c_str());
  std::remove(folder.c_str());
}

TEST(NativeText, ACompartmentWidthWithAFractionReadsBackAsWritten) {
  // A handle dragged at a zoom, or a label that grew by a fraction, leaves a width that is no whole
  // number: saving and opening again must not change it.
  Network net;
  Compart *dragged = net.add_compartment(kCompartRectangle, 0, 0, 200, 100);
  dragged->cached_width = 200.5f;
  const std::string first = native_text(net);
  EXPECT_NE(first.find("[C1 8 0 0 200.5 100 "), std::string::npos) << first;
  auto back = read_back(first);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->comp_count(), 1);
  EXPECT_EQ(back->compartments()[0]->cached_width, 200.5f);
  EXPECT_EQ(native_text(*back), first);
}

// A file written with CR LF line ends, or with CRs alone (old Mac OS), reads as its twin with line
// feeds: the same network, and an error at the same line. A CR that a label holds, which the writer
// escapes, stays the label's.
TEST(NativeText, CrLfAndLoneCrReadAsTheTwinWithLineFeeds) {
  std::vector<std::string> texts;
  for (const CorpusEntry &entry : corpus()) {
    auto net = entry.build();
    lay_out(*net);
    texts.push_back("# Plexa: 1.2\n" + native_text(*net) + "\n");
  }
  texts.push_back("# Plexa: 1.2\n[N2 0 2 0 0\n[S1 0 1 1 0 7 9{a}-]\n# a comment\nzz\n]\n");
  for (const std::string &text : texts) {
    SCOPED_TRACE(text.substr(0, 120));
    StatusLog messages;
    bool twin_whole = false;
    std::string twin_reason;
    auto twin = read_network_text(text.c_str(), &twin_whole, &twin_reason);
    ASSERT_TRUE(twin);
    for (const char *end : {"\r\n", "\r"}) {
      SCOPED_TRACE(end[1] ? "CR LF" : "CR");
      bool whole = false;
      std::string reason;
      auto net = read_network_text(test_support::with_line_ends(text, end).c_str(), &whole, &reason);
      ASSERT_TRUE(net);
      EXPECT_EQ(whole, twin_whole);
      EXPECT_EQ(reason, twin_reason);
      EXPECT_EQ(native_text(*net), native_text(*twin));
    }
  }
  Network net;
  add_node(net, "a\\\rb", kNodeProtein, 0, 0);
  ASSERT_EQ(plain_text(*net.nodes()[0]->label), "a\rb");
  const std::string written = native_text(net);
  ASSERT_NE(written.find("a\\\rb"), std::string::npos) << written;
  auto back = read_back(written);
  ASSERT_TRUE(back);
  EXPECT_EQ(plain_text(*back->nodes()[0]->label), "a\rb");
}
