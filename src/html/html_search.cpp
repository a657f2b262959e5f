/*
 * Finds every occurrence of a typed pattern in plain_text and marks the matching Word and Blank
 * blocks for drawing. search cleans the pattern, clears old marks, runs a Horspool scan and maps
 * each hit's text range onto blocks through each Word's text_position, recording the run as a
 * Match. It then makes current the first match at or after first_visible and scrolls to it when
 * off screen. next_match steps cyclically through the matches and moves the is_current flags with
 * it. The mapping relies on plain_text and the words' text_position agreeing.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "html/html_view.h"

using namespace html_page;

namespace {

// Longer patterns find nothing, and search returns 0 for them.
constexpr std::size_t kMaxPattern = 256;

// Leading blanks and tabs skipped, tabs made blanks, trailing blanks removed.
std::string clean_pattern(const char *pattern) {
  // Null becomes an empty pattern, which search treats as no search.
  if (!pattern) return std::string();
  while (*pattern == ' ' || *pattern == '\t') ++pattern;
  std::string out(pattern);
  for (char &c : out)
    if (c == '\t') c = ' ';
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Boyer-Moore-Horspool, case-sensitive, byte by byte; matches do not overlap. The shift is taken from
// the text byte under the pattern's last byte, counting its occurrences before the last position only,
// so that no shift can pass over a match.
template <typename Found>
void find_all(const std::string &text, const std::string &pattern, Found found) {
  const std::size_t m = pattern.size();
  std::array<std::size_t, 256> skip;
  skip.fill(m);
  // For the pattern "abab", the first three bytes give skip['a'] = 1 and skip['b'] = 2, and every
  // other byte shifts by 4.
  for (std::size_t i = 0; i + 1 < m; ++i) skip[static_cast<unsigned char>(pattern[i])] = m - 1 - i;
  std::size_t at = 0;
  while (at + m <= text.size()) {
    if (std::memcmp(text.data() + at, pattern.data(), m) == 0) {
      found(at, at + m);
      // Moving past the whole match keeps matches from overlapping: "aa" in "aaaa" is found at 0
      // and 2.
      at += m;
    } else {
      at += skip[static_cast<unsigned char>(text[at + m - 1])];
    }
  }
}

}  // namespace

void HTML::clear_search_marks() {
  for (auto &b : blocks) {
    b->match_start = b->match_end = 0;
    b->is_current = false;
  }
}

void HTML::set_current_flags(bool on) {
  // An out-of-range current_match, such as -1 before any search, changes nothing.
  if (current_match < 0 || current_match >= match_count()) return;
  for (int i = matches[current_match].first; i <= matches[current_match].last; ++i)
    blocks[i]->is_current = on;
}

int HTML::search(const char *text) {
  const std::string pattern = clean_pattern(text);
  clear_search_marks();
  matches.clear();
  current_match = -1;
  // Marks are already cleared, so an empty or over-long pattern leaves the page unmarked.
  if (pattern.empty() || pattern.size() > kMaxPattern) {
    redraw();
    return 0;
  }

  // The words in plain-text order, walked once alongside the matches.
  std::vector<int> words;
  // Words are collected in block order, and the walk below expects their text_position to increase
  // in that order.
  for (int i = 0; i < block_count(); ++i)
    if (blocks[i]->kind == kBlockWord) words.push_back(i);
  std::size_t next_word = 0;

  find_all(plain_text, pattern, [&](std::size_t start, std::size_t end) {
    const auto word = [&](std::size_t k) -> Word & { return static_cast<Word &>(*blocks[words[k]]); };
    // Words ending at or before the match start are passed; next_word only moves forward because
    // matches arrive in increasing order.
    while (next_word < words.size() &&
           static_cast<std::size_t>(word(next_word).text_position + word(next_word).length()) <= start)
      ++next_word;
    // A match that begins in text between words is not recorded.
    if (next_word == words.size() || static_cast<std::size_t>(word(next_word).text_position) > start)
      return;  // the match starts outside every word
    const int first = words[next_word];
    int last = first;
    // last is the last word starting before the match end; blocks between first and last, such as
    // blanks, are marked too.
    for (std::size_t k = next_word; k < words.size(); ++k) {
      const Word &w = word(k);
      if (static_cast<std::size_t>(w.text_position) >= end) break;
      last = words[k];
    }
    for (int i = first; i <= last; ++i) {
      Block &b = *blocks[i];
      if (b.kind == kBlockWord) {
        const Word &w = static_cast<Word &>(b);
        // A word at text_position 10 of length 5 with a match from 12 to 20 gets match_start 2 and
        // match_end 5; a following 4-byte word at 16 gets 0 to 4.
        const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(start) - w.text_position;
        const std::ptrdiff_t to = static_cast<std::ptrdiff_t>(end) - w.text_position;
        b.match_start = static_cast<int>(std::max<std::ptrdiff_t>(from, 0));
        b.match_end = static_cast<int>(std::min<std::ptrdiff_t>(to, w.length()));
      } else if (b.kind == kBlockBlank) {
        // A blank inside a match is marked as one whole character.
        b.match_start = 0;
        b.match_end = 1;
      }
    }
    matches.push_back({first, last});
  });

  redraw();
  if (matches.empty()) return 0;
  current_match = 0;
  for (int k = 0; k < match_count(); ++k)
    if (matches[k].first >= first_visible) {
      current_match = k;
      break;
    }
  set_current_flags(true);
  const Block &first = *blocks[matches[current_match].first];
  // Scrolls only when the first block's baseline is above the view or below its bottom.
  if (first.y < scroll_y || first.y > scroll_y + h()) show_block(matches[current_match].first);
  return match_count();
}

void HTML::next_match(bool forward) {
  if (matches.empty()) return;
  set_current_flags(false);
  const int n = match_count();
  // Going back adds n - 1, which is -1 modulo n: with 5 matches, back from 0 lands on 4.
  current_match = ((current_match < 0 ? 0 : current_match) + (forward ? 1 : n - 1)) % n;
  set_current_flags(true);
  const int first = matches[current_match].first;
  if (!wholly_visible(*blocks[first])) show_block(first);
  redraw();
}
