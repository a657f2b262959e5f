// Every reader of XML in the program reads the same hostile markup as XML reads it: the search for an
// SBML file's network and the native XML reader, the SBML converter, Formula > Extract Gates' model
// scan and the extraction's own model reader. A comment that begins on an element's line, a
// commented-out reaction, an annotation holding reaction lists, CR LF and lone CR line ends: each
// reader reads what it reads of the plain document.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "document/text_output.h"
#include "editor/logic/gate_session.h"
#include "gates/sbml_reader.h"
#include "logic_test_support.h"
#include "simulation/sbml_to_reaction.h"
#include "support/line_ends.h"

namespace xml_readers_test {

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
    "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" xmlns:plexa=\"urn:plexa\" level=\"2\" "
    "version=\"4\">\n<model id=\"m\">\n<annotation>\n"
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

// What each reader makes of a document, as text.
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
  if (sbml_to_reaction_text(document.c_str(), model, &refusal)) {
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
  SbmlModel sbml;
  sbml.path = path;
  std::vector<Reaction> reactions;
  std::map<std::string, int> elements;
  testing::internal::CaptureStdout();
  sbmlReader(sbml, reactions, elements, nullptr);
  testing::internal::GetCapturedStdout();
  for (const Reaction &reaction : reactions)
    r.extracted += reaction.name + (reaction.reversible ? " <-> " : " -> ") + names(reaction.substrates) +
                   "|" + names(reaction.products) + "|" + names(reaction.enzymes) + "|" +
                   names(reaction.inhibitors) + "\n";
  for (const auto &entry : elements) r.extracted += entry.first + " ";
  return r;
}

// The document with the text inserted after the first occurrence of the marker.
std::string inserted(const std::string &marker, const std::string &text) {
  std::string document = kPlain;
  const std::size_t at = document.find(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  return document.insert(at + marker.size(), text);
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
      {"CR LF line ends", with_line_ends(kPlain, "\r\n"), true},
      {"CR line ends", with_line_ends(kPlain, "\r"), true},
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

}  // namespace xml_readers_test
