/*
 * Tokenizes the documentation page text one token per call, with the state kept in HtmlLexer.
 * Between tags it yields runs of whitespace, words with their entities resolved, and tag ids. A
 * tag followed by whitespace, or a font or body tag, switches the lexer to attribute mode. There
 * it yields attribute ids, a value token after each '=', and 0 at the closing '>', which returns
 * it to reading between tags. Tag and attribute names share one sorted keyword table searched by
 * bisection, and a pre tag is returned together with its whole text.
 */
#include "html/html_lexer.h"

#include <algorithm>
#include <cstring>
#include <iterator>


namespace {

// In byte order, for the bisection; the index plus one is the id.
const char *const keywords[kHtmlKeywordCount] = {
    "a",    "b",    "bgcolor", "blockquote", "body", "br",    "center", "color",  "face", "font", "head",
    "href", "html", "i",       "img",        "kbd",  "li",    "name",   "offset", "ol",   "p",    "pre",
    "size", "src",  "table",   "td",         "text", "title", "tr",     "tt",     "ul"};

struct Entity {
  const char *name;  // with its ';'
  const char *text;  // UTF-8
};
// Names carry their ';', so "lt;" and "le;" never match each other's prefix.
const Entity entities[] = {{"nbsp;", " "},          {"lt;", "<"},           {"gt;", ">"}, {"amp;", "&"},
                           {"le;", "\xE2\x89\xA4"}, {"ge;", "\xE2\x89\xA5"}};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool starts_with(const HtmlLexer &l, std::size_t at, const char *prefix) {
  const std::size_t n = std::strlen(prefix);
  // The length test comes before memcmp so no byte past source_length is read; at must not exceed
  // source_length.
  return l.source_length - at >= n && std::memcmp(l.source + at, prefix, n) == 0;
}

// The known entity whose name follows the '&' at `at`, or null.
const Entity *entity_at(const HtmlLexer &l, std::size_t at) {
  for (const Entity &e : entities)
    if (starts_with(l, at + 1, e.name)) return &e;
  return nullptr;
}

// Outside preformatted text: the text up to and including the next ';' names the entity; an unknown
// one goes with its '&'.
void read_entity(HtmlLexer &l, std::string &out) {
  if (const Entity *e = entity_at(l, l.cursor)) {
    out += e->text;
    l.cursor += 1 + std::strlen(e->name);
    return;
  }
  // An unknown entity produces no text. For "&copy; x", the cursor moves just past the ';', and
  // with no ';' at all the rest of the source is skipped.
  const void *semi = std::memchr(l.source + l.cursor, ';', l.source_length - l.cursor);
  l.cursor =
      semi ? static_cast<std::size_t>(static_cast<const char *>(semi) - l.source) + 1 : l.source_length;
}

int read_word(HtmlLexer &l, std::string &value) {
  while (l.cursor < l.source_length) {
    const char c = l.source[l.cursor];
    // A word ends only at whitespace or '<', so a '>' inside a word stays part of it.
    if (is_space(c) || c == '<') break;
    if (c == '&') {
      read_entity(l, value);
    } else {
      value += c;
      ++l.cursor;
    }
  }
  return kTokenWord;
}

int read_preformatted(HtmlLexer &l, std::string &value) {
  // One line feed right after the opening tag is dropped.
  if (l.cursor < l.source_length && l.source[l.cursor] == '\n') ++l.cursor;
  while (l.cursor < l.source_length) {
    if (starts_with(l, l.cursor, "</pre>")) {
      l.cursor += 6;
      break;
    }
    if (value.size() >= kPreformatLimit) break;
    // Inside preformatted text an unknown entity is copied literally, '&' included, unlike in
    // read_entity.
    const Entity *e = l.source[l.cursor] == '&' ? entity_at(l, l.cursor) : nullptr;
    if (e) {
      value += e->text;
      l.cursor += 1 + std::strlen(e->name);
    } else {
      value += l.source[l.cursor++];
    }
  }
  return kHtmlPre;
}

int read_tag(HtmlLexer &l, std::string &value) {
  ++l.cursor;  // '<'
  bool closing = false;
  if (l.cursor < l.source_length && l.source[l.cursor] == '/') {
    closing = true;
    ++l.cursor;
  }
  const std::size_t start = l.cursor;
  while (l.cursor < l.source_length && !is_space(l.source[l.cursor]) && l.source[l.cursor] != '>') ++l.cursor;
  // An unknown name gives id 0, and a closing tag the negated id: "</b>" returns -2.
  const int id = find_tag(std::string_view(l.source + start, l.cursor - start));
  if (l.cursor >= l.source_length) return closing ? -id : id;
  if (is_space(l.source[l.cursor])) {
    // The cursor stays on the whitespace, which read_attribute skips, so even a closing tag's '>'
    // is consumed in attribute mode.
    l.lexer_state = HtmlLexer::kAttributes;
    return closing ? -id : id;
  }
  // At '>'.
  if (closing) {
    ++l.cursor;
    return -id;
  }
  if (id == kHtmlFont || id == kHtmlBody) {
    // The cursor is left on '>' so the next call returns 0, giving these tags the same
    // attribute-end token as tags with attributes.
    l.lexer_state = HtmlLexer::kAttributes;  // their attribute reading ends on this '>'
    return id;
  }
  ++l.cursor;
  if (id == kHtmlPre) return read_preformatted(l, value);
  return id;
}

int read_attribute(HtmlLexer &l) {
  while (l.cursor < l.source_length && is_space(l.source[l.cursor])) ++l.cursor;
  // At the end of the source the lexer stays in attribute mode and every later call returns
  // kTokenEnd.
  if (l.cursor >= l.source_length) return kTokenEnd;
  if (l.source[l.cursor] == '>') {
    ++l.cursor;
    l.lexer_state = HtmlLexer::kBetween;
    return 0;
  }
  const std::size_t start = l.cursor;
  while (l.cursor < l.source_length) {
    const char c = l.source[l.cursor];
    if (c == '=' || c == '>' || is_space(c)) break;
    ++l.cursor;
  }
  const int id = find_tag(std::string_view(l.source + start, l.cursor - start));
  std::size_t after = l.cursor;
  while (after < l.source_length && is_space(l.source[after])) ++after;
  // Whitespace is allowed before '='. For "size=4 >" the calls give kHtmlSize, then the value "4",
  // then 0.
  if (after < l.source_length && l.source[after] == '=') {
    l.cursor = after + 1;
    l.lexer_state = HtmlLexer::kValue;
  }
  return id;
}

int read_value(HtmlLexer &l, std::string &value) {
  const std::size_t start = l.cursor;
  while (l.cursor < l.source_length && !is_space(l.source[l.cursor]) && l.source[l.cursor] != '>') ++l.cursor;
  value.assign(l.source + start, l.cursor - start);
  l.lexer_state = HtmlLexer::kAttributes;
  return kTokenValue;
}

}  // namespace

int find_tag(std::string_view name) {
  const auto end = std::end(keywords);
  // Bisection only works while the keyword table stays in byte order. An exact match is required,
  // and the id is the index plus one: "br" at index 5 gives 6, kHtmlBr.
  const auto it = std::lower_bound(std::begin(keywords), end, name,
                                   [](const char *k, std::string_view n) { return std::string_view(k) < n; });
  return it != end && name == *it ? static_cast<int>(it - std::begin(keywords)) + 1 : 0;
}

const char *html_keyword_name(int id) { return id >= 1 && id <= kHtmlKeywordCount ? keywords[id - 1] : ""; }

int html_next_token(HtmlLexer &l, std::string &value) {
  // The value is emptied on every call, and a lexer with no source returns kTokenEnd.
  value.clear();
  if (!l.source) return kTokenEnd;
  switch (l.lexer_state) {
    case HtmlLexer::kAttributes:
      return read_attribute(l);
    case HtmlLexer::kValue:
      return read_value(l, value);
    case HtmlLexer::kBetween:
      break;
  }
  if (l.cursor >= l.source_length) return kTokenEnd;
  const char c = l.source[l.cursor];
  if (is_space(c)) {
    while (l.cursor < l.source_length && is_space(l.source[l.cursor])) ++l.cursor;
    return kTokenSpace;
  }
  if (c == '<') return read_tag(l, value);
  if (c == '>') {
    // A stray '>' between tags returns 0.
    ++l.cursor;
    return 0;
  }
  return read_word(l, value);
}
