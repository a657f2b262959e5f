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

namespace {

// "" when the conversion fails.
std::string convert(const std::string &sbml, std::uint32_t size = 1 << 20) {
  std::string out(size + 16, '\x5a');
  if (!sbml_to_reaction_text(&out[0], size, sbml.c_str())) {
    EXPECT_EQ(out.substr(size), std::string(16, '\x5a'));
    return "";
  }
  EXPECT_EQ(out.substr(size), std::string(16, '\x5a'));
  return std::string(out.c_str());
}

const char *const kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" level=\"2\" version=\"4\">\n"
    "<model id=\"m\">\n"
    "<listOfCompartments>\n<compartment id=\"default\" size=\"1\" units=\"volume\">\n</compartment>\n"
    "</listOfCompartments>\n"
    "<listOfSpecies>\n"
    "<species id=\"s1\" name=\"A\" compartment=\"default\">\n</species>\n"
    "<species id=\"s2\" name=\"B\" compartment=\"default\">\n</species>\n"
    "<species id=\"s3\" name=\"E\" compartment=\"default\">\n</species>\n"
    "<species id=\"s4\" name=\"I\" compartment=\"default\">\n</species>\n"
    "<species id=\"s5\" compartment=\"default\">\n</species>\n"
    "</listOfSpecies>\n";
const char *const kTail = "</model>\n</sbml>\n";

std::string ref(const char *species, const char *extra = "") {
  return std::string("<speciesReference species=\"") + species + "\"" + extra + ">\n</speciesReference>\n";
}

std::string reaction(const std::string &reactants, const std::string &products, const std::string &rest) {
  return "<reaction id=\"re1\" reversible=\"false\">\n<listOfReactants>\n" + reactants +
         "</listOfReactants>\n<listOfProducts>\n" + products + "</listOfProducts>\n" + rest + "</reaction>\n";
}

std::string document(const std::string &reactions) {
  return std::string(kHead) + "<listOfReactions>\n" + reactions + "</listOfReactions>\n" + kTail;
}

const std::string kCatalyst = "<speciesReference species=\"s3\" sboTerm=\"SBO:0000460\" />\n";
const std::string kInhibitor = "<speciesReference species=\"s4\" sboTerm=\"SBO:0000020\" />\n";

TEST(SbmlToReaction, WrittenCases) {
  struct Case {
    const char *what;
    std::string sbml;
    const char *text;  // nullptr: the conversion fails
  };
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
      {"only an inhibitor",
       document(reaction(a_to_b, b_main, "<listOfModifiers>\n" + kInhibitor + "</listOfModifiers>\n")), ""},
      {"empty modifier list", document(reaction(a_to_b, b_main, "<listOfModifiers>\n</listOfModifiers>\n")),
       ""},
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
      {"single-quoted value is no value",
       std::string(kHead).replace(std::string(kHead).find("name=\"A\""), 8, "name='Alpha'") +
           "<listOfReactions>\n" + reaction(a_to_b, b_main, "") + "</listOfReactions>\n" + kTail,
       "\"no-enz\" : \"s1\" -> \"B\" ;\n"},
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
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(convert(c.sbml), c.text ? c.text : "");
    if (!c.text) {
      char small[300];
      EXPECT_FALSE(sbml_to_reaction_text(small, sizeof small, c.sbml.c_str()));
    }
  }
}

// The line of the first occurrence of marker, counted from 1.
int line_of(const std::string &text, const std::string &marker) {
  const std::size_t at = text.find(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

// Every refusal the converter gives: what it names, the document that gives it and the line it names
// (0 for none).
struct Refusal {
  const char *what;
  std::string sbml;
  int line;
  std::string reason;
  std::uint32_t room;
};

std::vector<Refusal> every_refusal() {
  const std::string a_to_b = ref("s1");
  const std::string b_made = ref("s2");
  // A species list as other tools write it: every species an empty element, a kinetic law per reaction.
  const std::string foreign =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" level=\"2\" version=\"4\">\n"
      "<model id=\"foreign\">\n<listOfCompartments>\n<compartment id=\"cell\" size=\"1\"/>\n"
      "</listOfCompartments>\n<listOfSpecies>\n"
      "<species id=\"x\" compartment=\"cell\" initialConcentration=\"1\"/>\n"
      "<species id=\"y\" compartment=\"cell\" initialConcentration=\"0\"/>\n"
      "</listOfSpecies>\n<listOfReactions>\n<reaction id=\"r\">\n"
      "<listOfReactants>\n<speciesReference species=\"x\"/>\n</listOfReactants>\n"
      "<listOfProducts>\n<speciesReference species=\"y\"/>\n</listOfProducts>\n"
      "<kineticLaw>\n<math xmlns=\"http://www.w3.org/1998/Math/MathML\"><ci>x</ci></math>\n</kineticLaw>\n"
      "</reaction>\n</listOfReactions>\n</model>\n</sbml>\n";
  // The same with closed species: the kinetic law is then the first construct refused.
  std::string closed_species = foreign;
  for (const char *id : {"x", "y"}) {
    const std::string tag = std::string("<species id=\"") + id + "\"";
    const std::size_t at = closed_species.find("/>\n", closed_species.find(tag));
    closed_species.replace(at, 3, ">\n</species>\n");
  }
  const std::string with_kinetic_law = document(reaction(a_to_b, b_made, "<kineticLaw>\n</kineticLaw>\n"));
  const std::string crlf = "<model id=\"m\">\r\n<listOfSpecies>\r\n</listOfSpecies>\r\n</model>\r\n";
  const std::string text_in_model = "<model id=\"m\">\nstray text\n</model>\n";
  const std::string bad_close = std::string(kHead).replace(std::string(kHead).find("</listOfSpecies>"), 16,
                                                           "</listOfSpecies extra>") + kTail;
  const std::string notes_in_reactions = document("<notes>\n</notes>\n");
  const std::string annotation_in_species =
      std::string(kHead).replace(std::string(kHead).find("</listOfSpecies>"), 0, "<annotation/>\n") + kTail;
  const std::string ghost = document(reaction(ref("s9"), b_made, ""));
  const std::string unended = std::string(kHead) + "<listOfReactions>\n<reaction id=\"r\">\n<listOfReac";
  const std::string unclosed_quote = "<model id=\"m>\n</model>\n";
  std::string seventeen;
  for (int i = 0; i < 17; ++i) seventeen += "<speciesReference species=\"s1\"/>\n";
  const std::string too_many_refs = document(reaction(seventeen, b_made, ""));
  const std::string one_reaction = document(reaction(a_to_b, b_made, ""));
  const std::string annotated_reaction = document(reaction(a_to_b, b_made, "<annotation>\n</annotation>\n"));
  std::string ids = "<model id=\"m\">\n<listOfCompartments>\n";
  for (int i = 1; i < 2049; ++i) ids += "<compartment id=\"c" + std::to_string(i) + "\"/>\n";
  ids += "</listOfCompartments>\n</model>\n";
  const std::string long_name = "<model id=\"m\">\n<" + std::string(4097, 'x') + ">\n</model>\n";
  // An element name from the file is quoted short and without its control characters.
  const std::string odd_element = document("<" + std::string(40, 'n') + "\r\x01>\n</notes>\n");
  const std::string no_compartment_end = "<model id=\"m\">\n<listOfCompartments>\n<compartment id=\"c\">\n";
  const std::string no_id = "<model id=\"m\">\n<listOfSpecies>\n<species name=\"x\">\n</species>\n";
  const std::string no_species = document(reaction("<speciesReference stoichiometry=\"1\"/>\n", b_made, ""));
  const std::string note_in_compartments = "<model id=\"m\">\n<listOfCompartments>\n<notes/>\n";
  const std::string wrong_list_end = "<model id=\"m\">\n<listOfSpecies>\n</listOfReactions>\n</model>\n";
  const std::string list_unended = "<model id=\"m\">\n<listOfSpecies>\n";
  const std::string list_end_unended = "<model id=\"m\">\n<listOfSpecies>\n</listOfSpecies";
  const std::string tag_unended = "<model id=\"m\">\n<listOfSpecies\n";
  const std::string no_name = "<model id=\"m\">\n<=\n</model>\n";
  // Names that a quoted name cannot carry, once their references are resolved.
  auto named_s1 = [&](const char *name) {
    std::string head = kHead;
    head.replace(head.find("name=\"A\""), 8, std::string("name=\"") + name + "\"");
    return head + "<listOfReactions>\n" + reaction(a_to_b, b_made, "") + "</listOfReactions>\n" + kTail;
  };
  const std::string quote_in_name = named_s1("say &quot;hi&quot;");
  const std::string line_feed_in_name = named_s1("two&#10;lines");

  const std::uint32_t kRoom = 1 << 20;
  return {
      {"self-closing species, the first one named", foreign, line_of(foreign, "<species id=\"x\""),
       "self-closing species", kRoom},
      {"kinetic law where the modifier list must stand", with_kinetic_law,
       line_of(with_kinetic_law, "<kineticLaw"), "kinetic law where the modifier list must stand", kRoom},
      {"kinetic law of a foreign document with closed species", closed_species,
       line_of(closed_species, "<kineticLaw"), "kinetic law where the modifier list must stand", kRoom},
      {"another element where the modifier list must stand", annotated_reaction,
       line_of(annotated_reaction, "<annotation"), "element 'annotation' where the modifier list must stand",
       kRoom},
      {"required '<' missing at a carriage return", crlf, 1, "'<' expected, found a carriage return", kRoom},
      {"required '<' missing", text_in_model, 2, "'<' expected", kRoom},
      {"required '<' missing at the end", list_unended, 3, "'<' expected, the document ends", kRoom},
      {"required '>' missing", bad_close, line_of(bad_close, "</listOfSpecies"), "'>' expected", kRoom},
      {"required '>' missing at the end", list_end_unended, 3, "'>' expected, the document ends", kRoom},
      {"list closed by another end tag", wrong_list_end, 3, "'</listOfSpecies>' expected", kRoom},
      {"start tag not ended", tag_unended, 3, "the document ends", kRoom},
      {"no element name", no_name, 2, "element name expected", kRoom},
      {"element a list does not accept", notes_in_reactions, line_of(notes_in_reactions, "<notes"),
       "element 'notes' in listOfReactions", kRoom},
      {"element the species list does not accept", annotation_in_species,
       line_of(annotation_in_species, "<annotation"), "element 'annotation' in listOfSpecies", kRoom},
      {"element the compartment list does not accept", note_in_compartments, 3,
       "element 'notes' in listOfCompartments", kRoom},
      {"long element name with control characters", odd_element, line_of(odd_element, "<nnn"),
       "element '" + std::string(32, 'n') + "...' in listOfReactions", kRoom},
      {"compartment not ended", no_compartment_end, 3, "no '</compartment>' before the document ends", kRoom},
      {"species without an id", no_id, 3, "species without an id", kRoom},
      {"reference without a species", no_species, line_of(no_species, "stoichiometry"),
       "species reference without a species", kRoom},
      {"missing room", one_reaction, line_of(one_reaction, "</reaction"),
       "no room left for the reaction model", 270},
      {"reference to an undeclared species", ghost, line_of(ghost, "\"s9\""),
       "reference to undeclared species 's9'", kRoom},
      {"more references than a list holds", too_many_refs, line_of(too_many_refs, "</listOfReactants") - 1,
       "more than 16 species references in a list", kRoom},
      {"end of the document inside a reaction", unended, line_of(unended, "<reaction "),
       "no '</reaction>' before the document ends", kRoom},
      {"unclosed quoted value", unclosed_quote, 1, "unclosed quoted value", kRoom},
      {"more ids than the table holds", ids, line_of(ids, "\"c2048\""), "more than 2048 ids and names",
       kRoom},
      {"name longer than a token", long_name, 2, "name longer than 4096 bytes", kRoom},
      {"species name with a double quote", quote_in_name, line_of(quote_in_name, "<species id=\"s1\""),
       "species name 'say \"hi\"' with a double quote or a line feed", kRoom},
      {"species name with a line feed", line_feed_in_name, line_of(line_feed_in_name, "<species id=\"s1\""),
       "species name 'two lines' with a double quote or a line feed", kRoom},
      {"no model element", "<sbml>\n</sbml>\n", 0, "no model element", kRoom},
      {"no room at all", one_reaction, 0, "no room left for the reaction model", 0},
  };
}

std::string refusal_of(const Refusal &c) {
  std::vector<char> out(std::max<std::uint32_t>(c.room, 1));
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
  EXPECT_TRUE(sbml_to_reaction_text(out.data(), 1 << 20, document(reaction(ref("s1"), ref("s2"), "")).c_str(),
                                    &refusal));
  EXPECT_EQ(refusal, "");
}

// The editor shows a refusal after the file's name on the status line, which keeps 127 characters: for
// a name of 30 characters and a line of 6 digits, the line number is always on it.
TEST(SbmlToReaction, EveryRefusalKeepsItsLineOnTheStatusLine) {
  const std::string name(30, 'n');
  const std::string lines(199999, '\n');
  for (const Refusal &c : every_refusal()) {
    if (!c.line) continue;
    SCOPED_TRACE(c.what);
    Refusal far = c;
    far.sbml = lines + c.sbml;
    const std::string place = "line " + std::to_string(c.line + 199999);
    const std::string refusal = refusal_of(far);
    EXPECT_EQ(refusal.rfind(place + ": ", 0), 0u) << refusal;
    const std::string shown = ("Cannot load '" + name + "': only SBML written by this program can be opened (" +
                               refusal + ")").substr(0, 127);
    EXPECT_NE(shown.find(place), std::string::npos) << shown;
    for (char ch : refusal) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << refusal;
  }
}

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
      "</species>\n</listOfSpecies>\n</model>\n</sbml>\n";
  EXPECT_EQ(convert(sbml), "input [\"In[1]\"] ;\nexcess [\"In[1]\"] ;\noutput [\"Out\"] ;\n");
}

TEST(SbmlToReaction, OutputRoomAndTableLimits) {
  const std::string sbml = document(reaction(ref("s1"), ref("s2"), ""));
  const std::string text = "\"no-enz\" : \"A\" -> \"B\" ;\n";
  // At least 256 bytes must stay free after every statement.
  EXPECT_EQ(convert(sbml, static_cast<std::uint32_t>(text.size() + 256)), text);
  EXPECT_EQ(convert(sbml, static_cast<std::uint32_t>(text.size() + 255)), "");
  // A role statement is held to the same room.
  std::string roles = std::string(kHead);
  roles.replace(roles.find(">\n</species>"), 1, "><plexa:logic type=\"INPUT\"/>");
  EXPECT_EQ(convert(roles + kTail, 13 + 256), "");
  EXPECT_EQ(convert(roles + kTail, 14 + 256), "input [\"A\"] ;\n");

  // Sixteen references in a list, but not seventeen.
  std::string sixteen, seventeen;
  for (int i = 0; i < 16; ++i) sixteen += "<speciesReference species=\"s1\"/>\n";
  seventeen = sixteen + "<speciesReference species=\"s2\"/>\n";
  EXPECT_NE(convert(document(reaction(sixteen, ref("s2"), ""))), "");
  EXPECT_EQ(convert(document(reaction(seventeen, ref("s2"), ""))), "");

  // 2048 ids fill the table; one more fails.
  auto many = [](int n) {
    std::string s = "<model id=\"m\">\n<listOfCompartments>\n";
    for (int i = 1; i < n; ++i) s += "<compartment id=\"c" + std::to_string(i) + "\"/>\n";
    return s + "</listOfCompartments>\n</model>\n";
  };
  char out[1024];
  EXPECT_TRUE(sbml_to_reaction_text(out, sizeof out, many(2048).c_str()));
  EXPECT_FALSE(sbml_to_reaction_text(out, sizeof out, many(2049).c_str()));
  // A token of 4096 bytes is read; a longer one is refused.
  auto named = [](std::size_t n) { return "<model id=\"" + std::string(n, 'x') + "\">\n</model>\n"; };
  EXPECT_TRUE(sbml_to_reaction_text(out, sizeof out, named(4096).c_str()));
  EXPECT_FALSE(sbml_to_reaction_text(out, sizeof out, named(4097).c_str()));
  EXPECT_FALSE(sbml_to_reaction_text(out, 0, named(10).c_str()));
}

// A document written by libSBML: attributes in its own order, modifiers as
// modifierSpeciesReference with the SBO term first, kinetic laws.
TEST(SbmlToReaction, DocumentWrittenByLibsbml) {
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
  r->setReversible(false);
  r->createReactant()->setSpecies("atp");
  r->createReactant()->setSpecies("glc");
  r->createProduct()->setSpecies("g6p");
  ModifierSpeciesReference *e = r->createModifier();
  e->setSpecies("hk");
  e->setSBOTerm(460);
  ModifierSpeciesReference *i = r->createModifier();
  i->setSpecies("inh");
  i->setSBOTerm(20);
  KineticLaw *k = r->createKineticLaw();
  std::unique_ptr<ASTNode> math(SBML_parseFormula("hk * glc"));
  k->setMath(math.get());
  std::unique_ptr<char, void (*)(void *)> text(writeSBMLToString(&doc), free);
  ASSERT_NE(text.get(), nullptr);
  EXPECT_EQ(convert(text.get()),
            "\"Hexokinase\" : \"ATP\" + \"Glucose\" -> \"G6P\" ;\n\"Hexokinase\" : \"Inhibitor\" ;\n");
}

// Names are the characters XML reads in their attributes, in UTF-8: written by another program with
// character references, and by libSBML, which escapes what markup needs.
TEST(SbmlToReaction, NamesAsTheCharactersTheyAre) {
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
  r->createModifier()->setSpecies("e");
  std::unique_ptr<char, void (*)(void *)> text(writeSBMLToString(&doc), free);
  ASSERT_NE(text.get(), nullptr);
  EXPECT_EQ(convert(text.get()),
            std::string("\"") + names[2] + "\" : \"" + names[0] + "\" -> \"" + names[1] + "\" ;\n");
}

TEST(SbmlToReaction, CellDesignerAndFormulaBuilderDocuments) {
  EXPECT_EQ(convert(read_fixture("sbml_celldesigner.xml")),
            "\"Kinase\" : \"Substrate\" -> \"Product\" ;\n"
            "\"Kinase\" : \"Product\" -> \"Waste\" ;\n");
  EXPECT_EQ(convert(read_fixture("sbml_formula_implementation.xml")),
            "input [\"A\"] ;\ninput [\"B\"] ;\noutput [\"C\"] ;\n"
            "\"E1\" : \"A\" + \"B\" -> \"C\" ;\n\"E1\" : \"B\" ;\n"
            "\"E2\" : \"C\" -> \"A\" ;\n");
  std::string path = std::string(TEST_DATA_DIR) + "/sbml_celldesigner.xml";
  char out[4096];
  ASSERT_TRUE(sbml_file_to_reaction_text(path.c_str(), out, sizeof out));
  EXPECT_EQ(std::string(out), convert(read_fixture("sbml_celldesigner.xml")));
  EXPECT_FALSE(sbml_file_to_reaction_text("/nonexistent/model.xml", out, sizeof out));
}

// What the conversion gives is a model that the import lays out: the species and reactions of
// the document, with their roles.
TEST(SbmlToReaction, ConvertedDocumentImports) {
  std::string text = convert(read_fixture("sbml_formula_implementation.xml"));
  ASSERT_NE(text, "");
  ImportOutcome out = import_text(text);
  ASSERT_TRUE(out.ok) << out.message;
  CheckedNetwork n = check_native_text(out.text);
  ASSERT_EQ(n.error, "");
  EXPECT_EQ(n.node_named("A")->background, "#7fffbf");
  EXPECT_EQ(n.node_named("C")->background, "#ffb67f");
  int reactions = 0, inhibitions = 0;
  for (const CheckedArc &a : n.arcs) {
    reactions += a.type == 272;
    inhibitions += a.type == 48;
  }
  EXPECT_EQ(reactions, 2);
  EXPECT_EQ(inhibitions, 1);
}

}  // namespace
