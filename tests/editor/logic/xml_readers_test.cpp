// Every reader of XML in the program reads the same hostile markup as XML reads it: the search for an
// SBML file's network and the native XML reader, the SBML converter, Formula > Extract Gates' model
// scan and the extraction's own model reader. A comment that begins on an element's line, a
// commented-out reaction, an annotation holding reaction lists, CR LF and lone CR line ends, values
// in single quotes, SBML's elements under a prefix: each reader reads what it reads of the plain
// document. A document the parser refuses, or a model definition, each refuses at the same line in
// the same words; the program's own SBML, formatted by an XML tool, opens with all it holds; and a
// name that the extraction's tables cannot hold is refused by both gate readers and never written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/message_names.h"
#include "common/status_line.h"
#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "document/sbml_writer.h"
#include "document/text_output.h"
#include "document_fixture.h"
#include "editor/document/network_document.h"
#include "editor/logic/gate_session.h"
#include "gates/gate_extractor.h"
#include "gates/sbml_reader.h"
#include "logic_test_support.h"
#include "platform/xml_text.h"
#include "simulation/sbml_refusal_cases.h"
#include "simulation/sbml_to_reaction.h"
#include "support/line_ends.h"

namespace xml_readers_test {

using sbml_cases::line_of;
using test_support::with_line_ends;

const std::string kOldReaction =
    "<reaction id=\"old\" reversible=\"false\">\n<listOfReactants>\n<speciesReference species=\"p\"/>\n"
    "</listOfReactants>\n<listOfProducts>\n<speciesReference species=\"a\"/>\n</listOfProducts>\n"
    "<listOfModifiers>\n<modifierSpeciesReference species=\"e\" sboTerm=\"SBO:0000460\"/>\n"
    "</listOfModifiers>\n</reaction>\n";

const std::string kGhostNode =
    "\n\t<plexa:node id=\"9\" nb_arcs=\"0\" x=\"9\" y=\"9\" color=\"0\" bg_color=\"7\" type=\"9\" "
    "label=\"GHOST\" />";

// The editor's form of a model of A -> P catalysed by E, with its network in its annotation.
const std::string kPlain =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" xmlns:plexa=\"" +
    std::string(kPlexaNamespace) +
    "\" level=\"2\" version=\"4\">\n<model id=\"m\">\n<annotation>\n"
    "<plexa:network nb_nodes=\"3\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">\n"
    "\t<plexa:node id=\"1\" nb_arcs=\"1\" x=\"20\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
    "label=\"A\" />\n"
    "\t<plexa:node id=\"2\" nb_arcs=\"0\" x=\"120\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
    "label=\"P\" />\n"
    "\t<plexa:node id=\"3\" nb_arcs=\"1\" x=\"70\" y=\"80\" color=\"0\" bg_color=\"7\" type=\"9\" "
    "label=\"E\" />\n"
    "\t<plexa:arc id=\"4\" color=\"0\" type=\"272\" thickness=\"2\" src_id=\"1\" dst_id=\"2\" />\n"
    "\t<plexa:arc id=\"5\" color=\"0\" type=\"32\" thickness=\"2\" src_id=\"3\" dst_id=\"4\" />\n"
    "</plexa:network>\n</annotation>\n<listOfSpecies>\n<species id=\"a\" name=\"A\">\n</species>\n"
    "<species id=\"p\" name=\"P\">\n</species>\n<species id=\"e\" name=\"E\">\n</species>\n</listOfSpecies>\n"
    "<listOfReactions>\n<reaction id=\"r1\" reversible=\"false\">\n<listOfReactants>\n"
    "<speciesReference species=\"a\"/>\n</listOfReactants>\n<listOfProducts>\n"
    "<speciesReference species=\"p\"/>\n</listOfProducts>\n<listOfModifiers>\n"
    "<modifierSpeciesReference species=\"e\" sboTerm=\"SBO:0000460\"/>\n</listOfModifiers>\n</reaction>\n"
    "</listOfReactions>\n</model>\n</sbml>\n";

// What each reader makes of a document, as text: a refusal as "refused: " and its words.
struct Readings {
  std::string network;    // the annotation's network, read by the native XML reader
  int network_line = 0;   // where the search found it
  std::string converted;  // the converter's text
  std::vector<int> converted_lines;
  std::string session;    // the gate session's reactions and species
  std::string extracted;  // the extraction reader's reactions and elements
};

std::string names(const std::vector<std::string> &list) {
  std::string out;
  for (const std::string &name : list) out += name + ",";
  return out;
}

Readings read_all(const logic::ScratchFolder &folder, const std::string &document) {
  Readings r;
  std::string element;
  if (find_network_element(document, element, r.network_line)) {
    auto net = load_xml(element.c_str());
    if (net) r.network = capture_output([&](std::FILE *f) { save_network_text(f, *net); });
  }
  ReactionModelText model;
  std::string refusal;
  if (sbml_to_reaction_text(document, model, &refusal)) {
    r.converted = model.text;
    r.converted_lines = model.lines;
  } else {
    r.converted = "refused: " + refusal;
  }
  const std::string path = folder.write("model.xml", document);
  GateSession session(path.c_str());
  for (const auto &reaction : session.reactions)
    r.session += reaction->id + (reaction->reversible ? " <-> " : " -> ") + names(reaction->reactants) + "|" +
                 names(reaction->products) + "|" + names(reaction->catalysts) + "|" +
                 names(reaction->inhibitors) + "\n";
  for (const SpeciesEntry &entry : session.species)
    r.session += entry.name + ":" + std::to_string(entry.role) + " ";
  if (!session.model_refusal().empty()) r.session += "refused: " + plain_message(session.model_refusal());
  SbmlModel sbml;
  sbml.path = path;
  std::vector<Reaction> reactions;
  std::map<std::string, int> elements;
  testing::internal::CaptureStdout();
  const bool read = sbmlReader(sbml, reactions, elements, nullptr);
  testing::internal::GetCapturedStdout();
  for (const Reaction &reaction : reactions)
    r.extracted += reaction.name + (reaction.reversible ? " <-> " : " -> ") + names(reaction.substrates) +
                   "|" + names(reaction.products) + "|" + names(reaction.enzymes) + "|" +
                   names(reaction.inhibitors) + "\n";
  for (const auto &entry : elements) r.extracted += entry.first + " ";
  // The reader says why on the status line, after the file's name.
  const std::string said = plain_message(status_text()), name = "'" + path + "': ";
  if (!read) r.extracted += "refused: " + (said.rfind(name, 0) == 0 ? said.substr(name.size()) : said);
  return r;
}

// The document with the text inserted after the first occurrence of the marker.
std::string inserted(const std::string &marker, const std::string &text) {
  std::string document = kPlain;
  const std::size_t at = document.find(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  return document.insert(at + marker.size(), text);
}

// The document with every value of an attribute in single quotes.
std::string single_quoted(const std::string &document) {
  return std::regex_replace(document, std::regex("=\"([^\"]*)\""), "='$1'");
}

// The document with SBML's elements under the prefix s, its namespace declared for it.
std::string prefixed(const std::string &document) {
  std::string out = std::regex_replace(document, std::regex("<(/?)([A-Za-z]+)([ />\n])"), "<$1s:$2$3");
  const std::string declaration = "xmlns=\"http://www.sbml.org/sbml/level2/version4\"";
  return out.replace(out.find(declaration), 5, "xmlns:s");
}

TEST(XmlReaders, EveryReaderReadsMarkupAsXmlDoes) {
  logic::ScratchFolder folder;
  logic::StatusCapture status;
  const Readings plain = read_all(folder, kPlain);
  // The plain document as each reader reads it.
  ASSERT_NE(plain.network, "");
  ASSERT_EQ(plain.converted, "\"E\" : \"A\" -> \"P\" ;\n");
  ASSERT_EQ(plain.session, "r1 -> A,|P,|E,|\nA:1 P:2 ");
  ASSERT_EQ(plain.extracted, "r1 -> A,|P,|E,|\nA P ");
  const struct Case {
    const char *what;
    std::string document;
    bool same_lines;  // the markup adds no line
  } cases[] = {
      {"a comment on a node's line holding a node",
       inserted("label=\"A\" />", " <!-- removed:" + kGhostNode + "\n-->"), false},
      {"a comment on a species' line holding a species and a reaction",
       inserted("<species id=\"a\" name=\"A\">",
                " <!-- <species id=\"g\" name=\"G\">\n</species>\n" + kOldReaction + "-->"),
       false},
      {"a comment on a reaction's line holding a reaction",
       inserted("<reaction id=\"r1\" reversible=\"false\">", "<!--\n" + kOldReaction + "-->"), false},
      {"a commented-out reaction on lines of its own",
       inserted("<listOfReactions>\n", "<!--\n" + kOldReaction + "-->\n"), false},
      {"a processing instruction holding a reaction",
       inserted("<listOfReactions>\n", "<?old\n" + kOldReaction + "?>\n"), false},
      {"a reaction's annotation holding reaction lists",
       inserted("<reaction id=\"r1\" reversible=\"false\">\n",
                "<annotation>\n<x:data xmlns:x=\"urn:example\">\n<listOfReactants>\n"
                "<speciesReference species=\"p\"/>\n</listOfReactants>\n<listOfProducts>\n"
                "<speciesReference species=\"a\"/>\n</listOfProducts>\n</x:data>\n</annotation>\n"),
       false},
      {"the model's annotation holding a list of reactions",
       inserted("<annotation>\n", "<x:old xmlns:x=\"urn:example\">\n<listOfReactions>\n" + kOldReaction +
                                      "</listOfReactions>\n</x:old>\n"),
       false},
      {"a CDATA section of an annotation holding a reaction",
       inserted("<annotation>\n",
                "<x:old xmlns:x=\"urn:example\"><![CDATA[\n" + kOldReaction + "]]></x:old>\n"),
       false},
      {"a comment and a processing instruction before the network's start tag, on its line",
       inserted("<annotation>\n", "  <!-- drawn by hand --><?app keep?>  "), true},
      {"CR LF line ends", with_line_ends(kPlain, "\r\n"), true},
      {"CR line ends", with_line_ends(kPlain, "\r"), true},
      {"every value in single quotes", single_quoted(kPlain), true},
      {"SBML's elements under a prefix", prefixed(kPlain), true},
      {"the plexa prefix declared nowhere, as older writers wrote it",
       std::string(kPlain).erase(kPlain.find(" xmlns:plexa="), 15 + std::strlen(kPlexaNamespace)), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Readings r = read_all(folder, c.document);
    EXPECT_EQ(r.network, plain.network);
    EXPECT_EQ(r.converted, plain.converted);
    EXPECT_EQ(r.session, plain.session);
    EXPECT_EQ(r.extracted, plain.extracted);
    if (c.same_lines) {
      EXPECT_EQ(r.network_line, plain.network_line);
      EXPECT_EQ(r.converted_lines, plain.converted_lines);
    }
  }
}

// What the parser refuses, and a model definition, which no reader takes for the model's own: each
// reader refuses the document at the same line in the same words. The search finds no network to open
// in a document the parser refuses; the network of one that holds a definition is the drawing all
// the same.
TEST(XmlReaders, EveryReaderRefusesAtTheSameLine) {
  logic::ScratchFolder folder;
  logic::StatusCapture status;
  const std::string definition =
      "<comp:listOfModelDefinitions xmlns:comp=\"http://www.sbml.org/sbml/level3/version1/comp/version1\">\n"
      "<comp:modelDefinition id=\"inner\">\n<listOfReactions>\n" +
      kOldReaction + "</listOfReactions>\n</comp:modelDefinition>\n</comp:listOfModelDefinitions>\n";
  std::string unclosed_element = kPlain, unclosed_tag = kPlain, nul = kPlain, stray = kPlain;
  unclosed_element.erase(unclosed_element.find("</listOfProducts>\n"), 18);
  unclosed_tag.erase(unclosed_tag.find("\"P\">") + 3, 1);
  nul.insert(nul.find("\"P\">") + 2, 1, '\0');
  stray.insert(stray.find("<listOfReactions>"), "<\n");
  const std::string network = read_all(folder, kPlain).network;
  const struct Case {
    const char *what;
    std::string document;
    std::string refusal;
    bool drawn;
  } cases[] = {
      {"a model definition after the model", std::string(kPlain).insert(kPlain.find("</sbml>"), definition),
       "line " + std::to_string(line_of(kPlain, "</sbml>") + 1) + ": model definition", true},
      {"an element never closed", unclosed_element,
       "line " + std::to_string(line_of(unclosed_element, "</reaction>")) + ": wrong end tag", false},
      {"a tag never ended", unclosed_tag,
       "line " + std::to_string(line_of(unclosed_tag, "name=\"P\"") + 1) + ": not well-formed", false},
      {"a NUL byte", nul, "line " + std::to_string(line_of(nul, "name=\"P")) + ": NUL byte", false},
      {"a stray '<'", stray, "line " + std::to_string(line_of(stray, "<\n")) + ": no element name", false},
  };
  document_test::WorkFolder work;  // the document opens its journal in the working folder
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Readings r = read_all(folder, c.document);
    EXPECT_EQ(r.network, c.drawn ? network : "");
    EXPECT_EQ(r.converted, "refused: " + c.refusal);
    EXPECT_EQ(r.session, "refused: " + c.refusal);
    EXPECT_EQ(r.extracted, "refused: " + c.refusal);
    // Opened without its drawing, the file read_all wrote is refused in the converter's words.
    NetworkDocument d;
    EXPECT_FALSE(d.open(folder.path("model.xml"), false));
    EXPECT_EQ(d.read_reason(), "only SBML written by this program can be opened (" + c.refusal + ")");
  }
  // The network element alone, a node's tag never closed: the native XML reader stops at the parser's
  // place, with what it read before it.
  std::string element;
  int line = 0;
  ASSERT_TRUE(find_network_element(kPlain, element, line));
  element.erase(element.find("label=\"P\" />") + 9, 3);
  bool whole = true;
  std::string reason;
  auto net = load_xml(element.c_str(), &whole, &reason);
  ASSERT_TRUE(net);
  EXPECT_FALSE(whole);
  EXPECT_EQ(reason, "4: Format error: s = '<plexa:nod'.");
  EXPECT_EQ(net->node_count(), 1);
}

// The program's own SBML after an XML tool formatted it (xmllint --format), and with markup before
// the network's start tag on its line, opens with every position, colour, value and arc label it held:
// the native text of what opens is the original's.
TEST(XmlReaders, TheProgramsOwnSbmlOpensWholeWhateverItsLayout) {
  document_test::WorkFolder folder;
  logic::StatusCapture status;
  const std::string native =
      "# Plexa: 1.2\n[N3 1 2 0 0\n"
      "[C1 8 10 10 300 200 #3050a0{Cell}{81:41+1+0+0}]\n"
      "[S2 1 555 120 #ff0000 #00ff00 9{A}-1 mM, 2 mM, 3 mM]\n"
      "[S3 0 700 130 0 #ffff00 9{P}-2.5 uM]\n"
      "[S4 1 600 40 #0000ff 7 9{E}-]\n"
      "[A5 #804020 272 3 2 3{K_{m}}(3 -2){k_{cat}}(1 4)]\n"
      "[A6 0 32 2 4 5{}{}]\n]\n";
  document_test::write_file(folder.file("original.net"), native);
  NetworkDocument original;
  ASSERT_TRUE(original.open(folder.file("original.net"), true)) << original.read_reason();
  ASSERT_FALSE(original.read_in_part()) << original.read_reason();
  const std::string expected = capture_output([&](std::FILE *f) { original.write_network_text(f); });
  const std::string sbml = capture_output([&](std::FILE *f) { save_sbml(*original.network(), f, "m"); });
  document_test::write_file(folder.file("saved.xml"), sbml);
  ASSERT_EQ(std::system(
                ("xmllint --format '" + folder.file("saved.xml") + "' > '" + folder.file("pretty.xml") + "'")
                    .c_str()),
            0);
  const std::string pretty = document_test::read_file(folder.file("pretty.xml"));
  ASSERT_NE(pretty, sbml);
  std::string marked = sbml;
  marked.insert(marked.find("<plexa:network"), "<!-- the drawing --> <?app kept?> ");
  std::string pretty_marked = pretty;
  pretty_marked.insert(pretty_marked.find("<plexa:network"), "<!-- the drawing -->\n  ");
  const struct Case {
    const char *what;
    std::string text;
  } cases[] = {
      {"as saved", sbml},
      {"formatted by xmllint", pretty},
      {"a comment and an instruction before the network's tag", marked},
      {"formatted, a comment on the line before", pretty_marked},
      {"formatted, with CR LF line ends", with_line_ends(pretty, "\r\n")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    document_test::write_file(folder.file("file.xml"), c.text);
    NetworkDocument d;
    ASSERT_TRUE(d.open(folder.file("file.xml"), true)) << d.read_reason();
    EXPECT_FALSE(d.read_in_part()) << d.read_reason();
    EXPECT_EQ(capture_output([&](std::FILE *f) { d.write_network_text(f); }), expected);
  }
}

// A species name holding what the extraction's tables cannot hold (';' separates their fields, a line
// end their records): both gate readers refuse the model naming the species and its line, and nothing
// reaches a table. A NUL byte is no character of XML: the document is refused at its line.
TEST(XmlReaders, NamesTheTablesCannotHoldAreRefusedAndNeverWritten) {
  logic::ScratchFolder folder;
  logic::WorkingFolder here;
  logic::StatusCapture status;
  const int line = line_of(kPlain, "<species id=\"p\"");
  const struct Case {
    const char *what;
    std::string name;  // as the attribute writes it
    std::string refusal;
  } cases[] = {
      {"a semicolon", "P;x", "species 'P;x': ';' in name"},
      {"a line feed", "P&#10;x", "species 'P x': line end in name"},
      {"a carriage return", "P&#13;x", "species 'P x': line end in name"},
      {"a NUL byte", std::string("P") + '\0' + "x", "NUL byte"},
      {"a NUL character", "P&#0;x", "bad character"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string document = kPlain;
    document.replace(document.find("name=\"P\""), 8, "name=\"" + c.name + "\"");
    const std::string refused = "refused: line " + std::to_string(line) + ": " + c.refusal;
    const Readings r = read_all(folder, document);
    EXPECT_EQ(r.session, refused);
    EXPECT_EQ(r.extracted, refused);
    // The extraction writes no gate database of it.
    const std::string model = folder.write("named.xml", document);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(
        buildGateDatabase(model.c_str(), folder.path("named").c_str(), 1, 3, "", false, nullptr, true, true));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(test_support::read_file(folder.path("named_gates.csv")).size());
  }
  // The session's writers never write such a name, whatever gives it to them (the gate database
  // writer's own refusal is in gate_database_writer_test.cpp).
  GateSession session(folder.write("plain.xml", kPlain).c_str());
  ASSERT_TRUE(session.model_loaded);
  session.reactions.front()->products.front() = "P;x";
  EXPECT_EQ(plain_message(session.table_fault()), "species 'P;x': ';' in name");
  EXPECT_FALSE(session.write_kinetics_csv("plain.xml", folder.path("kinetics.csv").c_str()));
  EXPECT_FALSE(platform::file_status(folder.path("kinetics.csv")).exists);
  EXPECT_FALSE(session.extract_gates());
  EXPECT_EQ(plain_message(status_text()), "Cannot write the kinetics file: species 'P;x': ';' in name");
  EXPECT_FALSE(platform::file_status(session.database_path()).exists);
}

}  // namespace xml_readers_test
