// SBML read right or refused: a file the editor cannot take whole is refused by Load, Open and Insert
// File at its line, with the construct, never opened as an empty network or as another network; a
// file that opens holds what it holds; the limit of a long model is none of the editor's buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "document/line.h"
#include "document/network.h"
#include "document/node.h"
#include "document/text_output.h"
#include "document_fixture.h"
#include "editor/document/network_document.h"
#include "simulation/sbml_refusal_cases.h"
#include "support/line_ends.h"

namespace sbml_open_test {

using document_test::read_file;
using document_test::WorkFolder;
using document_test::write_file;
using sbml_cases::fixture;
using sbml_cases::line_of;

// Background colours the import gives by role.
constexpr std::uint32_t kInputColour = 0x7fffbf00;
constexpr std::uint32_t kNoRoleColour = 0xffff0000;

std::string content(NetworkDocument &d) {
  return capture_output([&d](std::FILE *f) { d.write_network_text(f); });
}

// The species of the network: the distinct texts of its nodes' labels.
std::set<std::string> species(const Network &net) {
  std::set<std::string> names;
  for (Node *node : net.nodes())
    if (node->label) names.insert(plain_text(*node->label));
  return names;
}

const Node *node_named(const Network &net, const std::string &name) {
  for (Node *node : net.nodes())
    if (node->label && plain_text(*node->label) == name) return node;
  return nullptr;
}

std::string native_file(const std::string &species) {
  return "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 30 30 0 7 9{" + species + "}-]\n]\n";
}

// A model of the editor's form whose species s1 has the name given.
std::string named_species(const std::string &name) {
  std::string head = sbml_cases::kHead;
  head.replace(head.find("name=\"A\""), 8, "name=\"" + name + "\"");
  return head + "<listOfReactions>\n" +
         sbml_cases::reaction(sbml_cases::ref("s1"), sbml_cases::ref("s2"),
                              "<listOfModifiers>\n<speciesReference species=\"s3\"/>\n</listOfModifiers>\n") +
         "</listOfReactions>\n" + sbml_cases::kTail;
}

TEST(SbmlOpen, AFileTheEditorCannotTakeIsRefusedAtItsLineNeverOpenedEmpty) {
  WorkFolder folder;
  const std::string composed = fixture("sbml_composed_model.xml");
  const std::string species_only = fixture("sbml_species_only.xml");
  const std::string role_after_empty = fixture("sbml_role_after_empty_species.xml");
  const std::string role_after_closed = fixture("sbml_role_after_closed_species.xml");
  const std::string inhibitor_only = sbml_cases::document(sbml_cases::reaction(
      sbml_cases::ref("s1"), sbml_cases::ref("s2"),
      std::string("<listOfModifiers>\n") + sbml_cases::kInhibitorOfS4 + "</listOfModifiers>\n"));
  // One reaction drawn, one that no statement can say.
  const std::string one_left_out =
      sbml_cases::document(sbml_cases::reaction(sbml_cases::ref("s1"), sbml_cases::ref("s2"), "") +
                           sbml_cases::reaction(sbml_cases::ref("s2"), sbml_cases::ref("s5"),
                                                "<listOfModifiers>\n</listOfModifiers>\n"));
  const std::string duration = named_species("duration");
  const std::string unnamed = named_species("");
  const std::string long_name = named_species(std::string(3000, 'n'));
  const std::string not_sbml =
      "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\">\n</svg>\n";
  const struct Case {
    const char *file;
    std::string text;
    int line;
    const char *construct;
  } cases[] = {
      {"composed.xml", composed, line_of(composed, "<comp:modelDefinition"), "model definition"},
      {"species_only.xml", species_only, line_of(species_only, "<species "), "unused species"},
      // The role of the species after an empty one is never the empty one's.
      {"role_after_empty.xml", role_after_empty, line_of(role_after_empty, "id=\"a\""), "empty <species/>"},
      // Closed, the species A is plain; the species B, with its role and no reaction, is never drawn.
      {"role_after_closed.xml", role_after_closed, line_of(role_after_closed, "id=\"b\""), "unused species"},
      {"inhibitor_only.xml", inhibitor_only, line_of(inhibitor_only, "<reaction "), "inhibitor only"},
      {"one_left_out.xml", one_left_out, line_of(one_left_out, "<reaction ", 2), "empty modifiers"},
      {"duration.xml", duration, line_of(duration, "id=\"s1\""), "name 'duration'"},
      {"unnamed.xml", unnamed, line_of(unnamed, "id=\"s1\""), "empty name"},
      {"long_name.xml", long_name, line_of(long_name, "id=\"s1\""), "name too long"},
      {"not_sbml.xml", not_sbml, 4, "no <model>"},
  };
  write_file(folder.file("base.net"), native_file("Base"));
  NetworkDocument d;
  ASSERT_TRUE(d.open(folder.file("base.net"), true));
  d.network()->normalise_origin();
  const std::string before = content(d);
  const std::uint32_t position = d.journal().position();
  for (const Case &k : cases) {
    SCOPED_TRACE(k.file);
    const std::string path = folder.file(k.file);
    write_file(path, k.text);
    const std::string reason = "only SBML written by this program can be opened (line " +
                               std::to_string(k.line) + ": " + k.construct + ")";
    EXPECT_FALSE(d.open(path, true));
    EXPECT_EQ(d.load_failure("Cannot load", path), "Cannot load '" + std::string(k.file) + "': " + reason);
    JournalView view;
    EXPECT_FALSE(d.insert(path, view));
    EXPECT_EQ(d.load_failure("Cannot insert", path),
              "Cannot insert '" + std::string(k.file) + "': " + reason);
    EXPECT_EQ(d.file_name(), folder.file("base.net"));
    EXPECT_EQ(content(d), before);
    EXPECT_EQ(d.journal().position(), position);
    EXPECT_FALSE(d.modified());
  }
}

// What opens holds the file's species, each with its own role; Insert File adds the same, and undo
// takes it back.
TEST(SbmlOpen, AFileThatOpensHoldsWhatItHolds) {
  WorkFolder folder;
  // The pair of files once more, with B the product of a second reaction.
  const std::string second_reaction =
      "<reaction id=\"r2\" reversible=\"false\">\n<listOfReactants>\n<speciesReference species=\"p\"/>\n"
      "</listOfReactants>\n<listOfProducts>\n<speciesReference species=\"b\"/>\n</listOfProducts>\n"
      "<listOfModifiers>\n<speciesReference species=\"e\" sboTerm=\"SBO:0000460\"/>\n</listOfModifiers>\n"
      "</reaction>\n</listOfReactions>";
  std::string closed = fixture("sbml_role_after_closed_species.xml");
  closed.replace(closed.find("</listOfReactions>"), 18, second_reaction);
  std::string empty = fixture("sbml_role_after_empty_species.xml");
  empty.replace(empty.find("</listOfReactions>"), 18, second_reaction);
  write_file(folder.file("closed.xml"), closed);
  write_file(folder.file("empty.xml"), empty);
  write_file(folder.file("base.net"), native_file("Base"));

  NetworkDocument d;
  ASSERT_TRUE(d.open(folder.file("closed.xml"), true));
  EXPECT_FALSE(d.read_in_part());
  EXPECT_EQ(species(*d.network()), (std::set<std::string>{"A", "B", "E", "P"}));
  ASSERT_NE(node_named(*d.network(), "A"), nullptr);
  EXPECT_EQ(node_named(*d.network(), "A")->bg_color, kNoRoleColour);
  EXPECT_EQ(node_named(*d.network(), "B")->bg_color, kInputColour);
  EXPECT_FALSE(d.open(folder.file("empty.xml"), true));
  EXPECT_EQ(d.load_failure("Cannot load", folder.file("empty.xml")),
            "Cannot load 'empty.xml': only SBML written by this program can be opened (line " +
                std::to_string(line_of(empty, "id=\"a\"")) + ": empty <species/>)");

  ASSERT_TRUE(d.open(folder.file("base.net"), true));
  d.network()->normalise_origin();
  const std::string before = content(d);
  JournalView view;
  ASSERT_TRUE(d.insert(folder.file("closed.xml"), view));
  EXPECT_EQ(species(*d.network()), (std::set<std::string>{"A", "B", "Base", "E", "P"}));
  JournalView back;
  ASSERT_TRUE(d.undo(back));
  EXPECT_EQ(content(d), before);
}

// Names of 2,000 characters, each drawn many times, make a network many times larger than the file:
// it opens whole, however small the file, from SBML as from a reaction model of few lines.
TEST(SbmlOpen, ALargeNetworkFromASmallFileOpensWhole) {
  WorkFolder folder;
  const std::string sbml = sbml_cases::wide_model();
  std::string model;
  for (char enzyme = 'a'; enzyme < 'e'; ++enzyme) {
    model += "\"" + std::string(2000, enzyme) + "\" : ";
    for (char substrate = 'e'; substrate < 'm'; ++substrate)
      model += (substrate > 'e' ? " + \"" : "\"") + std::string(2000, substrate) + "\"";
    model += " -> \"" + std::string(2000, 'z') + "\" ;\n";
  }
  // What each opens passes the room the file's size, or its lines at 800 bytes each, would give.
  const struct {
    const char *file;
    const std::string &text;
    std::size_t species, larger_than;
  } cases[] = {{"wide.xml", sbml, 17, 4 * sbml.size()}, {"wide.ssa", model, 13, 800 * (4 + 10)}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.file);
    write_file(folder.file(k.file), k.text);
    NetworkDocument d;
    ASSERT_TRUE(d.open(folder.file(k.file), true)) << d.read_reason();
    EXPECT_FALSE(d.read_in_part());
    EXPECT_EQ(species(*d.network()).size(), k.species);
    EXPECT_GT(content(d).size(), k.larger_than);
  }
}

// The network in an SBML file's annotation is read from the file's lines: what stops it names the
// line of the file, whether opened or inserted.
TEST(SbmlOpen, TheNetworkInAnAnnotationNamesTheFilesLines) {
  WorkFolder folder;
  const std::string sbml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml level=\"2\" version=\"4\">\n<model id=\"d\">\n"
      "<annotation>\n"
      "<plexa:network nb_nodes=\"1\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">\n"
      "\t<plexa:node id=\"1\" nb_arcs=\"0\" x=\"20\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
      "label=\"A\" />\n\tdamaged\n</plexa:network>\n</annotation>\n</model>\n</sbml>\n";
  write_file(folder.file("damaged.xml"), sbml);
  write_file(folder.file("base.net"), native_file("Base"));
  const std::string reason = std::to_string(line_of(sbml, "damaged")) + ": Format error: s = 'damaged </'.";
  NetworkDocument d;
  ASSERT_TRUE(d.open(folder.file("damaged.xml"), true));
  EXPECT_TRUE(d.read_in_part());
  EXPECT_EQ(d.read_reason(), reason);
  ASSERT_TRUE(d.open(folder.file("base.net"), true));
  JournalView view;
  ASSERT_TRUE(d.insert(folder.file("damaged.xml"), view));
  EXPECT_TRUE(d.read_in_part());
  EXPECT_EQ(d.read_reason(), reason);
}

// A network in a comment, a processing instruction or a CDATA section is no content, even where its
// lines begin as the writer lays an annotation out: the file opens the network of its annotation, or,
// with none outside them, is read as SBML.
TEST(SbmlOpen, ANetworkInACommentIsNeverTheAnnotations) {
  WorkFolder folder;
  const auto network = [](const std::string &label) {
    return "<plexa:network nb_nodes=\"1\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">\n"
           "\t<plexa:node id=\"1\" nb_arcs=\"0\" x=\"20\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
           "label=\"" +
           label + "\" />\n</plexa:network>\n";
  };
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml level=\"2\" version=\"4\">\n<model id=\"d\">\n";
  const std::string tail = "</model>\n</sbml>\n";
  const std::string ghost = network("Ghost");
  const struct {
    const char *what;
    std::string annotation;
  } hidden[] = {
      {"comment", "<!--\n" + ghost + "-->\n"},
      {"processing instruction", "<?old\n" + ghost + "?>\n"},
      {"CDATA", "<![CDATA[\n" + ghost + "]]>\n"},
  };
  for (const auto &h : hidden) {
    SCOPED_TRACE(h.what);
    write_file(folder.file("both.xml"),
               head + "<annotation>\n" + h.annotation + network("A") + "</annotation>\n" + tail);
    NetworkDocument d;
    ASSERT_TRUE(d.open(folder.file("both.xml"), true));
    EXPECT_FALSE(d.read_in_part());
    EXPECT_EQ(species(*d.network()), std::set<std::string>{"A"});
    // Alone, it leaves a model with nothing to draw.
    write_file(folder.file("hidden.xml"), head + "<annotation>\n" + h.annotation + "</annotation>\n" + tail);
    NetworkDocument alone;
    EXPECT_FALSE(alone.open(folder.file("hidden.xml"), true));
    EXPECT_EQ(alone.read_reason().find("Ghost"), std::string::npos) << alone.read_reason();
  }
}

// The formula builder's implementations are no files: a mass-action reaction of one, which no
// statement says, stays out as it always did, and the rest loads.
TEST(SbmlOpen, AnImplementationLoadsWhatItsStatementsSay) {
  WorkFolder folder;
  NetworkDocument d;
  ASSERT_TRUE(d.load_sbml_text(fixture("sbml_formula_implementation.xml").c_str(), "Implementation 1"));
  EXPECT_EQ(species(*d.network()), (std::set<std::string>{"A", "B", "C", "E1", "E2"}));
  // Nothing of it drawn: refused.
  EXPECT_FALSE(d.load_sbml_text(fixture("sbml_species_only.xml").c_str(), "Implementation 2"));
  EXPECT_EQ(d.read_reason(), "only SBML written by this program can be opened (line 8: unused species)");
  EXPECT_EQ(d.file_name(), "Implementation 1");
}

}  // namespace sbml_open_test

namespace sbml_open_markup_test {

using document_test::WorkFolder;
using document_test::write_file;

// A comment that begins on the line of a node of the annotation's network, and the file's line ends
// written CR LF or CR: Open and Insert File read the network that a plain file holds, whole.
TEST(SbmlOpen, TheAnnotationsNetworkIsReadAsXmlReadsIt) {
  WorkFolder folder;
  const auto file = [](const std::string &between) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml level=\"2\" version=\"4\">\n<model id=\"d\">\n"
           "<annotation>\n"
           "<plexa:network nb_nodes=\"2\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">\n"
           "\t<plexa:node id=\"1\" nb_arcs=\"1\" x=\"20\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
           "label=\"A\" />" +
           between +
           "\n\t<plexa:node id=\"2\" nb_arcs=\"0\" x=\"90\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
           "label=\"B\" />\n\t<plexa:arc id=\"3\" color=\"0\" type=\"32\" thickness=\"2\" src_id=\"1\" "
           "dst_id=\"2\" />\n</plexa:network>\n</annotation>\n</model>\n</sbml>\n";
  };
  const std::string ghost =
      "\n\t<plexa:node id=\"9\" nb_arcs=\"0\" x=\"9\" y=\"9\" color=\"0\" bg_color=\"7\" type=\"9\" "
      "label=\"GHOST\" />";
  write_file(folder.file("plain.xml"), file(""));
  write_file(folder.file("base.net"), sbml_open_test::native_file("Base"));
  NetworkDocument plain, plain_into;
  ASSERT_TRUE(plain.open(folder.file("plain.xml"), true));
  ASSERT_TRUE(plain_into.open(folder.file("base.net"), true));
  JournalView plain_view;
  ASSERT_TRUE(plain_into.insert(folder.file("plain.xml"), plain_view));
  const struct Case {
    const char *what;
    std::string text;
  } cases[] = {
      {"a comment closed on the next node's line", file(" <!-- removed:" + ghost + " -->")},
      {"a comment closed on a line of its own", file(" <!-- removed:" + ghost + "\n-->")},
      {"CR LF line ends", test_support::with_line_ends(file(""), "\r\n")},
      {"CR line ends", test_support::with_line_ends(file(""), "\r")},
      {"a comment, with CR LF line ends",
       test_support::with_line_ends(file(" <!-- removed:" + ghost + "\n-->"), "\r\n")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    write_file(folder.file("file.xml"), c.text);
    NetworkDocument d;
    ASSERT_TRUE(d.open(folder.file("file.xml"), true)) << d.read_reason();
    EXPECT_FALSE(d.read_in_part()) << d.read_reason();
    EXPECT_EQ(sbml_open_test::species(*d.network()), (std::set<std::string>{"A", "B"}));
    EXPECT_EQ(sbml_open_test::content(d), sbml_open_test::content(plain));
    NetworkDocument into;
    ASSERT_TRUE(into.open(folder.file("base.net"), true));
    JournalView view;
    ASSERT_TRUE(into.insert(folder.file("file.xml"), view)) << into.read_reason();
    EXPECT_FALSE(into.read_in_part()) << into.read_reason();
    EXPECT_EQ(sbml_open_test::content(into), sbml_open_test::content(plain_into));
  }
}

}  // namespace sbml_open_markup_test
