// Species named apart as the labels of their nodes tell them apart: a species is its id, and a mark
// keeps the name it marks whole, the mark standing outside any group of the label syntax the name
// leaves open. The oracle is the label itself: the marked name's label is the name's followed by the
// mark's characters.
#include <gtest/gtest.h>

#include <string>

#include "common/label_characters.h"

namespace species_names_test {

// Label text that shows each character of the text as itself.
std::string as_characters(const std::string &text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const LabelCharacter c = label_character(text.c_str() + i);
    out += '\\';
    out.append(text, i, c.length);
    i += c.length;
  }
  return out;
}

TEST(SpeciesNames, AMarkKeepsTheNameWholeAndStandsOutsideItsGroups) {
  const char *const names[] = {"B",    "B\\",        "B\\\\",     "a\\ b\\", "B_{x",   "B_{x_",  "B^{x_{y",
                               "B_",   "B^",         "B\\_",      "K_m",     "x}",     "{x",     "#x",
                               "x[1]", "\xCE\xB1_{", "\xD0\x94x", "B_{x\\",  "B_{x}_", "B_{x}\\"};
  const char *const ids[] = {"BP", "s_2^x", "a\\ b", "x]", "B\\", "\xCE\xB2"};
  for (const char *name : names) {
    for (const char *id : ids) {
      SCOPED_TRACE(std::string(name) + " marked with " + id);
      SpeciesNames species;
      ASSERT_EQ(species.name("first", name), name);
      const std::string marked = species.name(id, name);
      EXPECT_NE(marked, name);
      EXPECT_EQ(label_key(model_name_label_text(marked)),
                label_key(model_name_label_text(name) + as_characters(std::string(" [") + id + "]")));
      // Named as often as asked, the same.
      EXPECT_EQ(species.name(id, name), marked);
    }
  }
}

TEST(SpeciesNames, ASpeciesIsItsId) {
  SpeciesNames species;
  std::string clash = "left from before";
  EXPECT_EQ(species.name("B", "B", &clash), "B");
  EXPECT_EQ(clash, "");
  EXPECT_EQ(species.name("BP", "B"), "B [BP]");
  // Names the label syntax reads alike, and a name the mark gives already.
  EXPECT_EQ(species.name("s3", "B_{}"), "B_{}");
  EXPECT_EQ(species.name("k1", "K_m"), "K_m");
  EXPECT_EQ(species.name("k2", "K_{m}"), "K_{m} [k2]");
  EXPECT_EQ(species.name("X", "B [BP]"), "B [BP] [X]");
  // Names that would be one only through a character no label holds are not marked: the clash says.
  EXPECT_EQ(species.name("d1", "\xD0\x94x"), "\xD0\x94x");
  EXPECT_EQ(species.name("d2", "\xD0\x96x", &clash), "\xD0\x96x");
  EXPECT_EQ(clash, "\xD0\x94x");
  // The same name that loses a character is one name: marked.
  EXPECT_EQ(species.name("d3", "\xD0\x94x", &clash), "\xD0\x94x [d3]");
  EXPECT_EQ(clash, "");
}

// Past the depth of script groups the label makes, braces are characters: names so deep are still
// kept apart, the mark outside every script group.
TEST(SpeciesNames, NamesDeeperThanTheScriptGroupsStayApart) {
  std::string deep = "x";
  for (int i = 0; i < 40; ++i) deep += "_{";
  SpeciesNames species;
  EXPECT_EQ(species.name("a", deep), deep);
  const std::string marked = species.name("b", deep);
  EXPECT_NE(model_name_key(marked), model_name_key(deep));
  const std::string text = model_name_label_text(marked);
  EXPECT_EQ(text.substr(text.size() - 6), " \\[b\\]");
}

// Names whose label ends at a zero byte, which no mark after it changes: the species are told apart
// by nothing, and each later one is named as a clash at once, however many come, never marked for
// ever. Ids that hold one do the same.
TEST(SpeciesNames, NamesNoMarkSetsApartAreClashesNeverMarkedForEver) {
  const std::string nul("X\0", 2);
  SpeciesNames species;
  std::string clash;
  EXPECT_EQ(species.name("a", nul, &clash), nul);
  EXPECT_EQ(clash, "");
  for (const std::string id : {"b", "c", "d"}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(species.name(id, nul, &clash), nul);
    EXPECT_EQ(clash, nul);
  }
  SpeciesNames ids;
  EXPECT_EQ(ids.name(std::string("i\0a", 3), "Y"), "Y");
  EXPECT_EQ(ids.name(std::string("i\0b", 3), "Y"), std::string("Y [i\0b]", 7));
  EXPECT_EQ(ids.name(std::string("i\0c", 3), "Y", &clash), "Y");
  EXPECT_EQ(clash, "Y");
}

}  // namespace species_names_test
