// The lexer of the documentation viewer's page text: a small tag language with lowercase names,
// unquoted attribute values and a handful of entities.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Keyword ids, shared by tag and attribute names (a name not in the table has id 0).
enum HtmlKeyword {
  kHtmlA = 1,
  kHtmlB,
  kHtmlBgcolor,
  kHtmlBlockquote,
  kHtmlBody,
  kHtmlBr,
  kHtmlCenter,
  kHtmlColor,
  kHtmlFace,
  kHtmlFont,
  kHtmlHead,
  kHtmlHref,
  kHtmlHtml,
  kHtmlI,
  kHtmlImg,
  kHtmlKbd,
  kHtmlLi,
  kHtmlName,
  kHtmlOffset,
  kHtmlOl,
  kHtmlP,
  kHtmlPre,
  kHtmlSize,
  kHtmlSrc,
  kHtmlTable,
  kHtmlTd,
  kHtmlText,
  kHtmlTitle,
  kHtmlTr,
  kHtmlTt,
  kHtmlUl,
  kHtmlKeywordCount = kHtmlUl
};

// Token codes besides the keyword ids (negative for a closing tag). kHtmlPre also stands for a whole
// preformatted block with its text, and 0 for the end of a tag's attributes as well as an unknown name.
constexpr int kTokenEnd = 32;
constexpr int kTokenWord = 33;
constexpr int kTokenValue = 34;
constexpr int kTokenSpace = 35;

// The keyword's id, or 0.
int find_tag(std::string_view name);
// The keyword's name for an id from 1 to kHtmlKeywordCount, else "".
const char *html_keyword_name(int id);

// Preformatted text this long without its closing tag is read on as ordinary text.
constexpr std::size_t kPreformatLimit = 8190;

struct HtmlLexer {
  enum State { kBetween, kAttributes, kValue };
  const char *source = nullptr;
  std::size_t source_length = 0;
  std::size_t cursor = 0;
  State lexer_state = kBetween;

  void start(const char *text, std::size_t length) {
    source = text;
    source_length = length;
    cursor = 0;
    lexer_state = kBetween;
  }
};

// The next token; words, attribute values and preformatted text come in value (emptied otherwise).
// Never reads outside source[0, source_length).
int html_next_token(HtmlLexer &lexer, std::string &value);
