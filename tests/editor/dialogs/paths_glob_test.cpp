#include <gtest/gtest.h>

#include <string>

#include "editor/dialogs/paths.h"

namespace {

struct GlobCase {
  const char *pattern;
  const char *name;
  bool match;
};

TEST(PathsGlob, TableOfPatternsAndNames) {
  const GlobCase cases[] = {
      {"*", "", true},
      {"*", "anything at all.net", true},
      {"", "", true},
      {"", "a", false},
      {"*.net", "a.net", true},
      {"*.net", "my model.v2.net", true},
      {"*.net", "a.net.bak", false},
      {"*.net", ".net", true},
      {"*.NET", "a.net", false},  // case matters
      {"*.*", "a.b", true},
      {"*.*", ".x", true},
      {"*.*", "noext", false},
      {"?", "a", true},
      {"?", "", false},
      {"??", "a", false},
      {"a?c", "a c", true},
      {"a*b", "ab", true},
      {"a*b", "a  b", true},
      {"a*b", "a b c", false},
      {"* *", "my file", true},
      {"* *", "myfile", false},
      {"*.[nx]*", "a.net", true},
      {"*.[nx]*", "a.xml", true},
      {"*.[nx]*", "a.ssa", false},
      {"[ab]?", "ax", true},
      {"[ab]?", "bz", true},
      {"[ab]?", "cx", false},
      {"[ab]?", "a", false},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[a-]", "-", true},
      {"[]x", "x", false},  // an empty class matches nothing
      {"[x", "[x", true},   // no closing bracket: an ordinary character
      {"a[", "a[", true},
      {"[\x01-\x7f]", "\xe9", false},  // bytes compare signed: 0xE9 is below 0x01
      {"[\xe0-\x7f]", "\xe9", true},
      {"*\n*", "two\nlines", true},
      // A star that is not the last character wants a character after the run it takes.
      {"a**", "a", false},
      {"a**", "ab", true},
      {"**", "", false},
      {"**", "x", true},
      {"*x**", "ax", false},
      {"*x**", "axb", true},
      {"*?*", "", false},
      {"a*", "a", true},
      {"*a*a*b", "aab", true},
      {"*a*a*b", "aba", false},
      {"*ab*ab", "abab", true},
      {"*ab*ab", "aab", false},
      {"*[ab]*b", "xab", true},
      {"?*?", "ab", true},
      {"?*?", "a", false},
  };
  for (const GlobCase &c : cases)
    EXPECT_EQ(glob_match(c.pattern, c.name), c.match)
        << "pattern '" << c.pattern << "' name '" << c.name << "'";
}

// Star after star over a long name that almost matches: a matcher that tries every way of sharing the
// name among the stars would not come back in any time a test can wait, one that goes along the name
// does in a moment.
TEST(PathsGlob, ManyStarsOverALongNameGoAlongTheNameOnce) {
  std::string stars;
  for (int i = 0; i < 12; ++i) stars += "*a";
  const std::string name(200000, 'a');
  EXPECT_FALSE(glob_match((stars + "*b").c_str(), name.c_str()));
  EXPECT_TRUE(glob_match((stars + "*a").c_str(), name.c_str()));
  EXPECT_TRUE(glob_match((stars + "*b").c_str(), (name + "b").c_str()));
  EXPECT_FALSE(match_pattern_list(("x " + stars + "*b").c_str(), name.c_str()));
}

TEST(PathsGlob, PatternLists) {
  const GlobCase cases[] = {
      {"*.html *.htm", "a.htm", true},
      {"*.html *.htm", "a.html", true},
      {"*.html *.htm", "a.txt", false},
      {"*.net *.xml *.kvt *.ssa", "model.kvt", true},
      {"*.net *.xml *.kvt *.ssa", "model.svg", false},
      {"*.net   *.xml", "b.xml", true},  // a run of blanks is one separator
      {"  *.net ", "c.net", true},
      {"*.gif *.jpg *.png", "photo of cell.png", true},
      {"", "", true},
      {"", "a", false},
  };
  for (const GlobCase &c : cases)
    EXPECT_EQ(match_pattern_list(c.pattern, c.name), c.match)
        << "list '" << c.pattern << "' name '" << c.name << "'";
}

}  // namespace
