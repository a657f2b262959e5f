// The SBML converter reads a document as XML reads it: what an annotation or notes hold is never the
// model's own lists or references, in whatever namespace; CR LF and a lone CR are one line feed, so
// that a document reads as its twin with line feeds, lines counted the same; and a refusal names the
// line of the construct, by its own name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/message_names.h"
#include "sbml_refusal_cases.h"
#include "simulation/sbml_to_reaction.h"
#include "support/line_ends.h"

namespace sbml_xml_reading_test {

using namespace sbml_cases;
using test_support::with_line_ends;

struct Converted {
  bool ok = false;
  ReactionModelText model;
  std::string refusal;
};

Converted convert(const std::string &sbml) {
  Converted c;
  c.ok = sbml_to_reaction_text(sbml.c_str(), c.model, &c.refusal);
  return c;
}

void expect_same(const Converted &read, const Converted &twin) {
  EXPECT_EQ(read.ok, twin.ok);
  EXPECT_EQ(read.refusal, twin.refusal);
  EXPECT_EQ(read.model.text, twin.model.text);
  EXPECT_EQ(read.model.lines, twin.model.lines);
  EXPECT_EQ(read.model.left_out, twin.model.left_out);
}

// The editor's form with its species s1 and s2 named as given, and the reaction s1 -> s2.
std::string named_pair(const std::string &first, const std::string &second) {
  std::string head = kHead;
  head.replace(head.find("name=\"A\""), 8, "name=\"" + first + "\"");
  head.replace(head.find("name=\"B\""), 8, "name=\"" + second + "\"");
  return head + "<listOfReactions>\n" + reaction(ref("s1"), ref("s2"), "") + "</listOfReactions>\n" + kTail;
}

// A model of species A, P, E and Z whose one reaction A -> P is catalysed by E, the reaction's
// content before its lists given.
std::string a_to_p(const std::string &before_lists = "", const std::string &model_annotation = "",
                   const std::string &reference_content = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" level=\"2\" version=\"4\">\n"
         "<model id=\"m\">\n" +
         model_annotation +
         "<listOfSpecies>\n<species id=\"a\" name=\"A\">\n</species>\n<species id=\"p\" name=\"P\">\n"
         "</species>\n<species id=\"e\" name=\"E\">\n</species>\n</listOfSpecies>\n<listOfReactions>\n"
         "<reaction id=\"r1\" reversible=\"false\">\n" +
         before_lists + "<listOfReactants>\n<speciesReference species=\"a\">" + reference_content +
         "</speciesReference>\n</listOfReactants>\n<listOfProducts>\n<speciesReference species=\"p\"/>\n"
         "</listOfProducts>\n<listOfModifiers>\n<modifierSpeciesReference species=\"e\"/>\n"
         "</listOfModifiers>\n</reaction>\n</listOfReactions>\n</model>\n</sbml>\n";
}

// An annotation of another namespace, with the unprefixed content given.
std::string annotation(const std::string &content) {
  return "<annotation>\n<x:data xmlns:x=\"urn:example\">\n" + content + "</x:data>\n</annotation>\n";
}

const std::string kPFromA =
    "<listOfReactions>\n<reaction id=\"old\">\n<listOfReactants>\n<speciesReference species=\"p\"/>\n"
    "</listOfReactants>\n<listOfProducts>\n<speciesReference species=\"a\"/>\n</listOfProducts>\n"
    "</reaction>\n</listOfReactions>\n";

// The same blank lines as a content of n lines, so that the twin's lines are the file's.
std::string blank_lines_of(const std::string &content) {
  return std::string(static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')), '\n');
}

TEST(SbmlAnnotations, WhatAnAnnotationOrNotesHoldIsNeverTheModels) {
  const struct Case {
    const char *what;
    std::string before_lists, model_annotation, reference_content;
  } cases[] = {
      {"a reaction's annotation holding a list of reactants",
       annotation("<listOfReactants>\n<speciesReference species=\"p\"/>\n</listOfReactants>\n"), "", ""},
      {"a reaction's annotation holding every list, empty ones too",
       annotation(
           "<listOfReactants/>\n<listOfProducts>\n<speciesReference species=\"a\"/>\n</listOfProducts>\n"
           "<listOfModifiers>\n<modifierSpeciesReference species=\"p\"/>\n</listOfModifiers>\n"),
       "", ""},
      {"a reaction's annotation holding the reaction's end", annotation("<reaction>\n</reaction>\n"), "", ""},
      {"a reaction's notes holding a list, without text",
       "<notes>\n<listOfReactants>\n<speciesReference species=\"p\"/>\n</listOfReactants>\n</notes>\n", "",
       ""},
      {"an annotation nested in an annotation", annotation(annotation("<listOfReactants/>\n")), "", ""},
      {"the model's annotation holding a list of reactions", "", annotation(kPFromA), ""},
      {"the model's annotation holding a model and its end", "",
       annotation("<model id=\"old\">\n" + kPFromA + "</model>\n"), ""},
      {"the model's notes holding a list of species, without text", "",
       "<notes>\n<listOfSpecies>\n<species id=\"g\" name=\"G\">\n</species>\n</listOfSpecies>\n</notes>\n",
       ""},
      {"the model's annotation holding a model definition", "",
       annotation("<comp:modelDefinition xmlns:comp=\"urn:comp\" id=\"inner\"/>\n"), ""},
      {"a reference's annotation holding a reference", "", "",
       "\n" + annotation("<speciesReference species=\"p\"/>\n")},
      {"a reference's annotation holding its list's end", "", "",
       "\n" + annotation("<listOfReactants>\n</listOfReactants>\n")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The twin holds blank lines where the annotation stands.
    const std::string twin = a_to_p(blank_lines_of(c.before_lists), blank_lines_of(c.model_annotation),
                                    blank_lines_of(c.reference_content));
    const Converted plain = convert(twin);
    ASSERT_TRUE(plain.ok) << plain.refusal;
    ASSERT_EQ(plain.model.text, "\"E\" : \"A\" -> \"P\" ;\n");
    expect_same(convert(a_to_p(c.before_lists, c.model_annotation, c.reference_content)), plain);
  }
  // What a species or a compartment holds in its annotation ends before it.
  std::string species = a_to_p();
  species.insert(species.find("</species>"), annotation("<species id=\"z\" name=\"Z\">\n</species>\n"));
  std::string compartments = a_to_p();
  compartments.insert(compartments.find("<listOfSpecies>"),
                      "<listOfCompartments>\n<compartment id=\"c\">\n" +
                          annotation("<compartment>\n</compartment>\n") +
                          "</compartment>\n</listOfCompartments>\n");
  for (const std::string &sbml : {species, compartments}) {
    const Converted read = convert(sbml);
    EXPECT_TRUE(read.ok) << read.refusal;
    EXPECT_EQ(read.model.text, "\"E\" : \"A\" -> \"P\" ;\n");
  }
}

// A document with CR LF line ends, or with CRs alone, reads as its twin with line feeds: the same text
// from the same lines, or the same refusal at the same line. Over every refusal the converter makes
// and documents that convert, among them the formula builder's and CellDesigner's.
TEST(SbmlLineEnds, CrLfAndLoneCrReadAsTheTwinWithLineFeeds) {
  std::vector<std::pair<std::string, std::string>> documents = {
      {"the editor's form",
       document(reaction(ref("s1"), ref("s2"), "<listOfModifiers>\n" + ref("s3") + "</listOfModifiers>\n"))},
      {"the formula builder's", fixture("sbml_formula_implementation.xml")},
      {"CellDesigner's", fixture("sbml_celldesigner.xml")},
      {"names of other tools", fixture("sbml_foreign_names.xml")},
      {"a name over two lines", named_pair("two\nlines", "B")},
  };
  for (const Refusal &r : every_refusal())
    if (r.sbml.find('\r') == std::string::npos && r.room == kRoom) documents.emplace_back(r.what, r.sbml);
  for (const auto &[what, sbml] : documents) {
    SCOPED_TRACE(what);
    const Converted twin = convert(sbml);
    for (const char *end : {"\r\n", "\r"}) {
      SCOPED_TRACE(end[1] ? "CR LF" : "CR");
      expect_same(convert(with_line_ends(sbml, end)), twin);
    }
  }
}

// The smaller refusals, each at the line of its construct and in its own words.
TEST(SbmlRefusals, EachNamesItsConstructAtItsLine) {
  // A document type whose subset holds a comment with an apostrophe is read on.
  const std::string plain = document(reaction(ref("s1"), ref("s2"), ""));
  const std::string typed =
      std::string(plain).insert(plain.find("<sbml"), "<!DOCTYPE sbml [\n<!-- the model's own -->\n]>\n");
  const Converted read = convert(typed);
  ASSERT_TRUE(read.ok) << read.refusal;
  EXPECT_EQ(read.model.text, convert(plain).model.text);

  // Species whose names differ but would be one where the labels leave characters out: at the later
  // species' line, both named.
  const std::string pair = named_pair("X\xE2\x98\x83", "X\xE2\x98\x84");
  const Converted refused = convert(pair);
  EXPECT_FALSE(refused.ok);
  EXPECT_TRUE(refused.model.names_merge);
  EXPECT_EQ(
      plain_message(refused.refusal),
      "line " + std::to_string(line_of(pair, "<species id=\"s2\"")) +
          ": species 'X\xE2\x98\x83' and 'X\xE2\x98\x84' would be one: a label holds only Latin-1 and Greek");
  // A construct's refusal is no refusal of names.
  EXPECT_FALSE(convert(every_refusal().front().sbml).model.names_merge);
}

// 1,024 species, each named apart from its id, and their compartment convert: the converter counts
// species, not names.
TEST(SbmlRefusals, NamedSpeciesCountOnceEach) {
  std::string species, reactions;
  for (int i = 0; i < 1024; ++i) {
    const std::string n = std::to_string(i);
    species += "<species id=\"s" + n + "\" name=\"Species " + n + "\" compartment=\"c\">\n</species>\n";
    if (i % 2)
      reactions += "<reaction id=\"r" + n + "\">\n<listOfReactants>\n<speciesReference species=\"s" +
                   std::to_string(i - 1) +
                   "\"/>\n</listOfReactants>\n<listOfProducts>\n"
                   "<speciesReference species=\"s" +
                   n + "\"/>\n</listOfProducts>\n</reaction>\n";
  }
  const Converted read = convert(
      "<sbml>\n<model id=\"m\">\n<listOfCompartments>\n<compartment id=\"c\"/>\n"
      "</listOfCompartments>\n<listOfSpecies>\n" +
      species + "</listOfSpecies>\n<listOfReactions>\n" + reactions +
      "</listOfReactions>\n</model>\n</sbml>\n");
  EXPECT_TRUE(read.ok) << read.refusal;
  EXPECT_EQ(read.model.lines.size(), 512u);
}

}  // namespace sbml_xml_reading_test
