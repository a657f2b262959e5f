// Names that differ in a native text or XML file never become one species through the characters a
// label cannot hold: the read is refused, naming both as the file has them and, where the text's lines
// are the file's, the line of the second; nothing of it is loaded or merged. Names written alike stay
// clones, and labels of arcs, compartments and residues name no species.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/message_names.h"
#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "label_support.h"
#include "native_corpus.h"

namespace native_merged_names_test {

using label_test::StatusLog;

// The labels of a small network: two species, a residue of the first, the reaction's label and a
// compartment's.
struct Names {
  std::string first, second, residue = "r", arc = "k", compartment = "C";
};

// Each placeholder written where its label stands, then replaced by the name.
std::string with_names(std::string text, const Names &names) {
  const std::pair<const char *, const std::string *> places[] = {{"Q1Q", &names.first},
                                                                 {"Q2Q", &names.second},
                                                                 {"Q3Q", &names.residue},
                                                                 {"Q4Q", &names.arc},
                                                                 {"Q5Q", &names.compartment}};
  for (const auto &place : places) {
    const std::size_t at = text.find(place.first);
    EXPECT_NE(at, std::string::npos) << place.first;
    if (at != std::string::npos) text.replace(at, 3, *place.second);
  }
  return text;
}

std::unique_ptr<Network> placeholder_network() {
  using namespace format_test;
  auto net = std::make_unique<Network>();
  Compart *compartment = net->add_compartment(kCompartRectangle, 400, 300, 80, 60);
  compartment->label = label_line("Q5Q", compartment);
  Node *a = add_node(*net, "Q1Q", kNodeProtein | kNodeBorder, 20, 20);
  a->residue = label_line("Q3Q", a);
  Node *b = add_node(*net, "Q2Q", kNodeProtein | kNodeBorder, 160, 20);
  Arque *reaction = add_arc(a, b, kArcReaction);
  set_arc_label(reaction->label, reaction, "Q4Q");
  lay_out(*net);
  return net;
}

// The line of a placeholder in the native text with placeholders.
int line_of_placeholder(const std::string &text, const char *placeholder) {
  const std::size_t at = text.find(placeholder);
  int line = 1;
  for (std::size_t i = 0; i < at; ++i) line += text[i] == '\n';
  return line;
}

// The line of the second species' label.
std::string second_line(const std::string &text) { return std::to_string(line_of_placeholder(text, "Q2Q")); }

constexpr char kHolds[] = "' would be one: a label holds only Latin-1 and Greek";

// Merges the text, native or XML, of the two species into the network: refused with the words given
// (shown and told), the network as it was, or the species added.
void expect_merge(Network &into, const std::string &text, bool xml, const std::string &refusal) {
  const std::string before = format_test::native_text(into);
  StatusLog log;
  const MergedElements merged = merge_network(into, text.c_str(), xml);
  EXPECT_EQ(merged.parsed, refusal.empty());
  if (refusal.empty()) {
    EXPECT_EQ(merged.nodes.size(), 2u);
    return;
  }
  EXPECT_EQ(plain_message(merged.reason), refusal);
  ASSERT_FALSE(log.shown().empty());
  EXPECT_EQ(log.shown().back(), refusal);
  EXPECT_EQ(format_test::native_text(into), before);
}

TEST(NativeMergedNames, NamesThatWouldBecomeOneAreRefusedByEveryReader) {
  const std::unique_ptr<Network> placeholders = placeholder_network();
  const std::string text_form = format_test::native_text(*placeholders);
  const std::string xml_form = format_test::native_xml(*placeholders);
  const struct Case {
    const char *what;
    Names names;
    std::string refusal;  // after the line, if any; empty when the network is read
    bool whole;           // when read
  } cases[] = {
      {"the Cyrillic pair",
       {"\xD0\x94x", "\xD0\x96x"},
       "species '\xD0\x94x' and '\xD0\x96x" + std::string(kHolds),
       false},
      {"a name that is the other without its left-out character",
       {"\xD0\x94x", "x"},
       "species '\xD0\x94x' and 'x" + std::string(kHolds),
       false},
      {"the shorter name first",
       {"x", "x\xE2\x86\x92"},
       "species 'x' and 'x\xE2\x86\x92" + std::string(kHolds),
       false},
      {"the same character left out in another place",
       {"\xD0\x94x", "x\xD0\x94"},
       "species '\xD0\x94x' and 'x\xD0\x94" + std::string(kHolds),
       false},
      {"a character left out of a script",
       {"K_{\xD0\x94m}", "K_{m}"},
       "species 'K_{\xD0\x94m}' and 'K_{m}" + std::string(kHolds),
       false},
      // Names written alike are clones, as they were; so are the Latin-1 and UTF-8 forms of one name.
      {"true clones of a name that leaves a character out", {"\xD0\x94x", "\xD0\x94x"}, "", false},
      {"one name that leaves a character out", {"\xD0\x94x", "y"}, "", false},
      {"Latin-1 and UTF-8 forms of one name", {"caf\xE9", "caf\xC3\xA9"}, "", true},
      {"Greek letters, which labels hold", {"\xCE\xB1x", "\xCE\xB2x"}, "", true},
      {"names of left-out characters only",
       {"\xD0\x94", "\xD0\x96"},
       "species '\xD0\x94' and '\xD0\x96" + std::string(kHolds),
       false},
      // Labels that are no species' names merge nothing.
      {"a residue", {"x", "y", "\xD0\x94x"}, "", false},
      {"the reaction's label", {"x", "y", "r", "\xD0\x94x"}, "", false},
      {"a compartment's label", {"x", "y", "r", "k", "\xD0\x94x"}, "", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = with_names(text_form, c.names);
    const std::string xml = with_names(xml_form, c.names);
    const bool clones = c.names.first == c.names.second || c.names.second == "caf\xC3\xA9";
    const struct {
      const char *reader;
      const std::string &text;
      bool xml;
      std::string line;  // in the refusal: the second's, of its record or its element
    } readers[] = {{"native text", text, false, second_line(text_form) + ": "},
                   {"native XML", xml, true, second_line(xml_form) + ": "}};
    for (const auto &r : readers) {
      SCOPED_TRACE(r.reader);
      const std::string refusal = c.refusal.empty() ? "" : r.line + c.refusal;
      StatusLog log;
      bool whole = true, refused = true;
      std::string reason = "left from before";
      std::unique_ptr<Network> net = r.xml ? load_xml(r.text.c_str(), &whole, &reason, &refused)
                                           : read_network_text(r.text.c_str(), &whole, &reason, &refused);
      EXPECT_EQ(refused, !refusal.empty());
      if (!refusal.empty()) {
        EXPECT_EQ(net, nullptr);
        EXPECT_FALSE(whole);
        EXPECT_EQ(plain_message(reason), refusal);
        ASSERT_FALSE(log.shown().empty());
        EXPECT_EQ(log.shown().back(), refusal);
      } else {
        ASSERT_NE(net, nullptr);
        EXPECT_EQ(whole, c.whole);
        // Read as before: in part only for the characters left out, which the message names.
        EXPECT_EQ(reason.rfind(c.whole ? "" : "Label text left out (not Latin-1 or Greek)", 0), 0u) << reason;
        if (c.whole) {
          EXPECT_EQ(reason, "");
        }
        ASSERT_EQ(net->node_count(), 2);
        net->detect_clones();
        EXPECT_EQ(net->nodes()[1]->leader() == net->nodes()[0], clones);
      }

      // Merged into a network (Insert File, Paste): refused alike, the network untouched.
      expect_merge(*placeholder_network(), r.text, r.xml, refusal);
    }
  }
}

// A name merged into a network (Insert File, Paste) never becomes one with a name the network has, at
// any depth of it, through what a label leaves out: the merge is refused naming both, the network as
// it was. A name kept apart, or written alike, merges.
TEST(NativeMergedNames, ANameMergedIntoANetworkStaysApartFromItsNames) {
  const std::unique_ptr<Network> placeholders = placeholder_network();
  const std::string text_form = format_test::native_text(*placeholders);
  const std::string xml_form = format_test::native_xml(*placeholders);
  const std::string x_inside = "[N1 0 2 0 0\n[S2 0 20 20 0 7 9{x}-]\n]";
  const struct Into {
    const char *what;
    std::string text;
  } intos[] = {
      {"x in the network", "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 20 20 0 7 9{x}-]\n]\n"},
      {"x in a network that is a label",
       "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 20 20 0 7 9" + x_inside + "-]\n]\n"},
      {"x in a network in a label line",
       "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 20 20 0 7 9{y" + x_inside + "}-]\n]\n"},
  };
  const struct Case {
    const char *name;
    bool refused;
  } cases[] = {{"\xD0\x94x", true}, {"\xD0\x94w", false}, {"x", false}};
  for (const Into &into_text : intos) {
    SCOPED_TRACE(into_text.what);
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      const Names names{c.name, "z"};
      const std::string text = with_names(text_form, names);
      const struct {
        const char *reader;
        std::string text, line;
        bool xml;
      } readers[] = {
          {"native text", text, std::to_string(line_of_placeholder(text_form, "Q1Q")) + ": ", false},
          {"native XML", with_names(xml_form, names),
           std::to_string(line_of_placeholder(xml_form, "Q1Q")) + ": ", true}};
      for (const auto &r : readers) {
        SCOPED_TRACE(r.reader);
        const std::unique_ptr<Network> into = read_network_text(into_text.text.c_str());
        ASSERT_NE(into, nullptr);
        expect_merge(*into, r.text, r.xml, c.refused ? r.line + "species 'x' and '" + c.name + kHolds : "");
      }
    }
  }
}

// Names are told apart at any depth of a text: in a network that stands as a node's label, and
// against a name of the outer network.
TEST(NativeMergedNames, NamesInANetworkInALabelAreNamesOfTheRead) {
  const std::string inner = "[N2 0 2 0 0\n[S2 0 20 20 0 7 9{\xD0\x94x}-]\n[S3 0 120 20 0 7 9{\xD0\x96x}-]\n]";
  const std::string outer_and_inner =
      "[N2 0 2 0 0\n[S2 0 20 20 0 7 9{x}-]\n[S3 0 120 20 0 7 9{\xD0\x94x}-]\n]";
  const struct Case {
    const char *what;
    std::string text;
    std::string refusal;
  } cases[] = {
      {"both in the label's network", "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 20 20 0 7 9" + inner + "-]\n]\n",
       "5: species '\xD0\x94x' and '\xD0\x96x" + std::string(kHolds)},
      {"one outside it, one in it",
       "# Plexa: 1.2\n[N2 0 2 0 0\n[S1 0 20 20 0 7 9{x}-]\n[S2 0 20 20 0 7 9[N1 0 2 0 0\n"
       "[S3 0 20 20 0 7 9{\xD0\x94x}-]\n]-]\n]\n",
       "5: species 'x' and '\xD0\x94x" + std::string(kHolds)},
      {"a network in a label line, its names apart from the line's own",
       "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 20 20 0 7 9{y" + outer_and_inner + "}-]\n]\n",
       "5: species 'x' and '\xD0\x94x" + std::string(kHolds)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    StatusLog log;
    bool whole = true, refused = false;
    std::string reason;
    EXPECT_EQ(read_network_text(c.text.c_str(), &whole, &reason, &refused), nullptr);
    EXPECT_TRUE(refused);
    EXPECT_EQ(plain_message(reason), c.refusal);
  }
}

}  // namespace native_merged_names_test
