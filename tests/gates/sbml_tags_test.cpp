// The tags of an SBML text as the extraction's model reader and the gate session take them: as the
// XML parser reads markup, line ends and attribute values, SBML's elements by their local name in any
// of its namespaces, with what annotations and notes hold told apart; and a text the parser refuses,
// refused at its line after the tags before the fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gates/sbml_reader.h"

namespace sbml_tags_test {

// Each tag as "line:name" with "/" before an end tag's name, "/" after an empty element's, "@" before
// a tag inside an annotation or notes, and its attributes in brackets; then the refusal, if any.
std::string tags_of(const std::string &text) {
  std::string out;
  const std::string refusal = sbmlTags(text, [&](const SbmlTag &tag) {
    out += std::to_string(tag.line) + ":" + (tag.annotated ? "@" : "") + (tag.end ? "/" : "") + tag.name +
           (tag.empty ? "/" : "");
    for (const auto &[name, value] : tag.attributes) out += "[" + name + "=" + value + "]";
    out += " ";
  });
  return refusal.empty() ? out : out + "| " + refusal;
}

TEST(SbmlTags, MarkupIsReadAsXmlReadsIt) {
  const struct Case {
    const char *what;
    std::string text, tags;
  } cases[] = {
      {"attributes over lines, in either quotes, values as XML reads them",
       "<species\n id=\"a\"\n name=\"x&amp;y&#10;z\tw\" other='yes'>\n</species>",
       "0:species[id=a][name=x&y\nz w][other=yes] 3:/species "},
      {"a comment, a processing instruction, a CDATA section and a declaration hold no tag",
       "<!DOCTYPE x [<!-- it's -->]>\n<a><!-- <b> --><?p <c>?><![CDATA[<d>]]></a>", "1:a 1:/a "},
      {"what an annotation or notes hold",
       "<reaction>\n<annotation><x:y xmlns:x=\"urn:x\"><listOfReactants/></x:y></annotation>\n"
       "<notes><p/></notes>\n<listOfReactants/>\n</reaction>",
       "0:reaction 1:annotation 1:@{urn:x}y 1:@listOfReactants/ 1:@/{urn:x}y 1:/annotation 2:notes 2:@p/ "
       "2:/notes 3:listOfReactants/ 4:/reaction "},
      {"an annotation that is empty holds nothing", "<r><annotation/>\n<a/></r>",
       "0:r 0:annotation/ 1:a/ 1:/r "},
      {"SBML's elements in its namespace, whatever the prefix; CellDesigner's by its own",
       "<s:sbml xmlns:s=\"http://www.sbml.org/sbml/level2/version4\" "
       "xmlns:cd=\"http://www.sbml.org/2001/ns/celldesigner\">\n<s:species id=\"a\"/>\n"
       "<cd:modification type=\"CATALYSIS\"/>\n</s:sbml>",
       "0:sbml 1:species/[id=a] 2:celldesigner:modification/[type=CATALYSIS] 3:/sbml "},
      {"CR LF and lone CR line ends", "<a>\r\n<b\r x=\"1\r\n2\"/>\r</a>", "0:a 1:b/[x=1 2] 4:/a "},
      {"a comment never closed", "<a>\n<!-- <b/>\n<c/>", "0:a | line 2: unclosed comment"},
      {"a tag never ended", "<r>\n<a x=\"1\"\n<b/>\n</r>", "0:r | line 3: not well-formed"},
      {"a NUL byte", std::string("<r>\n<a/>\n<b x=\"") + '\0' + "\"/>\n</r>", "0:r 1:a/ | line 3: NUL byte"},
      {"a model definition, as the converter refuses it",
       "<sbml>\n<model/>\n<comp:listOfModelDefinitions xmlns:comp=\"urn:comp\">\n"
       "<comp:modelDefinition id=\"d\"/>\n</comp:listOfModelDefinitions>\n</sbml>",
       "0:sbml 1:model/ 2:{urn:comp}listOfModelDefinitions | line 4: model definition"},
      {"one in an annotation holds no model", "<r><annotation><modelDefinition/></annotation></r>",
       "0:r 0:annotation 0:@modelDefinition/ 0:/annotation 0:/r "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tags_of(c.text), c.tags);
  }
  // The lines, as a stream's line reader gives them.
  std::vector<std::string> lines;
  sbmlTags(
      "<a>\r\n<b/>\r\rend", [](const SbmlTag &) {}, &lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"<a>", "<b/>", "", "end"}));
  sbmlTags(
      "<a>\n", [](const SbmlTag &) {}, &lines);
  EXPECT_EQ(lines, std::vector<std::string>{"<a>"});
}

}  // namespace sbml_tags_test
