/*
 * Tests sbmlReader, which reads the file named in SbmlModel::path into the model, a list of
 * reactions and a name table, and reports success. readModel captures stdout, the result and an
 * optional log. readText first writes the given text to a scratch file. The tests cover attribute
 * decoding, escaped names, both modifier forms, the reversible attribute, a CellDesigner model, a
 * writer round trip, tag edge cases, refusal of text that is not well formed, and a file that
 * cannot be opened.
 */
#include "gates/sbml_reader.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/message_names.h"
#include "common/status_line.h"
#include "gates_test_util.h"

namespace {

using Names = std::vector<std::string>;
using Table = std::map<std::string, int>;

struct Read {
  SbmlModel model;
  std::vector<Reaction> reactions;
  // Maps each entered species name to its position among the names sorted by byte order.
  Table elements;
  std::string printed;
  bool ok = false;
};

// When log is given, the reader writes its parse log there: the file path, the elements it listed
// and the line count.
Read readModel(const std::string &path, std::ostream *log = nullptr) {
  Read r;
  r.model.path = path;
  testing::internal::CaptureStdout();
  r.ok = sbmlReader(r.model, r.reactions, r.elements, log);
  r.printed = testing::internal::GetCapturedStdout();
  return r;
}

// Every call writes the same file name, so each document replaces the one before.
Read readText(const ScratchDir &dir, const std::string &text) {
  writeFile(dir.file("m.xml"), text);
  return readModel(dir.file("m.xml"));
}

}  // namespace

// Only the whole attribute name matches, so id is not found inside metaid.
TEST(XmlAttribute, FindsTheWholeAttributeName) {
  EXPECT_EQ(xmlAttribute("<reaction metaid=\"m1\" id=\"r1\">", "id"), "r1");
  EXPECT_EQ(xmlAttribute("<reaction metaid=\"m1\">", "id"), "");
  // A value with no closing quote runs to the end of the text.
  EXPECT_EQ(xmlAttribute("<species id=\"s1\" name=\"AT", "name"), "AT");
  EXPECT_EQ(xmlAttribute("<x a=\"&amp;\"/>", "a"), "&");
  // Only the five named entities are decoded, and only once, so &amp;amp; becomes &amp;.
  EXPECT_EQ(xmlAttribute("<x a=\"x&lt;y&gt;&quot;z&quot;&apos;&amp;amp;\"/>", "a"), "x<y>\"z\"'&amp;");
  // Numeric references, bare ampersands and unknown entities are kept as they are.
  EXPECT_EQ(xmlAttribute("<x a=\"&#233; & &unknown;\"/>", "a"), "&#233; & &unknown;");
}

// The editor escapes its attribute values: the names must come back as written, so that they match the
// kinetics file and the species the formula dialog offers.
TEST(SbmlReader, EscapedNamesComeBackAsWritten) {
  ScratchDir dir;
  Read r = readText(dir,
                    "<model>\n<species id=\"s1\" name=\"A&amp;B\" compartment=\"default\">\n</species>\n"
                    "<species id=\"s2\" name=\"&lt;P&gt;\" compartment=\"default\">\n</species>\n"
                    "<species id=\"s3\" name=\"E&quot;1\" compartment=\"default\">\n</species>\n"
                    "<reaction id=\"r1\" reversible=\"false\">\n<listOfReactants>\n"
                    "<speciesReference species=\"s1\"/>\n</listOfReactants>\n<listOfProducts>\n"
                    "<speciesReference species=\"s2\"/>\n</listOfProducts>\n<listOfModifiers>\n"
                    "<modifierSpeciesReference species=\"s3\" sboTerm=\"SBO:0000460\"/>\n"
                    "</listOfModifiers>\n</reaction>\n</model>\n");
  ASSERT_EQ(r.reactions.size(), 1u);
  EXPECT_EQ(r.reactions[0].substrates, Names{"A&B"});
  EXPECT_EQ(r.reactions[0].products, Names{"<P>"});
  EXPECT_EQ(r.reactions[0].enzymes, Names{"E\"1"});
  // E"1 is only a catalyst, so it is not entered. "<P>" sorts before "A&B" in byte order, which is
  // why they get 0 and 1.
  EXPECT_EQ(r.elements, (Table{{"<P>", 0}, {"A&B", 1}}));
}

TEST(SbmlReader, EditorModelInBothModifierForms) {
  for (const char *file : {"editor_model.xml", "editor_model_old_modifiers.xml"}) {
    SCOPED_TRACE(file);
    // Both files hold the same model with their modifiers written in different forms, and both
    // must give identical results.
    Read r = readModel(dataFile(file));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.printed, "");
    ASSERT_EQ(r.reactions.size(), 3u);
    const Reaction &r1 = r.reactions[0];
    EXPECT_EQ(r1.name, "r1");
    EXPECT_FALSE(r1.reversible);
    EXPECT_EQ(r1.substrates, (Names{"b", "C"}));
    EXPECT_EQ(r1.products, Names{"a"});
    EXPECT_EQ(r1.enzymes, Names{"E1"});
    EXPECT_EQ(r1.inhibitors, Names{"I"});
    const Reaction &r2 = r.reactions[1];
    EXPECT_TRUE(r2.reversible);
    EXPECT_EQ(r2.substrates, Names{"a"});
    EXPECT_EQ(r2.products, Names{"s6"}) << "a species without name is named by its id";
    // Enzymes keep the order in which the file lists them.
    EXPECT_EQ(r2.enzymes, (Names{"E2", "E1"}));
    EXPECT_TRUE(r.reactions[2].enzymes.empty());
    // Catalysts only are not entered; values follow byte order of the names.
    EXPECT_EQ(r.elements, (Table{{"C", 0}, {"I", 1}, {"a", 2}, {"b", 3}, {"s6", 4}}));
  }
}

// Used by the libSBML cross-check, which cannot include the Reaction record next to libSBML's headers.
std::vector<std::string> describeReactions(const std::string &path) {
  Read r = readModel(path);
  std::vector<std::string> out;
  auto join = [](const Names &names) {
    std::string text;
    for (const std::string &name : names) text += name + ",";
    return text;
  };
  // The comma after each name lets an empty list show as an empty field between the bars.
  for (const Reaction &x : r.reactions)
    out.push_back(x.name + "|" + (x.reversible ? "1" : "0") + "|" + join(x.substrates) + "|" +
                  join(x.products) + "|" + join(x.enzymes) + "|" + join(x.inhibitors));
  return out;
}

TEST(SbmlReader, ReversibleAttribute) {
  ScratchDir dir;
  // Only the exact text true, an empty value or no attribute reads as reversible. The value 1
  // reads as not reversible.
  const std::pair<const char *, bool> cases[] = {
      {"<reaction id=\"r\">", true},
      {"<reaction id=\"r\" reversible=\"true\">", true},
      {"<reaction id=\"r\" reversible=\"false\">", false},
      {"<reaction id=\"r\" reversible=\"1\">", false},
      {"<reaction id=\"r\" reversible=\"\">", true},
  };
  for (const auto &c : cases) {
    // A reaction with no surrounding model element is still read.
    Read r = readText(dir, std::string(c.first) + "\n</reaction>\n");
    ASSERT_EQ(r.reactions.size(), 1u) << c.first;
    EXPECT_EQ(r.reactions[0].reversible, c.second) << c.first;
  }
}

// The CellDesigner model is checked for its reactions, its names, its display size, the raw text
// kept for each part, and the beginning and line count of the log.
TEST(SbmlReader, CellDesignerModel) {
  std::ostringstream log;
  Read r = readModel(dataFile("celldesigner_model.xml"), &log);
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.reactions.size(), 2u);
  const Reaction &re1 = r.reactions[0];
  EXPECT_EQ(re1.substrates, Names{"ATP"});
  EXPECT_EQ(re1.products, Names{"ADP"});
  EXPECT_EQ(re1.enzymes, Names{"Kin"});
  EXPECT_EQ(re1.inhibitors, Names{"Drug"}) << "a TRIGGER modification is ignored";
  const Reaction &re2 = r.reactions[1];
  EXPECT_TRUE(re2.reversible);
  EXPECT_EQ(re2.enzymes, Names{"Pho"}) << "modification types belong to their own reaction";
  EXPECT_EQ(r.elements, (Table{{"ADP", 0}, {"ATP", 1}, {"Drug", 2}}));
  EXPECT_EQ(r.model.displayWidth, 600);
  EXPECT_EQ(r.model.displayHeight, 400);
  EXPECT_EQ(r.model.speciesTexts.at("ADP"),
            "<species metaid=\"s2\" id=\"s2\" name=\"ADP\" compartment=\"c1\" initialAmount=\"0\">\n");
  EXPECT_EQ(r.model.speciesAliasTexts.size(), 2u);
  EXPECT_EQ(r.model.compartmentAliasTexts.count("ca1"), 1u);
  EXPECT_EQ(r.model.proteinLines.at("Pho"),
            "<celldesigner:protein id=\"pr2\" name=\"Pho\" type=\"GENERIC\"/>");
  EXPECT_EQ(r.model.compartmentLines.count("cell"), 1u);
  // rfind from position 0 returns 0 only when the string starts with the given prefix, so this
  // checks how the reaction's text begins.
  EXPECT_EQ(r.model.reactionTexts.at("re2").rfind("<reaction metaid=\"re2\" id=\"re2\">\n", 0), 0u);
  const std::string text = log.str();
  EXPECT_EQ(text.rfind("\nParsage fichier : " + dataFile("celldesigner_model.xml") +
                           "\n\nListe \xe9l\xe9ments r\xe9pertori\xe9s (Code/Nom) \ns1 ATP\ns2 ADP\n",
                       0),
            0u);
  // The log ends with the number of lines in the data file.
  EXPECT_NE(text.find("\n\nNb ligne du fichier : 121\n"), std::string::npos) << text;
}

// Writes the model, reads it back, and writes again; both written files must match byte for byte.
TEST(SbmlReader, WriterOutputReadsBackAndRewritesIdentically) {
  ScratchDir dir;
  Read first = readModel(dataFile("celldesigner_model.xml"));
  first.model.path = dir.file("copy.xml");
  sbmlWriter(first.model, first.reactions);
  const std::string written = readFile(dir.file("copy.xml"));
  Read second = readModel(dir.file("copy.xml"));
  ASSERT_EQ(second.reactions.size(), 2u);
  EXPECT_EQ(second.reactions[0].enzymes, first.reactions[0].enzymes);
  EXPECT_EQ(second.reactions[0].inhibitors, first.reactions[0].inhibitors);
  EXPECT_EQ(second.elements, first.elements);
  EXPECT_EQ(second.model.displayWidth, 600);
  // The second write comes from what was read back, so an equal file shows the written form
  // survives being read again.
  sbmlWriter(second.model, second.reactions);
  EXPECT_EQ(readFile(dir.file("copy.xml")), written);

  // When the target folder does not exist, the writer prints a notice.
  testing::internal::CaptureStdout();
  SbmlModel nowhere;
  nowhere.path = dir.file("missing/dir.xml");
  sbmlWriter(nowhere, {});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "sbmlWriter: Impossible d'ouvrir le fichier.\n");
}

// A reference outside any reaction is ignored, and so is a modifier reference outside a modifier
// list.
TEST(SbmlReader, EdgeCasesOfTheModelsTags) {
  ScratchDir dir;
  Read r = readText(dir,
                    "<model>\n<listOfSpecies>\n"
                    "<species id=\"x\" name=\"X\">\n</species>\n"
                    "<listOfReactants/>\n"  // a list outside any reaction
                    "<speciesReference species=\"x\" sboTerm=\"SBO:0000460\"/>\n"
                    "<modifierSpeciesReference species=\"x\"/>\n"
                    "</listOfSpecies>\n<listOfReactions>\n"
                    "<reaction id=\"r\" reversible=\"false\">\n"
                    "<listOfReactants>\n<speciesReference species=\"x\"/>\n"
                    "<speciesReference species=\"undeclared\"/>\n</listOfReactants>\n"
                    "</reaction>\n</listOfReactions>\n</model>\n");
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.reactions.size(), 1u);
  EXPECT_EQ(r.reactions[0].name, "r");
  // A reference to an undeclared id keeps its place in the list, under the empty name.
  EXPECT_EQ(r.reactions[0].substrates, (Names{"X", ""})) << "an undeclared id gives the empty name";
  // The empty name is entered in the table too; it sorts first, so it gets 0.
  EXPECT_EQ(r.elements, (Table{{"", 0}, {"X", 1}}));
}

// A document that is not well-formed is refused at the parser's line, on the status line, and nothing
// of it is kept: an end tag without its start tag, a reaction never closed, and what the old scanner
// of tags took for a model.
TEST(SbmlReader, NotWellFormedIsRefusedAtItsLine) {
  // Each case pairs a document with the refusal expected after the path; the refusal gives the
  // parser's line, counted from 1.
  ScratchDir dir;
  const struct Case {
    std::string text;
    const char *refusal;
  } cases[] = {
      {"<model>\n<listOfReactions>\n<reaction "
       "id=\"r\">\n</listOfReactants>\n</reaction>\n</listOfReactions>\n"
       "</model>\n",
       "line 4: wrong end tag"},
      {"<model>\n<listOfReactions>\n<reaction id=\"r\">\n<listOfReactants>\n", "line 5: unexpected end"},
      {"<species id=\"x\" name=\"X\">\n</species>\n<reaction id=\"r\">\n</reaction>\n",
       "line 3: after root end"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    // A sink that does nothing is installed for the read and removed afterwards; the refusal is
    // then read back through status_text.
    set_status_sink([](const char *) {});
    Read r = readText(dir, c.text);
    const std::string shown = status_text();
    set_status_sink(nullptr);
    EXPECT_FALSE(r.ok);
    // The refusal starts with the quoted file path.
    EXPECT_EQ(plain_message(shown), "'" + dir.file("m.xml") + "': " + c.refusal);
    EXPECT_TRUE(r.reactions.empty());
    EXPECT_TRUE(r.elements.empty());
    EXPECT_TRUE(r.model.speciesTexts.empty());
  }
}

// The file cannot be opened, so nothing is read and the reader prints a notice.
TEST(SbmlReader, UnreadableModel) {
  std::ostringstream log;
  Read r = readModel("/nonexistent/model.xml", &log);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.printed, "sbmlReader: Impossible d'ouvrir le fichier en lecture.\n");
  EXPECT_TRUE(r.reactions.empty());
  EXPECT_TRUE(r.elements.empty());
  // Even when the file cannot be opened, the log still gets a line count, which is 0.
  EXPECT_EQ(log.str(), "\n\nNb ligne du fichier : 0\n");
}
