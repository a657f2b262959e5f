// The SBML writer: every file of the corpus is well-formed XML and valid SBML Level 2 Version 4 for
// libSBML but for the two editor attributes, with the expected species and reactions; its annotation
// reads back to the same network; the written cases of the species and reaction rules.
#include "document/sbml_writer.h"

#include <gtest/gtest.h>
#include <sbml/SBMLTypes.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "document/line.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "document/network_file.h"
#include "native_corpus.h"
#include "network_invariants.h"
#include "output_checks.h"
#include "platform/platform.h"

using namespace format_test;
using test_output::read_file;

namespace {

class SbmlFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // private_temp_folder gives an empty name when it cannot make the folder; the assertion then
    // ends the test before anything is written there.
    folder_ = platform::private_temp_folder("/tmp/viridane_sbml_");
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override {
    // Every file goes first, so that the folder is empty when std::remove takes it away last.
    for (const std::string &name : platform::list_folder(folder_, "*"))
      platform::remove_file(folder_ + "/" + name);
    std::remove(folder_.c_str());
  }
  // Writes name.xml in the test's folder, with name also given as the model's name. A failed save
  // is recorded, but the path is still returned, so the checks that follow report what they find.
  std::string write(Network &net, const std::string &name) {
    const std::string path = folder_ + "/" + name + ".xml";
    EXPECT_TRUE(save_sbml_file(net, path, name));
    return path;
  }
  // Made by SetUp and emptied by TearDown; write() puts each file here.
  std::string folder_;
};

// The errors libSBML finds, but for the two editor attributes, which are not SBML's; editor counts
// those.
std::vector<std::string> sbml_errors(SBMLDocument &doc, int *editor = nullptr) {
  // Consistency checks run first, so that their errors join those libSBML found while reading
  // before any error is counted.
  doc.checkConsistency();
  std::vector<std::string> errors;
  for (unsigned i = 0; i < doc.getNumErrors(); ++i) {
    const SBMLError *error = doc.getError(i);
    // Warnings and notes are skipped: only errors and worse count.
    if (error->getSeverity() < LIBSBML_SEV_ERROR) continue;
    const std::string message = error->getMessage();
    // A message naming either editor attribute is counted rather than listed. Without a counter it
    // is simply dropped.
    if (message.find("mainsubstract") != std::string::npos ||
        message.find("mainproduct") != std::string::npos) {
      if (editor) ++*editor;
      continue;
    }
    // The error's id comes first, so a failing comparison shows which rule was broken.
    errors.push_back(std::to_string(error->getErrorId()) + ": " + message);
  }
  return errors;
}

// The native network element of the annotation, as the file loader cuts it out.
std::string annotation_network(const std::string &sbml) {
  // The cut begins at the newline before the opening tag, so the element keeps that newline.
  const std::size_t begin = sbml.find("\n<plexa:network");
  const std::size_t end = sbml.find("\n</plexa:network>\n");
  // An empty string when either tag is missing; the round-trip test then stops at its emptiness
  // check.
  if (begin == std::string::npos || end == std::string::npos) return std::string();
  // 18 is the length of "\n</plexa:network>\n": 1 + 16 + 1. With begin 100 and end 500, the cut is
  // 418 characters long and ends with the closing newline.
  return sbml.substr(begin, end + 18 - begin);
}

TEST_F(SbmlFiles, CorpusIsValidSbmlWithTheExpectedElements) {
  for (const CorpusEntry &entry : corpus()) {
    SCOPED_TRACE(entry.name);
    auto net = entry.build();
    // Laid out before writing, as the file would be after editing.
    lay_out(*net);
    const std::string path = write(*net, entry.name);
    // xmllint with --noout prints nothing and exits 0 only for well-formed XML.
    EXPECT_EQ(platform::spawn_and_wait({"xmllint", "--noout", path}), 0);
    std::unique_ptr<SBMLDocument> doc(readSBMLFromFile(path.c_str()));
    ASSERT_TRUE(doc);
    int editor_attributes = 0;
    EXPECT_EQ(sbml_errors(*doc, &editor_attributes), std::vector<std::string>{});
    // Each reaction carries one mainsubstract and one mainproduct attribute, so the editor errors
    // come to two per reaction.
    EXPECT_EQ(editor_attributes, 2 * entry.reactions);
    Model *model = doc->getModel();
    ASSERT_TRUE(model);
    EXPECT_EQ(model->getId(), entry.name);
    EXPECT_EQ(static_cast<int>(model->getNumSpecies()), entry.species);
    EXPECT_EQ(static_cast<int>(model->getNumReactions()), entry.reactions);
    // One more than the network's compartments: the writer adds the "default" compartment, which
    // holds species that lie in no compartment.
    EXPECT_EQ(static_cast<int>(model->getNumCompartments()), net->comp_count() + 1);
    EXPECT_TRUE(model->isSetAnnotation());
  }
}

TEST_F(SbmlFiles, AnnotationReadsBackToTheSameNetwork) {
  for (const CorpusEntry &entry : corpus()) {
    SCOPED_TRACE(entry.name);
    auto net = entry.build();
    lay_out(*net);
    const std::string sbml = read_file(write(*net, entry.name));
    const std::string element = annotation_network(sbml);
    ASSERT_FALSE(element.empty());
    auto back = load_xml(element.c_str());
    ASSERT_TRUE(back);
    EXPECT_NETWORK_SOUND(*back);
    // The element matches both the reloaded network's XML and the original's, so writing keeps
    // every element.
    EXPECT_EQ(native_xml(*back), element);
    EXPECT_EQ(native_xml(*net), element);
    // multi_conc is cleared on each node of the original before the native texts are compared, so
    // that field takes no part in the comparison.
    for (Node *node : net->nodes()) node->multi_conc = 0;
    EXPECT_EQ(native_text(*back), native_text(*net));
  }
}

TEST(SbmlWriter, DocumentLayout) {
  auto net = corpus()[1].build();
  lay_out(*net);
  // sbml_text builds the same text in memory, with no file, so exact pieces of it can be sought.
  const std::string sbml = sbml_text(*net, "cells");
  // rfind from position 0 only matches at the start, so this checks the prefix: the annotation
  // comes first inside the model, before the unit definitions.
  EXPECT_EQ(
      sbml.rfind(
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml "
          "xmlns=\"http://www.sbml.org/sbml/level2/version4\" "
          "xmlns:plexa=\"http://www.viridane.org/plexa\" level=\"2\" version=\"4\">\n<model id=\"cells\">\n"
          "<annotation>\n\n<plexa:network nb_nodes=\"4\"",
          0),
      0u)
      << sbml;
  EXPECT_NE(
      sbml.find(
          "</plexa:network>\n</annotation>\n<listOfUnitDefinitions>\n<unitDefinition id=\"substance\" "
          "name=\"substance\">\n<listOfUnits>\n<unit kind=\"mole\"/>\n</listOfUnits>\n</unitDefinition>\n"),
      std::string::npos);
  // Each named compartment's outside is "default"; the name shows how the writer renders the
  // label's text.
  EXPECT_NE(
      sbml.find(
          "<listOfCompartments>\n<compartment id=\"default\" size=\"1\" units=\"volume\">\n</compartment>\n"
          "<compartment id=\"c1\" name=\"Cell\" outside=\"default\" size=\"1\" units=\"volume\">\n"
          "</compartment>\n<compartment id=\"c2\" name=\"Nucleus\\ [main]\" outside=\"default\""),
      std::string::npos)
      << sbml;
  EXPECT_NE(sbml.find("<species id=\"s4\" name=\"G\" compartment=\"c1\">\n</species>\n"), std::string::npos);
  EXPECT_NE(sbml.find("<species id=\"s6\" name=\"O\" compartment=\"default\">\n</species>\n"),
            std::string::npos);
  EXPECT_NE(
      sbml.find(
          "<listOfReactions>\n<reaction id=\"re8\" reversible=\"false\">\n<listOfReactants>\n"
          "<speciesReference species=\"s4\" mainsubstract=\"true\">\n</speciesReference>\n"
          "</listOfReactants>\n<listOfProducts>\n<speciesReference species=\"s5\" mainproduct=\"true\">\n"
          "</speciesReference>\n</listOfProducts>\n</reaction>\n"),
      std::string::npos)
      << sbml;
  const std::string tail = "</listOfReactions>\n</model>\n</sbml>\n";
  // The document ends with the reactions list: no list follows it.
  EXPECT_EQ(sbml.substr(sbml.size() - tail.size()), tail);
  // The numbers are now the elements' ids.
  EXPECT_EQ(net->compartments()[1]->id(), 2);
  EXPECT_EQ(net->nodes()[0]->id(), 4);
  EXPECT_EQ(net->nodes()[0]->arcs()[0]->id(), 8);
}

TEST(SbmlWriter, SpeciesAndReactionRules) {
  Network net;
  Node *a = add_node(net, "A", kNodeProtein | kNodeBorder, 0, 0);
  Node *a2 = add_node(net, "A", kNodeProtein | kNodeBorder, 100, 0);
  Node *bare = add_node(net, nullptr, kNodeProtein | kNodeBorder, 200, 0);
  Node *side = add_node(net, "S", kNodeMolecule | kNodeBorder, 0, 100);
  Node *enzyme = add_node(net, "E", kNodeProtein | kNodeBorder, 100, 100);
  Node *activator = add_node(net, "X", kNodeProtein | kNodeBorder, 200, 100);
  Arque *clone_reaction = add_arc(a, a2, kArcReversibleReaction);
  Arque *transport = add_arc(bare, side, kArcTransport);
  add_arc(side, clone_reaction, kArcSubstrate);
  add_arc(side, clone_reaction, kArcReversibleSubstrate);  // one reference per node
  add_arc(a, clone_reaction, kArcCatalysis);               // the source is never listed again
  add_arc(enzyme, clone_reaction, kArcCatalysis);
  add_arc(enzyme, clone_reaction, kArcInhibition);  // one modifier per node
  add_arc(activator, clone_reaction, kArcActivation);
  add_arc(activator, transport, kArcActivation);
  add_arc(side, transport, kArcProduct);
  const std::string sbml = sbml_text(net, "2 rules-v1.0");
  // The model id becomes an SBML identifier: a leading digit gets an underscore before it, and the
  // space, dash and dots become underscores, so "2 rules-v1.0" gives "_2_rules_v1_0".
  EXPECT_NE(sbml.find("<model id=\"_2_rules_v1_0\">"), std::string::npos);
  // One species for the two clones, a bare node named after its number, the default compartment.
  EXPECT_NE(sbml.find("<species id=\"s1\" name=\"A\" compartment=\"default\">"), std::string::npos);
  // Searching from the end of the first species finds no second name "A", so the two clones are
  // one species.
  EXPECT_EQ(sbml.find("name=\"A\"", sbml.find("</species>")), std::string::npos) << sbml;
  // The node without a name takes its own id as its name.
  EXPECT_NE(sbml.find("<species id=\"s2\" name=\"s2\" compartment=\"default\">"), std::string::npos) << sbml;
  // In re6, the clone s1 is both the main reactant and the main product. Side s3 appears once,
  // though it has two substrate arcs, and the enzyme is one modifier, though it has two arcs.
  EXPECT_NE(
      sbml.find(
          "<reaction id=\"re6\" reversible=\"true\">\n<listOfReactants>\n"
          "<speciesReference species=\"s1\" mainsubstract=\"true\">\n</speciesReference>\n"
          "<speciesReference species=\"s3\">\n</speciesReference>\n</listOfReactants>\n<listOfProducts>\n"
          "<speciesReference species=\"s1\" mainproduct=\"true\">\n</speciesReference>\n"
          "</listOfProducts>\n<listOfModifiers>\n"
          "<modifierSpeciesReference species=\"s4\" sboTerm=\"SBO:0000460\"/>\n"
          "</listOfModifiers>\n</reaction>\n"),
      std::string::npos)
      << sbml;
  // In the transport, s3 appears twice among the products: once as the main product, and once for
  // its product arc.
  EXPECT_NE(
      sbml.find(
          "<reaction id=\"re7\" reversible=\"false\">\n<listOfReactants>\n"
          "<speciesReference species=\"s2\" mainsubstract=\"true\">\n</speciesReference>\n"
          "</listOfReactants>\n<listOfProducts>\n<speciesReference species=\"s3\" mainproduct=\"true\">\n"
          "</speciesReference>\n<speciesReference species=\"s3\">\n</speciesReference>\n"
          "</listOfProducts>\n</reaction>\n"),
      std::string::npos)
      << sbml;
  (void)enzyme;
}

TEST(SbmlWriter, EmptyListsAreLeftOutAndInhibitorsCarryTheirTerm) {
  Network net;
  // A network with no nodes writes neither a species list nor a reactions list.
  const std::string empty = sbml_text(net, "empty");
  EXPECT_EQ(empty.find("<listOfSpecies>"), std::string::npos);
  EXPECT_EQ(empty.find("<listOfReactions>"), std::string::npos);
  Node *a = add_node(net, "A", kNodeProtein, 0, 0);
  Node *b = add_node(net, "B", kNodeProtein, 100, 0);
  Node *i = add_node(net, "I", kNodeProtein, 50, 50);
  Arque *r = add_arc(a, b, kArcReaction);
  add_arc(i, r, kArcInhibition);
  const std::string sbml = sbml_text(net, "inhibited");
  // The inhibitor is listed as a modifier carrying the inhibition term.
  EXPECT_NE(sbml.find("<modifierSpeciesReference species=\"s3\" sboTerm=\"SBO:0000020\"/>"),
            std::string::npos);
  Compart *unnamed = net.add_compartment(kCompartRectangle, 0, 0, 10, 10);
  unnamed->label.reset();
  // A compartment whose label is removed is written with the name "defcomp".
  EXPECT_NE(sbml_text(net, "x").find("<compartment id=\"c1\" name=\"defcomp\""), std::string::npos);
}

TEST(SbmlWriter, ClonesInsideLabelNetworksStaySpeciesOfTheirOwn) {
  // A node whose clone leader stands in a label network is a species itself: every reference names a
  // species of the document.
  Network net;
  Node *holder = add_node(net, nullptr, kNodePlain, 0, 0);
  auto inner = std::make_unique<Network>();
  inner->parent = &net;
  add_node(*inner, "A", kNodeProtein | kNodeBorder, 0, 0);
  // The holder's label takes ownership of the inner network, released from the unique_ptr.
  holder->set_label_element(CharPtr(inner.release()));
  Node *a = add_node(net, "A", kNodeProtein | kNodeBorder, 100, 0);
  Node *b = add_node(net, "B", kNodeProtein | kNodeBorder, 200, 0);
  add_arc(a, b, kArcReaction);
  const std::string sbml = sbml_text(net, "nested");
  // a is a clone whose leader is the "A" inside the label network, yet it is written as species
  // s2, and the reaction refers to s2.
  ASSERT_NE(a->leader(), nullptr);
  EXPECT_NE(sbml.find("<species id=\"s2\" name=\"A\""), std::string::npos) << sbml;
  EXPECT_NE(sbml.find("<speciesReference species=\"s2\" mainsubstract=\"true\">"), std::string::npos);
}

}  // namespace
