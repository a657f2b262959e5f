// The layout blocks of a documentation page: words, blanks, pictures, preformatted text, and the
// blocks that end a line (breaks, centring, lists and their items, indented quotes).
#pragma once

#include <FL/Enumerations.H>

#include <cstdint>
#include <string>

class HtmlMeasure;
class Fl_Image;

enum BlockKind : std::uint8_t {
  kBlockWord = 2,
  kBlockImg = 3,
  kBlockBlank = 4,
  kBlockBreaker = 6,  // kinds below this one are placed on lines
  kBlockCenter = 7,
  kBlockList = 8,
  kBlockItem = 9,
  kBlockBlockQ = 10,
  kBlockPreformat = 13,
};

// Toolkit font ids and the style bits the page uses.
constexpr int kHtmlCourier = FL_COURIER;  // 4
constexpr int kHtmlTimes = FL_TIMES;      // 8
constexpr int kHtmlBoldBit = 1;
constexpr int kHtmlItalicBit = 2;

// Colours are RGB shifted left by 8 bits.
constexpr unsigned html_rgb(unsigned r, unsigned g, unsigned b) { return (r << 24) | (g << 16) | (b << 8); }
void set_html_colour(unsigned colour);

// What every block needs to draw itself.
struct HtmlPaint {
  int left = 0;    // the widget's x
  int offset = 0;  // scroll position minus the widget's top: a baseline y is drawn at y - offset
  unsigned text_colour = 0;
  unsigned link_colour = html_rgb(0, 0, 208);
  unsigned match_colour = html_rgb(255, 255, 0);
  unsigned current_colour = html_rgb(255, 144, 255);
};

// In a namespace of their own: libraries linked beside the editor have classes named List and Item.
namespace html_page {

class Block {
 public:
  explicit Block(BlockKind k) : kind(k) {}
  virtual ~Block() = default;
  Block(const Block &) = delete;
  Block &operator=(const Block &) = delete;

  virtual void draw(const HtmlPaint &) const {}
  // Appends the block's share of the page's plain text.
  virtual void to_text(std::string &) {}

  bool inline_block() const { return kind < kBlockBreaker; }
  bool has_match() const { return match_start != match_end; }

  int x = 0;
  int y = 0;  // baseline
  int width = 0;
  int ascent = 0;  // on the opening and closing blocks: 1 closing, 0 opening
  int descent = 0;
  BlockKind kind;
  bool is_current = false;
  int match_start = 0;
  int match_end = 0;
  bool is_link = false;
  // The link's anchored block (index into the page's blocks), -1 for none; while parsing, the link's
  // anchor name is held in link_name.
  int target = -1;
  const std::string *link_name = nullptr;
  // Set by the layout on the blocks it puts on the page. A blank dropped at a line break keeps the place
  // of the line it ended; the blocks that only steer the layout sit where the content after them starts.
  bool placed = true;
};

class Word : public Block {
 public:
  Word(std::string text, int font, int size, unsigned colour, HtmlMeasure &measure);
  void draw(const HtmlPaint &paint) const override;
  void to_text(std::string &plain) override;
  int length() const { return static_cast<int>(text.size()); }

  std::string text;
  int text_position = 0;  // where the text lies in the page's plain text
  int font;
  int size;
  unsigned colour;

 protected:
  Word(BlockKind k, std::string text, int font, int size, unsigned colour);
};

class Preformat : public Word {
 public:
  // Drawn in Courier with the bold and italic bits of font.
  Preformat(std::string text, int font, int size, unsigned colour, HtmlMeasure &measure);
  void draw(const HtmlPaint &paint) const override;
};

class Img : public Block {
 public:
  // src names a built-in manual picture by its last path component.
  Img(const std::string &src, int offset);
  void draw(const HtmlPaint &paint) const override;
  void to_text(std::string &plain) override { plain += ' '; }

  int picture;  // index in the manual picture table, -1 when it did not decode
  Fl_Image *image = nullptr;
};

class Blank : public Block {
 public:
  Blank(int font, int size, HtmlMeasure &measure);
  void draw(const HtmlPaint &paint) const override;
  void to_text(std::string &plain) override { plain += ' '; }
};

class Breaker : public Block {
 public:
  explicit Breaker(int extra) : Block(kBlockBreaker) { ascent = extra; }
};

class Center : public Block {
 public:
  explicit Center(bool closing) : Block(kBlockCenter) { ascent = closing; }
};

class List : public Block {
 public:
  explicit List(bool closing) : Block(kBlockList) { ascent = closing; }
};

class Item : public Block {
 public:
  // number 0: a bullet. The layout stores the list depth in descent.
  Item(int n, bool closing) : Block(kBlockItem), number(n) { ascent = closing; }
  void draw(const HtmlPaint &paint) const override;
  int number;
};

class BlockQ : public Block {
 public:
  BlockQ(int indentation, bool closing) : Block(kBlockBlockQ) {
    width = indentation;
    ascent = closing;
  }
};

}  // namespace html_page
