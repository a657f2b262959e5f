#include "html/html_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace {

// The tokens of a text in a readable form: "<b>", "</b>", "@href" (attribute), "=value", "w:word",
// "_" (white space), "pre:text", "0", ending with "$".
std::vector<std::string> tokens(const std::string &text) {
  HtmlLexer lexer;
  lexer.start(text.data(), text.size());
  std::vector<std::string> out;
  std::string value;
  for (int guard = 0; guard < 10000; ++guard) {
    const int t = html_next_token(lexer, value);
    EXPECT_LE(lexer.cursor, text.size());
    if (t == kTokenEnd) {
      out.push_back("$");
      return out;
    }
    if (t == kTokenWord) {
      out.push_back("w:" + value);
    } else if (t == kTokenSpace) {
      out.push_back("_");
    } else if (t == kTokenValue) {
      out.push_back("=" + value);
    } else if (t == kHtmlPre && !value.empty()) {
      out.push_back("pre:" + value);
    } else if (t == 0) {
      out.push_back("0");
    } else if (t < 0) {
      out.push_back(std::string("</") + html_keyword_name(-t) + ">");
    } else {
      out.push_back(std::string("<") + html_keyword_name(t) + ">");
    }
  }
  ADD_FAILURE() << "the lexer does not reach the end of: " << text;
  return out;
}

using Tokens = std::vector<std::string>;

TEST(HtmlLexer, KeywordTableFindsEveryNameAndNothingElse) {
  const char *names[] = {"a",     "b",    "bgcolor", "blockquote", "body", "br",  "center", "color",
                         "face",  "font", "head",    "href",       "html", "i",   "img",    "kbd",
                         "li",    "name", "offset",  "ol",         "p",    "pre", "size",   "src",
                         "table", "td",   "text",    "title",      "tr",   "tt",  "ul"};
  for (int id = 1; id <= kHtmlKeywordCount; ++id) {
    EXPECT_EQ(find_tag(names[id - 1]), id) << names[id - 1];
    EXPECT_STREQ(html_keyword_name(id), names[id - 1]);
  }
  for (const char *unknown : {"", "A", "B", "Body", "aa", "bo", "span", "zz", "\xff", "ul "})
    EXPECT_EQ(find_tag(unknown), 0) << unknown;
}

TEST(HtmlLexer, TokensOfTags) {
  const struct {
    const char *text;
    Tokens expected;
  } cases[] = {
      {"<b>x</b>", {"<b>", "w:x", "</b>", "$"}},
      {"<a href=#top>up</a>", {"<a>", "<href>", "=#top", "0", "w:up", "</a>", "$"}},
      // White space before '=' goes with it; quotes are ordinary characters.
      {"<img src =\"x.png\" offset=4>", {"<img>", "<src>", "=\"x.png\"", "<offset>", "=4", "0", "$"}},
      {"<img src=C:\\Windows\\Temp\\swap.png>", {"<img>", "<src>", "=C:\\Windows\\Temp\\swap.png", "0", "$"}},
      // font and body end their attributes with 0 even without any.
      {"<font>x</font>", {"<font>", "0", "w:x", "</font>", "$"}},
      {"<body>", {"<body>", "0", "$"}},
      {"<font size=2 color=#ff0000>", {"<font>", "<size>", "=2", "<color>", "=#ff0000", "0", "$"}},
      // Unknown tags and attributes have id 0; an attribute without '=' has no value.
      {"<span class=x>y", {"0", "0", "=x", "0", "w:y", "$"}},
      {"<table border>", {"<table>", "0", "0", "$"}},
      {"<br><p></p>", {"<br>", "<p>", "</p>", "$"}},
      // Cut short: the tag's name, then the end.
      {"x<b", {"w:x", "<b>", "$"}},
      {"<a href", {"<a>", "<href>", "$"}},
      {"<a href=#x", {"<a>", "<href>", "=#x", "$"}},
      {"</", {"0", "$"}},
      {"<", {"0", "$"}},
      // A stray '>' between tokens is 0; inside a word it is a character.
      {"a > b>c", {"w:a", "_", "0", "_", "w:b>c", "$"}},
  };
  for (const auto &c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

TEST(HtmlLexer, WordsSpacesAndEntities) {
  const struct {
    const char *text;
    Tokens expected;
  } cases[] = {
      {"", {"$"}},
      {"one", {"w:one", "$"}},
      {"  \t\n one\n\n two ", {"_", "w:one", "_", "w:two", "_", "$"}},
      // A carriage return is not white space.
      {"a\r\nb", {"w:a\r", "_", "w:b", "$"}},
      // A non-breaking space joins; an entity between blanks is a word of its own.
      {"a&nbsp;b", {"w:a b", "$"}},
      {"a &amp; b", {"w:a", "_", "w:&", "_", "w:b", "$"}},
      {"&lt;tag&gt;", {"w:<tag>", "$"}},
      {"x&le;y&ge;z", {"w:x\xE2\x89\xA4y\xE2\x89\xA5z", "$"}},
      // An unknown entity goes with its '&' up to its ';', or to the end when cut short.
      {"a&foo;b", {"w:ab", "$"}},
      {"&copy; 2", {"w:", "_", "w:2", "$"}},
      {"x&amp", {"w:x", "$"}},
      {"x&", {"w:x", "$"}},
      {"x&lt", {"w:x", "$"}},
      {"a&b c;d e", {"w:ad", "_", "w:e", "$"}},
      // A word ends at '<'.
      {"end<br>", {"w:end", "<br>", "$"}},
      // Bytes from 0x80 are ordinary characters.
      {"\x80\xff\xc3(", {"w:\x80\xff\xc3(", "$"}},
  };
  for (const auto &c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.text;
}

TEST(HtmlLexer, PreformattedText) {
  const struct {
    const char *text;
    Tokens expected;
  } cases[] = {
      // The line feed after the tag is skipped; entities are replaced, unknown ones kept as written.
      {"<pre>\n  a &lt; b\n  c\n</pre>x", {"pre:  a < b\n  c\n", "w:x", "$"}},
      {"<pre>a &foo; b&amp</pre>", {"pre:a &foo; b&amp", "$"}},
      {"<pre>\n\nx</pre>", {"pre:\nx", "$"}},
      {"<pre>unclosed", {"pre:unclosed", "$"}},
      {"<pre></pre>", {"<pre>", "$"}},
      // A pre tag with attributes gives the tag alone; its text is then read as ordinary text.
      {"<pre class=x>a</pre>", {"<pre>", "0", "=x", "0", "w:a", "</pre>", "$"}},
  };
  for (const auto &c : cases) EXPECT_EQ(tokens(c.text), c.expected) << c.text;

  // Past the limit without its closing tag, the rest is read as ordinary text.
  const std::string body(kPreformatLimit + 100, 'a');
  const Tokens long_pre = tokens("<pre>" + body + "</pre>");
  ASSERT_EQ(long_pre.size(), 4u);
  EXPECT_EQ(long_pre[0], "pre:" + std::string(kPreformatLimit, 'a'));
  EXPECT_EQ(long_pre[1], "w:" + std::string(100, 'a'));
  EXPECT_EQ(long_pre[2], "</pre>");
}

TEST(HtmlLexer, LongWordsAndValuesAreWhole) {
  const std::string word(100000, 'w');
  EXPECT_EQ(tokens(word + " x"), (Tokens{"w:" + word, "_", "w:x", "$"}));
  const std::string value(20000, 'v');
  EXPECT_EQ(tokens("<a name=" + value + ">"), (Tokens{"<a>", "<name>", "=" + value, "0", "$"}));
}

}  // namespace
