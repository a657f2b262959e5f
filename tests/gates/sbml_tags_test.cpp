// The tags of an SBML text as the extraction's model reader and the gate session take them: as XML
// reads markup, line ends and attribute values, with what annotations and notes hold told apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gates/sbml_reader.h"

namespace sbml_tags_test {

// Each tag as "line:name" with "/" before an end tag's name, "/" after an empty element's, "@" before
// a tag inside an annotation or notes, and its attributes in brackets.
std::string tags_of(const std::string &text) {
  std::string out;
  sbmlTags(text, [&](const SbmlTag &tag) {
    out += std::to_string(tag.line) + ":" + (tag.annotated ? "@" : "") + (tag.end ? "/" : "") + tag.name +
           (tag.empty ? "/" : "");
    for (const auto &[name, value] : tag.attributes) out += "[" + name + "=" + value + "]";
    out += " ";
  });
  return out;
}

TEST(SbmlTags, MarkupIsReadAsXmlReadsIt) {
  const struct Case {
    const char *what;
    std::string text, tags;
  } cases[] = {
      {"attributes over lines, values as XML reads them",
       "<species\n id=\"a\"\n name=\"x&amp;y&#10;z\tw\" other='no'>\n</species>",
       "0:species[id=a][name=x&y\nz w] 3:/species "},
      {"a comment, a processing instruction, a CDATA section and a declaration hold no tag",
       "<!DOCTYPE x [<!-- it's -->]>\n<a><!-- <b> --><?p <c>?><![CDATA[<d>]]></a>", "1:a 1:/a "},
      {"what an annotation or notes hold",
       "<reaction>\n<annotation><x:y><listOfReactants/></x:y></annotation>\n<notes><p/></notes>\n"
       "<listOfReactants/>\n</reaction>",
       "0:reaction 1:annotation 1:@x:y 1:@listOfReactants/ 1:@/x:y 1:/annotation 2:notes 2:@p/ 2:/notes "
       "3:listOfReactants/ 4:/reaction "},
      {"an annotation that is empty holds nothing", "<annotation/>\n<a/>", "0:annotation/ 1:a/ "},
      {"CR LF and lone CR line ends", "<a>\r\n<b\r x=\"1\r\n2\"/>\r</a>", "0:a 1:b/[x=1 2] 4:/a "},
      {"a comment never closed holds the rest", "<a/>\n<!-- <b/>\n<c/>", "0:a/ "},
      {"a tag never ended ends at the next markup", "<a x=\"1\"\n<b/>", "0:a[x=1] 1:b/ "},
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
