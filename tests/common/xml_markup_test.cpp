// Markup and line ends read as XML reads them, for every reader of XML in the program.
#include "common/xml_markup.h"

#include <gtest/gtest.h>

#include <string>

namespace xml_markup_test {

TEST(XmlLineFeeds, EveryCrLfPairAndEveryLoneCrIsOneLineFeed) {
  const struct Case {
    std::string text, read;
  } cases[] = {
      {"", ""},
      {"a\nb\n", "a\nb\n"},
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb\r", "a\nb\n"},
      {"\r\r\n\n\r", "\n\n\n\n"},
      {"\n\r", "\n\n"},
      {"<x a=\"1\r\n2\"/>\r", "<x a=\"1\n2\"/>\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    std::string storage;
    EXPECT_EQ(xml_line_feeds(c.text, storage), c.read);
  }
  // Text without a CR is read where it stands.
  const std::string plain = "<a>\n</a>\n";
  std::string storage;
  EXPECT_EQ(xml_line_feeds(plain, storage).data(), plain.data());
}

TEST(XmlMarkup, ADeclarationEndsOutsideTheCommentsOfItsSubset) {
  const struct Case {
    const char *what;
    std::string declaration;  // followed by "<a/>"
  } cases[] = {
      {"an apostrophe in a comment", "<!DOCTYPE sbml [<!-- the model's own -->]>"},
      {"a bracket and a quote in a comment", "<!DOCTYPE sbml [<!-- ] \" > -->\n<!ENTITY x \"y\">]>"},
      {"a quote in a processing instruction", "<!DOCTYPE sbml [<?app don't?>]>"},
      {"a quote in an entity's value", "<!DOCTYPE sbml [<!ENTITY x \"it's\">]>"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = c.declaration + "<a/>";
    const char *end = text.data() + text.size();
    ASSERT_EQ(xml_markup_at(text.data(), end), XmlMarkup::declaration);
    EXPECT_EQ(xml_markup_end(text.data(), end, XmlMarkup::declaration), text.data() + c.declaration.size());
  }
  // A comment of the subset never closed leaves the declaration unclosed, and so does markup after it.
  for (const std::string open : {"<!DOCTYPE sbml [<!-- ]> <a/>", "<!x\n</model>"}) {
    SCOPED_TRACE(open);
    EXPECT_EQ(xml_markup_end(open.data(), open.data() + open.size(), XmlMarkup::declaration), nullptr);
  }
}

TEST(XmlAttributeText, BlanksAreSpacesAndReferencesTheirCharacters) {
  EXPECT_EQ(xml_attribute_text("a\tb\nc"), "a b c");
  EXPECT_EQ(xml_attribute_text("a&#10;b&amp;&lt;&#x3B1;"), "a\nb&<\xce\xb1");
}

}  // namespace xml_markup_test
