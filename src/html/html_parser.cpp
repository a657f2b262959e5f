/*
 * Turns a page of tag text into the widget's block list. set_text resets all page and parser state
 * and starts the lexer on the caller's text. parse_document then skips an optional html, head and
 * title prefix, reads the body's colours and hands each token through parse_body to parse_content.
 * parse_content keeps the current font, size, colour, list number and open link in members, saving
 * nested values on bounded stacks, and appends blocks that copy them. Anchors are recorded as a
 * name and block index while parsing, and resolve_links turns link names into target indices once
 * the whole page is read, before layout.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "html/html_measure.h"
#include "html/html_view.h"

using namespace html_page;

namespace {

// Sizes and offsets from the page stay where the toolkit can draw them and sums cannot overflow.
constexpr int kMinSize = 1;
constexpr int kMaxSize = 256;
// Offsets are clamped to ±1000; read_integer allows a thousand times that, so a relative font size
// can be added to size_ in a long without overflow before its own clamp to 1..256.
constexpr long kMaxOffset = 1000;

// strtol gives 0 for text without digits and LONG_MIN or LONG_MAX on overflow, and every result
// ends up in -1000000..1000000; for example "+3" gives 3 and "99999999999" gives 1000000.
long read_integer(const std::string &value) {
  return std::clamp(std::strtol(value.c_str(), nullptr, 10), -kMaxOffset * 1000, kMaxOffset * 1000);
}

// "#RRGGBB" as 0xRRGGBB; false without hexadecimal digits after the number sign.
bool read_colour(const std::string &value, unsigned *rgb) {
  // The number sign and at least one more character are required before parsing.
  if (value.size() < 2 || value[0] != '#') return false;
  char *end = nullptr;
  // strtoul stops at the first byte that is not a hexadecimal digit, so "#12zz" gives 0x12; only
  // the low 24 bits are kept, so "#1FF0000" becomes 0xFF0000.
  const unsigned long v = std::strtoul(value.c_str() + 1, &end, 16);
  if (end == value.c_str() + 1) return false;
  *rgb = static_cast<unsigned>(v & 0xFFFFFF);
  return true;
}

// Text colours of the manual that would vanish on a dark page, and what they become there.
unsigned dark_page_colour(unsigned rgb) {
  // Pairs of exact page colour and replacement; the caller looks them up only when the background
  // counts as dark.
  static const unsigned remap[][2] = {{0x008000, 0x50FF50}, {0x0000F0, 0x70D3A0}, {0x000080, 0xF0C0A0},
                                      {0x0000CC, 0x50D0F3}, {0x004030, 0x00D0C0}, {0x007000, 0x00F080},
                                      {0x0000FF, 0x00E0E0}, {0xA00000, 0xC03030}, {0x5A00A0, 0xD060D0},
                                      {0x902020, 0xFF7070}, {0x2020FF, 0x00F0F0}, {0xAA0000, 0xFF5050},
                                      {0xB03110, 0xD0C000}, {0xA10000, 0xF0B0B0}};
  // Linear search; a colour not listed comes back unchanged.
  for (const auto &r : remap)
    if (r[0] == rgb) return r[1];
  return rgb;
}

// A background whose weighted luminance (0 to 1) is below this counts as dark, and font and
// highlight colours switch to lighter ones.
constexpr double kDarkPage = 0.4;

}  // namespace

// A null text is parsed as an empty page of length 0.
void HTML::set_text(const char *text) { set_text(text, text ? std::strlen(text) : 0); }

// Every page and parser field is reset first, so nothing of the previous page leaks into the new
// one; a page without body colours is black text on white.
void HTML::set_text(const char *text, std::size_t length) {
  blocks.clear();
  matches.clear();
  current_match = -1;
  hovered_link = -1;
  first_visible = -1;
  scroll_y = 0;
  page_height = 0;
  plain_text.clear();
  background = html_rgb(255, 255, 255);
  text_colour = 0;
  luminance = 1;
  font_ = kHtmlTimes;
  size_ = base_size;
  colour_ = 0;
  list_number_ = 0;
  font_stack_.clear();
  colour_stack_.clear();
  size_stack_.clear();
  list_stack_.clear();
  in_link_ = false;
  link_target_ = nullptr;
  anchors_.clear();
  names_.clear();

  // The lexer reads the caller's text in place; parse_document does the whole parse and, when the
  // page ends properly, link resolution and layout.
  lexer_.start(text ? text : "", text ? length : 0);
  parse_document();
  lexer_.start(nullptr, 0);  // blocks keep copies; the text is not ours to keep
  // resolve_links has already replaced every block's link_name pointer with an index, so the
  // interned names can be dropped.
  anchors_.clear();
  names_.clear();

  // Highlight colours are chosen after parsing, because luminance is known only once the body's
  // bgcolor has been read.
  const bool dark = luminance < kDarkPage;
  match_colour = dark ? html_rgb(112, 112, 0) : html_rgb(255, 255, 0);
  current_match_colour = dark ? html_rgb(138, 78, 138) : html_rgb(255, 144, 255);
  redraw();
}

// Equal names share one pointer, so anchors and links can be matched by address; pointers to
// elements of an unordered_set stay valid across later inserts.
const std::string *HTML::intern_string(const std::string &text) { return &*names_.insert(text).first; }

int HTML::next_solid_token(std::string &value) {
  int t = next_token(value);
  while (t == kTokenSpace) t = next_token(value);
  return t;
}

// When the token after a block tag is space, *fetch makes the caller read past it, so no Blank
// block follows a break, centre, list or quote tag.
int HTML::skip_space_after(std::string &value, bool *fetch) {
  const int t = next_token(value);
  *fetch = t == kTokenSpace;
  return t;
}

int HTML::read_attributes(int max, std::initializer_list<int> wanted, std::string &value, bool *fetch,
                          const std::function<void(int, const std::string &)> &on_value) {
  // A token read between tags (the tag had no attributes left) is content, read again by the caller;
  // attribute names, values and the tag's end are used up here.
  bool content = false;
  int t = 0;
  // content is sampled before each read: a token that starts while the lexer is between tags
  // belongs to the page, not to this tag.
  for (int i = 0; i < max; ++i) {
    content = lexer_.lexer_state == HtmlLexer::kBetween;
    t = next_token(value);
    if (content || std::find(wanted.begin(), wanted.end(), t) == wanted.end()) break;
    const int name = t;
    content = lexer_.lexer_state == HtmlLexer::kBetween;
    t = next_token(value);
    if (content || t != kTokenValue) break;
    on_value(name, value);
  }
  *fetch = !content;
  return t;
}

void HTML::add_block(std::unique_ptr<Block> block) { blocks.push_back(std::move(block)); }

// Words and blanks carry the open link, if any; resolve_links later turns link_name into a block
// index.
void HTML::add_text_block(std::unique_ptr<Block> block) {
  block->is_link = in_link_;
  block->link_name = in_link_ ? link_target_ : nullptr;
  add_block(std::move(block));
}

// The html, head and title wrappers are optional and are recognised only in that order; title text
// is dropped, and a missing </head> is only reported.
void HTML::parse_document() {
  std::string value;
  int t = next_solid_token(value);
  if (t == kHtmlHtml) t = next_solid_token(value);
  if (t == kHtmlHead) {
    t = next_solid_token(value);
    if (t == kHtmlTitle) {
      while (t != -kHtmlTitle && t != kTokenEnd) t = next_token(value);
      t = next_solid_token(value);
    }
    if (t == -kHtmlHead)
      t = next_solid_token(value);
    else
      std::fputs("No </head>...\n", stderr);
  }
  if (t == kHtmlBody) {
    bool fetch = true;
    // At most four attribute rounds on the body tag; a colour that read_colour rejects is ignored.
    t = read_attributes(4, {kHtmlBgcolor, kHtmlText}, value, &fetch, [this](int name, const std::string &v) {
      unsigned rgb = 0;
      if (!read_colour(v, &rgb)) return;
      if (name == kHtmlBgcolor) {
        // Colours are stored shifted left by 8, red in the top byte, the layout blend in
        // html_view.cpp reads them in.
        background = rgb << 8;
        // Weighted luminance from 0 to 1; for example #404040 gives 64/255 ≈ 0.25, below
        // kDarkPage, so the page counts as dark.
        luminance = (0.59 * (rgb >> 16) + 0.3 * ((rgb >> 8) & 255) + 0.11 * (rgb & 255)) / 255;
      } else {
        // Words outside a coloured font take the page's text colour, or a dark page's text would be black.
        text_colour = rgb << 8;
        colour_ = text_colour;
      }
    });
    if (fetch) t = next_token(value);
  }
  // parse_body stops at </body>, </html> or the end; the two closing tags are accepted only in
  // that order.
  t = parse_body(t, value);
  if (t == -kHtmlBody) t = next_solid_token(value);
  if (t == -kHtmlHtml) t = next_solid_token(value);
  // Any token left over means the page did not end where expected.
  if (t != kTokenEnd) {
    std::fputs("syntax error\n", stderr);
    blocks.clear();  // a page cut short is not laid out, so nothing of it is shown
    return;
  }
  // Links are resolved before layout, and only for pages that parsed to the end.
  resolve_links();
  layout(w(), bar_width);
}

int HTML::parse_body(int t, std::string &value) {
  // fetch lets parse_content hand back a token it has read but not handled, so the loop handles
  // that token next instead of reading on.
  while (t != -kHtmlBody && t != -kHtmlHtml && t != kTokenEnd) {
    bool fetch = true;
    t = parse_content(t, value, &fetch);
    if (fetch) t = next_token(value);
  }
  return t;
}

int HTML::parse_content(int t, std::string &value, bool *fetch) {
  *fetch = true;
  switch (t) {
    case kHtmlA:
      // An href opens a link to the name after its first character; a name records an anchor at
      // the index the next block will get, and closes any open link.
      return read_attributes(3, {kHtmlHref, kHtmlName}, value, fetch, [this](int name, const std::string &v) {
        if (name == kHtmlHref) {
          in_link_ = true;
          link_target_ = intern_string(v.empty() ? v : v.substr(1));  // past the number sign
        } else {
          anchors_.emplace_back(intern_string(v), block_count());
          in_link_ = false;
          link_target_ = nullptr;
        }
      });
    case -kHtmlA:
      in_link_ = false;
      link_target_ = nullptr;
      return t;
    // Bold and italic are bits in the font id, so they are not stacked: a single </b> clears bold
    // however many <b> are open.
    case kHtmlB:
      font_ |= kHtmlBoldBit;
      return t;
    case -kHtmlB:
      font_ &= ~kHtmlBoldBit;
      return t;
    case kHtmlI:
      font_ |= kHtmlItalicBit;
      return t;
    case -kHtmlI:
      font_ &= ~kHtmlItalicBit;
      return t;
    // tt and kbd save the font so their closing tag restores it; kbd is bold Courier.
    case kHtmlTt:
    case kHtmlKbd:
      font_stack_.push(font_);
      font_ = t == kHtmlTt ? kHtmlCourier : kHtmlCourier | kHtmlBoldBit;
      return t;
    case -kHtmlTt:
    case -kHtmlKbd:
      // pop gives the saved font, or the current one when nothing was pushed or the push went
      // beyond the stack's depth.
      font_ = font_stack_.pop(font_);
      return t;
    case kHtmlFont:
      // Size and colour are saved before reading attributes, so </font> restores them even when
      // the tag had none.
      size_stack_.push(size_);
      colour_stack_.push(colour_);
      return read_attributes(
          4, {kHtmlColor, kHtmlSize}, value, fetch, [this](int name, const std::string &v) {
            if (name == kHtmlColor) {
              unsigned rgb = 0;
              if (read_colour(v, &rgb)) colour_ = (luminance < kDarkPage ? dark_page_colour(rgb) : rgb) << 8;
            } else {
              // The size is relative: with size_ 16, size="-3" gives 13 and "+400" gives 256 after
              // the clamp.
              size_ = static_cast<int>(std::clamp(size_ + read_integer(v), static_cast<long>(kMinSize),
                                                  static_cast<long>(kMaxSize)));
            }
          });
    case -kHtmlFont:
      size_ = size_stack_.pop(size_);
      colour_ = colour_stack_.pop(colour_);
      return t;
    case kHtmlBr:
    case kHtmlP:
      // A paragraph's breaker carries the current size, a line break's carries 0.
      add_block(std::make_unique<Breaker>(t == kHtmlP ? size_ : 0));
      return skip_space_after(value, fetch);
    case kHtmlCenter:
    case -kHtmlCenter:
      // One Center block type marks both the start and, with t below zero, the end.
      add_block(std::make_unique<Center>(t < 0));
      return skip_space_after(value, fetch);
    case kHtmlBlockquote: {
      // Indentation defaults to 40 when no offset is given; any offset is clamped to ±1000.
      long indentation = 40;
      t = read_attributes(2, {kHtmlOffset}, value, fetch,
                          [&](int, const std::string &v) { indentation = read_integer(v); });
      add_block(std::make_unique<BlockQ>(static_cast<int>(std::clamp(indentation, -kMaxOffset, kMaxOffset)),
                                         false));
      // If read_attributes used up its last token, space after the tag is skipped as for other
      // block tags; otherwise the returned token is dropped when it is space and handled next when
      // it is not.
      if (*fetch) return skip_space_after(value, fetch);
      *fetch = t == kTokenSpace;
      return t;
    }
    case -kHtmlBlockquote:
      add_block(std::make_unique<BlockQ>(0, true));
      return skip_space_after(value, fetch);
    case kHtmlUl:
    case kHtmlOl:
      // The outer list's counter is saved; ul uses 0, which the item case never increments, and ol
      // starts at 1.
      list_stack_.push(list_number_);
      list_number_ = t == kHtmlUl ? 0 : 1;
      add_block(std::make_unique<List>(false));
      return skip_space_after(value, fetch);
    case -kHtmlUl:
    case -kHtmlOl:
      list_number_ = list_stack_.pop(list_number_);
      add_block(std::make_unique<List>(true));
      return skip_space_after(value, fetch);
    case kHtmlLi:
      // Items of an ol get 1, 2, 3 in turn; every item of a ul gets 0.
      add_block(std::make_unique<Item>(list_number_, false));
      if (list_number_ > 0) ++list_number_;
      return skip_space_after(value, fetch);
    case -kHtmlLi:
      add_block(std::make_unique<Item>(0, true));
      return skip_space_after(value, fetch);
    case kHtmlImg: {
      long offset = 0;
      std::string src;
      // src is kept as written; the Img block gets the clamped offset, 0 when absent.
      t = read_attributes(4, {kHtmlOffset, kHtmlSrc}, value, fetch, [&](int name, const std::string &v) {
        if (name == kHtmlOffset)
          offset = std::clamp(read_integer(v), -kMaxOffset, kMaxOffset);
        else
          src = v;
      });
      add_block(std::make_unique<Img>(src, static_cast<int>(offset)));
      return t;
    }
    case kHtmlPre:
      add_block(std::make_unique<Preformat>(value, font_, size_, colour_, *measure_));
      return skip_space_after(value, fetch);
    case kTokenWord:
      add_text_block(std::make_unique<Word>(value, font_, size_, colour_, *measure_));
      return t;
    case kTokenSpace:
      add_text_block(std::make_unique<Blank>(font_, size_, *measure_));
      return t;
    default:
      return t;  // tables, unknown tags and stray values
  }
}

// Builds a map from each name to its first anchor, then gives every block with a link name its
// target block, -1 when no such anchor exists.
void HTML::resolve_links() {
  std::unordered_map<const std::string *, int> anchored;
  for (const auto &[name, index] : anchors_) anchored.emplace(name, index);  // the first anchor of a name
  for (auto &b : blocks) {
    if (!b->link_name) continue;
    const auto it = anchored.find(b->link_name);
    // An anchor index equal to block_count means the name came after the last block, so there is
    // no block for it to point at.
    b->target = it != anchored.end() && it->second < block_count() ? it->second : -1;
    // link_name points into names_, which set_text clears right after parsing.
    b->link_name = nullptr;
  }
}
