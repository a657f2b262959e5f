// Foreign SBML as Load, Open and Insert File read it: each species of the file is a species of the
// network however it is named, a comment is no content, and a refusal names the file's own line.
// Each network is compared with the one a file that says the same in other words opens as.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "document/arque.h"
#include "document/line.h"
#include "document/network.h"
#include "document/node.h"
#include "document/sbml_writer.h"
#include "document/text_output.h"
#include "document_fixture.h"
#include "editor/document/network_document.h"
#include "simulation/sbml_refusal_cases.h"
#include "support/line_ends.h"

namespace sbml_species_test {

using document_test::WorkFolder;
using document_test::write_file;
using sbml_cases::line_of;

std::string content(NetworkDocument &d) {
  return capture_output([&d](std::FILE *f) { d.write_network_text(f); });
}

// The species as their labels' name texts (name_text: a script as "_{...}", a blank after a backslash).
std::set<std::string> species(const Network &net) {
  std::set<std::string> names;
  for (Node *node : net.nodes())
    if (node->label) names.insert(name_text(*node->label));
  return names;
}

int reactions(const Network &net) {
  int count = 0;
  for (Arque *arc : net.collect_arcs()) count += arc->type == kArcReaction;
  return count;
}

// A model of another editor's form: species B (named first_name, when given), BP (named second_name)
// and E, and the reaction B -> BP catalysed by E.
std::string two_of_one_name(const char *second_name, const char *first_name = nullptr,
                            const std::string &before_reactions = "") {
  const std::string first = first_name ? std::string(" name=\"") + first_name + "\"" : "";
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml level=\"2\" version=\"4\">\n"
      "<model id=\"other\">\n<listOfCompartments>\n<compartment id=\"cell\" size=\"1\"/>\n"
      "</listOfCompartments>\n<listOfSpecies>\n";
  const std::string species = "<species id=\"B\"" + first + " compartment=\"cell\">\n</species>\n" +
                              "<species id=\"BP\" name=\"" + second_name +
                              "\" compartment=\"cell\">\n</species>\n" +
                              "<species id=\"E\" compartment=\"cell\">\n</species>\n</listOfSpecies>\n";
  const std::string reactions =
      "<listOfReactions>\n<reaction id=\"r\" reversible=\"false\">\n"
      "<listOfReactants>\n<speciesReference species=\"B\"/>\n</listOfReactants>\n"
      "<listOfProducts>\n<speciesReference species=\"BP\"/>\n</listOfProducts>\n"
      "<listOfModifiers>\n<modifierSpeciesReference species=\"E\"/>\n</listOfModifiers>\n"
      "</reaction>\n</listOfReactions>\n</model>\n</sbml>\n";
  return head + species + before_reactions + reactions;
}

// Each file opens whole as the network of a file whose names are apart as written, with its species
// and one reaction; Insert File adds the same.
TEST(SbmlSpecies, TwoSpeciesOfOneNameOpenAsTwo) {
  WorkFolder folder;
  const struct Case {
    const char *what;
    std::string file, same_as;
    std::set<std::string> species;
  } cases[] = {
      {"one name, two ids", two_of_one_name("B"), two_of_one_name("B [BP]"), {"B", "B\\ [BP]", "E"}},
      {"names the label syntax reads alike",
       two_of_one_name("a_{b}", "a_b"),
       two_of_one_name("a_{b} [BP]", "a_b"),
       {"a_{b}", "a_{b}\\ [BP]", "E"}},
      // The mark keeps the name whole and outside the group it leaves open.
      {"one name ending in a backslash",
       two_of_one_name("B\\", "B\\"),
       two_of_one_name("B\\\\ [BP]", "B\\"),
       {"B\\", "B\\\\ [BP]", "E"}},
      {"one name leaving a subscript group open",
       two_of_one_name("B_{x", "B_{x"),
       two_of_one_name("B_{x} [BP]", "B_{x"),
       {"B_{x}", "B_{x}\\ [BP]", "E"}},
      {"a comment holding an older reaction",
       two_of_one_name("P", "A",
                       "<!-- <listOfReactions><reaction id=\"old\"><listOfReactants><speciesReference "
                       "species=\"BP\"/></listOfReactants><listOfProducts><speciesReference species=\"B\"/>"
                       "</listOfProducts></reaction></listOfReactions> -->\n"),
       two_of_one_name("P", "A", "\n"),
       {"A", "E", "P"}},
  };
  write_file(folder.file("base.net"), "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 30 30 0 7 9{Base}-]\n]\n");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    write_file(folder.file("file.xml"), c.file);
    write_file(folder.file("same.xml"), c.same_as);
    NetworkDocument same;
    ASSERT_TRUE(same.open(folder.file("same.xml"), true)) << same.read_reason();
    NetworkDocument d;
    ASSERT_TRUE(d.open(folder.file("file.xml"), true)) << d.read_reason();
    EXPECT_FALSE(d.read_in_part()) << d.read_reason();
    EXPECT_EQ(content(d), content(same));
    EXPECT_EQ(species(*d.network()), c.species);
    EXPECT_EQ(reactions(*d.network()), 1);

    NetworkDocument into, into_same;
    ASSERT_TRUE(into.open(folder.file("base.net"), true));
    ASSERT_TRUE(into_same.open(folder.file("base.net"), true));
    JournalView view, view_same;
    ASSERT_TRUE(into.insert(folder.file("file.xml"), view)) << into.read_reason();
    ASSERT_TRUE(into_same.insert(folder.file("same.xml"), view_same));
    EXPECT_EQ(content(into), content(into_same));
    EXPECT_EQ(reactions(*into.network()), 1);
  }
}

// The line a refusal names is the line of the file that holds the construct, whatever line feeds
// stand in attribute values and comments before it.
TEST(SbmlSpecies, ARefusalNamesTheSpeciesOwnLine) {
  WorkFolder folder;
  const std::string sbml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml level=\"2\" version=\"4\">\n"
      "<model id=\"m\n\n\n\n\">\n<!-- an older\nspecies list -->\n<listOfSpecies>\n"
      "<species id=\"a\" name=\"A\">\n</species>\n<species id=\"b\" name=\"B\">\n</species>\n"
      "<species id=\"u\" name=\"U\">\n</species>\n<species id=\"e\" name=\"E\">\n</species>\n"
      "</listOfSpecies>\n<listOfReactions>\n<reaction id=\"r\">\n<listOfReactants>\n"
      "<speciesReference species=\"a\"/>\n</listOfReactants>\n<listOfProducts>\n"
      "<speciesReference species=\"b\"/>\n</listOfProducts>\n<listOfModifiers>\n"
      "<modifierSpeciesReference species=\"e\"/>\n</listOfModifiers>\n</reaction>\n"
      "</listOfReactions>\n</model>\n</sbml>\n";
  write_file(folder.file("unused.xml"), sbml);
  NetworkDocument d;
  EXPECT_FALSE(d.open(folder.file("unused.xml"), true));
  EXPECT_EQ(d.load_failure("Cannot load", folder.file("unused.xml")),
            "Cannot load 'unused.xml': only SBML written by this program can be opened (line " +
                std::to_string(line_of(sbml, "<species id=\"u\"")) + ": unused species)");
}

}  // namespace sbml_species_test

namespace sbml_line_ends_test {

using document_test::WorkFolder;
using document_test::write_file;
using sbml_species_test::content;
using test_support::with_line_ends;

// The program's own SBML with CR LF line ends, or CRs alone, opens as its twin with line feeds, by its
// annotation and converted alike; a refusal names the same line.
TEST(SbmlSpecies, CrLfAndLoneCrOpenAsTheTwinWithLineFeeds) {
  WorkFolder folder;
  Network net;
  document_test::build_sample(net);
  const std::string own = capture_output([&net](std::FILE *f) { save_sbml(net, f, "sample"); });
  // The same with a species that no reaction draws, which the conversion refuses at its line.
  std::string unused = own;
  unused.insert(unused.find("</listOfSpecies>"), "<species id=\"lonely\" name=\"Lonely\">\n</species>\n");
  for (const std::string &sbml : {own, unused}) {
    write_file(folder.file("twin.xml"), sbml);
    for (const bool use_annotation : {true, false}) {
      SCOPED_TRACE(use_annotation ? "by its annotation" : "converted");
      NetworkDocument twin;
      const bool opened = twin.open(folder.file("twin.xml"), use_annotation);
      for (const char *end : {"\r\n", "\r"}) {
        SCOPED_TRACE(end[1] ? "CR LF" : "CR");
        write_file(folder.file("file.xml"), with_line_ends(sbml, end));
        NetworkDocument d;
        ASSERT_EQ(d.open(folder.file("file.xml"), use_annotation), opened) << d.read_reason();
        EXPECT_EQ(d.read_reason(), twin.read_reason());
        if (opened) {
          EXPECT_EQ(content(d), content(twin));
        }
      }
    }
  }
}

}  // namespace sbml_line_ends_test
