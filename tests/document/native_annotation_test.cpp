// The network element an SBML document carries in its annotation, found as the SBML writer lays it
// out, never inside a comment, a processing instruction or a CDATA section.
#include <gtest/gtest.h>

#include <string>

#include "document/native_xml.h"
#include "document/network.h"
#include "label_support.h"
#include "native_corpus.h"

using namespace format_test;
using label_test::StatusLog;

namespace {

int line_of(const std::string &text, std::size_t at) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

}  // namespace

TEST(NativeAnnotation, TheElementIsTheWritersNeverOneThatHoldsNoContent) {
  StatusLog messages;
  auto net = corpus().front().build();
  lay_out(*net);
  const std::string sbml = sbml_text(*net);
  std::string element;
  int line = 0;
  ASSERT_TRUE(find_network_element(sbml, element, line));
  const std::size_t at = sbml.find("\n<plexa:network") + 1;
  EXPECT_EQ(line, line_of(sbml, at));
  EXPECT_EQ(element.rfind("<plexa:network", 0), 0u);
  EXPECT_EQ(element.substr(element.size() - 16), "</plexa:network>");
  EXPECT_EQ(native_xml(*load_xml(element.c_str())), native_xml(*net));

  // An older network before it, held where XML reads no content: the writer's is found all the same.
  const std::string older =
      "\n<plexa:network nb_nodes=\"0\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">\n"
      "</plexa:network>\n";
  for (const auto &[open, close] :
       {std::pair<std::string, std::string>{"<!--", "-->"}, {"<?old", "?>"}, {"<![CDATA[", "]]>"}}) {
    SCOPED_TRACE(open);
    std::string document = sbml;
    document.insert(at, open + older + close + "\n");
    std::string found;
    int found_line = 0;
    ASSERT_TRUE(find_network_element(document, found, found_line));
    EXPECT_EQ(found, element);
    EXPECT_EQ(found_line, line + 4);
    // Never closed: the rest of the document is in it.
    document = sbml;
    document.insert(at, open + older);
    EXPECT_FALSE(find_network_element(document, found, found_line));
  }
  // None at all, and one that is no annotation's: the whole document.
  EXPECT_FALSE(find_network_element("<sbml>\n<model/>\n</sbml>\n", element, line));
  EXPECT_FALSE(find_network_element(element + "\n", element, line));
}
