// Reading and layout of documentation pages, measured with the made-up font of html_test_support.h
// (base font: bytes 8 wide, ascent 16, descent 4; left margin 6, right limit width - 18).
#include <FL/Fl_Image.H>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "html/html_pictures.h"
#include "html/html_view.h"
#include "html_test_support.h"

using namespace html_page;

namespace {

// Owns one laid-out page; set_measure is called before set_text, and the widths checked below are
// those of the made-up font.
struct Page {
  // Declared before html, so it is built before the widget and destroyed after it, and the pointer
  // handed to set_measure stays valid for the widget's whole life.
  FixedMeasure measure;
  std::unique_ptr<HTML> html;
  explicit Page(const std::string &text, int width = 400) {
    html = std::make_unique<HTML>(0, 0, width, 300);
    html->set_measure(&measure);
    html->set_text(text.c_str());
  }
  // Keeps the widget's block order, so the nth element is the nth block of that kind on the page.
  std::vector<Block *> of_kind(BlockKind kind) const {
    std::vector<Block *> out;
    for (auto &b : html->blocks)
      if (b->kind == kind) out.push_back(b.get());
    return out;
  }
  std::vector<Word *> words() const {
    std::vector<Word *> out;
    for (Block *b : of_kind(kBlockWord)) out.push_back(static_cast<Word *>(b));
    return out;
  }
  // Returns the first word with this exact text; on a miss it records a failure and returns a
  // static empty Word, which lets the caller's remaining checks run without a dangling reference.
  Word &word(const std::string &text) const {
    for (Word *w : words())
      if (w->text == text) return *w;
    ADD_FAILURE() << "no word " << text;
    static FixedMeasure none_measure;
    static Word none("", 0, 0, 0, none_measure);
    return none;
  }
  // Structural blocks use ascent to tell a closing tag (non-zero, lower-case letter) from an
  // opening one (zero, upper-case letter); breakers show P for a paragraph and B for a line break,
  // and items show T when opening and i when closing.
  std::string kinds() const {
    std::string out;
    for (auto &b : html->blocks) {
      switch (b->kind) {
        case kBlockWord:
          out += 'W';
          break;
        case kBlockImg:
          out += 'I';
          break;
        case kBlockBlank:
          out += '_';
          break;
        case kBlockBreaker:
          out += b->ascent ? 'P' : 'B';
          break;
        case kBlockCenter:
          out += b->ascent ? 'c' : 'C';
          break;
        case kBlockList:
          out += b->ascent ? 'l' : 'L';
          break;
        case kBlockItem:
          out += b->ascent ? 'i' : 'T';
          break;
        case kBlockBlockQ:
          out += b->ascent ? 'q' : 'Q';
          break;
        case kBlockPreformat:
          out += 'R';
          break;
      }
    }
    return out;
  }
};

// Compares a word's text and position together, and its stream operator lets gtest print both
// sides of a failed vector comparison.
struct Placed {
  std::string text;
  int x;
  int y;
  bool operator==(const Placed &o) const { return text == o.text && x == o.x && y == o.y; }
};
std::ostream &operator<<(std::ostream &os, const Placed &p) {
  return os << "{" << p.text << " " << p.x << "," << p.y << "}";
}

std::vector<Placed> placed_words(const Page &page) {
  std::vector<Placed> out;
  for (Word *w : page.words()) out.push_back({w->text, w->x, w->y});
  return out;
}

// For example "<ul> <li> a </li> </ul> b" gives LTW_ilW: the blanks after the list and item tags
// are dropped, while the blank after "a" stays as "_".
TEST(HtmlParse, BlocksOfEachTag) {
  const struct {
    const char *text;
    const char *kinds;
  } cases[] = {
      {"", ""},
      {"a b", "W_W"},
      {"<html><head><title>T i t l e</title></head><body>a</body></html>\n", "W"},
      // Breaks, centring, quotes and list tags skip the white space after them.
      {"a<br> b<p>\nc", "WBWPW"},
      {"<center> a </center> b", "CW_cW"},
      {"<blockquote> q </blockquote> r", "QW_qW"},
      {"<ul> <li> a </li> </ul> b", "LTW_ilW"},
      {"<img src=fog.png> x", "I_W"},
      {"<pre>p</pre> x", "RW"},
      {"<pre>p</pre>x", "RW"},
      // Style tags make no blocks; tables and unknown tags are ignored, their text kept.
      {"<b>a</b><i>b</i><tt>c</tt><kbd>d</kbd><font size=1>e</font>", "WWWWW"},
      {"<table><tr><td>x</td></tr></table><span>y</span>", "WW"},
      // An anchor without a following tag keeps the word after it.
      {"<a>w</a>", "W"},
  };
  for (const auto &c : cases) EXPECT_EQ(Page(c.text).kinds(), c.kinds) << c.text;
}

// Each size attribute adds its value to the current size: 16+2 gives 18 for "big", 18−4 gives 14
// for "small", and closing the inner font restores 18 for "big2".
TEST(HtmlParse, FontsSizesAndColours) {
  Page page(
      "<b>bold</b> <i>it</i> <b><i>both</i></b> <tt>tt <b>ttb</b></tt> <kbd>kbd</kbd> plain "
      "<font size=2>big <font size=-4>small</font> big2</font> after "
      "<font color=#a00000>red</font> <font size=4= color=#2020ff>blue</font>");
  const struct {
    const char *word;
    int font;
    int size;
    // Colours are packed as 0xRRGGBB00, so #a00000 is stored as 0xA0000000.
    unsigned colour;
  } cases[] = {
      {"bold", kHtmlTimes | kHtmlBoldBit, 16, 0},
      {"it", kHtmlTimes | kHtmlItalicBit, 16, 0},
      {"both", kHtmlTimes | kHtmlBoldBit | kHtmlItalicBit, 16, 0},
      {"tt", kHtmlCourier, 16, 0},
      {"ttb", kHtmlCourier | kHtmlBoldBit, 16, 0},
      {"kbd", kHtmlCourier | kHtmlBoldBit, 16, 0},
      {"plain", kHtmlTimes, 16, 0},
      {"big", kHtmlTimes, 18, 0},
      {"small", kHtmlTimes, 14, 0},
      {"big2", kHtmlTimes, 18, 0},
      {"after", kHtmlTimes, 16, 0},
      {"red", kHtmlTimes, 16, 0xA0000000},
      {"blue", kHtmlTimes, 20, 0x2020FF00},
  };
  for (const auto &c : cases) {
    Word &w = page.word(c.word);
    EXPECT_EQ(w.font, c.font) << c.word;
    EXPECT_EQ(w.size, c.size) << c.word;
    EXPECT_EQ(w.colour, c.colour) << c.word;
    // For example "big" at size 18 is 3 bytes × 9 = 27 wide, with ascent 18 and descent 4.
    EXPECT_EQ(w.width, static_cast<int>(w.text.size()) * (c.size / 2)) << c.word;
    EXPECT_EQ(w.descent, c.size / 4) << c.word;
    EXPECT_EQ(w.ascent, c.size) << c.word;
  }
  // A blank is one blank of the current font wide.
  for (Block *b : page.of_kind(kBlockBlank)) EXPECT_GT(b->width, 0);
}

// A black background gives a luminance below 0.4, so the page is dark; the two named reds are
// mapped to lighter colours and #123456 keeps its value.
TEST(HtmlParse, DarkPageColours) {
  // The page's text colour is the colour of words outside coloured fonts; known dark text colours are
  // made light on a dark page, others stay.
  Page dark(
      "<body text=#ffffff bgcolor=#000000 link=#00d0d0 vlink=#d0d000>plain "
      "<font color=#a00000>red</font> <font color=#902020>name</font> <font color=#123456>other</font>"
      "</body>");
  EXPECT_EQ(dark.html->background, 0x00000000u);
  EXPECT_LT(dark.html->luminance, 0.4);
  EXPECT_EQ(dark.html->text_colour, 0xFFFFFF00u);
  EXPECT_EQ(dark.word("plain").colour, 0xFFFFFF00u);
  EXPECT_EQ(dark.word("red").colour, 0xC0303000u);
  EXPECT_EQ(dark.word("name").colour, 0xFF707000u);
  EXPECT_EQ(dark.word("other").colour, 0x12345600u);
  // Match highlight colours depend on whether the page is dark or light.
  EXPECT_EQ(dark.html->match_colour, html_rgb(112, 112, 0));
  EXPECT_EQ(dark.html->current_match_colour, html_rgb(138, 78, 138));

  Page light("<body text=#000000 bgcolor=#ffffff><font color=#a00000>red</font></body>");
  EXPECT_EQ(light.html->background, 0xFFFFFF00u);
  EXPECT_DOUBLE_EQ(light.html->luminance, 1.0);
  EXPECT_EQ(light.word("red").colour, 0xA0000000u);
  EXPECT_EQ(light.html->match_colour, html_rgb(255, 255, 0));
  EXPECT_EQ(light.html->current_match_colour, html_rgb(255, 144, 255));

  // Luminance weighs red 0.59, green 0.3, blue 0.11; a mid grey-green page is dark below 0.4.
  Page green("<body bgcolor=#00ff00>x</body>");
  // Pure green contributes only its 0.3 weight, so luminance is 0.3 and the page takes the dark
  // match colour.
  EXPECT_NEAR(green.html->luminance, 0.3, 1e-9);
  EXPECT_EQ(green.html->match_colour, html_rgb(112, 112, 0));
}

// Only opening item blocks are collected (ascent 0); descent holds the list depth and number holds
// the position in an ordered list.
TEST(HtmlParse, ListsNumberTheirItems) {
  Page page(
      "<ol><li>one<li>two<ul><li>dot<ul><li>tri<ul><li>deep</ul></ul></ul><li>three</ol><ul><li>b</ul>");
  std::vector<int> numbers, depths;
  for (Block *b : page.of_kind(kBlockItem)) {
    if (b->ascent) continue;
    numbers.push_back(static_cast<Item *>(b)->number);
    depths.push_back(b->descent);
  }
  // Unordered items are numbered 0, and "three" gets 3 after three nested lists close, so the
  // ordered list's count survives the nesting.
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 0, 0, 0, 3, 0}));
  EXPECT_EQ(depths, (std::vector<int>{1, 1, 2, 3, 4, 1, 1}));
}

// Forty levels of font, tt and ol: each size=1 adds one, and after all forty close, the item
// outside is back at size 16 in the plain font.
TEST(HtmlParse, NestingDeeperThanTheStacksRestoresTheOuterValues) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "<font size=1><tt><ol>";
  text += "deep";
  for (int i = 0; i < 40; ++i) text += "</ol></tt></font>";
  text += "<li>out";
  Page page(text);
  EXPECT_EQ(page.word("deep").size, 16 + 40);
  EXPECT_EQ(page.word("out").size, 16);
  EXPECT_EQ(page.word("out").font, kHtmlTimes);
  // More closing tags than opening ones change nothing.
  Page stray("</font></tt></kbd></ol></ul></blockquote></center></a>x");
  EXPECT_EQ(stray.word("x").size, 16);
  EXPECT_EQ(stray.word("x").font, kHtmlTimes);
  // x is still the left margin 6, so the unmatched list and quote closings did not change the
  // indentation.
  EXPECT_EQ(stray.word("x").x, 6);
}

// A font size is held between 1 and 256 whatever the page asks, and a blockquote offset stops at
// 1000.
TEST(HtmlParse, SizesAndOffsetsFromThePageStayBounded) {
  Page page(
      "<font size=99999999999>huge</font> <font size=-500>tiny</font> "
      "<blockquote offset=2000000000>q</blockquote><img offset=-99999999 src=x>");
  EXPECT_EQ(page.word("huge").size, 256);
  EXPECT_EQ(page.word("tiny").size, 1);
  EXPECT_EQ(page.of_kind(kBlockBlockQ)[0]->width, 1000);
}

// Only the name after the last slash or backslash is looked up, so a Windows path and a Unix path
// both find their pictures; an unknown name or a missing src gives index 0.
TEST(HtmlParse, PicturesByTheirLastPathComponent) {
  const int swap = manual_picture_index("swap.png");
  ASSERT_GT(swap, 0);
  Page page(
      "<img src=C:\\Windows\\Temp\\swap.png><img src=/tmp/pictures/fog.png offset=5>"
      "<img src=no-such.png><img>");
  const std::vector<Block *> imgs = page.of_kind(kBlockImg);
  ASSERT_EQ(imgs.size(), 4u);
  const auto &picture = [&](int i) { return static_cast<Img *>(imgs[i])->picture; };
  EXPECT_EQ(picture(0), swap);
  EXPECT_EQ(picture(1), manual_picture_index("fog.png"));
  EXPECT_EQ(picture(2), 0);  // the table's first picture stands in
  EXPECT_EQ(picture(3), 0);
  Fl_Image *fog = manual_picture_image(manual_picture_index("fog.png"));
  ASSERT_NE(fog, nullptr);
  EXPECT_EQ(imgs[1]->width, fog->w());
  // The picture's height plus its offset of 5 becomes the block's ascent, and its descent is 0.
  EXPECT_EQ(imgs[1]->ascent, fog->h() + 5);
  EXPECT_EQ(imgs[1]->descent, 0);
  // Shows that swap.png was really found rather than replaced by picture 0.
  EXPECT_NE(imgs[0]->width, imgs[2]->width);
}

// Every table entry must decode to a non-empty image and must map back to its own index by name.
TEST(HtmlParse, EveryBuiltInPictureDecodes) {
  for (int i = 0; i < kManualPictureCount; ++i) {
    Fl_Image *image = manual_picture_image(i);
    ASSERT_NE(image, nullptr) << manual_pictures()[i].name;
    EXPECT_GT(image->w(), 0);
    EXPECT_EQ(manual_picture_index(manual_pictures()[i].name), i);
  }
  EXPECT_STREQ(manual_pictures()[0].name, "Vistrel.png");
  EXPECT_STREQ(manual_pictures()[kManualPictureCount - 1].name, "swap.png");
}

// An href of "#name" targets the block just after the anchor with that name; a name that no anchor
// has gives target −1.
TEST(HtmlParse, LinksResolveToTheBlockAfterTheirAnchor) {
  Page page(
      "<a href=#end>to end</a> <a href=#none>nowhere</a> <a href=#first>first</a><p>"
      "<a name=first></a>here <a name=end>target</a> tail <a name=last></a>");
  const std::vector<Word *> w = page.words();
  // Finds a block's position by pointer in a linear scan, returning −1 when the block is absent.
  const auto index_of = [&](const Block *b) {
    for (int i = 0; i < page.html->block_count(); ++i)
      if (page.html->blocks[i].get() == b) return i;
    return -1;
  };
  Word &to = page.word("to");
  EXPECT_TRUE(to.is_link);
  EXPECT_EQ(to.target, index_of(&page.word("target")));
  // The blank inside the link is part of it.
  const Block &blank = *page.html->blocks[index_of(&to) + 1];
  EXPECT_EQ(blank.kind, kBlockBlank);
  EXPECT_TRUE(blank.is_link);
  EXPECT_EQ(blank.target, to.target);
  EXPECT_EQ(page.word("end").target, to.target);
  EXPECT_TRUE(page.word("nowhere").is_link);
  EXPECT_EQ(page.word("nowhere").target, -1);
  EXPECT_EQ(page.word("first").target, index_of(&page.word("here")));
  // A name ends the link; the block after the closing tag is no link.
  EXPECT_FALSE(page.word("target").is_link);
  EXPECT_FALSE(page.word("tail").is_link);
  for (Block *b : page.of_kind(kBlockBlank)) {
    if (index_of(b) > index_of(&page.word("first"))) {
      EXPECT_FALSE(b->is_link);
    }
  }
}

// A missing </head> prints a notice but the page still reads; anything other than white space
// after </body> prints "syntax error" and leaves no blocks; unclosed tags at the end are accepted
// without a message.
TEST(HtmlParse, HeadWithoutItsEndAndTextAfterTheBody) {
  testing::internal::CaptureStderr();
  Page no_head_end("<html><head><title>t</title><body>x</body></html>");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "No </head>...\n");
  EXPECT_EQ(no_head_end.kinds(), "W");

  testing::internal::CaptureStderr();
  Page junk("<body>x y</body> z");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "syntax error\n");
  EXPECT_EQ(junk.html->block_count(), 0);
  EXPECT_TRUE(junk.html->plain_text.empty());

  testing::internal::CaptureStderr();
  Page fine("<body>x</body>\n</html>\n \n");
  Page unclosed("<body><b><font size=2><ul><li>x");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(fine.kinds(), "W");
  EXPECT_EQ(unclosed.kinds(), "LTW");
}

// At width 100 the right limit is 82: aaaa spans 6–38, its blank reaches 46, and bbbb ends at 78;
// cccc would end at 118, so it wraps to baseline 40.
TEST(HtmlLayout, LineBreaksAtTwoWidths) {
  const std::string text = "<br>aaaa bbbb cccc dddd";
  Page page(text, 100);  // right limit 82
  EXPECT_EQ(placed_words(page),
            (std::vector<Placed>{{"aaaa", 6, 20}, {"bbbb", 46, 20}, {"cccc", 6, 40}, {"dddd", 46, 40}}));
  EXPECT_EQ(page.html->plain_text, "aaaa bbbb\ncccc dddd");
  // page_height comes out as the last baseline less one line of 20: 40−20 here, and 20−20=0 after
  // the wider layout.
  EXPECT_EQ(page.html->page_height, 40 - 16 - 4);
  page.html->layout(200, 12);  // right limit 182
  EXPECT_EQ(page.html->layout_width, 200);
  EXPECT_EQ(placed_words(page),
            (std::vector<Placed>{{"aaaa", 6, 20}, {"bbbb", 46, 20}, {"cccc", 86, 20}, {"dddd", 126, 20}}));
  EXPECT_EQ(page.html->plain_text, "aaaa bbbb cccc dddd");
  EXPECT_EQ(page.html->page_height, 0);
}

// Each case gives the page width and every word's expected left x and baseline y.
TEST(HtmlLayout, BlocksThatEndLines) {
  const struct {
    const char *text;
    int width;
    std::vector<Placed> expected;
  } cases[] = {
      // A page starts on the baseline 0; each line is 20 lower.
      {"a b", 100, {{"a", 6, 0}, {"b", 22, 0}}},
      // Two breaks leave one empty line; a paragraph adds the font size.
      {"<br>a<br><br>b", 100, {{"a", 6, 20}, {"b", 6, 60}}},
      {"<br>a<p>b<font size=4><p>c</font>", 100, {{"a", 6, 20}, {"b", 6, 56}, {"c", 6, 100}}},
      // A word wider than the line sits alone on its own line.
      {"<br>a wwwwwwwwwwwwwwwwwwwwwwwww b",
       100,
       {{"a", 6, 20}, {"wwwwwwwwwwwwwwwwwwwwwwwww", 6, 40}, {"b", 6, 60}}},
      // Centred lines share the free space; the line ends at the closing tag.
      {"<center>ab cd</center>x", 100, {{"ab", 24, 20}, {"cd", 48, 20}, {"x", 6, 40}}},
      {"<center>ab cd</center>x", 200, {{"ab", 74, 20}, {"cd", 98, 20}, {"x", 6, 40}}},
      // Lists indent by 40 and move up; items sit 6 higher.
      {"<ul><li>x<li>y</ul>z", 200, {{"x", 46, 30}, {"y", 46, 44}, {"z", 6, 60}}},
      {"<blockquote offset=20>q<blockquote>r</blockquote>s</blockquote>t",
       200,
       {{"q", 26, 20}, {"r", 66, 40}, {"s", 26, 60}, {"t", 6, 80}}},
      // A taller word lowers its line; the next line starts below its descent.
      {"<br>a<font size=16>B</font>c<br>d", 200, {{"a", 6, 36}, {"B", 14, 36}, {"c", 30, 36}, {"d", 6, 60}}},
      // Preformatted text: its own lines, then the text goes on below it.
      {"<pre>ab\ncd</pre>e", 200, {{"e", 6, 52}}},
  };
  for (const auto &c : cases) {
    Page page(c.text, c.width);
    EXPECT_EQ(placed_words(page), c.expected) << c.text << " at " << c.width;
  }
}

TEST(HtmlLayout, ItemsPicturesAndPreformattedBlocks) {
  Page page("<ol><li>one</ol><pre>ab\ncd\n</pre><br><img src=fog.png>x", 400);
  const Block &item = *page.of_kind(kBlockItem)[0];
  // The item marker sits 16 left of the list text, which is indented to 46.
  EXPECT_EQ(item.x, 46 - 16);
  EXPECT_EQ(item.y, page.word("one").y);
  const Block &pre = *page.of_kind(kBlockPreformat)[0];
  EXPECT_EQ(pre.x, 6);
  EXPECT_EQ(pre.ascent, 16);
  EXPECT_EQ(pre.descent, 2 * 20 - 4);  // two line feeds
  // The block's ascent is one line; its descent adds 20 per line feed less one descent of 4, and
  // its width is "ab" at 8 per byte.
  EXPECT_EQ(pre.width, 16);            // its widest line
  const Block &img = *page.of_kind(kBlockImg)[0];
  const Block &x = page.word("x");
  EXPECT_EQ(x.y, img.y);
  EXPECT_EQ(x.x, img.x + img.width);
  // The picture's height lowers its line below the line's top.
  const Block &breaker = *page.of_kind(kBlockBreaker)[0];
  // The picture's line starts 16 above the break's baseline, and the picture's ascent pushes the
  // line's baseline down from there.
  EXPECT_EQ(img.y, breaker.y - 16 + img.ascent);
  EXPECT_EQ(page.html->plain_text, "one\nab\ncd\n\n x");
}

TEST(HtmlLayout, BlanksAtBreaksAreDroppedAndTextBlocksKeepTheirPlace) {
  Page page("<br>aaaa bbbb cccc", 100);
  std::vector<Block *> blanks = page.of_kind(kBlockBlank);
  ASSERT_EQ(blanks.size(), 2u);
  // Only the blank that ends up inside a line is placed; the blank where the line wraps is dropped
  // from the layout.
  EXPECT_TRUE(blanks[0]->placed);
  EXPECT_FALSE(blanks[1]->placed);
  // Every word's text is where the plain text says it is.
  for (Word *w : page.words())
    EXPECT_EQ(page.html->plain_text.substr(w->text_position, w->text.size()), w->text);
}

// Blank or tagless pages may keep up to two empty lines of height but have no words and no
// matches.
TEST(HtmlLayout, EmptyAndBlankPages) {
  for (const char *text : {"", " ", "<html></html>", "<body></body>", "<br><br>", "\n\n\n"}) {
    Page page(text);
    EXPECT_LE(page.html->page_height, 40) << text;
    EXPECT_TRUE(page.words().empty()) << text;
    EXPECT_EQ(page.html->search("x"), 0);
  }
  HTML html(0, 0, 100, 100);
  FixedMeasure measure;
  html.set_measure(&measure);
  // A null text gives an empty page; relayout must then cope with having no blocks.
  html.set_text(nullptr);
  EXPECT_EQ(html.block_count(), 0);
  html.relayout();  // nothing to lay out
  EXPECT_LE(html.page_height, 0);
  EXPECT_TRUE(html.plain_text.empty());
}

}  // namespace
