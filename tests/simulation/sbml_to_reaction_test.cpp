// SBML documents into reaction-model text: the written cases, both modifier forms, the limits the
// converter enforces, documents written by libSBML and by hand in CellDesigner's and the formula
// builder's forms, and the import of what the conversion gives.
#include "simulation/sbml_to_reaction.h"

#include <gtest/gtest.h>
#include <sbml/SBMLTypes.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "import_native_check.h"
#include "import_test_support.h"
#include "sbml_refusal_cases.h"

namespace {

using namespace sbml_cases;

// "" when the conversion fails.
std::string convert(const std::string &sbml, std::uint32_t size = 1 << 20) {
  // The 16 bytes past the room handed to the converter are guard bytes filled with a fixed value;
  // they must come back untouched whether the conversion fails or succeeds, so a write past the
  // room shows up as a failed expectation.
  std::string out(size + 16, '\x5a');
  if (!sbml_to_reaction_text(&out[0], size, sbml.c_str())) {
    // The guard is checked on failure as well, since a refusal may come after part of the text has
    // already been written.
    EXPECT_EQ(out.substr(size), std::string(16, '\x5a'));
    return "";
  }
  EXPECT_EQ(out.substr(size), std::string(16, '\x5a'));
  // Building from c_str() stops at the terminator the converter writes, so the unused rest of the
  // room is dropped.
  return std::string(out.c_str());
}

// The two modifier references differ in their SBO term; the cases below show s3's term read as a
// catalyst and s4's as an inhibitor.
const std::string kCatalyst = "<speciesReference species=\"s3\" sboTerm=\"SBO:0000460\" />\n";
const std::string kInhibitor = "<speciesReference species=\"s4\" sboTerm=\"SBO:0000020\" />\n";

// Each case pairs a document with the exact text expected, in order; a null text marks a document
// the conversion must refuse.
TEST(SbmlToReaction, WrittenCases) {
  struct Case {
    const char *what;
    std::string sbml;
    const char *text;  // nullptr: the conversion fails
  };
  // The attribute spelled as here marks s1 as the main substrate, which the first case moves ahead
  // of s5: reactants s5 then s1 come out as "A" + "s5". The same happens to the main product:
  // products s4 then s2 give "B" + "I".
  const std::string a_to_b = ref("s1", " mainsubstract=\"true\"");
  const std::string b_main = ref("s2", " mainproduct=\"true\"");
  const Case cases[] = {
      {"editor's export, main substrate and product first",
       document(reaction(ref("s5") + a_to_b, ref("s4") + b_main,
                         "<listOfModifiers>\n" + kCatalyst + "</listOfModifiers>\n")),
       "\"E\" : \"A\" + \"s5\" -> \"B\" + \"I\" ;\n"},
      {"catalyst and inhibitor",
       document(
           reaction(a_to_b, b_main, "<listOfModifiers>\n" + kCatalyst + kInhibitor + "</listOfModifiers>\n")),
       "\"E\" : \"A\" -> \"B\" ;\n\"E\" : \"I\" ;\n"},
      {"inhibitor before the catalyst",
       document(
           reaction(a_to_b, b_main, "<listOfModifiers>\n" + kInhibitor + kCatalyst + "</listOfModifiers>\n")),
       "\"E\" : \"I\" ;\n\"E\" : \"A\" -> \"B\" ;\n"},
      // A reaction without a statement leaves the next one to be read as itself.
      {"only an inhibitor",
       document(reaction(a_to_b, b_main, "<listOfModifiers>\n" + kInhibitor + "</listOfModifiers>\n") +
                reaction(ref("s2"), ref("s5"), "")),
       "\"no-enz\" : \"B\" -> \"s5\" ;\n"},
      {"empty modifier list",
       document(reaction(a_to_b, b_main, "<listOfModifiers>\n</listOfModifiers>\n") +
                reaction(ref("s2"), ref("s5"), "")),
       "\"no-enz\" : \"B\" -> \"s5\" ;\n"},
      {"no modifier list", document(reaction(a_to_b, b_main, "")), "\"no-enz\" : \"A\" -> \"B\" ;\n"},
      {"untagged modifier is a catalyst",
       document(reaction(a_to_b, b_main,
                         "<listOfModifiers>\n<speciesReference species=\"s5\"/>\n</listOfModifiers>\n")),
       "\"s5\" : \"A\" -> \"B\" ;\n"},
      {"modifierSpeciesReference, sboTerm before species",
       document(
           reaction(a_to_b, b_main,
                    "<listOfModifiers>\n<modifierSpeciesReference sboTerm=\"SBO:0000460\" species=\"s3\"/>\n"
                    "<modifierSpeciesReference sboTerm=\"SBO:0000020\" species=\"s4\">\n"
                    "</modifierSpeciesReference>\n</listOfModifiers>\n")),
       "\"E\" : \"A\" -> \"B\" ;\n\"E\" : \"I\" ;\n"},
      {"mainsubstrate is not the editor's attribute",
       document(reaction(ref("s5") + ref("s1", " mainsubstrate=\"true\""), b_main, "")),
       "\"no-enz\" : \"s5\" + \"A\" -> \"B\" ;\n"},
      {"kinetic law after the products of a reaction without modifiers",
       document(reaction(a_to_b, b_main, "<kineticLaw>\n</kineticLaw>\n")), nullptr},
      {"kinetic law after the modifiers is passed over",
       document(reaction(
           a_to_b, b_main,
           "<listOfModifiers>\n" + kCatalyst + "</listOfModifiers>\n<kineticLaw><math/></kineticLaw>\n")),
       "\"E\" : \"A\" -> \"B\" ;\n"},
      // Its following element counts as its content: the last one runs past the species list.
      {"self-closing species",
       std::string(kHead).replace(std::string(kHead).find("\">\n</species>\n</listOf"), 14, "\"/>\n") + kTail,
       nullptr},
      {"single-quoted value reads as a double-quoted one",
       std::string(kHead).replace(std::string(kHead).find("name=\"A\""), 8, "name='Alpha'") +
           "<listOfReactions>\n" + reaction(a_to_b, b_main, "") + "</listOfReactions>\n" + kTail,
       "\"no-enz\" : \"Alpha\" -> \"B\" ;\n"},
      {"carriage returns",
       std::string("<model id=\"m\">\r\n<listOfSpecies>\r\n</listOfSpecies>\r\n</model>\r\n"), nullptr},
      {"reference to an undeclared species", document(reaction(ref("s9"), b_main, "")), nullptr},
      {"reference without species", document(reaction("<speciesReference/>\n", b_main, "")), nullptr},
      {"element other than reaction in the list", document("<notes>\n</notes>\n"), nullptr},
      {"end of text inside a reaction",
       std::string(kHead) + "<listOfReactions>\n<reaction id=\"r\">\n<listOfReac", nullptr},
      {"no model element", "<sbml>\n</sbml>\n", nullptr},
      {"unclosed quoted value", std::string("<model id=\"m>\n</model>\n"), nullptr},
      // A reaction without a product has no statement; the next reaction is read as itself.
      {"reaction without products",
       document("<reaction id=\"r0\">\n<listOfReactants>\n" + a_to_b + "</listOfReactants>\n</reaction>\n" +
                reaction(ref("s2"), ref("s5"), "")),
       "\"no-enz\" : \"B\" -> \"s5\" ;\n"},
  };
  // A failing case compares against "" because convert turns every failure into the empty string.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(convert(c.sbml), c.text ? c.text : "");
    // A refused document is also refused with a 300-byte room, so a short room never turns a
    // refusal into a success.
    if (!c.text) {
      char small[300];
      EXPECT_FALSE(sbml_to_reaction_text(small, sizeof small, c.sbml.c_str()));
    }
  }
}

std::string refusal_of(const Refusal &c) {
  // The vector keeps at least one byte so that data() points at storage, while the room passed on
  // stays c.room, which may be 0.
  std::vector<char> out(std::max<std::uint32_t>(c.room, 1));
  // The stale text shows that the converter replaces the reason rather than leaving it or
  // appending to it.
  std::string refusal = "left from before";
  EXPECT_FALSE(sbml_to_reaction_text(out.data(), c.room, c.sbml.c_str(), &refusal));
  return refusal;
}

// Each refusal names the place, then the first construct the converter cannot take.
TEST(SbmlToReaction, RefusalsNameTheLineAndTheConstruct) {
  for (const Refusal &c : every_refusal()) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal_of(c), c.line ? "line " + std::to_string(c.line) + ": " + c.reason : c.reason);
  }
  // A conversion that succeeds leaves no reason.
  std::string refusal = "left from before";
  std::vector<char> out(1 << 20);
  // A document with one plain reaction converts, so the stale reason must be cleared to "".
  EXPECT_TRUE(sbml_to_reaction_text(out.data(), 1 << 20, document(reaction(ref("s1"), ref("s2"), "")).c_str(),
                                    &refusal));
  EXPECT_EQ(refusal, "");
  // The entry points' own refusals, which name no line.
  EXPECT_FALSE(sbml_to_reaction_text(out.data(), 1 << 20, nullptr, &refusal));
  EXPECT_EQ(refusal, "no document");
  EXPECT_FALSE(sbml_stream_to_reaction_text(nullptr, out.data(), 1 << 20, &refusal));
  EXPECT_EQ(refusal, "no file");
  EXPECT_FALSE(sbml_file_to_reaction_text("/nonexistent/model.xml", out.data(), 1 << 20, &refusal));
  EXPECT_EQ(refusal, "the file cannot be opened");
}

// A refusal far down a long document names its line whole, and holds no control character, which
// would break the status line.
TEST(SbmlToReaction, EveryRefusalNamesALineOfSixDigits) {
  const std::string lines(199999, '\n');
  for (const Refusal &c : every_refusal()) {
    // Cases without a line are skipped, because their reason does not move with the document.
    if (!c.line) continue;
    SCOPED_TRACE(c.what);
    Refusal far = c;
    far.sbml = with_lines_before(c.sbml, lines);
    const std::string refusal = refusal_of(far);
    // The refusal must still name the same construct, only its line number shifted by exactly
    // 199999.
    EXPECT_EQ(refusal, "line " + std::to_string(c.line + 199999) + ": " + c.reason);
    // Every byte must be at 0x20 or above, so no newline, tab or other control character can reach
    // the status line.
    for (char ch : refusal) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << refusal;
  }
}

// Notes holding > and /, unit definitions and compartments are all passed over. Each plexa:logic
// element with a type attribute yields a role statement ahead of the reactions. Both annotation
// blocks of s1 are read, giving input and excess. FORBIDDEN yields nothing, and neither does a
// logic element carrying kind in place of type. The modifier s3, which has no SBO term, becomes
// the catalyst "No".
TEST(SbmlToReaction, RolesAndOtherElements) {
  const std::string sbml =
      "<?xml version=\"1.0\"?>\n<sbml level=\"2\" version=\"4\">\n<model id=\"untitled\">\n"
      "<notes><body><p>text with > and / in it</p></body></notes>\n"
      "<listOfUnitDefinitions>\n<unitDefinition id=\"volume\" name=\"volume\">\n<listOfUnits>\n"
      "<unit kind=\"litre\"/>\n</listOfUnits>\n</unitDefinition>\n</listOfUnitDefinitions>\n"
      "<listOfCompartments>\n<compartment id=\"default\" size=\"1\"/>\n</listOfCompartments>\n"
      "<listOfSpecies>\n"
      "<species id=\"s1\" name=\"In[1]\" compartment=\"default\" initialAmount=\"0\">\n"
      "<annotation>\n<plexa:logic type=\"INPUT\" />\n<plexa:thresholds s1=\"0\" s2=\"0\" />\n</annotation>\n"
      "<annotation>\n<plexa:logic type=\"EXCESS\" />\n</annotation>\n</species>\n"
      "<species id=\"s2\" name=\"Out\" compartment=\"default\">\n"
      "<annotation>\n<plexa:logic type=\"OUTPUT\" />\n</annotation>\n</species>\n"
      "<species id=\"s3\" name=\"No\" compartment=\"default\">\n"
      "<annotation>\n<plexa:logic type=\"FORBIDDEN\" />\n<plexa:logic kind=\"INPUT\" />\n</annotation>\n"
      "</species>\n</listOfSpecies>\n<listOfReactions>\n" +
      reaction(ref("s1"), ref("s2"), "<listOfModifiers>\n" + ref("s3") + "</listOfModifiers>\n") +
      "</listOfReactions>\n</model>\n</sbml>\n";
  EXPECT_EQ(
      convert(sbml),
      "input [\"In[1]\"] ;\nexcess [\"In[1]\"] ;\noutput [\"Out\"] ;\n\"No\" : \"In[1]\" -> \"Out\" ;\n");
}

TEST(SbmlToReaction, OutputRoomAndTableLimits) {
  const std::string sbml = document(reaction(ref("s1"), ref("s2"), ""));
  // This statement is 24 bytes, so a room of 280 holds it and a room of 279 is refused.
  const std::string text = "\"no-enz\" : \"A\" -> \"B\" ;\n";
  // At least 256 bytes must stay free after every statement.
  EXPECT_EQ(convert(sbml, static_cast<std::uint32_t>(text.size() + 256)), text);
  EXPECT_EQ(convert(sbml, static_cast<std::uint32_t>(text.size() + 255)), "");
  // A role statement is held to the same room.
  std::string roles = std::string(kHead);
  // Only the first ">" before the species end tag is replaced, which gives the first species
  // (named A) a logic element as its content.
  roles.replace(roles.find(">\n</species>"), 1, "><plexa:logic type=\"INPUT\"/>");
  roles += "<listOfReactions>\n" + reaction(ref("s1"), ref("s2"), "") + "</listOfReactions>\n" + kTail;
  const std::string both = "input [\"A\"] ;\n" + text;
  // The role statement alone is 14 bytes, so a room of 269 falls one byte short of it plus its 256
  // free bytes.
  EXPECT_EQ(convert(roles, 13 + 256), "");
  // Both statements together take 38 bytes: 293 bytes of room are refused, 294 convert.
  EXPECT_EQ(convert(roles, static_cast<std::uint32_t>(both.size() + 255)), "");
  EXPECT_EQ(convert(roles, static_cast<std::uint32_t>(both.size() + 256)), both);

  // Sixteen modifiers, and eight reactants and products of each statement, but no more.
  auto refs = [](int n, const char *species) {
    std::string list;
    for (int i = 0; i < n; ++i) list += ref(species);
    return list;
  };
  auto modifiers = [&](int n) { return "<listOfModifiers>\n" + refs(n, "s3") + "</listOfModifiers>\n"; };
  // Sixteen modifiers convert and seventeen are refused, all of them naming s3.
  EXPECT_NE(convert(document(reaction(ref("s1"), ref("s2"), modifiers(16)))), "");
  EXPECT_EQ(convert(document(reaction(ref("s1"), ref("s2"), modifiers(17)))), "");
  // Eight reactants with eight products convert; a ninth reactant or a ninth product alone is
  // refused.
  EXPECT_NE(convert(document(reaction(refs(8, "s1"), refs(8, "s2"), ""))), "");
  EXPECT_EQ(convert(document(reaction(refs(9, "s1"), ref("s2"), ""))), "");
  EXPECT_EQ(convert(document(reaction(ref("s1"), refs(9, "s2"), ""))), "");

  // 2048 species fill the table, whatever their names and compartments; one more fails (a model with
  // nothing else is refused for that).
  auto many = [](int n) {
    std::string s = "<model id=\"m\">\n<listOfCompartments>\n";
    for (int i = 1; i <= n; ++i) s += "<compartment id=\"c" + std::to_string(i) + "\"/>\n";
    s += "</listOfCompartments>\n<listOfSpecies>\n";
    for (int i = 1; i <= n; ++i)
      s += "<species id=\"s" + std::to_string(i) + "\" name=\"n" + std::to_string(i) + "\">\n</species>\n";
    return s + "</listOfSpecies>\n</model>\n";
  };
  char out[1024];
  std::string refusal;
  const std::string full = many(2048), over = many(2049);
  // 2048 species fit the table, so the refusal comes later, as the unused-species reason at the
  // first species line.
  EXPECT_FALSE(sbml_to_reaction_text(out, sizeof out, full.c_str(), &refusal));
  EXPECT_EQ(refusal, "line " + std::to_string(line_of(full, "<species ")) + ": unused species");
  // The 2049th species is refused at its own line, before the model is judged empty of reactions.
  EXPECT_FALSE(sbml_to_reaction_text(out, sizeof out, over.c_str(), &refusal));
  EXPECT_EQ(refusal, "line " + std::to_string(line_of(over, "\"s2049\"")) + ": 2049th species");
  // A token of 4096 bytes is read; a longer one is refused.
  auto named = [](std::size_t n) { return "<model id=\"" + std::string(n, 'x') + "\">\n</model>\n"; };
  // A 4096-byte id is read in full, and the document then fails only for having nothing in it.
  EXPECT_FALSE(sbml_to_reaction_text(out, sizeof out, named(4096).c_str(), &refusal));
  EXPECT_EQ(refusal, "line 1: empty model");
  EXPECT_FALSE(sbml_to_reaction_text(out, sizeof out, named(4097).c_str(), &refusal));
  EXPECT_EQ(refusal, "line 1: over 4096 bytes");
  // A room of 0 refuses any document.
  EXPECT_FALSE(sbml_to_reaction_text(out, 0, named(10).c_str()));
  // The longest name the import takes: 2048 bytes once each bracket has a backslash before it.
  for (const std::string &name : {std::string(2048, 'n'), "[" + std::string(2044, 'n') + "]"}) {
    std::string head = kHead;
    // The replaced 8 bytes are exactly name="A", so the long name goes to species s1.
    head.replace(head.find("name=\"A\""), 8, "name=\"" + name + "\"");
    EXPECT_NE(convert(head + "<listOfReactions>\n" + reaction(ref("s1"), ref("s2"), "") +
                      "</listOfReactions>\n" + kTail),
              "");
  }
}

// A document written by libSBML: attributes in its own order, modifiers as
// modifierSpeciesReference with the SBO term first, kinetic laws.
TEST(SbmlToReaction, DocumentWrittenByLibsbml) {
  // The document is built as SBML level 2 version 4, so libSBML picks the attribute order and
  // element forms that the converter must accept.
  SBMLDocument doc(2, 4);
  Model *m = doc.createModel();
  m->setId("lib");
  Compartment *c = m->createCompartment();
  c->setId("cell");
  c->setSize(1);
  const char *ids[] = {"glc", "g6p", "hk", "atp", "inh"};
  const char *names[] = {"Glucose", "G6P", "Hexokinase", "ATP", "Inhibitor"};
  for (int i = 0; i < 5; ++i) {
    Species *s = m->createSpecies();
    s->setId(ids[i]);
    s->setName(names[i]);
    s->setCompartment("cell");
    s->setInitialConcentration(1);
    // A species element needs content: an empty one would swallow what follows it.
    s->setAnnotation("<x:note xmlns:x=\"urn:example:note\"/>");
  }
  Reaction *r = m->createReaction();
  r->setId("r1");
  // A reversible flag is written out by libSBML and must be passed over like the other attributes.
  r->setReversible(false);
  // The reactants stay in document order: ATP comes ahead of Glucose in the expected statement.
  r->createReactant()->setSpecies("atp");
  r->createReactant()->setSpecies("glc");
  r->createProduct()->setSpecies("g6p");
  ModifierSpeciesReference *e = r->createModifier();
  e->setSpecies("hk");
  // setSBOTerm(460) is written as the same SBO:0000460 term as kCatalyst, but in a
  // modifierSpeciesReference with sboTerm ahead of species.
  e->setSBOTerm(460);
  ModifierSpeciesReference *i = r->createModifier();
  i->setSpecies("inh");
  i->setSBOTerm(20);
  KineticLaw *k = r->createKineticLaw();
  // The parsed formula node is owned by the unique_ptr and freed at the end of the test.
  std::unique_ptr<ASTNode> math(SBML_parseFormula("hk * glc"));
  k->setMath(math.get());
  // writeSBMLToString returns a buffer allocated with malloc, so free is the deleter.
  std::unique_ptr<char, void (*)(void *)> text(writeSBMLToString(&doc), free);
  ASSERT_NE(text.get(), nullptr);
  // The kinetic law after the modifiers is passed over, and the inhibitor gets its own statement
  // naming the catalyst.
  EXPECT_EQ(convert(text.get()),
            "\"Hexokinase\" : \"ATP\" + \"Glucose\" -> \"G6P\" ;\n\"Hexokinase\" : \"Inhibitor\" ;\n");
}

// Names are the characters XML reads in their attributes, in UTF-8: written by another program with
// character references, and by libSBML, which escapes what markup needs.
TEST(SbmlToReaction, NamesAsTheCharactersTheyAre) {
  // The fixture spells some names with character references; the expected text holds them as UTF-8
  // bytes, with &-escapes turned back into their characters.
  EXPECT_EQ(
      convert(read_fixture("sbml_foreign_names.xml")),
      "\"hexokinase I&II\" : \"\xce\xb1-D-glucose\" + \"ATP\" -> \"glucose 6-phosphate\" + \"ADP\" ;\n"
      "\"hexokinase I&II\" : \"2-d\xc3\xa9soxy-glucose\" ;\n"
      "\"\xce\xb2-galactosidase\" : \"lactose\" + \"Ca\xc2\xb2\xe2\x81\xba\" -> \"\xce\xb1-D-glucose\" ;\n");

  SBMLDocument doc(2, 4);
  Model *m = doc.createModel();
  m->setId("names");
  Compartment *c = m->createCompartment();
  c->setId("cell");
  const char *ids[] = {"s", "p", "e"};
  // Each name holds a character that libSBML must escape in an attribute (<, & or '), so the
  // converter has to undo the escaping.
  const char *names[] = {"\xce\xb1 < \xce\xb2", "caf\xc3\xa9 & th\xc3\xa9", "K\xe2\x81\xba 'ion'"};
  for (int i = 0; i < 3; ++i) {
    Species *sp = m->createSpecies();
    sp->setId(ids[i]);
    sp->setName(names[i]);
    sp->setCompartment("cell");
    sp->setAnnotation("<x:note xmlns:x=\"urn:example:note\"/>");
  }
  Reaction *r = m->createReaction();
  r->setId("r");
  r->setReversible(false);
  r->createReactant()->setSpecies("s");
  r->createProduct()->setSpecies("p");
  // A modifier without an SBO term is taken as the catalyst.
  r->createModifier()->setSpecies("e");
  std::unique_ptr<char, void (*)(void *)> text(writeSBMLToString(&doc), free);
  ASSERT_NE(text.get(), nullptr);
  // The expected statement rebuilds the names byte for byte from the array that libSBML was given.
  EXPECT_EQ(convert(text.get()),
            std::string("\"") + names[2] + "\" : \"" + names[0] + "\" -> \"" + names[1] + "\" ;\n");
}

TEST(SbmlToReaction, CellDesignerAndFormulaBuilderDocuments) {
  EXPECT_EQ(convert(read_fixture("sbml_celldesigner.xml")),
            "\"Kinase\" : \"Substrate\" -> \"Product\" ;\n"
            "\"Kinase\" : \"Product\" -> \"Waste\" ;\n");
  // Roles come first, in species order; E1 has both a reaction statement and an inhibitor
  // statement naming B.
  EXPECT_EQ(convert(read_fixture("sbml_formula_implementation.xml")),
            "input [\"A\"] ;\ninput [\"B\"] ;\noutput [\"C\"] ;\n"
            "\"E1\" : \"A\" + \"B\" -> \"C\" ;\n\"E1\" : \"B\" ;\n"
            "\"E2\" : \"C\" -> \"A\" ;\n");
  // TEST_DATA_DIR comes from the build, so the file is read from the same fixture directory that
  // read_fixture uses.
  std::string path = std::string(TEST_DATA_DIR) + "/sbml_celldesigner.xml";
  char out[4096];
  ASSERT_TRUE(sbml_file_to_reaction_text(path.c_str(), out, sizeof out));
  // The file entry point gives exactly the text of the buffer conversion of the same document.
  EXPECT_EQ(std::string(out), convert(read_fixture("sbml_celldesigner.xml")));
  EXPECT_FALSE(sbml_file_to_reaction_text("/nonexistent/model.xml", out, sizeof out));
}

// Without a limit of room the text is the same; each of its lines names the line of the document it
// comes from, and what of the document it leaves out is named: the first reaction without a statement,
// else the first species that none draws.
TEST(SbmlToReaction, TheTextNamesWhereEachLineComesFromAndWhatItLeavesOut) {
  // The model form of the conversion returns the text, one source line for each output line, and
  // the first thing of the document it left out.
  const std::string implementation = read_fixture("sbml_formula_implementation.xml");
  const std::string two_reactions =
      document(reaction(ref("s1"), ref("s2"), "") +
               reaction(ref("s2"), ref("s5"), "<listOfModifiers>\n" + kCatalyst + "</listOfModifiers>\n"));
  const std::string all_drawn =
      document(reaction(ref("s1"), ref("s2"),
                        "<listOfModifiers>\n" + kCatalyst + kInhibitor + "</listOfModifiers>\n") +
               reaction(ref("s5"), ref("s1"), ""));
  const std::string inhibitor_first =
      document(reaction(ref("s1"), ref("s2"), "<listOfModifiers>\n" + kInhibitor + "</listOfModifiers>\n") +
               "<reaction id=\"r2\">\n<listOfReactants>\n" + ref("s2") + "</listOfReactants>\n</reaction>\n" +
               reaction(ref("s3"), ref("s5"), ""));
  const struct Case {
    const char *what;
    std::string sbml;
    std::vector<int> lines;
    std::string left_out;
  } cases[] = {
      {"the formula builder's implementation, whose mass-action reaction has no enzyme",
       implementation,
       {line_of(implementation, "id=\"s1\""), line_of(implementation, "id=\"s2\""),
        line_of(implementation, "id=\"s3\""), line_of(implementation, "id=\"R1\""),
        line_of(implementation, "id=\"R1\""), line_of(implementation, "id=\"R2\"")},
       "line " + std::to_string(line_of(implementation, "id=\"R3\"")) + ": empty modifiers"},
      {"every species drawn but I, which no reaction names",
       two_reactions,
       {line_of(two_reactions, "<reaction "), line_of(two_reactions, "<reaction ", 2)},
       "line " + std::to_string(line_of(two_reactions, "id=\"s4\"")) + ": unused species"},
      {"the first of two reactions without a statement",
       inhibitor_first,
       {line_of(inhibitor_first, "<reaction ", 3)},
       "line " + std::to_string(line_of(inhibitor_first, "<reaction ")) + ": inhibitor only"},
      {"everything drawn",
       all_drawn,
       {line_of(all_drawn, "<reaction "), line_of(all_drawn, "<reaction "),
        line_of(all_drawn, "<reaction ", 2)},
       ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ReactionModelText model;
    std::string refusal = "left from before";
    ASSERT_TRUE(sbml_to_reaction_text(c.sbml.c_str(), model, &refusal));
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(model.text, convert(c.sbml));
    EXPECT_EQ(model.lines, c.lines);
    // The count of newlines must equal the count of source lines, one per statement.
    EXPECT_EQ(static_cast<std::size_t>(std::count(model.text.begin(), model.text.end(), '\n')),
              model.lines.size());
    EXPECT_EQ(model.left_out, c.left_out);
  }
  // The refusals are those of the conversion into a buffer, but for the room, which is never short.
  for (const Refusal &c : every_refusal()) {
    SCOPED_TRACE(c.what);
    ReactionModelText model;
    std::string refusal;
    const bool converted = sbml_to_reaction_text(c.sbml.c_str(), model, &refusal);
    // A room refusal cannot happen when the text grows as needed, so that case converts in this
    // form.
    if (c.reason == "model too large") {
      EXPECT_TRUE(converted) << refusal;
      continue;
    }
    EXPECT_FALSE(converted);
    EXPECT_EQ(refusal, c.line ? "line " + std::to_string(c.line) + ": " + c.reason : c.reason);
    // A refused conversion leaves the model's text empty.
    EXPECT_EQ(model.text, "");
  }
}

// What the conversion gives is a model that the import lays out: the species and reactions of
// the document, with their roles.
TEST(SbmlToReaction, ConvertedDocumentImports) {
  // The formula builder's fixture carries input, output and inhibitor roles, so the import has
  // each kind of thing to lay out.
  std::string text = convert(read_fixture("sbml_formula_implementation.xml"));
  ASSERT_NE(text, "");
  ImportOutcome out = import_text(text);
  ASSERT_TRUE(out.ok) << out.message;
  CheckedNetwork n = check_native_text(out.text);
  ASSERT_EQ(n.error, "");
  // A, an input, and C, an output, each get the background fixed for their role.
  EXPECT_EQ(n.node_named("A")->background, "#7fffbf");
  EXPECT_EQ(n.node_named("C")->background, "#ffb67f");
  int reactions = 0, inhibitions = 0;
  for (const CheckedArc &a : n.arcs) {
    // The two statements E1 and E2 give two arcs of type 272; E1's inhibitor statement on B gives
    // the single arc of type 48.
    reactions += a.type == 272;
    inhibitions += a.type == 48;
  }
  EXPECT_EQ(reactions, 2);
  EXPECT_EQ(inhibitions, 1);
}

}  // namespace
