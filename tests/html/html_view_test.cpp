// The documentation viewer in a window under the test display: keys, wheel, the fading scroll bar and
// its flash, links, search highlights, resizing.
#include "html/html_view.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/harness.h"
#include "html_test_support.h"
#include "widgets/timers.h"

using namespace html_page;

namespace {

using Rgb = std::vector<int>;

Rgb rgb(unsigned colour) {
  return {static_cast<int>(colour >> 24), static_cast<int>((colour >> 16) & 255),
          static_cast<int>((colour >> 8) & 255)};
}

// Lines "line 0" ... each on its own; extra text goes on the line of its index.
std::string long_page(int lines, const std::vector<std::pair<int, std::string>> &extra = {}) {
  std::string text = "<html><body><br>";
  for (int i = 0; i < lines; ++i) {
    text += "line " + std::to_string(i);
    for (const auto &[at, what] : extra)
      if (at == i) text += " " + what;
    text += "<br>\n";
  }
  return text + "</body></html>\n";
}

class HtmlView : public testing::Test {
 protected:
  static constexpr int kW = 400;
  static constexpr int kH = 300;

  void SetUp() override {
    ASSERT_TRUE(gui::open_display());
    set_manual_clock(true);
    // Away from the corner where other tests' windows appear, so as not to cover them while they read
    // the screen.
    window = std::make_unique<Fl_Double_Window>(760, 620, kW, kH, "html");
    html = new HTML(0, 0, kW, kH);
    window->end();
    window->resizable(html);
  }
  void TearDown() override {
    window.reset();
    set_manual_clock(false);
  }
  void show(const std::string &text) {
    html->set_text(text.c_str());
    window->show();
    gui::pump();
    html->take_focus();
    render();  // drawn once, so that the first visible block is known
  }
  // The viewer drawn into an image of its own: windows of tests running at the same time on the
  // display may cover this one.
  gui::Image render() { return render_offscreen(window.get(), html); }
  // The pointer moves in twice: the first motion only enters the widget.
  void hover(int x, int y) {
    gui::move(window.get(), x, y);
    gui::move(window.get(), x, y);
  }
  int word_index(const std::string &text) const {
    for (int i = 0; i < html->block_count(); ++i) {
      const Block &b = *html->blocks[i];
      if (b.kind == kBlockWord && static_cast<const Word &>(b).text == text) return i;
    }
    ADD_FAILURE() << "no word " << text;
    return 0;
  }
  int bottom() const { return html->page_height - kH; }

  std::unique_ptr<Fl_Double_Window> window;
  HTML *html = nullptr;
};

TEST_F(HtmlView, KeysAndWheelScroll) {
  show(long_page(200));
  ASSERT_GT(bottom(), 1000);
  const struct {
    int key;
    int state;
    int wheel;  // steps, when key is 0
    int expected;
  } steps[] = {
      {FL_Down, 0, 0, 20},    {FL_Down, 0, 0, 40},
      {FL_Up, 0, 0, 20},      {FL_Page_Down, 0, 0, 20 + kH - 20},
      {FL_Page_Up, 0, 0, 20}, {0, 0, 3, 80},       // 20 a step
      {0, FL_SHIFT, 1, 160},                       // 80 with Shift
      {0, 0, -20, 0},                              // stops exactly at the top
      {FL_Up, 0, 0, 0},       {FL_End, 0, 0, -1},  // page height - H + 20, brought back to the bottom
      {FL_Down, 0, 0, -1},    {FL_Page_Down, 0, 0, -1},
      {FL_Home, 0, 0, 0},
  };
  for (const auto &s : steps) {
    if (s.key)
      EXPECT_EQ(gui::key(window.get(), s.key), 1);
    else
      gui::wheel(window.get(), 100, 100, 0, s.wheel, s.state);
    const int expected = s.expected < 0 ? bottom() : s.expected;
    EXPECT_EQ(html->scroll_y, expected) << "key " << s.key << " wheel " << s.wheel;
    EXPECT_TRUE(html->flashing);
  }
  // Other keys are taken and do nothing.
  EXPECT_EQ(gui::key(window.get(), 'x', "x"), 1);
  EXPECT_EQ(html->scroll_y, 0);
}

TEST_F(HtmlView, ShortPageDoesNotScroll) {
  show("<body><br>only a few words</body>");
  ASSERT_LT(html->page_height, kH);
  for (int key : {FL_Down, FL_Page_Down, FL_End}) {
    gui::key(window.get(), key);
    EXPECT_EQ(html->scroll_y, 0);
  }
  gui::wheel(window.get(), 100, 100, 0, 5);
  EXPECT_EQ(html->scroll_y, 0);
}

TEST_F(HtmlView, EscapeClosesTheWindow) {
  show(long_page(40));
  gui::key(window.get(), FL_Escape);  // the viewer leaves it to the window
  EXPECT_FALSE(window->shown());
}

TEST_F(HtmlView, FlashLastsHalfASecondAfterTheLastScroll) {
  show(long_page(100));
  const Rgb white = {255, 255, 255};
  // The thumb at the top of the strip, where the pointer is far away.
  const int thumb_x = kW - 10, thumb_y = 20;
  EXPECT_EQ(render().at(thumb_x, thumb_y), white);
  gui::key(window.get(), FL_Down);
  EXPECT_TRUE(html->flashing);
  EXPECT_EQ(render().at(thumb_x, thumb_y), rgb(html->thumb_colour_outside));
  gui::run_time(0.3);
  gui::key(window.get(), FL_Down);  // restarts the flash
  gui::run_time(0.3);
  EXPECT_TRUE(html->flashing);
  gui::run_time(0.19);
  EXPECT_TRUE(html->flashing);
  gui::run_time(0.02);
  EXPECT_FALSE(html->flashing);
  EXPECT_EQ(render().at(thumb_x, thumb_y), white);
}

TEST_F(HtmlView, ScrollBarGlowsAsThePointerNearsTheEdge) {
  show(long_page(100));
  const int thumb_x = kW - 10, thumb_y = 20;
  const struct {
    int pointer_x;
    int proximity;
    Rgb thumb;
  } cases[] = {
      {kW - 200, 0, {255, 255, 255}},
      {kW - 75, 75, {247, 135, 135}},  // half strength in the outside colour, over white
      {kW - 30, 120, {243, 63, 63}},
      {kW - 5, 145, rgb(html->thumb_colour_inside)},  // inside the strip: green
  };
  for (const auto &c : cases) {
    hover(c.pointer_x, 150);
    EXPECT_EQ(html->bar_proximity, c.proximity) << c.pointer_x;
    EXPECT_EQ(render().at(thumb_x, thumb_y), c.thumb) << c.pointer_x;
  }
  gui::move(window.get(), kW - 5, 150);
  Fl::handle(FL_LEAVE, window.get());
  EXPECT_EQ(html->bar_proximity, 0);
}

TEST_F(HtmlView, PressingTheBarJumpsOrHoldsTheThumb) {
  show(long_page(200));
  const int track = kH - 8;
  const int length = kH * track / html->page_height;
  // Far below the thumb: one thumb length down.
  gui::press(window.get(), kW - 5, 250);
  EXPECT_EQ(html->scroll_y, (1 + length) * html->page_height / track);
  EXPECT_FALSE(html->thumb_grabbed);
  gui::release(window.get(), kW - 5, 250);
  EXPECT_FALSE(html->bar_pressed);
  EXPECT_EQ(html->strip_state, HTML::kStripOutside);

  // On the thumb: it follows the pointer, drawn in the held colour.
  gui::key(window.get(), FL_Home);
  gui::run_time(1);
  hover(kW - 5, 30);
  gui::press(window.get(), kW - 5, 30);
  EXPECT_TRUE(html->thumb_grabbed);
  EXPECT_EQ(html->strip_state, HTML::kStripHeld);
  EXPECT_EQ(html->grab_offset, 29);
  gui::drag(window.get(), kW - 5, 130);
  EXPECT_EQ(html->scroll_y, (130 - 29) * html->page_height / track);
  int position = html->scroll_y * track / html->page_height;
  EXPECT_EQ(render().at(kW - 10, position + 7 + 10), rgb(html->thumb_colour_grabbed));
  gui::drag(window.get(), kW - 5, 5000);
  EXPECT_EQ(html->scroll_y, html->page_height - track);
  gui::release(window.get(), kW - 5, 5000);
  EXPECT_FALSE(html->thumb_grabbed);
  // A press elsewhere than the strip does not hold the bar.
  gui::press(window.get(), 100, 100);
  EXPECT_FALSE(html->bar_pressed);
  gui::release(window.get(), 100, 100);
}

TEST_F(HtmlView, FollowingALinkMovesToItsAnchor) {
  show(long_page(120, {{0, "see <a href=#far>the far line</a> and <a href=#nowhere>nothing</a>"},
                       {90, "<a name=far></a>destination"}}));
  const Block &link = *html->blocks[word_index("far")];
  const int destination = word_index("destination");
  ASSERT_EQ(link.target, destination);
  ASSERT_TRUE(link.is_link);
  // Link words take the link colour, underlined 3 pixels below the baseline.
  const gui::Image shot = render();
  EXPECT_EQ(shot.at(link.x + 1, link.y + 3), (Rgb{0, 0, 208}));

  hover(link.x + 2, link.y - 4);
  EXPECT_EQ(html->hovered_link, word_index("far"));
  hover(link.x + 2, link.y + 40);
  EXPECT_EQ(html->hovered_link, -1);
  hover(link.x + 2, link.y - 4);
  gui::click(window.get(), link.x + 2, link.y - 4, 3);  // other buttons do not follow
  EXPECT_EQ(html->scroll_y, 0);
  gui::click(window.get(), link.x + 2, link.y - 4);
  EXPECT_EQ(html->scroll_y, html->blocks[destination]->y - 14);
  EXPECT_TRUE(html->flashing);

  // A link to a missing anchor does nothing.
  gui::key(window.get(), FL_Home);
  gui::run_time(1);
  render();
  const Block &nothing = *html->blocks[word_index("nothing")];
  hover(nothing.x + 2, nothing.y - 4);
  EXPECT_EQ(html->hovered_link, word_index("nothing"));
  gui::click(window.get(), nothing.x + 2, nothing.y - 4);
  EXPECT_EQ(html->scroll_y, 0);
  EXPECT_FALSE(html->flashing);
}

TEST_F(HtmlView, SearchHighlightsMatchesAndTheCurrentOne) {
  show(long_page(40, {{1, "enzyme kinetics"}, {3, "enzyme kinetics"}, {60, "enzyme"}}));
  ASSERT_EQ(html->search("enzyme kinetics"), 2);
  const gui::Image shot = render();
  const auto pixel_below = [&](int index) {
    const Block &b = *html->blocks[index];
    return shot.at(b.x + 1, b.y - html->scroll_y + b.descent - 1);
  };
  const HTML::Match current = html->matches[0], other = html->matches[1];
  EXPECT_EQ(pixel_below(current.first), rgb(html->current_match_colour));
  EXPECT_EQ(pixel_below(current.first + 1), rgb(html->current_match_colour));  // the blank between
  EXPECT_EQ(pixel_below(current.last), rgb(html->current_match_colour));
  EXPECT_EQ(pixel_below(other.first), rgb(html->match_colour));
  EXPECT_EQ(pixel_below(other.first + 1), rgb(html->match_colour));
  // No match: every highlight goes.
  EXPECT_EQ(html->search("zymogen"), 0);
  EXPECT_EQ(render().at(html->blocks[current.first]->x + 1,
                        html->blocks[current.first]->y + html->blocks[current.first]->descent - 1),
            (Rgb{255, 255, 255}));
}

TEST_F(HtmlView, ResizingKeepsTheTopBlockInPlace) {
  show(long_page(200,
                 {{30, "a long line of words that will wrap once the window is narrower than it is now"}}));
  html->scroll_to(700);
  render();
  const int top = html->first_visible;
  ASSERT_GE(top, 0);
  window->size(200, kH);
  render();
  EXPECT_EQ(html->layout_width, 200);
  EXPECT_EQ(html->scroll_y, html->blocks[top]->y);
  // Near the top, the page goes back to its start.
  html->scroll_to(0);
  render();
  window->size(kW, kH);
  render();
  EXPECT_EQ(html->scroll_y, 0);
}

TEST_F(HtmlView, DarkPageColours) {
  show(
      "<html><head><title>t</title></head><body text=#ffffff bgcolor=#000000><br>"
      "<a href=#x>link</a> plain <a name=x></a></body></html>");
  const gui::Image shot = render();
  EXPECT_EQ(shot.at(5, 150), (Rgb{0, 0, 0}));
  const Block &link = *html->blocks[word_index("link")];
  EXPECT_EQ(shot.at(link.x + 1, link.y + 3), (Rgb{112, 240, 240}));
}

}  // namespace
