/*
 * Tests the text helpers against fixed cases: splitting a line on a separator, comparing two
 * string lists as multisets, reading an integer with saturation, and the elapsed-time clock.
 */
#include "gates/text_utils.h"

#include <gtest/gtest.h>

#include <climits>

#include "gates/elapsed_time.h"

using Items = std::vector<std::string>;

TEST(SplitLine, CutsLikeAStreamLineReader) {
  struct Case {
    std::string text;
    Items items;
  };
  // A trailing separator adds no empty item, so ";" gives one empty item and ";;;;" gives four; an
  // embedded NUL byte stays inside its item.
  const Case cases[] = {
      {"GATE;AND;2;1;", {"GATE", "AND", "2", "1"}},
      {"#;0;1;;", {"#", "0", "1", ""}},
      {"#;0;0;0;0", {"#", "0", "0", "0", "0"}},
      {"a;;b", {"a", "", "b"}},
      {";;;;", {"", "", "", ""}},
      {";", {""}},
      {"", {}},
      {"abc", {"abc"}},
      {std::string("a\0b;c", 5), {std::string("a\0b", 3), "c"}},
  };
  for (const Case &c : cases) EXPECT_EQ(splitLine(c.text, ';'), c.items) << c.text;
}

TEST(SameStrings, ComparesAsMultisetsByBytes) {
  struct Case {
    Items a, b;
    bool same;
  };
  const Case cases[] = {
      {{}, {}, true},
      {{"x"}, {"x", "x"}, false},
      {{"B", "a"}, {"a", "B"}, true},
      {{"a", "a", "b"}, {"a", "b", "b"}, false},
      {{"ab"}, {"a"}, false},
      {{"\xe9t\xe9", "A"}, {"A", "\xe9t\xe9"}, true},
  };
  // Each case is copied, not bound by const reference, because sameStrings sorts both of its
  // arguments in place.
  for (Case c : cases) EXPECT_EQ(sameStrings(c.a, c.b), c.same);
  Items a = {"b", "a"}, b = {"a", "b"};
  sameStrings(a, b);
  EXPECT_EQ(a, (Items{"a", "b"})) << "both lists are sorted in place";
}

// Leading blanks and a sign are read, reading stops at the first non-digit, and out-of-range
// values saturate at INT_MAX or INT_MIN.
TEST(ReadInt, ReadsLikeAtoiWithoutOverflow) {
  EXPECT_EQ(readInt("12"), 12);
  EXPECT_EQ(readInt("  -3x"), -3);
  EXPECT_EQ(readInt("+7"), 7);
  EXPECT_EQ(readInt("abc"), 0);
  EXPECT_EQ(readInt(""), 0);
  EXPECT_EQ(readInt("1\n"), 1);
  EXPECT_EQ(readInt("99999999999999999999"), INT_MAX);
  EXPECT_EQ(readInt("-99999999999999999999"), INT_MIN);
}

TEST(ElapsedSeconds, StartsNearZeroAndGrows) {
  // Only bounds are checked: the first reading is non-negative and under a minute, and a later
  // reading never goes back.
  double first = elapsedSeconds();
  EXPECT_GE(first, 0.0);
  EXPECT_LT(first, 60.0);
  double later = elapsedSeconds();
  EXPECT_GE(later, first);
}
