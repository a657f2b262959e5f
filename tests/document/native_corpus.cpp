/*
 * Builds a fixed set of sample networks for the format tests, a generated network of any size, and
 * the text each writer produces for a network. Every builder goes through add_node, add_arc and
 * label_line or set_arc_label, so each node and label gets its parent set the same way. label_line
 * installs the network reader before parsing, which lets a label hold a whole network written in
 * native text. corpus() pairs each builder with two expected counts. The writer helpers run a save
 * function against an in-memory stream and hand its bytes back as a string.
 */
#include "native_corpus.h"

#include <cstdio>
#include <cstdlib>

#include "document/line.h"
#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/sbml_writer.h"
#include "document/ssa_writer.h"

namespace format_test {

namespace {

// open_memstream gives a growing buffer whose data and size are only final once the stream is
// closed, so the string is built after fclose and the buffer is freed by hand.
std::string capture(const std::function<void(std::FILE *)> &writer) {
  char *data = nullptr;
  std::size_t size = 0;
  std::FILE *f = open_memstream(&data, &size);
  writer(f);
  std::fclose(f);
  // Copies exactly size bytes, so the text may hold NUL bytes and need not end in one.
  std::string out(data, size);
  std::free(data);
  return out;
}

// A network standing as a node's label.
Network *label_network(Node *holder, Network &home, std::int32_t align) {
  // The inner network is owned by the holder node once handed to set_label_element; the raw
  // pointer is kept so the caller can go on adding nodes to it.
  auto inner = std::make_unique<Network>();
  inner->align = align;
  inner->parent = &home;
  Network *raw = inner.get();
  holder->set_label_element(CharPtr(inner.release()));
  return raw;
}

// One node of each node type and one arc of each arc kind, with labels, residues, stoichiometries,
// colours and fog, so that a writer meets every field at least once.
std::unique_ptr<Network> every_type() {
  auto net = std::make_unique<Network>();
  net->x = net->y = 8;
  Node *a = add_node(*net, "A", kNodeProtein | kNodeBorder, 100, 100);
  Node *b = add_node(*net, "B", kNodeProtein | kNodeBorder, 300, 100);
  b->residue = label_line("P", b, 66, 4);
  Node *e = add_node(*net, "<74F>E_{1}", kNodeGene | kNodeBorder, 200, 30);
  Node *m = add_node(*net, "ATP", kNodeMolecule | kNodeBorder, 100, 250);
  Node *r = add_node(*net, "R^{*}", kNodeReceptor | kNodeBorder, 300, 250);
  Node *t = add_node(*net, "note", kNodePlain, 450, 30.5f);
  Node *s1 = add_node(*net, "S1", kNodeMolecule | kNodeBorder, 120, 40);
  Node *p1 = add_node(*net, "P1", kNodeMolecule | kNodeBorder, 280, 40);
  Node *s2 = add_node(*net, "S2", kNodeMolecule, 80, 320);
  Node *p2 = add_node(*net, "<#00ff00C>P2", kNodeMolecule, 330, 320);
  Node *i = add_node(*net, "I", kNodeProtein, 200, 170);
  Node *x = add_node(*net, "X", kNodeGene, 450, 250);
  // A node with no label at all; add_node skips parsing when the text is null.
  Node *bare = add_node(*net, nullptr, kNodeProtein | kNodeBorder, 500, 400);
  bare->bg_color = 0x11223300;
  e->bg_color = 12;
  a->colour = 0xff000000;

  Arque *ab = add_arc(a, b, kArcReaction);
  set_arc_label(ab->label, ab, "K_{m}", 3, -2.5f);
  set_arc_label(ab->residue, ab, "K_{cat}");
  set_arc_label(ab->src_stoichiometry, ab, "2", 1, 1);
  set_arc_label(ab->dst_stoichiometry, ab, "1");
  Arque *mr = add_arc(m, r, kArcReversibleReaction);
  set_arc_label(mr->label, mr, "0.1 mM");
  Arque *et = add_arc(e, t, kArcTransport);
  et->thickness = 4;
  et->colour = 0x0000ff00;
  // The destination is a GraphBase, so an arc may end on another arc, here the reaction ab.
  Arque *sub = add_arc(s1, ab, kArcSubstrate);
  set_arc_label(sub->label, sub, "K_{m}");
  add_arc(s2, mr, kArcReversibleSubstrate);
  Arque *prod = add_arc(p1, ab, kArcProduct);
  set_arc_label(prod->dst_stoichiometry, prod, "3", -1, 2);
  add_arc(p2, mr, kArcReversibleProduct);
  add_arc(e, ab, kArcCatalysis);
  Arque *inh = add_arc(i, ab, kArcInhibition);
  set_arc_label(inh->label, inh, "K_{eq}");
  Arque *act = add_arc(x, et, kArcActivation);
  // Fog is set on the arc and separately on each of its label lines, since set_foggy works per
  // line.
  act->foggy = 1;
  set_arc_label(act->label, act, "K_{eq}");
  set_arc_label(act->residue, act, "X_{fact}");
  act->label->set_foggy(true);
  act->residue->set_foggy(true);
  add_arc(x, r, kArcInfluence);
  add_arc(i, mr, kArcNecessaryActivation);
  // Same endpoints and type as ab, added a second time.
  add_arc(a, b, kArcReaction);  // a twin reaction
  return net;
}

// The cell spans x 10 to 410 and y 10 to 310, so O at 700, 400 lies outside it and the node named
// edge sits on its corner.
std::unique_ptr<Network> compartments() {
  auto net = std::make_unique<Network>();
  Compart *cell = net->add_compartment(kCompartRectangle, 10, 10, 400, 300);
  cell->label = label_line("<3F>Cell", cell);
  cell->geometry[0] = 1;
  cell->geometry[1] = -2;
  cell->geometry[2] = 3;
  cell->geometry[3] = 81;
  cell->geometry[4] = 41;
  Compart *nucleus = net->add_compartment(kCompartEllipse, 50.5f, 60, 150, 100);
  nucleus->label = label_line("<#a0b0c0C>Nucleus [main]", nucleus);
  nucleus->colour = 0x33445500;
  Compart *empty_label = net->add_compartment(kCompartRectangle, 500, 10, 80, 60);
  empty_label->label = label_line("", empty_label);
  Node *g = add_node(*net, "G", kNodeGene | kNodeBorder, 100, 100);
  Node *p = add_node(*net, "Pr", kNodeProtein | kNodeBorder, 300, 250);
  Node *outside = add_node(*net, "O", kNodeProtein | kNodeBorder, 700, 400);
  add_node(*net, "edge", kNodeMolecule | kNodeBorder, 10, 10);
  // Compartments are assigned only after every node exists, since assign_compartment looks at one
  // node against the compartments already added.
  for (Node *node : net->nodes()) net->assign_compartment(node);
  add_arc(g, p, kArcTransport);
  add_arc(p, outside, kArcReaction);
  return net;
}

// Labels that are networks: one held by a node, one nested two levels down, and one parsed from
// native text in the middle of a label line.
std::unique_ptr<Network> label_networks() {
  auto net = std::make_unique<Network>();
  Node *left = add_node(*net, "L", kNodeProtein | kNodeBorder, 50, 50);
  Node *holder = add_node(*net, nullptr, kNodePlain, 200, 100);
  Network *inner = label_network(holder, *net, 1);
  inner->x = 3;
  inner->y = 4;
  Node *u = add_node(*inner, "u", kNodeMolecule | kNodeBorder, 10, 10);
  Node *v = add_node(*inner, "v", kNodeMolecule | kNodeBorder, 60, 10);
  Node *k = add_node(*inner, "k", kNodeProtein | kNodeBorder, 35, 40);
  Arque *uv = add_arc(u, v, kArcReaction);
  set_arc_label(uv->label, uv, "1");
  add_arc(k, uv, kArcCatalysis);
  // A network two levels down.
  Node *deep_holder = add_node(*inner, nullptr, kNodePlain, 90, 40);
  Network *deep = label_network(deep_holder, *inner, 0);
  Node *d1 = add_node(*deep, "d1", kNodeGene | kNodeBorder, 5, 5);
  Node *d2 = add_node(*deep, "d2", kNodeGene | kNodeBorder, 40, 5);
  add_arc(d1, d2, kArcInfluence);
  // A label line with a network among its characters.
  Node *mixed = add_node(*net, nullptr, kNodeProtein | kNodeBorder, 350, 100);
  // The bracketed native-text network is parsed by the reader that label_line installs, and
  // becomes one item between the characters of pre and post.
  mixed->set_label_element(label_line(
      "pre[N2 0 2 0 0\n[S1 0 5 5 0 7 13{w}-]\n[S2 0 30 5 0 7 13{z}-]\n[A3 0 272 2 1 2{}{}]]post", mixed));
  Node *right = add_node(*net, "R", kNodeProtein | kNodeBorder, 500, 50);
  add_arc(left, right, kArcReaction);
  add_arc(holder, right, kArcInfluence);
  return net;
}

// Reactions appear in the arc list before the arcs that end on them, and an influence arc is added
// between two arcs onto the second reaction.
std::unique_ptr<Network> later_reactions() {
  auto net = std::make_unique<Network>();
  Node *enzyme = add_node(*net, "Enz", kNodeProtein | kNodeBorder, 20, 20);
  Node *inhibitor = add_node(*net, "Inh", kNodeProtein | kNodeBorder, 20, 80);
  Node *s = add_node(*net, "S", kNodeMolecule | kNodeBorder, 100, 150);
  Node *p = add_node(*net, "P", kNodeMolecule | kNodeBorder, 300, 150);
  Node *q = add_node(*net, "Q", kNodeMolecule | kNodeBorder, 300, 300);
  Arque *first = add_arc(s, p, kArcReaction);
  Arque *second = add_arc(p, q, kArcReaction);
  // Arcs of the first nodes onto reactions that come later in the arc list.
  Arque *cat = add_arc(enzyme, first, kArcCatalysis);
  set_arc_label(cat->label, cat, "2");
  add_arc(enzyme, second, kArcCatalysis);
  // Written before the two arcs above, which end on later reactions: the reader restores this order.
  add_arc(enzyme, inhibitor, kArcInfluence);
  add_arc(inhibitor, second, kArcInhibition);
  Arque *side = add_arc(s, second, kArcSubstrate);
  set_arc_label(side->src_stoichiometry, side, "1");
  return net;
}

// Labels with escaped brackets, braces and backslashes, picture paths with spaces and braces,
// non-ASCII bytes, and user data holding quotes, markup characters and stray spaces.
std::unique_ptr<Network> pictures_and_data() {
  auto net = std::make_unique<Network>();
  Node *pic = add_node(*net, "x[P1 40 30 my pic\\].png]y", kNodeProtein | kNodeBorder, 50, 50);
  pic->user_data = "10 uM";
  Node *braces = add_node(*net, "[P2 12.5 10 dir{1}/a\\\\b.png]", kNodeProtein | kNodeBorder, 150, 50);
  braces->user_data = "]x]";
  Node *dot = add_node(*net, "a\\{b\\}c\\[d\\#e\\^f\\_g", kNodeProtein | kNodeBorder, 250, 50);
  dot->user_data = ".5 uM";
  dot->selectable = 0;
  Node *percent = add_node(*net, "\xc3\xa9t\xc3\xa9", kNodeMolecule | kNodeBorder, 350, 50);
  percent->user_data = "%;F.";
  percent->display = 1;
  Node *semicolon = add_node(*net, "multi", kNodeMolecule | kNodeBorder, 50, 150);
  semicolon->user_data = ";1 uM, 2 uM, 3 uM";
  semicolon->multi_conc = 1;
  Node *flag = add_node(*net, "F", kNodeMolecule | kNodeBorder, 150, 150);
  flag->user_data = "F$x}\\y";
  flag->display = 1;
  Node *foggy = add_node(*net, "fog", kNodeProtein | kNodeBorder, 250, 150);
  foggy->user_data = "  2 mM ";
  foggy->set_foggy(true);
  Node *quote = add_node(*net, "say \"hi\" \\<&>", kNodeProtein | kNodeBorder, 350, 150);
  quote->user_data = "\"&<>";
  Arque *reaction = add_arc(pic, braces, kArcReaction);
  set_arc_label(reaction->label, reaction, "<4C>0.5 mM");
  set_arc_label(reaction->residue, reaction, "<0C><66F>100");
  add_arc(dot, reaction, kArcCatalysis);
  return net;
}

// Three nodes share the label A, one of them a gene, and a2 has display set.
std::unique_ptr<Network> clones() {
  auto net = std::make_unique<Network>();
  Node *a1 = add_node(*net, "A", kNodeProtein | kNodeBorder, 50, 50);
  Node *a2 = add_node(*net, "A", kNodeProtein | kNodeBorder, 250, 50);
  Node *gene = add_node(*net, "A", kNodeGene | kNodeBorder, 150, 150);
  Node *b = add_node(*net, "B", kNodeProtein | kNodeBorder, 350, 150);
  a2->display = 1;
  add_arc(a1, a2, kArcReaction);
  add_arc(a2, b, kArcReversibleReaction);
  add_arc(gene, b, kArcTransport);
  return net;
}

std::unique_ptr<Network> empty() {
  auto net = std::make_unique<Network>();
  return net;
}

}  // namespace

// Every node gets 7 as its second constructor argument, and its parent is set before it is added
// to the network.
Node *add_node(Network &net, const char *label, std::uint32_t type, float x, float y) {
  Node *node = new Node(type, 7);
  if (label) node->label = label_line(label, node);
  node->x = x;
  node->y = y;
  node->parent = &net;
  net.add_node(node);
  return node;
}

Arque *add_arc(Node *source, GraphBase *destination, std::uint32_t type) {
  return source->add_arc(destination, type);
}

// The reader is installed on each call, before parsing, so a label parsed before any file has been
// read can still hold a network. parse moves p forward over the text.
CharPtr label_line(const char *text, Char *owner, std::uint32_t font, std::uint32_t colour) {
  install_network_reader();
  auto line = std::make_unique<Line>();
  const char *p = text;
  line->parse(p, font, colour);
  line->parent = owner;
  return CharPtr(line.release());
}

// Arc labels default to font 66 and colour 4; x and y are the label's offset as stored on the
// line.
void set_arc_label(CharPtr &slot, Arque *arc, const char *text, float x, float y) {
  slot = label_line(text, arc, 66, 4);
  slot->x = x;
  slot->y = y;
}

void lay_out(Network &net) {
  net.set_layout_dirty();
  net.draw(0, 0, false);
}

// Built once, on the first call. The two numbers equal each builder's count of top-level nodes and
// of its reaction, reversible reaction and transport arcs; for example clones has 3 nodes and 3
// such arcs, and label_networks has 4 nodes and 1 reaction.
const std::vector<CorpusEntry> &corpus() {
  static const std::vector<CorpusEntry> entries = {
      {"every_type", every_type, 13, 4},
      {"compartments", compartments, 4, 2},
      {"label_networks", label_networks, 4, 1},
      {"later_reactions", later_reactions, 5, 2},
      {"pictures_and_data", pictures_and_data, 8, 1},
      {"clones", clones, 3, 3},
      {"empty", empty, 0, 0},
  };
  return entries;
}

std::unique_ptr<Network> generated_network(int count) {
  auto net = std::make_unique<Network>();
  // One compartment per 500 nodes, plus one: 1000 nodes give 3 compartments at x 0, 1000 and 2000,
  // alternating rectangle and ellipse.
  int compartments = count / 500 + 1;
  for (int c = 0; c < compartments; ++c) {
    Compart *compartment = net->add_compartment(c % 2 ? kCompartEllipse : kCompartRectangle,
                                                static_cast<float>(c * 1000), 0, 900, 5000);
    compartment->label = label_line(("C" + std::to_string(c)).c_str(), compartment);
  }
  std::vector<Node *> nodes;
  nodes.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const std::string label = "S" + std::to_string(i) + (i % 7 == 0 ? "_{p}" : "");
    // x is at most 760 past its compartment's left edge and y at most 4450, so each node falls
    // within a compartment 900 by 5000. For i = 123 with 3 compartments, x = 2 * 1000 + 3 * 80 +
    // 40 = 2280 and y = 12 * 90 + 40 = 1120.
    Node *node =
        add_node(*net, label.c_str(), i % 5 == 0 ? kNodeProtein | kNodeBorder : kNodeMolecule | kNodeBorder,
                 static_cast<float>((i / 50) % compartments * 1000 + (i % 10) * 80 + 40),
                 static_cast<float>((i / 10) % 50 * 90 + 40));
    if (i % 3 == 0) node->user_data = std::to_string(i % 100) + " uM";
    nodes.push_back(node);
  }
  for (Node *node : net->nodes()) net->assign_compartment(node);
  // Chains of reactions with a catalyst for every other one: about two arcs per node.
  for (int i = 0; i + 1 < count; i += 2) {
    Arque *reaction =
        add_arc(nodes[static_cast<std::size_t>(i)], nodes[static_cast<std::size_t>(i + 1)], kArcReaction);
    set_arc_label(reaction->label, reaction, "K_{m}");
    set_arc_label(reaction->residue, reaction, "0.5");
    if (i + 2 < count)
      add_arc(nodes[static_cast<std::size_t>(i + 2)], reaction, i % 4 == 0 ? kArcCatalysis : kArcSubstrate);
    if (i >= 3) add_arc(nodes[static_cast<std::size_t>(i - 3)], reaction, kArcInhibition);
  }
  return net;
}

std::string native_text(Network &net) {
  return capture([&net](std::FILE *f) { save_network_text(f, net); });
}

std::string native_xml(Network &net) {
  return capture([&net](std::FILE *f) {
    // The font and colour the writer starts from are passed as variables set to 67 and 0.
    std::uint32_t font = 67, colour = 0;
    save_xml(net, f, font, colour, 0);
  });
}

std::string sbml_text(Network &net, const char *model_id) {
  return capture([&](std::FILE *f) { save_sbml(net, f, model_id); });
}

std::string ssa_text(Network &net, int duration, const char *multi) {
  return capture([&](std::FILE *f) { save_ssa(net, f, duration, multi); });
}

}  // namespace format_test
