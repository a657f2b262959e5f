// The one layer over the XML parser that every reader of XML in the program reads through: what it
// hands on of a document (names in their namespaces, attributes as XML reads them, text and the lines
// of each), and how it refuses one that is not well-formed, at the parser's line in a reader's words.
#include "common/xml_parser.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "../support/scratch_folder.h"

namespace xml_parser_test {

// Each event as text: "S2 name{uri}[attribute=value]/" for a start tag on line 2 that ends its
// element, "E2 name" for an end, "T2 'chars'" for text ("C" for a CDATA section), "D prefix=uri" for
// a declaration.
struct Recorder : XmlHandler {
  std::vector<std::string> events;
  std::string stop_at;  // the local name of a start tag after which the reader stops

  void start(const XmlStart &e) override {
    std::string s = "S" + std::to_string(e.line) + " " + e.name.written();
    if (!e.name.uri.empty()) s += "{" + e.name.uri + "}";
    for (const XmlAttribute &a : e.attributes) s += "[" + a.name.written() + "=" + a.value + "]";
    events.push_back(s + (e.empty ? "/" : ""));
    if (e.name.local == stop_at) stop();
  }
  void end(const XmlEnd &e) override {
    if (!e.empty) events.push_back("E" + std::to_string(e.line) + " " + e.name.written());
  }
  void text(const XmlText &t) override {
    if (!t.blank()) events.push_back((t.cdata ? "C" : "T") + std::to_string(t.line) + " '" + t.chars + "'");
  }
  void declared(const std::string &prefix, const std::string &uri) override {
    events.push_back("D " + prefix + "=" + uri);
  }
};

std::vector<std::string> events_of(const std::string &text) {
  XmlDocument document(text);
  Recorder r;
  EXPECT_TRUE(document.read(r)) << document.error().words;
  return r.events;
}

using Events = std::vector<std::string>;

TEST(XmlParser, DocumentsAsTheParserReadsThem) {
  const struct Case {
    const char *what;
    std::string text;
    Events events;
  } cases[] = {
      {"single and double quotes, references, blanks in values",
       "<a x='1' y=\"a&amp;b&#10;c\td\nf\" z='&quot;&apos;'/>",
       {"S1 a[x=1][y=a&b\nc d f][z=\"']/"}},
      {"an empty element and one with an end tag",
       "<a><b/><c></c></a>",
       {"S1 a", "S1 b/", "S1 c", "E1 c", "E1 a"}},
      {"names in their namespaces, whatever the prefix",
       "<s:sbml xmlns:s=\"urn:s\" xmlns=\"urn:d\">\n<s:model/>\n<list/>\n</s:sbml>",
       {"D s=urn:s", "D =urn:d", "S1 s:sbml{urn:s}", "S2 s:model{urn:s}/", "S3 list{urn:d}/", "E4 s:sbml"}},
      {"comments, processing instructions and CDATA hold no elements",
       "<a>\n<!-- <b/> -->\n<?x <c/> ?>\n<![CDATA[<d/>]]>\n</a>",
       {"S1 a", "C4 '<d/>'", "E5 a"}},
      {"text runs from markup to markup, at the line of its first character",
       "<a>\n\n  some\ntext<!---->more &amp; &#10;more</a>",
       {"S1 a", "T3 '\n\n  some\ntext'", "T4 'more & \nmore'", "E4 a"}},
      {"CR LF and lone CR are line feeds, lines counted after them",
       "<a>\r\n<b\r x=\"1\r\n2\"/>\r</a>\r",
       {"S1 a", "S2 b[x=1 2]/", "E5 a"}},
      {"a byte-order mark, and bytes of no UTF-8 character as Latin-1",
       "\xEF\xBB\xBF<a n=\"caf\xE9 \xCE\xB1\"/>",
       {"S1 a[n=caf\xC3\xA9 \xCE\xB1]/"}},
      {"an encoding declared otherwise is still read as the program's text",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n=\"\xC3\xA9\"/>",
       {"S1 a[n=\xC3\xA9]/"}},
      {"entities the document declares are expanded",
       "<!DOCTYPE a [<!ENTITY e \"x&#38;#38;y\">]><a n=\"&e;\">&e;</a>",
       {"S1 a[n=x&y]", "T1 'x&y'", "E1 a"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(events_of(c.text), c.events);
  }
}

// Not well-formed: refused at the parser's line, in the words the readers give, after every event
// before the fault has been handed on.
TEST(XmlParser, NotWellFormedIsRefusedAtItsLine) {
  const struct Case {
    std::string text;
    int line;
    const char *words;
    Events before;
  } cases[] = {
      {std::string("<a>\n<b/>\n") + '\0' + "</a>", 3, "NUL byte", {"S1 a", "S2 b/"}},
      {std::string(1, '\0') + "<a/>", 1, "NUL byte", {}},
      {std::string("\n\n") + '\0' + "\n<a/>", 3, "NUL byte", {}},
      {"<a>\n<b>\n</a>", 3, "wrong end tag", {"S1 a", "S2 b"}},
      {"<a>\n<b>\n", 3, "unexpected end", {"S1 a", "S2 b"}},
      {"<a>\n<b x=\"1\n", 2, "unexpected end", {"S1 a"}},
      {"<a>\ntext <= 3\n</a>", 2, "no element name", {"S1 a", "T2 '\ntext '"}},
      {"<a>\n<!-- never closed\n</a>\n", 2, "unclosed comment", {"S1 a"}},
      {"<a>\n<?pi never closed\n</a>\n", 2, "unclosed <?...?>", {"S1 a"}},
      {"<a>\n<![CDATA[ never\nclosed\n</a>\n", 2, "unclosed CDATA", {"S1 a"}},
      {"<!DOCTYPE a\n<a/>", 2, "syntax error", {}},
      {"<a>\n<b x=\"1\" x=\"2\"/>\n</a>", 2, "attribute twice", {"S1 a"}},
      {"<a>\n<p:b/>\n</a>", 2, "unbound prefix", {"S1 a"}},
      {"<a>\n&unknown;\n</a>", 2, "unknown entity", {"S1 a"}},
      {"<a>\n&#0;\n</a>", 2, "bad character", {"S1 a"}},
      {"<a/>\n<b/>", 2, "after root end", {"S1 a/"}},
      {"\n\n<?xml version=\"1.0\"?><a/>", 3, "misplaced <?xml", {}},
      {"", 1, "unexpected end", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    XmlDocument document(c.text);
    Recorder r;
    EXPECT_FALSE(document.read(r));
    EXPECT_EQ(document.error().line, c.line);
    EXPECT_EQ(document.error().words, c.words);
    EXPECT_EQ(r.events, c.before);
    EXPECT_LE(document.error().words.size(), 16u);
  }
}

// The parser's protections stay on: a billion laughs is refused, not expanded, and an entity that
// names a file is not read.
TEST(XmlParser, EntitiesNeitherExplodeNorReadFiles) {
  std::string laughs = "<!DOCTYPE a [<!ENTITY l0 \"ha\">";
  for (int i = 1; i <= 12; ++i)
    laughs += "<!ENTITY l" + std::to_string(i) + " \"" + [i] {
      std::string ten;
      for (int k = 0; k < 10; ++k) ten += "&l" + std::to_string(i - 1) + ";";
      return ten;
    }() + "\">";
  laughs += "]><a>&l12;</a>";
  XmlDocument bomb(laughs);
  Recorder r;
  EXPECT_FALSE(bomb.read(r));
  EXPECT_EQ(bomb.error().words, "entity expansion");

  const test_support::ScratchFolder folder("/tmp/xml_parser_test_");
  const std::string secret = folder.file("secret.txt");
  test_support::write_file(secret, "SECRET");
  const Events read =
      events_of("<!DOCTYPE a [<!ENTITY s SYSTEM \"file://" + secret + "\">]><a n=\"1\">&s;</a>");
  for (const std::string &event : read) EXPECT_EQ(event.find("SECRET"), std::string::npos) << event;
}

// A piece cut out of a document reads in the namespaces given where its root does not declare them,
// and a reader that has what it needs stops the parser: no event follows, and what follows is not
// judged.
TEST(XmlParser, APieceReadsInItsNamespacesAndAReaderStopsWhenItWill) {
  XmlDocument piece("<p:n a=\"1\">\n<p:c/>\n<q:c/>\n</p:n>", {{"p", "urn:p"}, {"q", "urn:q"}});
  Recorder r;
  EXPECT_TRUE(piece.read(r));
  EXPECT_EQ(r.events, (Events{"D p=urn:p", "D q=urn:q", "S1 p:n{urn:p}[a=1]", "S2 p:c{urn:p}/",
                              "S3 q:c{urn:q}/", "E4 p:n"}));
  // Offsets index the text the parser read.
  struct Offsets : XmlHandler {
    std::vector<std::size_t> at;
    void start(const XmlStart &e) override { at.push_back(e.offset); }
  } offsets;
  EXPECT_TRUE(piece.read(offsets));
  ASSERT_EQ(offsets.at.size(), 3u);
  EXPECT_EQ(piece.text().compare(offsets.at[1], 6, "<p:c/>"), 0);
  // A prefix the root declares keeps the root's namespace.
  XmlDocument own("<?xml version=\"1.0\"?>\n<p:n xmlns:p=\"urn:own\"/>", {{"p", "urn:p"}});
  Recorder o;
  EXPECT_TRUE(own.read(o));
  EXPECT_EQ(o.events, (Events{"D p=urn:own", "S2 p:n{urn:own}/"}));

  XmlDocument document("<a>\n<b/>\n<c/>\n</a>\n<junk");
  Recorder stopping;
  stopping.stop_at = "b";
  EXPECT_TRUE(document.read(stopping));
  EXPECT_EQ(stopping.events, (Events{"S1 a", "S2 b/"}));

  // A handler's exception leaves through read, the parser freed.
  struct Throwing : XmlHandler {
    void start(const XmlStart &) override { throw std::runtime_error("refused"); }
  } throwing;
  EXPECT_THROW(document.read(throwing), std::runtime_error);
}

}  // namespace xml_parser_test
