// Search in documentation pages, laid out with the made-up font of html_test_support.h (no display).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "html/html_view.h"
#include "html_test_support.h"
#include "widgets/timers.h"

using namespace html_page;

namespace {

class HtmlSearch : public testing::Test {
 protected:
  void SetUp() override { set_manual_clock(true); }
  void TearDown() override {
    html.reset();
    set_manual_clock(false);
  }
  HTML &load(const std::string &text, int width = 400, int height = 300) {
    html = std::make_unique<HTML>(0, 0, width, height);
    html->set_measure(&measure);
    html->set_text(text.c_str());
    return *html;
  }
  int index_of_word(const std::string &text, int nth = 0) const {
    for (int i = 0; i < html->block_count(); ++i) {
      const Block &b = *html->blocks[i];
      if (b.kind == kBlockWord && static_cast<const Word &>(b).text == text && nth-- == 0) return i;
    }
    ADD_FAILURE() << "no word " << text;
    return -1;
  }
  // Each marked block as "text[start,end)" with a star for the current match.
  std::vector<std::string> marks() const {
    std::vector<std::string> out;
    for (auto &b : html->blocks) {
      if (!b->has_match()) continue;
      std::string s = b->kind == kBlockWord ? static_cast<const Word &>(*b).text : "_";
      s += "[" + std::to_string(b->match_start) + "," + std::to_string(b->match_end) + ")";
      if (b->is_current) s += "*";
      out.push_back(s);
    }
    return out;
  }

  FixedMeasure measure;
  std::unique_ptr<HTML> html;
};

using Marks = std::vector<std::string>;

TEST_F(HtmlSearch, FindsEveryMatchAndHighlightsIt) {
  load(
      "<br>The enzyme binds. <b>Enzyme</b> kinetics: enzyme&nbsp;kinetics, coenzymes and one enzyme "
      "kinetics.",
      1000);
  EXPECT_EQ(html->search("enzyme"), 4);  // case-sensitive, inside words too
  EXPECT_EQ(marks(), (Marks{"enzyme[0,6)*", "enzyme kinetics,[0,6)", "coenzymes[2,8)", "enzyme[0,6)"}));
  // Across words: both words and the blank between them; a non-breaking space is inside one word.
  EXPECT_EQ(html->search("enzyme kinetics"), 2);
  EXPECT_EQ(marks(), (Marks{"enzyme kinetics,[0,15)*", "enzyme[0,6)", "_[0,1)", "kinetics.[0,8)"}));
  EXPECT_EQ(html->matches[1].first, index_of_word("enzyme", 1));
  EXPECT_EQ(html->matches[1].last, index_of_word("kinetics."));
  // A second search replaces the first one's marks.
  EXPECT_EQ(html->search("binds"), 1);
  EXPECT_EQ(marks(), (Marks{"binds.[0,5)*"}));
}

TEST_F(HtmlSearch, PatternsAreCleanedAndBounded) {
  load("<br>alpha beta gamma " + std::string(256, 'x') + " end");
  const struct {
    std::string pattern;
    int expected;
  } cases[] = {
      {"beta", 1},
      {"  \tbeta \t ", 1},  // leading blanks and tabs skipped, trailing ones removed
      {"alpha\tbeta", 1},   // a tab is a blank
      {"", 0},
      {" \t ", 0},
      {"Beta", 0},
      {"delta", 0},
      {std::string(256, 'x'), 1},
      {std::string(257, 'x'), 0},  // longer than the search takes
  };
  for (const auto &c : cases)
    EXPECT_EQ(html->search(c.pattern.c_str()), c.expected) << "'" << c.pattern << "'";
  EXPECT_EQ(html->search(nullptr), 0);
}

TEST_F(HtmlSearch, NoMatchClearsEverything) {
  load("<br>alpha beta alpha");
  ASSERT_EQ(html->search("alpha"), 2);
  EXPECT_EQ(html->search("omega"), 0);
  EXPECT_EQ(html->current_match, -1);
  EXPECT_EQ(html->match_count(), 0);
  EXPECT_TRUE(marks().empty());
  EXPECT_FALSE(html->flashing);
  html->next_match(true);  // nothing to move to
  EXPECT_EQ(html->current_match, -1);
}

TEST_F(HtmlSearch, RepeatedLettersNeverHideAMatch) {
  // Each case: a page of one word and the matches expected in it (they do not overlap).
  const struct {
    const char *word;
    const char *pattern;
    int expected;
  } cases[] = {
      {"baa", "aa", 1},      {"baaa", "aaa", 1},   {"aaaa", "aa", 2},     {"zxbab", "bab", 1},
      {"ababab", "abab", 1}, {"abcabd", "abd", 1}, {"xyxyxz", "xyxz", 1}, {"a", "aa", 0},
  };
  for (const auto &c : cases) {
    load(std::string("<br>") + c.word);
    EXPECT_EQ(html->search(c.pattern), c.expected) << c.pattern << " in " << c.word;
  }
  // Against a plain scan on random words over a small alphabet.
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    std::string text = "<br>";
    for (int i = 0; i < 30; ++i) text += static_cast<char>(i % 7 == 6 ? ' ' : 'a' + rng() % 3);
    std::string pattern;
    for (int i = 1 + rng() % 4; i > 0; --i) pattern += static_cast<char>('a' + rng() % 3);
    load(text);
    int expected = 0;
    const std::string &plain = html->plain_text;
    for (std::size_t at = plain.find(pattern); at != std::string::npos;
         at = plain.find(pattern, at + pattern.size()))
      ++expected;
    EXPECT_EQ(html->search(pattern.c_str()), expected) << pattern << " in " << plain;
  }
}

TEST_F(HtmlSearch, MatchesStartingOutsideWordsAreNotCounted) {
  load("<br>word <pre>word in pre</pre> word");
  EXPECT_EQ(html->search("word"), 2);
  EXPECT_EQ(html->search("in pre"), 0);
}

TEST_F(HtmlSearch, CurrentMatchIsTheFirstVisibleAndNextMatchCycles) {
  std::string text = "<br>";
  for (int i = 0; i < 60; ++i)
    text += (i % 20 == 5 ? "target line " : "plain line ") + std::to_string(i) + "<br>";
  load(text);  // lines 20 apart, matches on lines 5, 25 and 45
  const int first = index_of_word("target", 0), second = index_of_word("target", 1),
            third = index_of_word("target", 2);
  // Nothing drawn yet: the first match; it is on screen, so no scroll.
  EXPECT_EQ(html->search("target"), 3);
  EXPECT_EQ(html->current_match, 0);
  EXPECT_EQ(html->scroll_y, 0);
  EXPECT_FALSE(html->flashing);

  // From a later first visible block: the first match at or after it, scrolled to 40 above its baseline.
  html->first_visible = first + 1;
  EXPECT_EQ(html->search("target"), 3);
  EXPECT_EQ(html->current_match, 1);
  EXPECT_TRUE(html->blocks[second]->is_current);
  EXPECT_FALSE(html->blocks[first]->is_current);
  EXPECT_EQ(html->scroll_y, html->blocks[second]->y - 40);
  EXPECT_TRUE(html->flashing);
  advance_clock(0.6);
  EXPECT_FALSE(html->flashing);

  html->next_match(true);
  EXPECT_EQ(html->current_match, 2);
  EXPECT_TRUE(html->blocks[third]->is_current);
  EXPECT_FALSE(html->blocks[second]->is_current);
  EXPECT_EQ(html->scroll_y, html->blocks[third]->y - 40);
  html->next_match(true);  // around to the first
  EXPECT_EQ(html->current_match, 0);
  EXPECT_EQ(html->scroll_y, html->blocks[first]->y - 40);
  html->next_match(false);
  EXPECT_EQ(html->current_match, 2);

  // Past every match: the first one.
  html->first_visible = third + 1;
  EXPECT_EQ(html->search("target"), 3);
  EXPECT_EQ(html->current_match, 0);
}

TEST_F(HtmlSearch, ScrollToAndScrollToAnchor) {
  std::string text = "<br>";
  for (int i = 0; i < 60; ++i) text += "line " + std::to_string(i) + (i == 50 ? " mark" : "") + "<br>";
  load(text);
  const int bottom = html->page_height - html->h();
  ASSERT_GT(bottom, 0);
  const struct {
    int to;
    int expected;
  } cases[] = {{100, 100}, {-5, 0}, {bottom + 500, bottom}};
  for (const auto &c : cases) {
    html->scroll_to(c.to);
    EXPECT_EQ(html->scroll_y, c.expected) << c.to;
    EXPECT_TRUE(html->flashing);
    html->clear_flash();
    EXPECT_FALSE(html->flashing);
  }
  html->scroll_to(0);
  ASSERT_EQ(html->search("mark"), 1);  // scrolls to it
  const int mark = html->matches[0].first;
  html->scroll_to(0);
  html->scroll_to_anchor();
  EXPECT_EQ(html->scroll_y, std::min(html->blocks[mark]->y - 40, bottom));
  // A page no higher than the widget does not scroll.
  load("<br>short page");
  html->scroll_to(50);
  EXPECT_EQ(html->scroll_y, 0);
  EXPECT_FALSE(html->flashing);
}

}  // namespace
