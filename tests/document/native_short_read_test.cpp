// A native read that stops short of what its text announced is not whole: a header whose node count
// the records do not meet, and a text cut anywhere before its end, in both native formats. What was
// read is kept.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "label_support.h"
#include "native_corpus.h"
#include "network_invariants.h"

using namespace format_test;
using label_test::StatusLog;

namespace {

// The length of the text up to the end of its last record: what follows is only blanks.
std::size_t meaningful_length(const std::string &text) {
  std::size_t n = text.size();
  while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1]))) --n;
  return n;
}

struct Read {
  std::unique_ptr<Network> net;
  bool whole = true;
  std::string reason;
};

Read read(const std::string &text, bool xml) {
  Read r;
  r.net = xml ? load_xml(text.c_str(), &r.whole, &r.reason)
              : read_network_text(text.c_str(), &r.whole, &r.reason);
  return r;
}

}  // namespace

TEST(NativeShortRead, AHeaderCountNotMetIsNoWholeRead) {
  struct Case {
    const char *text;
    bool xml;
    const char *reason;
    int nodes;
  };
  const Case cases[] = {
      {"[N3 0 2 0 0\n[S1 0 0 0 0 7 9{a}-]\n[S2 0 0 0 0 7 9{b}-]]\n", false,
       "Wrong number of nodes: 3 in header, 2 specified.", 2},
      {"[N2 0 2 0 0\n[S1 0 0 0 0 7 9{a}-]\n[S2 0 0 0 0 7 9{b}-]]\n", false, "", 2},
      {"<plexa:network nb_nodes=\"2\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">\n"
       "\t<plexa:node id=\"1\" nb_arcs=\"0\" x=\"1\" y=\"1\" color=\"0\" bg_color=\"7\" type=\"9\" "
       "label=\"a\" />\n"
       "</plexa:network>\n",
       true, "Wrong number of nodes.", 1},
      {"<plexa:network nb_nodes=\"1\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">\n"
       "\t<plexa:node id=\"1\" nb_arcs=\"0\" x=\"1\" y=\"1\" color=\"0\" bg_color=\"7\" type=\"9\" "
       "label=\"a\" />\n"
       "</plexa:network>\n",
       true, "", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    StatusLog messages;
    Read r = read(c.text, c.xml);
    ASSERT_TRUE(r.net);
    EXPECT_EQ(r.net->node_count(), c.nodes);
    EXPECT_EQ(r.whole, std::string(c.reason).empty());
    EXPECT_EQ(r.reason, c.reason);
  }
}

// Every text of the corpus, in both formats, cut at every byte before the end of its last record:
// no cut reads as whole, and each keeps a sound network of what it read.
TEST(NativeShortRead, ATextCutAnywhereIsNoWholeRead) {
  for (const CorpusEntry &entry : corpus()) {
    SCOPED_TRACE(entry.name);
    auto net = entry.build();
    net->detect_clones();
    lay_out(*net);
    for (bool xml : {false, true}) {
      const std::string text = xml ? native_xml(*net) : native_text(*net);
      const std::size_t end = meaningful_length(text);
      StatusLog messages;
      {
        Read full = read(text, xml);
        ASSERT_TRUE(full.net);
        ASSERT_TRUE(full.whole) << full.reason;
      }
      for (std::size_t cut = 0; cut < end; ++cut) {
        const std::string part = text.substr(0, cut);
        Read r = read(part, xml);
        if (r.net) {
          EXPECT_FALSE(r.whole) << (xml ? "xml" : "text") << " cut at " << cut << ": ..."
                                << part.substr(cut > 40 ? cut - 40 : 0);
          EXPECT_NETWORK_SOUND(*r.net);
        }
      }
    }
  }
}
