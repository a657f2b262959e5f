// The native XML format: round trips over the corpus, the element layout, the reader's messages and
// edge cases, and the template matcher scan_fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/line.h"
#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "document/scan_fields.h"
#include "document/status.h"
#include "document/std_char.h"
#include "native_corpus.h"
#include "network_invariants.h"
#include "output_checks.h"
#include "platform/xml_text.h"
#include "support/scratch_folder.h"

using namespace format_test;

namespace {

// Texts passed to the status sink during a test, in the order they were shown.
std::vector<std::string> shown;
void collect(const char *text) {
  // A null text is ignored rather than stored.
  if (text) shown.push_back(text);
}

// Scoped capture of status messages. Construction empties shown and installs collect as the sink,
// and destruction removes it, so each case starts with an empty list.
struct Messages {
  Messages() {
    shown.clear();
    set_status_sink(collect);
  }
  ~Messages() { set_status_sink(nullptr); }
};

std::string label_text(const CharPtr &label) { return label ? plain_text(*label) : std::string("<none>"); }

// Head of a version 1.2 network that declares two nodes and no compartments. The malformed cases
// reuse it so that only their bodies differ.
const char *kHead =
    "<plexa:network nb_nodes=\"2\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">";

std::string two_nodes(const std::string &arcs) {
  return std::string(kHead) +
         "\n\t<plexa:node id=\"1\" nb_arcs=\"1\" x=\"10\" y=\"10\" color=\"0\" bg_color=\"7\" type=\"9\" "
         "label=\"a\" />"
         "\n\t<plexa:node id=\"2\" nb_arcs=\"0\" x=\"90\" y=\"10\" color=\"0\" bg_color=\"7\" type=\"9\" "
         "label=\"b\" />" +
         arcs + "\n</plexa:network>\n";
}

}  // namespace

TEST(NativeXml, CorpusRoundTripsByteForByte) {
  for (const CorpusEntry &entry : corpus()) {
    SCOPED_TRACE(entry.name);
    Messages messages;
    auto net = entry.build();
    // Clones are marked and the layout is done before the first write, so the text compared comes
    // from a settled network.
    net->detect_clones();
    lay_out(*net);
    const std::string first = native_xml(*net);
    auto back = load_xml(first.c_str());
    ASSERT_TRUE(back);
    EXPECT_NETWORK_SOUND(*back);
    EXPECT_EQ(back->node_count(), net->node_count());
    const std::string second = native_xml(*back);
    // Writing what was just read must give back the same bytes.
    EXPECT_EQ(first, second);
    // The streamed message is built only when the check fails, so front() is called only on a
    // non-empty list.
    EXPECT_TRUE(shown.empty()) << shown.front();
  }
}

TEST(NativeXml, ElementLayout) {
  // Corpus entry 1 has four nodes and three compartments, as the expected head states.
  auto net = corpus()[1].build();
  lay_out(*net);
  const std::string text = native_xml(*net);
  EXPECT_EQ(
      text.rfind(
          "\n<plexa:network nb_nodes=\"4\" nb_comp=\"3\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">"
          "\n\t<plexa:comp id=\"1\" type=\"8\" x=\"10\" y=\"10\" width=\"400\" height=\"300\" color=\"4\" "
          "label=\"&lt;3F&gt;Cell\" user_data=\"{81:41+1+-2+3}\"/>",
          0),
      0u)
      << text;
  EXPECT_NE(
      text.find(
          "\n\t<plexa:node id=\"4\" nb_arcs=\"1\" x=\"100\" y=\"100\" color=\"0\" bg_color=\"7\" type=\"5\" "
          "label=\"&lt;0C&gt;G\" />"),
      std::string::npos)
      << text;
  EXPECT_NE(
      text.find(
          "\n\t<plexa:arc id=\"8\" color=\"0\" type=\"400\" thickness=\"2\" src_id=\"4\" dst_id=\"5\" />"),
      std::string::npos);
  // The last 18 characters are a newline, the 16-character closing tag and the final newline.
  EXPECT_EQ(text.substr(text.size() - 18), "\n</plexa:network>\n");
  // An inline element starts where the writer stands and puts its children at level 0.

  std::string inline_text;
  {
    char *data = nullptr;
    std::size_t size = 0;
    // open_memstream gives a FILE that writes into a growing buffer. data and size are valid only
    // after fclose, and the buffer is the caller's to free.
    std::FILE *f = open_memstream(&data, &size);
    std::uint32_t font = 67, colour = 0;
    // Font 67 and colour 0 are passed in as the running style. Level -1 writes the element inline,
    // so it starts without a newline and its children carry no tab.
    save_xml(*net, f, font, colour, -1);
    std::fclose(f);
    inline_text.assign(data, size);
    std::free(data);
  }
  EXPECT_EQ(inline_text.rfind("<plexa:network nb_nodes=\"4\"", 0), 0u);
  EXPECT_NE(inline_text.find("\n<plexa:comp id=\"1\""), std::string::npos);
}

TEST(NativeXml, ArcAttributesAndEscapedValues) {
  auto every = corpus()[0].build();
  lay_out(*every);
  const std::string text = native_xml(*every);
  // Arc labels are written for the reader's conversion: K_{m} in font 66 needs no tag after font 67.
  EXPECT_NE(text.find(" label=\"K_{m}\" lx=\"3\" ly=\"-2.5\" residu=\"K_{cat}\""
                      " stoech_src=\"2\" stsx=\"1\" stsy=\"1\" stoech_dest=\"1\" />"),
            std::string::npos)
      << text;
  // foggy is written as "true", before the arc's label and residue.
  EXPECT_NE(text.find(" foggy=\"true\" label=\"K_{eq}\" residu=\"X_{fact}\" />"), std::string::npos) << text;
  auto data = corpus()[4].build();
  lay_out(*data);
  const std::string escaped = native_xml(*data);
  EXPECT_NE(escaped.find(" user_data=\"&quot;&amp;&lt;&gt;\" />"), std::string::npos) << escaped;
  // Leading blanks become &#32; references, while the blank inside the value and the trailing one
  // stay literal.
  EXPECT_NE(escaped.find(" user_data=\"&#32;&#32;2 mM \""), std::string::npos) << escaped;
  EXPECT_NE(escaped.find("label=\"say\\ &quot;hi&quot;\\ \\&lt;&amp;&gt;\""), std::string::npos) << escaped;
  EXPECT_NE(escaped.find(" selectable=\"false\" user_data=\".5 uM\""), std::string::npos);
  EXPECT_NE(escaped.find(" quennel_display=\"true\" user_data=\"%;F.\""), std::string::npos);
  // Reading back restores each node's user_data from the escaped text; the eight expected values
  // follow node order.
  auto back = load_xml(escaped.c_str());
  const char *expected[] = {"10 uM",   "]x]",     ".5 uM", "%;F.", ";1 uM, 2 uM, 3 uM",
                            "F$x}\\y", "  2 mM ", "\"&<>"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(back->nodes()[i]->user_data, expected[i]) << i;
  // The label's backslashes are kept as they are; only the XML escapes are undone.
  EXPECT_EQ(label_text(back->nodes()[7]->label), "say\\ \"hi\"\\ <&>");
  // The multiple-concentration flag is not part of this format.
  EXPECT_EQ(back->nodes()[4]->multi_conc, 0);
}

TEST(NativeXml, LabelNetworksAreCompleteRecords) {
  auto net = corpus()[2].build();
  lay_out(*net);
  const std::string text = native_xml(*net);
  // The record holds its nested network and every arc, those of the nested network included.
  EXPECT_NE(text.find("type=\"0\" label=\"[N4 0 1 "), std::string::npos) << text;
  EXPECT_NE(
      text.find(
          "[S3 1 10 10 0 7 13{u}-][S4 0 60 10 0 7 13{v}-][S5 1 35 40 0 7 9{k}-][S6 0 90 40 0 7 0[N2 0 0 "),
      std::string::npos)
      << text;
  // A10 carries a label whose font and colour tags are escaped inside its braces.
  EXPECT_NE(text.find("[S7 1 5 5 0 7 5{d1}-][S8 0 40 5 0 7 5{d2}-]]-][A9 0 80 2 7 8{}{}]"
                      "[A10 0 272 2 3 4{&lt;66F&gt;&lt;4C&gt;1}{}][A11 0 32 2 5 10{}{}]]\""),
            std::string::npos)
      << text;
  auto back = load_xml(text.c_str());
  ASSERT_TRUE(back);
  // Reading builds the nested network as the node's label and sets its parent to the outer
  // network.
  Network *inner = static_cast<Network *>(back->nodes()[1]->label.get());
  ASSERT_EQ(inner->kind(), kind_network);
  EXPECT_EQ(inner->parent, back.get());
  ASSERT_EQ(inner->node_count(), 4);
  // An arc can end on another arc: node 2's first arc points at node 0's first arc.
  EXPECT_EQ(inner->nodes()[2]->arcs()[0]->destination(), inner->nodes()[0]->arcs()[0]);
  // A network inside a label line is carried too.
  Line *mixed = static_cast<Line *>(back->nodes()[2]->label.get());
  ASSERT_EQ(mixed->child(3)->kind(), kind_network);
  EXPECT_EQ(static_cast<Network *>(mixed->child(3))->nodes()[0]->arc_count(), 1);
  // Children 0 to 2 are p, r and e, so the network is child 3, and raw_text shows it as a single
  // '?'.
  EXPECT_EQ(mixed->raw_text(), "pre?post");
}

TEST(NativeXml, NetworksDeepInLabelsAreCarried) {
  Network net;
  Node *node = add_node(net, nullptr, kNodeProtein, 0, 0);
  // A network inside a superscript inside a brace group, three levels down in the label.
  node->set_label_element(
      label_line("a{b^{[N2 0 2 0 0[S1 0 0 0 0 7 9{x}-][S2 0 9 9 0 7 9{y}-][A3 0 80 2 1 2{}{}]]}\"q}", node));
  const std::string text = native_xml(net);
  auto back = load_xml(text.c_str());
  ASSERT_TRUE(back);
  Line *label = static_cast<Line *>(back->nodes()[0]->label.get());
  // Three children, with the brace group at index 1.
  ASSERT_EQ(label->count(), 3);
  Line *group = static_cast<Line *>(label->child(1));
  ASSERT_EQ(group->kind(), kind_line);
  StdChar *b = static_cast<StdChar *>(group->child(0));
  ASSERT_TRUE(b->superscript);
  ASSERT_EQ(b->superscript->child(0)->kind(), kind_network);
  Network *inner = static_cast<Network *>(b->superscript->child(0));
  ASSERT_EQ(inner->node_count(), 2);
  // Arc ids are resolved within the nested network, so its first node's arc reaches its second
  // node.
  EXPECT_EQ(inner->nodes()[0]->arcs()[0]->destination(), inner->nodes()[1]);
  // A byte-equal rewrite shows that nothing in the deep label was lost.
  EXPECT_EQ(native_xml(*back), text);
}

TEST(NativeXml, LabelLinesThatBeginWithANetworkStayLines) {
  // The reader takes a node label value that begins with "[N" for a whole label network.
  for (const char *label : {"[N1 0 2 0 0[S1 0 0 0 0 7 9{x}-]]y", "[N0 0 2 0 0]"}) {
    Network net;
    Node *node = add_node(net, nullptr, kNodeProtein, 0, 0);
    node->set_label_element(label_line(label, node));
    // label_line keeps a text that starts with a network as a line, not a bare network.
    ASSERT_EQ(node->label->kind(), kind_line) << label;
    const std::string text = native_xml(net);
    auto back = load_xml(text.c_str());
    ASSERT_TRUE(back);
    const CharPtr &read = back->nodes()[0]->label;
    // After the round trip the value must still read as a line; the kind and child count checks
    // confirm this.
    ASSERT_EQ(read->kind(), kind_line) << text;
    EXPECT_EQ(static_cast<Line &>(*read).count(), static_cast<Line &>(*node->label).count()) << text;
    ASSERT_EQ(static_cast<Line &>(*read).child(0)->kind(), kind_network) << text;
    EXPECT_EQ(native_xml(*back), text);
  }
}

TEST(NativeXml, ReaderEdgeCases) {
  Messages messages;
  // Position, compartment width truncated, default compartment label, attributes tried in order.
  const std::string text =
      std::string(
          "<plexa:network nb_nodes=\"3\" nb_comp=\"2\" align=\"1\" x=\"10\" y=\"10\" version=\"1.2\">") +
      "\n\t<plexa:comp id=\"1\" type=\"12\" x=\"5\" y=\"6\" width=\"87.5\" height=\"40\" color=\"#102030\" "
      "label=\"&lt;5F&gt;c\" user_data=\"{1:2+3+4+5}\"/>"
      "\n\t<plexa:comp id=\"2\" type=\"8\" x=\"500\" y=\"6\" width=\"50\" height=\"40\" color=\"4\"/>"
      "\n\t<!-- a comment --><plexa:other a=\"x>y\"/>"
      "\n\t<plexa:node id=\"3\" nb_arcs=\"1\" x=\"20\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
      "label=\"\" "
      "residu=\"\" selectable=\"false\" quennel_display=\"true\" treshold1=\"5\" treshold2=\"6\" "
      "user_data=\"1 uM\" />"
      "\n\t<plexa:node id=\"4\" nb_arcs=\"0\" x=\"90\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
      "label=\"B\" "
      "foggy=\"true\" selectable=\"true\" />"
      "\n\t<plexa:node id=\"5\" nb_arcs=\"0\" x=\"150\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
      "label=\"C\" />"
      "\n\t<plexa:arc id=\"6\" color=\"0\" type=\"272\" thickness=\"3\" src_id=\"3\" dst_id=\"4\" "
      "label=\"k\" "
      "lx=\"4\" residu=\"r\" rx=\"1\" ry=\"2\" stoech_dest=\"5\" />"
      "\n</plexa:network>\n";
  auto net = load_xml(text.c_str());
  ASSERT_TRUE(net);
  // The comment, the unknown element and the threshold attributes produce no message.
  EXPECT_TRUE(shown.empty()) << shown.front();
  EXPECT_NETWORK_SOUND(*net);
  EXPECT_EQ(net->x, 10);
  EXPECT_EQ(net->y, 10);
  EXPECT_EQ(net->align, 1);
  ASSERT_EQ(net->comp_count(), 2);
  Compart *c = net->compartments()[0];
  // Compartment type 12 reads as the ellipse shape.
  EXPECT_EQ(c->shape, kCompartEllipse);
  EXPECT_EQ(c->cached_width, 87.5);  // as written: a whole number would change the text on its next save
  EXPECT_EQ(c->height(), 40);
  // A #RRGGBB value is stored shifted up one byte, with the lowest byte 0: #102030 gives
  // 0x10203000.
  EXPECT_EQ(c->colour, 0x10203000u);
  // The font tag is dropped from plain text, leaving "c".
  EXPECT_EQ(label_text(c->label), "c");
  // user_data {1:2+3+4+5} fills the geometry: 1 into [3], 2 into [4], 3 into [0] and 5 into [2].
  EXPECT_EQ(c->geometry[3], 1);
  EXPECT_EQ(c->geometry[4], 2);
  EXPECT_EQ(c->geometry[0], 3);
  EXPECT_EQ(c->geometry[2], 5);
  Compart *d = net->compartments()[1];
  // Without a label attribute, the compartment is labelled Comp followed by its id, 2.
  EXPECT_EQ(label_text(d->label), "Comp2");
  // Without user_data, entries [3] and [4] hold 80 and 40.
  EXPECT_EQ(d->geometry[3], 80);
  EXPECT_EQ(d->geometry[4], 40);
  ASSERT_EQ(net->node_count(), 3);
  Node *a = net->nodes()[0];
  // label="" and residu="" read as no label at all, not as empty ones.
  EXPECT_EQ(label_text(a->label), "<none>");
  EXPECT_EQ(label_text(a->residue), "<none>");
  EXPECT_EQ(a->selectable, 0);
  // quennel_display="true" sets display to 1.
  EXPECT_EQ(a->display, 1);
  EXPECT_EQ(a->user_data, "1 uM");
  // Node a at (20,20) lies inside the first compartment's box, which starts at (5,6) and is 87.5
  // by 40; the node is found in that compartment.
  EXPECT_EQ(a->compartment(), c);
  Node *b = net->nodes()[1];
  EXPECT_EQ(b->selectable, 1);
  EXPECT_EQ(b->foggy, 1);
  // A node with no selectable attribute is selectable.
  EXPECT_EQ(net->nodes()[2]->selectable, 1);
  ASSERT_EQ(a->arc_count(), 1);
  Arque *arc = a->arcs()[0];
  EXPECT_EQ(arc->thickness, 3);
  EXPECT_EQ(label_text(arc->label), "k");
  EXPECT_EQ(arc->label->x, 0);  // lx without ly
  // rx and ry place the residue.
  EXPECT_EQ(arc->residue->x, 1);
  EXPECT_EQ(arc->residue->y, 2);
  EXPECT_EQ(label_text(arc->dst_stoichiometry), "5");
  // With no stoech_src attribute, the source stoichiometry stays empty.
  EXPECT_FALSE(arc->src_stoichiometry);
  // 7 is one past 6, the highest id read, which is the arc's.
  EXPECT_EQ(net->next_id, 3 + 2 + 1 + 1);
}

TEST(NativeXml, ArcLabelsReadWithTheConversionOfOldFiles) {
  // A first arc label without a font tag is read in the script size of the running font, and colour 0
  // stands for 4.
  Messages messages;
  auto net =
      load_xml(two_nodes("\n\t<plexa:arc id=\"3\" color=\"0\" type=\"272\" thickness=\"2\" src_id=\"1\" "
                         "dst_id=\"2\" label=\"k\" residu=\"&lt;66F&gt;q\" stoech_src=\"s\" />")
                   .c_str());
  ASSERT_TRUE(net);
  Arque *arc = net->nodes()[0]->arcs()[0];
  Line *label = static_cast<Line *>(arc->label.get());
  EXPECT_NE(label->child(0)->font, 67u);
  EXPECT_EQ(label->child(0)->colour, 4u);
  EXPECT_EQ(static_cast<Line *>(arc->residue.get())->child(0)->font, 66u);
  // Once a label changed the font, later labels read in the running font.
  EXPECT_EQ(static_cast<Line *>(arc->src_stoichiometry.get())->child(0)->font, 66u);
  // Whatever the writer emits reads back the same.
  const std::string first = native_xml(*net);
  // Reading and writing the writer's own output once more gives the same text.
  EXPECT_EQ(native_xml(*load_xml(first.c_str())), first);
}

TEST(NativeXml, MalformedInputMessages) {
  struct Case {
    std::string text;
    std::vector<std::string> messages;
    int nodes, arcs;
  };
  const std::string arc_head = "\n\t<plexa:arc id=\"3\" color=\"0\" type=\"32\" thickness=\"2\" ";
  // Each case lists the messages expected, in order, and the nodes and arcs left. Format error
  // contexts are ten characters, right-aligned and padded with blanks: "not xml" has 7 characters,
  // so it shows after three blanks, and the end of the text shows as ten blanks.
  const Case cases[] = {
      {two_nodes(arc_head + "src_id=\"1\" dst_id=\"2\" />"), {}, 2, 1},
      {two_nodes(arc_head + "src_id=\"9\" dst_id=\"2\" />"), {"arc(3): unknown source node id: 9."}, 2, 0},
      {two_nodes(arc_head + "src_id=\"1\" dst_id=\"9\" />"), {"arc(3): unknown destination id: 9."}, 2, 0},
      {two_nodes(
           "\n\t<plexa:arc id=\"3\" color=\"0\" type=\"32\" thickness=\"2\" src_id=\"1\" dst_id=\"2\" />" +
           arc_head + "src_id=\"3\" dst_id=\"1\" label=\"x\" />" + arc_head + "src_id=\"2\" dst_id=\"3\" />"),
       {"format error in arc #3 from 3 to 1.", "format error in arc #3 from 2 to 3."},
       2,
       1},
      {std::string(kHead) +
           "\n\t<plexa:node id=\"1\" nb_arcs=\"0\" x=\"1\" y=\"1\" color=\"0\" bg_color=\"7\" "
           "type=\"9\" />\n</plexa:network>",
       {"Wrong number of nodes."},
       1,
       0},
      {std::string(kHead) +
           "\n\t<plexa:node id=\"1\" nb_arcs=\"0\" x=\"1\" y=\"1\" color=\"0\" bg_color=\"7\" "
           "type=\"9\" />\n",
       {"3: Format error: s = '          '."},
       1,
       0},
      {std::string(kHead) + "\n\tjunk\n</plexa:network>", {"2: Format error: s = 'junk </ple'."}, 0, 0},
      {"<plexa:network nb_nodes=\"0\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\">\n</plexa:network>",
       {"Old file version (1), you are advised to save this network."},
       0,
       0},
      // A value whose closing quote is missing: the text ends in a tag never ended, named where it begins.
      {std::string(kHead) +
           "\n\t<plexa:node id=\"1\" nb_arcs=\"0\" x=\"1\" y=\"1\" color=\"0\" bg_color=\"7\" "
           "type=\"9\" label=\"abc",
       {"2: Format error: s = '<plexa:nod'."},
       0,
       0},
      // No network element: nothing to take a version from.
      {"not xml", {"1: Format error: s = '   not xml'."}, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    Messages messages;
    auto net = load_xml(c.text.c_str());
    // load_xml returns a network even for broken input and keeps what it read before the error.
    ASSERT_TRUE(net);
    // In the fourth case, id 3 names an arc rather than a node, so both arcs that use it are
    // reported and dropped, and only the first arc is kept.
    EXPECT_EQ(shown, c.messages);
    EXPECT_EQ(net->node_count(), c.nodes);
    int arcs = 0;
    for (Node *node : net->nodes()) arcs += node->arc_count();
    EXPECT_EQ(arcs, c.arcs);
    // Each partial result must still satisfy the network invariants.
    EXPECT_NETWORK_SOUND(*net);
  }
}

TEST(NativeXml, NetworksInLabelValuesReportWithinTheirValue) {
  // The error context of a network record inside a label value stays within that value.
  Messages messages;
  auto net =
      load_xml(two_nodes("\n\t<plexa:arc id=\"3\" color=\"0\" type=\"272\" thickness=\"2\" src_id=\"1\" "
                         "dst_id=\"2\" label=\"ab[Nx]\" />")
                   .c_str());
  ASSERT_TRUE(net);
  char expected[64];
  // The context is the label value itself, right-aligned in 30 characters, with "s-10" and no line
  // number.
  std::snprintf(expected, sizeof expected, "Format error: s-10 = '%30.30s'", "ab[Nx]");
  EXPECT_EQ(shown, std::vector<std::string>{expected});
  // The arc is kept; only the network record in its label failed.
  EXPECT_EQ(net->nodes()[0]->arc_count(), 1);
}

// A network in a label whose read stops (here a node of a network in its label, the inner read ending
// on damaged text) stops the whole read, as the native text reader stops on the same nesting: the file
// is read in part with the reason, and no node after it is read. The next node's name leaves a
// character out, which made the reader look again at the names of the dropped nodes.
TEST(NativeXml, ANetworkInALabelThatStopsStopsTheRead) {
  // After the innermost network closes, X sits where the S5 record needs its closing text, so that
  // read stops.
  const std::string stopping = "[N1 0 0 0 0[S5 1 5 5 0 7 0[N1 0 0 0 0[S7 1 5 5 0 7 5{d1}-]]X]]";
  const std::string node_head =
      "\n<plexa:node nb_arcs=\"0\" x=\"50\" y=\"50\" color=\"0\" bg_color=\"7\" type=\"9\" ";
  // Builds a node element from the given attributes, with the id inserted before nb_arcs.
  const auto node = [&node_head](int id, const std::string &attributes) {
    std::string text = node_head + attributes + " />";
    return text.insert(text.find("nb_arcs"), "id=\"" + std::to_string(id) + "\" ");
  };
  // Nodes after the stop, which must not be read.
  const std::string left_out = node(9, "label=\"\xCA\xA2\"") + node(10, "label=\"\xCA\xA3\"");
  const std::string head =
      "<plexa:network nb_nodes=\"3\" nb_comp=\"1\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">";
  const struct Case {
    const char *where;
    std::string text;
    int nodes;  // read before the stop
    bool xml;
    const char *line;  // a label's own text names no line of the file
  } cases[] = {
      {"a node's label", head + node(1, "label=\"" + stopping + "\"") + left_out, 0, true, ""},
      {"a node's residue", head + node(1, "label=\"a\" residu=\"" + stopping + "\"") + left_out, 0, true, ""},
      {"a compartment's label",
       head +
           "\n<plexa:comp id=\"1\" type=\"8\" x=\"0\" y=\"0\" width=\"9\" height=\"9\" color=\"0\" label=\"" +
           stopping + "\" />" + left_out,
       0, true, ""},
      {"an arc's label",
       head + node(1, "label=\"a\"") + node(2, "label=\"b\"") +
           "\n<plexa:arc id=\"3\" color=\"0\" type=\"272\" thickness=\"2\" src_id=\"1\" dst_id=\"2\" "
           "label=\"" +
           stopping + "\" />" + left_out,
       2, true, ""},
      {"the native text of a node's label",
       "# Plexa: 1.2\n[N3 0 2 0 0\n[S1 0 50 50 0 7 9" + stopping +
           "-]\n[S9 0 90 50 0 7 9{\xCA\xA2}-]\n[S10 0 90 50 0 7 9{\xCA\xA3}-]\n]\n",
       0, false, "3: "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.where);
    Messages messages;
    // Both start true so the test can see the reader set them false: the read is partial, not
    // refused.
    bool whole = true, refused = true;
    std::string reason;
    auto net = c.xml ? load_xml(c.text.c_str(), &whole, &reason, &refused)
                     : read_network_text(c.text.c_str(), &whole, &reason, &refused);
    ASSERT_TRUE(net);
    EXPECT_FALSE(whole);
    EXPECT_FALSE(refused);
    // The reason begins with the line prefix, which is empty for an XML value, followed by the
    // same s-10 context as a label value's error.
    EXPECT_EQ(reason.rfind(c.line + std::string("Format error: s-10 = '"), 0), 0u) << reason;
    // The reason is also the only message shown.
    EXPECT_EQ(shown, std::vector<std::string>{reason});
    EXPECT_EQ(net->node_count(), c.nodes);
    // Even a compartment whose label stopped the read is not kept.
    EXPECT_EQ(net->comp_count(), 0);
    EXPECT_NETWORK_SOUND(*net);
  }
}

TEST(NativeXml, OldVersionConvertsArcTypes) {
  Messages messages;
  const std::string text =
      "<plexa:network nb_nodes=\"2\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\" version=\"1\">"
      "\n\t<plexa:node id=\"1\" nb_arcs=\"1\" x=\"10\" y=\"10\" color=\"0\" bg_color=\"7\" type=\"9\" "
      "label=\"a\" />"
      "\n\t<plexa:node id=\"2\" nb_arcs=\"1\" x=\"90\" y=\"10\" color=\"0\" bg_color=\"7\" type=\"9\" "
      "label=\"b\" />"
      "\n\t<plexa:arc id=\"3\" color=\"0\" type=\"272\" thickness=\"2\" src_id=\"1\" dst_id=\"2\" />"
      "\n\t<plexa:arc id=\"4\" color=\"0\" type=\"513\" thickness=\"2\" src_id=\"2\" dst_id=\"3\" />"
      "\n</plexa:network>\n";
  auto net = load_xml(text.c_str());
  // A version of 1 gives the advice message.
  ASSERT_EQ(shown, std::vector<std::string>{"Old file version (1), you are advised to save this network."});
  // Node 2's arc, written with type 513, reads as kArcProduct after the version-1 conversion.
  EXPECT_EQ(net->nodes()[1]->arcs()[0]->type, kArcProduct);
}

TEST(NativeXml, EmptyLabelsStayApartFromMissingOnes) {
  Network net;
  Node *a = add_node(net, "", kNodeGene | kNodeBorder, 0, 0);
  add_node(net, "", kNodeGene | kNodeBorder, 50, 0);
  add_node(net, nullptr, kNodeGene | kNodeBorder, 100, 0);
  a->residue = label_line("", a);
  net.detect_clones();
  const std::string text = native_xml(net);
  // An empty label is written as just its font tag, so its value is not empty and does not read as
  // missing, unlike label="".
  EXPECT_NE(text.find("type=\"7\" label=\"&lt;67F&gt;\" residu=\"&lt;67F&gt;\" />"), std::string::npos)
      << text;
  auto back = load_xml(text.c_str());
  ASSERT_TRUE(back->nodes()[0]->label);
  EXPECT_EQ(label_text(back->nodes()[0]->label), "");
  EXPECT_TRUE(back->nodes()[0]->residue);
  // The node written without a label still has none after reading.
  EXPECT_FALSE(back->nodes()[2]->label);
  // The two genes with empty labels come out as clones: node 1's leader is node 0.
  EXPECT_EQ(back->nodes()[1]->leader(), back->nodes()[0]);
  EXPECT_EQ(native_xml(*back), text);
}

TEST(NativeXml, LeadingWhiteSpaceOfValuesIsKept) {
  Network net;
  Node *node = add_node(net, "x", kNodeProtein, 0, 0);
  node->user_data = "\t 1 uM";
  const std::string text = native_xml(net);
  // The leading tab and space become &#9;&#32;, while the blank inside "1 uM" stays literal.
  EXPECT_NE(text.find(" user_data=\"&#9;&#32;1 uM\""), std::string::npos) << text;
  auto back = load_xml(text.c_str());
  EXPECT_EQ(back->nodes()[0]->user_data, "\t 1 uM");
}

// XML holds no control character but TAB, LF and CR, not even as a reference, and only well-formed
// UTF-8; a label holds any Latin-1 code, a picture's path and a value any byte. What is written is
// well-formed, and reads back as it was; so do the files of older releases, which wrote such controls
// as they are or as references to them.
TEST(NativeXml, ControlCharactersAndBlanksAnywhereReadBackAsWritten) {
  Network net;
  // Form feed, vertical tab, 0x01 and 0x1f are characters XML cannot hold, even as references.
  Node *node = add_node(net, "\f\vx\x01y\x1f", kNodeProtein, 0, 0);
  // The text's own characters at the stand-ins' code points keep theirs.
  const std::string own = "\xEE\x80\x80\xEE\x80\x81\xEE\x83\xA9\xEE\x81\x81|\xEE\x80\x80";
  node->user_data = "1\tuM\n\r\x0b\xE9" + own;
  // A picture in the label with raw bytes in its path.
  Node *pictured = add_node(net, "a[P1 20 10 /no/such/pic\xF0\xB1.png]b", kNodeProtein, 60, 0);
  const std::string text = native_xml(net);
  // No raw control byte reaches the written text.
  EXPECT_EQ(text.find_first_of("\x01\x0b\x0c\x1f"), std::string::npos) << text;
  test_output::ScratchFolder folder;
  const std::string path = folder.file("controls.xml");
  // The root element binds the namespace prefix so that xmllint can check the written elements.
  test_support::write_file(path,
                           "<r xmlns:plexa=\"" + std::string(kPlexaNamespace) + "\">" + text + "</r>\n");
  std::string out;
  EXPECT_EQ(test_output::run("xmllint --noout " + test_output::quote(path), &out), 0) << out << text;
  auto back = load_xml(text.c_str());
  ASSERT_EQ(back->nodes().size(), 2u);
  EXPECT_EQ(label_text(back->nodes()[0]->label), "\f\vx\x01y\x1f");
  EXPECT_EQ(back->nodes()[0]->user_data, "1\tuM\n\r\x0b\xE9" + own);
  // The picture label compares equal after the round trip.
  EXPECT_TRUE(back->nodes()[1]->label->equals(pictured->label.get())) << text;
  EXPECT_EQ(native_xml(*back), text);

  // Older writers put these controls in as raw bytes or as decimal and hex references; both forms
  // read back to the same label.
  for (const char *older : {"label=\"&#12;&#11;x\x01y\x1f\"", "label=\"&#xC;&#xb;x&#1;y&#31;\""}) {
    SCOPED_TRACE(older);
    std::string written = text;
    const std::size_t at = written.find("label=\"");
    // Replaces the whole label attribute, from its start to its closing quote, which is searched
    // for after the 7 characters of label=".
    written.replace(at, written.find('"', at + 7) + 1 - at, older);
    auto read = load_xml(written.c_str());
    ASSERT_EQ(read->nodes().size(), 2u);
    EXPECT_EQ(label_text(read->nodes()[0]->label), "\f\vx\x01y\x1f");
  }
}

TEST(NativeXml, ClonesAreDetectedAfterReading) {
  auto net = corpus()[5].build();
  // Clears the shared flag, so any flag present after reading comes from clone detection done
  // during the read.
  for (Node *node : net->nodes()) node->type &= ~kNodeShared;
  auto back = load_xml(native_xml(*net).c_str());
  // The first clone gets the shared flag back and leads the second, while the gene stays unshared.
  EXPECT_EQ(back->nodes()[0]->type, kNodeProtein | kNodeBorder | kNodeShared);
  EXPECT_EQ(back->nodes()[1]->leader(), back->nodes()[0]);
  EXPECT_EQ(back->nodes()[2]->type, kNodeGene | kNodeBorder);
}

TEST(ScanFields, Conversions) {
  struct Case {
    const char *text;
    const char *format;
    int count;
    const char *rest;
  };
  // Each case gives the fields stored and the text left at the cursor. A blank in the format
  // matches any run of blanks, %[^"]s reads up to the quote (possibly nothing) or to the end when
  // no quote follows, and %c%c%c on two characters stores two.
  const Case cases[] = {
      {"a=\"12\" b", "a=\"%d\"", 1, " b"},
      {"a = \"-7\"", "a = \"%d\"", 1, ""},
      {"a=\"x\"", "a=\"%d\"", 1, "x\""},
      {"b=\"1\"", "a=\"%d\"", 0, "b=\"1\""},
      {"   v=\"2.5e-05\"", " v=\"%g\"", 1, ""},
      {"v=\"1e+06\"", "v=\"%g\"", 1, ""},
      {"v=\"\" w", "v=\"%[^\"]s\"", 1, " w"},
      {"v=\"abc def\"", "v=\"%[^\"]s\"", 1, ""},
      {"v=\"abc", "v=\"%[^\"]s\"", 1, ""},
      {"  word rest", "%s", 1, " rest"},
      {"xy", "%c%c%c", 2, ""},
      {"{1:2+3}", "{%d:%d+%d+%d}", 3, "}"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    const char *cursor = c.text;
    int i1 = 0, i2 = 0, i3 = 0, i4 = 0;
    float f = 0;
    std::string s;
    char c1 = 0, c2 = 0, c3 = 0;
    int count = 0;
    const std::string format = c.format;
    // Passes the pointer types each format needs: float for %g, std::string for %[ and %s, char
    // for %c, and int otherwise.
    if (format.find("%g") != std::string::npos)
      count = scan_fields(&cursor, c.format, &f);
    else if (format.find("%[") != std::string::npos || format == "%s")
      count = scan_fields(&cursor, c.format, &s);
    else if (format == "%c%c%c")
      count = scan_fields(&cursor, c.format, &c1, &c2, &c3);
    else
      count = scan_fields(&cursor, c.format, &i1, &i2, &i3, &i4);
    EXPECT_EQ(count, c.count);
    EXPECT_STREQ(cursor, c.rest);
  }
  const char *p = "v=\"2.5e-05\" n=\"-12\" s=\"a b\"";
  float f = 0;
  int n = 0;
  std::string s;
  // Three fields of three kinds in one call, with each literal between them matched in turn.
  EXPECT_EQ(scan_fields(&p, "v=\"%g\" n=\"%d\" s=\"%[^\"]s\"", &f, &n, &s), 3);
  EXPECT_FLOAT_EQ(f, 2.5e-5f);
  EXPECT_EQ(n, -12);
  EXPECT_EQ(s, "a b");
  const char *q = "v=\"1e+06\"";
  EXPECT_EQ(scan_fields(&q, "v=\"%g\"", &f), 1);
  // 1e+06 is exact in float, so plain equality holds.
  EXPECT_EQ(f, 1e6f);
}

// Comments and processing instructions among the elements hold no content, whatever they hold; a
// CDATA section is text, which the element holds none of; each never closed is a format error at its
// own line.
TEST(NativeXml, CommentsInstructionsAndCdataHoldNoContent) {
  const std::string arc =
      "\n\t<plexa:arc id=\"3\" color=\"0\" type=\"32\" thickness=\"2\" src_id=\"1\" dst_id=\"2\" />";
  const std::string node =
      "<plexa:node id=\"9\" nb_arcs=\"0\" x=\"9\" y=\"9\" color=\"0\" bg_color=\"7\" type=\"9\" "
      "label=\"ghost\" />";
  Messages quiet;
  // The network written once without extra markup; every case that reads whole must write exactly
  // this.
  const std::string plain = native_xml(*load_xml(two_nodes(arc).c_str()));
  const struct Case {
    const char *what;
    std::string markup;
    std::string message;  // "" when the network reads whole
  } cases[] = {
      {"a comment holding a node", "<!-- " + node + " -->", ""},
      {"a comment over lines, holding the network's end", "<!--\n</plexa:network>\n-->", ""},
      {"a processing instruction holding a '>' and a node", "<?app a>b " + node + "?>", ""},
      {"a CDATA section holding a node", "<![CDATA[" + node + "]]>", "4: Format error: s = '<![CDATA[<'."},
      {"a comment never closed", "<!-- " + node, "4: Format error: s = '<!-- <plex'."},
      {"a processing instruction never closed", "<?app " + node, "4: Format error: s = '<?app <ple'."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Messages messages;
    const std::string text = two_nodes("\n" + c.markup + arc);
    // Starts false so the test can see the reader set it true when it reads the whole network.
    bool whole = false;
    std::string reason;
    auto net = load_xml(text.c_str(), &whole, &reason);
    ASSERT_TRUE(net);
    EXPECT_EQ(reason, c.message);
    EXPECT_EQ(whole, c.message.empty());
    // The node inside the markup is counted in no case, whether the markup is closed or not.
    EXPECT_EQ(net->node_count(), 2);
    if (c.message.empty()) {
      EXPECT_EQ(native_xml(*net), plain);
    }
  }
}
