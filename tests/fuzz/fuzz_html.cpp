// The documentation viewer's lexer, parser, layout and search on arbitrary pages, with metrics of a
// made-up font so that no display is needed. The page is read from a buffer of exactly its size, so
// that a read past its end is caught. Bytes after the first NUL are a search pattern.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "html/html_measure.h"
#include "html/html_view.h"
#include "widgets/timers.h"

using namespace html_page;

namespace {

class FuzzMeasure : public HtmlMeasure {
 public:
  void set_font(int font, int size) override {
    size_ = size;
    font_ = font;
  }
  int width(const char *text, int n) override {
    int w = 0;
    for (int i = 0; i < n; ++i) w += (static_cast<unsigned char>(text[i]) % 5 + size_) / 2 + (font_ & 1);
    return w;
  }
  int height() override { return size_ + size_ / 4 + 1; }
  int descent() override { return size_ / 4; }

 private:
  int size_ = 16;
  int font_ = 8;
};

[[noreturn]] void fail(const char *what, const std::string &page) {
  std::fprintf(stderr, "fuzz_html: %s\n--- page:\n%s\n", what, page.c_str());
  if (const char *dump = std::getenv("FUZZ_HTML_DUMP")) {
    if (std::FILE *f = std::fopen(dump, "wb")) {
      std::fwrite(page.data(), 1, page.size(), f);
      std::fclose(f);
    }
  }
  std::abort();
}

void check_lexer(const std::string &page) {
  const std::vector<char> exact(page.begin(), page.end());
  HtmlLexer lexer;
  lexer.start(exact.data(), exact.size());
  std::string value;
  // Every token but the end uses up text or changes the lexer's state; a state change never repeats
  // without text used, so the tokens are bounded by a few per byte.
  const std::size_t bound = 4 * exact.size() + 8;
  for (std::size_t n = 0;; ++n) {
    if (n > bound) fail("the lexer does not reach the end", page);
    const int t = html_next_token(lexer, value);
    if (lexer.cursor > exact.size()) fail("the lexer went past the text", page);
    if (t == kTokenEnd) break;
    if (t < -kHtmlKeywordCount || t > kTokenSpace) fail("token out of range", page);
  }
}

// Where each placed block is, to compare two layouts.
std::vector<int> positions(const HTML &html) {
  std::vector<int> out;
  for (const auto &b : html.blocks) {
    out.push_back(b->x);
    out.push_back(b->y);
  }
  out.push_back(html.page_height);
  return out;
}

void check_page(const HTML &html, const std::string &page) {
  const int count = html.block_count();
  for (const auto &b : html.blocks) {
    if (b->link_name) fail("an anchor name outlives the parse", page);
    if (b->target < -1 || b->target >= count) fail("link target out of range", page);
    if (b->target >= 0 && !b->is_link) fail("a target on a block that is no link", page);
    if (b->kind == kBlockWord || b->kind == kBlockPreformat) {
      const Word &w = static_cast<const Word &>(*b);
      if (w.text_position < 0 ||
          static_cast<std::size_t>(w.text_position) + w.text.size() > html.plain_text.size() ||
          html.plain_text.compare(w.text_position, w.text.size(), w.text) != 0)
        fail("a word is not where the plain text says", page);
    }
  }
}

std::string clean(std::string p) {
  p.erase(0, std::min(p.find_first_not_of(" \t"), p.size()));
  std::replace(p.begin(), p.end(), '\t', ' ');
  while (!p.empty() && p.back() == ' ') p.pop_back();
  return p;
}

// Non-overlapping occurrences, leftmost first, that start inside a word.
int expected_matches(const HTML &html, const std::string &pattern) {
  if (pattern.empty() || pattern.size() > 256) return 0;
  const std::string &plain = html.plain_text;
  int n = 0;
  for (std::size_t at = plain.find(pattern); at != std::string::npos;
       at = plain.find(pattern, at + pattern.size())) {
    for (const auto &b : html.blocks) {
      if (b->kind != kBlockWord) continue;
      const Word &w = static_cast<const Word &>(*b);
      if (at >= static_cast<std::size_t>(w.text_position) && at < w.text_position + w.text.size()) {
        ++n;
        break;
      }
    }
  }
  return n;
}

void check_search(HTML &html, const std::string &raw, const std::string &page) {
  const int found = html.search(raw.c_str());
  if (found != expected_matches(html, clean(raw))) fail("search count differs from a plain scan", page);
  if (found != html.match_count()) fail("search answer differs from its match list", page);
  for (const auto &b : html.blocks) {
    if (!b->has_match()) continue;
    const int length = b->kind == kBlockWord ? static_cast<const Word &>(*b).length() : 1;
    if (b->match_start < 0 || b->match_end > length || b->match_start > b->match_end)
      fail("match range outside its block", page);
  }
  for (int step = 0; step < 3 && found; ++step) {
    html.next_match(step != 1);
    if (html.current_match < 0 || html.current_match >= found) fail("current match out of range", page);
    if (html.scroll_y < 0) fail("scrolled above the page", page);
  }
  html.scroll_to_anchor();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const bool ready = [] {
    set_manual_clock(true);  // no real timers in a run without an event loop
    return true;
  }();
  (void)ready;
  const std::string input(reinterpret_cast<const char *>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string page = input.substr(0, nul);
  std::string pattern = nul == std::string::npos ? "e" : input.substr(nul + 1, 300);
  pattern.resize(std::min(pattern.find('\0'), pattern.size()));

  check_lexer(page);

  static FuzzMeasure measure;
  HTML html(0, 0, 850, 950);
  html.set_measure(&measure);
  {
    const std::vector<char> exact(page.begin(), page.end());
    html.set_text(exact.data(), exact.size());
  }
  check_page(html, page);
  const std::vector<int> wide = positions(html);
  const std::string wide_text = html.plain_text;
  for (int width : {40, 300, 850}) {
    html.size(width, 950);
    html.relayout();
    check_page(html, page);
  }
  if (positions(html) != wide || html.plain_text != wide_text)
    fail("a layout depends on the one before", page);

  check_search(html, pattern, page);
  html.scroll_to(html.page_height / 2);
  advance_clock(1);
  return 0;
}
