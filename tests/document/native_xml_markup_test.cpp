// The native XML reader reads markup as XML does, whatever line it begins on: a comment or a processing
// instruction that begins on an element's line holds no content, across as many lines as it runs; a
// stray '<' is reported at its own line with what stands there; CR LF and a lone CR are one line
// feed, and lines are counted after them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/native_xml.h"
#include "document/network.h"
#include "label_support.h"
#include "native_corpus.h"
#include "network_invariants.h"
#include "support/line_ends.h"

using namespace format_test;

namespace native_xml_markup_test {

using test_support::with_line_ends;

const std::string kHead =
    "<plexa:network nb_nodes=\"2\" nb_comp=\"1\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">";
const std::string kComp =
    "\n\t<plexa:comp id=\"1\" type=\"8\" x=\"0\" y=\"0\" width=\"300\" height=\"200\" color=\"4\" "
    "label=\"Cell\" user_data=\"{80:40+0+0+0}\"/>";
const std::string kNodeA =
    "\n\t<plexa:node id=\"2\" nb_arcs=\"1\" x=\"20\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
    "label=\"A\" />";
const std::string kNodeB =
    "\n\t<plexa:node id=\"3\" nb_arcs=\"0\" x=\"90\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
    "label=\"B\" />";
const std::string kArc =
    "\n\t<plexa:arc id=\"4\" color=\"0\" type=\"32\" thickness=\"2\" src_id=\"2\" dst_id=\"3\" />";
const std::string kEnd = "\n</plexa:network>\n";
const std::string kGhost =
    "\n\t<plexa:node id=\"9\" nb_arcs=\"0\" x=\"9\" y=\"9\" color=\"0\" bg_color=\"7\" type=\"9\" "
    "label=\"GHOST\" />";
const std::string kGhostComp =
    "\n\t<plexa:comp id=\"8\" type=\"8\" x=\"500\" y=\"0\" width=\"50\" height=\"50\" color=\"4\" "
    "label=\"Ghost\"/>";

struct Read {
  std::unique_ptr<Network> net;
  bool whole = false;
  std::string reason;
  std::vector<std::string> messages;
};

Read read(const std::string &text) {
  label_test::StatusLog messages;
  Read r;
  r.net = load_xml(text.c_str(), &r.whole, &r.reason);
  r.messages = messages.shown();
  return r;
}

// Markup that begins on the line of an element, after it, and holds what would be content: the
// network reads as it does without it, wholly, with no word.
TEST(NativeXmlMarkup, MarkupBeginningOnAnElementsLineHoldsNoContent) {
  const std::string plain = kHead + kComp + kNodeA + kNodeB + kArc + kEnd;
  const Read expected = read(plain);
  ASSERT_TRUE(expected.whole) << expected.reason;
  const std::string expected_text = native_xml(*expected.net);
  const struct Case {
    const char *what;
    std::string text;
  } cases[] = {
      {"a comment on a node's line, closed on the next node's",
       kHead + kComp + kNodeA + " <!-- removed:" + kGhost + " -->" + kNodeB + kArc + kEnd},
      {"a comment on a node's line, closed on a line of its own",
       kHead + kComp + kNodeA + " <!-- removed:" + kGhost + "\n\t-->" + kNodeB + kArc + kEnd},
      {"a comment on a compartment's line holding a compartment and a node",
       kHead + kComp + "<!--" + kGhostComp + kGhost + "\n-->" + kNodeA + kNodeB + kArc + kEnd},
      {"a comment on the last node's line holding an arc",
       kHead + kComp + kNodeA + kNodeB +
           " <!--\n\t<plexa:arc id=\"5\" color=\"0\" type=\"32\" thickness=\"2\" "
           "src_id=\"3\" dst_id=\"2\" />\n-->" +
           kArc + kEnd},
      {"a processing instruction on a node's line holding a node",
       kHead + kComp + kNodeA + "<?app" + kGhost + "\n?>" + kNodeB + kArc + kEnd},
      {"a comment on an arc's line",
       kHead + kComp + kNodeA + kNodeB + kArc + " <!--" + kGhost + "\n-->" + kEnd},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = read(c.text);
    ASSERT_TRUE(r.net);
    EXPECT_TRUE(r.whole) << r.reason;
    EXPECT_EQ(r.messages, std::vector<std::string>{});
    EXPECT_EQ(r.net->node_count(), 2);
    EXPECT_EQ(native_xml(*r.net), expected_text);
    EXPECT_NETWORK_SOUND(*r.net);
  }
}

// A '<' that begins no markup is a format error at its own line, with what stands there; the element
// after it is not taken into it.
TEST(NativeXmlMarkup, AStrayBracketIsReportedAtItsOwnLine) {
  const struct Case {
    const char *what;
    std::string text;
    std::string reason;
    int nodes;  // read before it
  } cases[] = {
      {"alone on its line before a node", kHead + kComp + kNodeA + "\n\t<" + kNodeB + kArc + kEnd,
       "4: Format error: s = '<  <plexa:'.", 1},
      {"before the network's end", kHead + kComp + kNodeA + kNodeB + kArc + "\n< " + kEnd,
       "6: Format error: s = '<  </plexa'.", 2},
      {"before a digit", kHead + kComp + kNodeA + "\n<3 and more" + kNodeB + kArc + kEnd,
       "4: Format error: s = '<3 and mor'.", 1},
      // The parser finds the tag never ended where the next one begins.
      {"inside an element of none of ours",
       kHead + kComp + kNodeA + "\n<other a=\"1\"" + kNodeB + kArc + kEnd,
       "5: Format error: s = '<plexa:nod'.", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = read(c.text);
    ASSERT_TRUE(r.net);
    EXPECT_FALSE(r.whole);
    EXPECT_EQ(r.reason, c.reason);
    // What came before the error was read; no node after it was read into it.
    EXPECT_EQ(r.net->node_count(), c.nodes);
  }
}

// A value that an element's template cannot read (one of another tool's, or edited by hand) stops the
// template inside its quotes: the element still ends at its own '>', and every element after it reads.
TEST(NativeXmlMarkup, AValueTheTemplateCannotReadEndsNoLaterElement) {
  auto with = [](std::string element, const std::string &value, const std::string &written) {
    return element.replace(element.find(value), value.size(), written);
  };
  const struct Case {
    const char *what;
    std::string text;
  } cases[] = {
      {"a node's coordinate with an exponent cut short",
       kHead + kComp + with(kNodeA, "x=\"20\"", "x=\"2e\"") + kNodeB + kArc + kEnd},
      {"a node's coordinate that is no number",
       kHead + kComp + with(kNodeA, "x=\"20\"", "x=\"nan\"") + kNodeB + kArc + kEnd},
      {"a compartment's height with a fraction",
       kHead + with(kComp, "height=\"200\"", "height=\"200.5\"") + kNodeA + kNodeB + kArc + kEnd},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Read r = read(c.text);
    ASSERT_TRUE(r.net);
    EXPECT_TRUE(r.whole) << r.reason;
    EXPECT_EQ(r.net->comp_count(), 1);
    EXPECT_EQ(r.net->node_count(), 2);
    EXPECT_EQ(r.net->collect_arcs().size(), 1u);
    EXPECT_NETWORK_SOUND(*r.net);
  }
}

// A network written with CR LF line ends, or with CRs alone, reads as its twin with line feeds: the
// same network, and an error at the same line.
TEST(NativeXmlMarkup, CrLfAndLoneCrReadAsTheTwinWithLineFeeds) {
  std::vector<std::string> texts;
  for (const CorpusEntry &entry : corpus()) {
    auto net = entry.build();
    lay_out(*net);
    texts.push_back(native_xml(*net));
  }
  texts.push_back(kHead + kComp + kNodeA + "\n\tdamaged" + kNodeB + kEnd);
  texts.push_back(kHead + kComp + kNodeA + " <!--\n\n" + kGhost + "\n-->\n\n" + kNodeB + kArc + kEnd);
  for (const std::string &text : texts) {
    SCOPED_TRACE(text.substr(0, 200));
    const Read twin = read(text);
    ASSERT_TRUE(twin.net);
    for (const char *end : {"\r\n", "\r"}) {
      SCOPED_TRACE(end[1] ? "CR LF" : "CR");
      const Read r = read(with_line_ends(text, end));
      ASSERT_TRUE(r.net);
      EXPECT_EQ(r.whole, twin.whole);
      EXPECT_EQ(r.reason, twin.reason);
      EXPECT_EQ(r.messages, twin.messages);
      EXPECT_EQ(native_xml(*r.net), native_xml(*twin.net));
    }
  }
}

}  // namespace native_xml_markup_test
