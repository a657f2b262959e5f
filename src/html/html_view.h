// The documentation viewer: a widget that reads a page of the program's small tag language, lays it out
// in blocks and shows it with its own fading scroll bar, links to anchors of the same page and search
// with highlighted matches.
//
// The operations are spread over files by concern:
//   html_parser.cpp   set_text, parsing, link resolution
//   html_layout.cpp   line breaking and the plain text for search
//   html_view.cpp     drawing, events, the scroll bar, links and the flash
//   html_search.cpp   search and moving between matches
#pragma once

#include <FL/Fl_Widget.H>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "html/html_block.h"
#include "html/html_lexer.h"

class HtmlMeasure;

// A stack of saved values that keeps at most 32 levels; deeper pushes are counted but not saved, so that
// their pops leave the value as it is.
template <typename T>
class HtmlStack {
 public:
  static constexpr int kDepth = 32;
  void push(T value) {
    if (depth_ < kDepth) values_[depth_] = value;
    ++depth_;
  }
  T pop(T current) {
    if (depth_ == 0) return current;
    --depth_;
    return depth_ < kDepth ? values_[depth_] : current;
  }
  void clear() { depth_ = 0; }
  int depth() const { return depth_; }

 private:
  T values_[kDepth] = {};
  int depth_ = 0;
};

class HTML : public Fl_Widget {
 public:
  // One search match: the blocks from first to last (indices into blocks).
  struct Match {
    int first;
    int last;
  };
  enum StripState { kStripInside, kStripOutside, kStripHeld };

  HTML(int x, int y, int w, int h, const char *label = nullptr);
  ~HTML() override;

  // The page to show; read during the call.
  void set_text(const char *text);
  void set_text(const char *text, std::size_t length);
  // The text measuring of the layout; null restores the toolkit's.
  void set_measure(HtmlMeasure *measure);

  void layout(int width, int bar);
  void relayout();
  void build_plain_text();

  void draw() override;
  int handle(int event) override;
  static void flash_timeout(void *data);
  void push_scrollbar(int y);
  void follow_link(int button, int x, int y);
  void drag_scrollbar(int button, int x, int y);
  void push_in_scrollbar(int button, int x, int y);

  int search(const char *pattern);
  void next_match(bool forward);
  void scroll_to(int y);
  void scroll_to_anchor();
  void clear_flash();

  // --- The page ---
  std::vector<std::unique_ptr<html_page::Block>> blocks;
  int block_count() const { return static_cast<int>(blocks.size()); }
  std::vector<Match> matches;
  int match_count() const { return static_cast<int>(matches.size()); }
  int current_match = -1;
  int hovered_link = -1;  // index into blocks
  int base_font = kHtmlTimes;
  int base_size = 16;
  int layout_width;
  unsigned background = html_rgb(255, 255, 255);
  unsigned text_colour = 0;  // the page's, from the body's "text"
  double luminance = 1;      // of the background
  std::string plain_text;
  int plain_length() const { return static_cast<int>(plain_text.size()); }

  // --- Scrolling and the bar ---
  int bar_proximity = 0;  // 0 to 150: how near the pointer is to the right edge
  int first_visible = -1;
  int scroll_y = 0;
  int page_height = 0;
  bool flashing = false;
  unsigned track_colour = 0;
  unsigned thumb_colour_outside = html_rgb(240, 16, 16);
  unsigned thumb_colour_inside = html_rgb(48, 255, 48);
  unsigned thumb_colour_grabbed = html_rgb(80, 80, 255);
  int bar_width = 12;
  StripState strip_state = kStripOutside;
  StripState flash_strip_state = kStripOutside;  // the strip state last drawn while flashing
  bool bar_pressed = false;
  bool thumb_grabbed = false;
  int grab_offset = 0;
  unsigned match_colour = html_rgb(255, 255, 0);
  unsigned current_match_colour = html_rgb(255, 144, 255);

 private:
  // Parsing (html_parser.cpp).
  void parse_document();
  int parse_body(int token, std::string &value);
  int parse_content(int token, std::string &value, bool *fetch);
  int next_token(std::string &value) { return html_next_token(lexer_, value); }
  int next_solid_token(std::string &value);
  int skip_space_after(std::string &value, bool *fetch);
  // Reads up to max attributes of the names wanted, giving each one's value to on_value; answers the
  // token that ended the list, with *fetch false when that token is still to be handled.
  int read_attributes(int max, std::initializer_list<int> wanted, std::string &value, bool *fetch,
                      const std::function<void(int, const std::string &)> &on_value);
  const std::string *intern_string(const std::string &text);
  void add_block(std::unique_ptr<html_page::Block> block);
  void add_text_block(std::unique_ptr<html_page::Block> block);
  void resolve_links();

  // Scrolling (html_view.cpp).
  void scroll_ending();
  int max_scroll() const;
  void thumb_geometry(int *length, int *position) const;
  void set_scroll_from_pointer(int pointer_y);
  void hover_link(int x, int y);
  void draw_scrollbar();
  bool wholly_visible(const html_page::Block &b) const;
  void show_block(int index);

  void clear_search_marks();
  void set_current_flags(bool on);

  HtmlMeasure *measure_;
  HtmlLexer lexer_;
  // Parser state.
  int font_ = kHtmlTimes;
  int size_ = 16;
  unsigned colour_ = 0;
  int list_number_ = 0;
  HtmlStack<int> font_stack_, size_stack_, list_stack_;
  HtmlStack<unsigned> colour_stack_;
  bool in_link_ = false;
  const std::string *link_target_ = nullptr;
  std::vector<std::pair<const std::string *, int>> anchors_;
  std::unordered_set<std::string> names_;
};
