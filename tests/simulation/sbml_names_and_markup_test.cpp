// What the SBML converter takes for a species and for content: a species is its id, so that two
// species whose nodes would have one label stay two; comments, processing instructions and CDATA
// sections hold no content wherever they stand; every line named counts every line feed of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sbml_refusal_cases.h"
#include "simulation/sbml_to_reaction.h"

namespace {

using namespace sbml_cases;

// A model of the given species (id, name; no name when null) and one reaction of the first two,
// catalysed by the third.
std::string model_of(const std::vector<std::pair<const char *, const char *>> &species,
                     const std::string &extra_species = "") {
  std::string sbml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml level=\"2\" version=\"4\">\n<model id=\"m\">\n"
      "<listOfSpecies>\n";
  for (std::size_t i = 0; i < species.size(); ++i) {
    const auto &s = species[i];
    sbml += std::string("<species id=\"") + s.first + "\"" +
            (s.second ? std::string(" name=\"") + s.second + "\"" : "") + ">\n" +
            (i == 1 ? extra_species : "") + "</species>\n";
  }
  return sbml + "</listOfSpecies>\n<listOfReactions>\n<reaction id=\"r\">\n<listOfReactants>\n" +
         "<speciesReference species=\"" + species[0].first + "\"/>\n</listOfReactants>\n<listOfProducts>\n" +
         "<speciesReference species=\"" + species[1].first + "\"/>\n</listOfProducts>\n<listOfModifiers>\n" +
         "<modifierSpeciesReference species=\"" + species[2].first +
         "\"/>\n</listOfModifiers>\n</reaction>\n" + "</listOfReactions>\n</model>\n</sbml>\n";
}

ReactionModelText converted(const std::string &sbml) {
  ReactionModelText model;
  std::string refusal;
  EXPECT_TRUE(sbml_to_reaction_text(sbml.c_str(), model, &refusal)) << refusal;
  return model;
}

std::string refusal_of(const std::string &sbml) {
  ReactionModelText model;
  std::string refusal;
  EXPECT_FALSE(sbml_to_reaction_text(sbml.c_str(), model, &refusal));
  return refusal;
}

}  // namespace

// Species whose nodes would have one label keep their own: the later one is marked with its id.
TEST(SbmlNames, ASpeciesIsItsIdNeverMergedByItsName) {
  const struct Case {
    const char *what;
    std::vector<std::pair<const char *, const char *>> species;
    const char *text;
  } cases[] = {
      {"two ids of one name, as another editor writes them",
       {{"B", nullptr}, {"BP", "B"}, {"E", nullptr}},
       "\"E\" : \"B\" -> \"B [BP]\" ;\n"},
      {"names the label syntax reads alike",
       {{"s1", "a_b"}, {"s2", "a_{b}"}, {"e", "E"}},
       "\"E\" : \"a_b\" -> \"a_{b} [s2]\" ;\n"},
      {"a script written twice, of which the label keeps the last",
       {{"s1", "K_m"}, {"s2", "K_x_m"}, {"e", "E"}},
       "\"E\" : \"K_m\" -> \"K_x_m [s2]\" ;\n"},
      // The id reads as itself in the label: its script marks are characters.
      {"an id with script marks",
       {{"s1", "P"}, {"s_2^x", "P"}, {"e", "E"}},
       "\"E\" : \"P\" -> \"P [s\\_2\\^x]\" ;\n"},
      {"the same name that loses a character",
       {{"s1", "\xD0\x94x"}, {"s2", "\xD0\x94x"}, {"e", "E"}},
       "\"E\" : \"\xD0\x94x\" -> \"\xD0\x94x [s2]\" ;\n"},
      // The mark keeps the name whole: a last backslash stays one, and a group the name leaves open
      // is closed before the mark.
      {"a name ending in a backslash",
       {{"s1", "B\\"}, {"B2", "B\\"}, {"e", "E"}},
       "\"E\" : \"B\\\" -> \"B\\\\ [B2]\" ;\n"},
      {"a name leaving a subscript group open",
       {{"s1", "B_{x"}, {"BP", "B_{x"}, {"e", "E"}},
       "\"E\" : \"B_{x\" -> \"B_{x} [BP]\" ;\n"},
      // A name the mark would give already stands: marked once more.
      {"a name the mark gives already",
       {{"X", "B [BP]"}, {"s1", "B"}, {"BP", "B"}},
       "\"B [BP] [BP]\" : \"B [BP]\" -> \"B\" ;\n"},
      // Names that stay apart are written as they are.
      {"names apart", {{"s1", "a_b"}, {"s2", "a_c"}, {"e", "E"}}, "\"E\" : \"a_b\" -> \"a_c\" ;\n"},
      {"a Greek letter and a Latin one",
       {{"s1", "\xCE\xB1"}, {"s2", "a"}, {"e", "E"}},
       "\"E\" : \"\xCE\xB1\" -> \"a\" ;\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(converted(model_of(c.species)).text, c.text);
  }
  // The species' role statement carries its mark too.
  const std::string roles = model_of({{"B", nullptr}, {"BP", "B"}, {"E", nullptr}},
                                     "<annotation>\n<plexa:logic type=\"OUTPUT\"/>\n</annotation>\n");
  EXPECT_EQ(converted(roles).text, "output [\"B [BP]\"] ;\n\"E\" : \"B\" -> \"B [BP]\" ;\n");
}

// Markup that holds no content, each where it would change what is read if it were read as
// content: the document converts as it does without it.
TEST(SbmlMarkup, CommentsInstructionsAndCdataHoldNoContent) {
  const std::string plain =
      document(reaction(ref("s1"), ref("s2"), "<listOfModifiers>\n" + ref("s3") + "</listOfModifiers>\n"));
  const std::string old_reactions =
      "<listOfReactions><reaction id=\"old\"><listOfReactants><speciesReference species=\"s5\"/>"
      "</listOfReactants><listOfProducts><speciesReference species=\"s1\"/></listOfProducts></reaction>"
      "</listOfReactions>";
  const struct Case {
    const char *what;
    const char *after;  // the markup goes before the first occurrence of this
    std::string markup;
  } cases[] = {
      {"a comment holding an older list of reactions", "<listOfReactions>", "<!-- " + old_reactions + " -->"},
      {"a comment holding a model, before the model", "<model", "<!-- <model id=\"old\"> -->"},
      {"a processing instruction with a '>' before the model", "<model", "<?style href=\"a>b\"?>"},
      {"a document type whose subset holds a model", "<sbml", "<!DOCTYPE sbml [<!ENTITY m \"<model>\">]>"},
      {"a comment holding a species", "</listOfSpecies>",
       "<!-- <species id=\"s9\" name=\"G\"></species> -->"},
      {"a comment in a species holding its end and a role", "</species>",
       "<!-- </species><plexa:logic type=\"INPUT\"/> -->"},
      {"a processing instruction in a species", "</species>", "<?app <plexa:logic type=\"INPUT\"/>?>"},
      {"a comment holding a reference", "</listOfReactants>", "<!-- <speciesReference species=\"s4\"/> -->"},
      {"a comment holding the lists, before them", "<listOfReactants>",
       "<!-- <listOfReactants><speciesReference species=\"s4\"/></listOfReactants> -->"},
      {"a comment holding the reaction's end, after the modifiers", "</reaction>",
       "<!-- </reaction><reaction> -->"},
      {"a comment holding the compartment's end", "</compartment>", "<!-- </compartment><x> -->"},
      {"a comment holding a model definition", "</model>", "<!-- <comp:modelDefinition id=\"x\"/> -->"},
      {"a comment in a list of reactions", "<reaction ", "<!-- <notes/> -->"},
      {"an empty comment and one of dashes", "<listOfReactions>", "<!----><!-- - - - -->"},
      {"a comment in an end tag's place", "</listOfSpecies>", "<!--</listOfSpecies>-->"},
      {"a CDATA section in the notes, holding reactions", "<listOfCompartments>",
       "<notes><p><![CDATA[" + old_reactions + " <!-- ]]></p></notes>"},
      {"a CDATA section in an annotation, holding reactions", "<listOfCompartments>",
       "<annotation><x:p xmlns:x=\"urn:x\"><![CDATA[" + old_reactions + " <!-- ]]></x:p></annotation>"},
  };
  const ReactionModelText expected = converted(plain);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string sbml = plain;
    const std::size_t at = sbml.find(c.after);
    ASSERT_NE(at, std::string::npos);
    sbml.insert(at, c.markup);
    const ReactionModelText model = converted(sbml);
    EXPECT_EQ(model.text, expected.text);
    EXPECT_EQ(model.lines, expected.lines);
    EXPECT_EQ(model.left_out, expected.left_out);
  }
}

// The line named for a construct is the file's own: line feeds inside attribute values, comments,
// processing instructions and CDATA sections before it count.
TEST(SbmlMarkup, EveryLineNamedCountsEveryLineFeed) {
  const std::string unused = "<species id=\"unused\" name=\"U\">\n</species>\n";
  const struct Case {
    const char *what;
    std::string sbml;
  } cases[] = {
      {"line feeds in the model's id", "<sbml>\n<model id=\"m\n\n\n\n\">\n<listOfSpecies>\n" + unused +
                                           "</listOfSpecies>\n</model>\n</sbml>\n"},
      {"line feeds in a list's attribute", "<sbml>\n<model id=\"m\">\n<listOfSpecies note=\"x\n\ny\">\n" +
                                               unused + "</listOfSpecies>\n</model>\n</sbml>\n"},
      {"line feeds in a comment",
       "<sbml>\n<!--\n\n-->\n<model id=\"m\">\n<!-- one\ntwo -->\n<listOfSpecies>\n<!--\n-->" + unused +
           "</listOfSpecies>\n</model>\n</sbml>\n"},
      {"line feeds in a processing instruction",
       "<?xml version=\"1.0\"\n?>\n<sbml>\n<model id=\"m\">\n<listOfSpecies>\n<?x\n\n?>" + unused +
           "</listOfSpecies>\n</model>\n</sbml>\n"},
      {"line feeds in a CDATA section in the notes",
       "<sbml>\n<model id=\"m\">\n<notes><p><![CDATA[a\n\nb]]></p></notes>\n<listOfSpecies>\n" + unused +
           "</listOfSpecies>\n</model>\n</sbml>\n"},
      {"line feeds in a CDATA section",
       "<sbml>\n<model id=\"m\">\n<annotation><x:p xmlns:x=\"urn:x\"><![CDATA[a\n\nb]]></x:p></annotation>\n"
       "<listOfSpecies>\n" +
           unused + "</listOfSpecies>\n</model>\n</sbml>\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refusal_of(c.sbml),
              "line " + std::to_string(line_of(c.sbml, "<species id=\"unused\"")) + ": unused species");
  }
  // A reaction's statement comes from the reaction's own line.
  std::string after_values = document(reaction(ref("s1"), ref("s2"), ""));
  after_values.replace(after_values.find("size=\"1\""), 8, "size=\"1\" note=\"a\n\n\nb\"");
  EXPECT_EQ(converted(after_values).lines, std::vector<int>{line_of(after_values, "<reaction ")});
}

// A document of nothing but "<", one "<" before much text, and runs of "<a<": not well-formed where
// the parser finds it, at once, whatever follows.
TEST(SbmlMarkup, RunsOfOpeningBracketsAreRefusedWhereTheyBegin) {
  std::string runs;
  for (int i = 0; i < 20000; ++i) runs += "<a<";
  const struct Case {
    std::string sbml;
    const char *refusal;
  } cases[] = {
      {std::string(65536, '<'), "line 1: no element name"},
      {"<" + std::string(65536, 'a'), "line 1: unexpected end"},
      {runs + "\n", "line 1: not well-formed"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.sbml.substr(0, 8));
    EXPECT_EQ(refusal_of(c.sbml), c.refusal);
  }
}
