// What the canvas's keys do: scroll by the written amounts, move the selection by one unit with one
// move record, delete, edit the text of a label with a label record for each change, and move, put
// back or delete the kinetic or stoichiometry field under the pointer; each change undone.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/arc_geometry.h"
#include "document/line.h"
#include "document/status.h"
#include "editor/commands/menu_table.h"
#include "harness.h"
#include "keys_support.h"

using canvas_test::CanvasWindow;
using canvas_test::content_text;
using canvas_test::WorkFolder;
using keys_test::cursor_in;
using keys_test::press;
using keys_test::records_since;

namespace {

// Fixture for the key tests: each test gets a fresh 640 by 480 canvas window in the idle Emacs
// state, with the font and colour globals fixed. TearDown puts back the Emacs state that SetUp
// saved.
class Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::open_display());
    saved_state_ = emacs_state;
    // State 1 is the idle state of the key tables, in which Ctrl-B, Ctrl-F, Ctrl-N, Ctrl-P and
    // Ctrl-V scroll rather than act as prefixes. The scrolling cases below depend on it.
    emacs_state = 1;
    // Later, label->write is handed the same font 67 and colour 0, so only a style that differs
    // from them appears in the written text.
    default_font_attribute = current_font_attribute = 67;
    default_colour = current_colour = 0;
    // The 640 and 480 are the w and h of the scrolling test and the 480 of the Page Down test.
    // Changing the size changes every expected origin.
    window_ = std::make_unique<CanvasWindow>(640, 480);
    window_->show();
  }
  void TearDown() override { emacs_state = saved_state_; }
  // Members are constructed with the fixture, before SetUp runs, so these guards are given the
  // globals as they stood before SetUp writes 67 and 0 into them.
  test_support::FlagGuard<std::uint32_t> font_{default_font_attribute}, current_font_{current_font_attribute},
      colour_{default_colour}, current_colour_{current_colour};
  BioNetwork &canvas() { return window_->canvas(); }
  Network &net() { return *canvas().network; }
  void settle() { canvas_test::repaint(canvas()); }
  // Marks the layout dirty and draws at the origin so that sizes such as net().width() are
  // computed. It then takes a journal snapshot as the baseline for undo. An ASSERT failing here
  // returns only from this helper, not from the calling test.
  void record() {
    net().set_layout_dirty();
    net().draw(0, 0, false);
    ASSERT_TRUE(canvas().journal_snapshot());
    settle();
  }

  WorkFolder folder_;
  std::unique_ptr<CanvasWindow> window_;
  std::int32_t saved_state_ = 1;
};

// At zoom z the view spans w/z by h/z units, and an arrow scrolls a tenth of that. For example, at
// zoom 1, Up from y -200 gives min(10, -200 + 480/10) = -152. Ctrl-B from x 5 gives min(10, 5 +
// 64) = 10, the clamp at the top-left.
TEST_F(Keys, ScrollingByTheWrittenAmounts) {
  canvas_test::build_sample(net());
  record();
  const double w = 640, h = 480;
  for (float zoom : {1.0f, 2.0f, 0.5f}) {
    canvas().zoom = zoom;
    const double nw = net().width(), nh = net().height();
    // The lowest origin allowed, truncated toward zero by the int cast. For example, at zoom 2
    // with nw 1000, ex = -(1000 - 320 + 20) = -700. The End case computes its own y without the
    // truncation.
    const float ex = static_cast<float>(static_cast<int>(-(nw - w / zoom + 20)));
    const float ey = static_cast<float>(static_cast<int>(-(nh - h / zoom + 20)));
    struct Case {
      const char *name;
      int keysym;
      std::string text;
      int state;
      float x0, y0;
      // An axis's function is null exactly where its *_moves flag is false. The check below calls
      // it only when the flag is set.
      std::function<float(float)> x, y;  // the new origin from the old one
      bool x_moves, y_moves;
    };
    const std::vector<Case> cases = {
        {"Home", FL_Home, "", 0, -300, -200, [](float) { return 10.0f; }, [](float) { return 10.0f; }, true,
         true},
        {"End", FL_End, "", 0, -300, -200, [](float) { return 10.0f; },
         [&](float) { return static_cast<float>(-(nh - h / zoom + 20)); }, true, true},
        {"Page Up", FL_Page_Up, "", 0, -300, -900, nullptr,
         [&](float y) { return static_cast<float>(std::min(10.0, y + h / zoom - 20)); }, false, true},
        {"Page Up at the top", FL_Page_Up, "", 0, -300, 0, nullptr, [](float) { return 10.0f; }, false, true},
        {"Page Down", FL_Page_Down, "", 0, -300, 5, nullptr,
         [&](float y) { return static_cast<float>(std::max<double>(ey, y - (h / zoom - 20))); }, false, true},
        {"Ctrl-V", 'v', "\x16", FL_CTRL, -300, 5, nullptr,
         [&](float y) { return static_cast<float>(std::max<double>(ey, y - (h / zoom - 20))); }, false, true},
        {"Up", FL_Up, "", 0, -300, -200, nullptr,
         [&](float y) { return static_cast<float>(std::min(10.0, y + h / (zoom * 10.0))); }, false, true},
        {"Ctrl-P", 'p', "\x10", FL_CTRL, -300, 5, nullptr,
         [&](float y) { return static_cast<float>(std::min(10.0, y + h / (zoom * 10.0))); }, false, true},
        {"Down", FL_Down, "", 0, -300, -200, nullptr,
         [&](float y) { return static_cast<float>(std::max<double>(ey, y - h / (zoom * 10.0))); }, false,
         true},
        {"Ctrl-N", 'n', "\x0e", FL_CTRL, -300, 5, nullptr,
         [&](float y) { return static_cast<float>(std::max<double>(ey, y - h / (zoom * 10.0))); }, false,
         true},
        {"Left", FL_Left, "", 0, -300, -200,
         [&](float x) { return static_cast<float>(std::min(10.0, x + w / (zoom * 10.0))); }, nullptr, true,
         false},
        {"Ctrl-B", 'b', "\x02", FL_CTRL, 5, -200,
         [&](float x) { return static_cast<float>(std::min(10.0, x + w / (zoom * 10.0))); }, nullptr, true,
         false},
        {"Right", FL_Right, "", 0, -3, -200,
         [&](float x) { return static_cast<float>(std::max<double>(ex, x - w / (zoom * 10.0))); }, nullptr,
         true, false},
        {"Ctrl-F", 'f', "\x06", FL_CTRL, -300, -200,
         [&](float x) { return static_cast<float>(std::max<double>(ex, x - w / (zoom * 10.0))); }, nullptr,
         true, false},
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at zoom " + std::to_string(zoom));
      net().x = c.x0;
      net().y = c.y0;
      // Both axes are seeded with 7 so the test can tell which of them the key resets to
      // kNoCentre.
      canvas().cached_centre[0] = canvas().cached_centre[1] = 7;
      canvas().fading = 0;
      // A return of 1 means the canvas used the key. Each scrolling key must return it at every
      // zoom.
      EXPECT_EQ(press(canvas(), c.keysym, c.text, c.state), 1);
      EXPECT_EQ(net().x, c.x_moves ? c.x(c.x0) : c.x0);
      EXPECT_EQ(net().y, c.y_moves ? c.y(c.y0) : c.y0);
      // The bars show, and the zoom's fixed point is forgotten on the axes that moved.
      EXPECT_EQ(canvas().fading, 1);
      EXPECT_EQ(canvas().cached_centre[0], c.x_moves ? BioNetwork::kNoCentre : 7);
      EXPECT_EQ(canvas().cached_centre[1], c.y_moves ? BioNetwork::kNoCentre : 7);
    }
  }
  canvas().zoom = 1;
}

// Here the network is shorter than the window. For example, were nh 200, ey = -(200 - 480 + 20) =
// 260: Page Down from 8 jumps to 260 and a second press stays there.
TEST_F(Keys, PageDownOnAShortNetworkStopsAtItsEndAndEndThenHome) {
  canvas_test::add_node(net(), "short", 9, 40, 30);
  record();
  const double nh = net().height();
  const float ey = static_cast<float>(static_cast<int>(-(nh - 480 + 20)));
  net().y = 8;
  press(canvas(), FL_Page_Down, "", 0);
  EXPECT_EQ(net().y, ey);
  press(canvas(), FL_Page_Down, "", 0);
  EXPECT_EQ(net().y, ey);
  press(canvas(), FL_End, "", 0);
  EXPECT_EQ(net().x, 10);
  EXPECT_EQ(net().y, static_cast<float>(-(nh - 480.0 + 20)));
  press(canvas(), FL_Home, "", 0);
  EXPECT_EQ(net().x, 10);
  EXPECT_EQ(net().y, 10);
}

TEST_F(Keys, ArrowsMoveTheSelectionByOneUnitWithOneMoveRecord) {
  canvas_test::build_sample(net());
  record();
  Node *a = keys_test::node_named(net(), "A");
  Node *b = keys_test::node_named(net(), "B");
  Arque *reaction = keys_test::arc_named(net(), "A>B");
  const std::string before = content_text(canvas());
  keys_test::select(canvas(), {reaction, a, b});
  // Journals the selection first, so that each arrow below produces exactly one record of its own.
  ASSERT_TRUE(canvas().journal_selection());
  struct Case {
    int keysym;
    int dx, dy;
  };
  // Down, Right, Up and Left cancel out, so after the loop the nodes stand where they began, and
  // four undos undo the four moves.
  for (const Case &c :
       {Case{FL_Down, 0, 1}, Case{FL_Right, 1, 0}, Case{FL_Up, 0, -1}, Case{FL_Left, -1, 0}}) {
    SCOPED_TRACE(c.keysym);
    const float ax = a->x, ay = a->y, bx = b->x, by = b->y;
    const float origin_y = net().y;
    const std::uint32_t from = canvas().document().journal().position();
    EXPECT_EQ(press(canvas(), c.keysym, "", 0), 1);
    EXPECT_EQ(a->x, ax + static_cast<float>(c.dx));
    EXPECT_EQ(a->y, ay + static_cast<float>(c.dy));
    EXPECT_EQ(b->x, bx + static_cast<float>(c.dx));
    EXPECT_EQ(b->y, by + static_cast<float>(c.dy));
    // With a selection, an arrow moves the elements instead of scrolling, so the origin must not
    // change.
    EXPECT_EQ(net().y, origin_y);
    const auto records = records_since(canvas(), from);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, 2u);
    // A move record keeps dx and dy in unsigned fields. The cast back to int32 turns a left or up
    // move into -1 again.
    EXPECT_EQ(static_cast<std::int32_t>(records[0].first), c.dx);
    EXPECT_EQ(static_cast<std::int32_t>(records[0].second), c.dy);
  }
  // A moves out of its compartment and back in as a drag would assign it.
  Compart *compartment = net().compartments().front();
  EXPECT_EQ(a->compartment(), compartment);
  for (int i = 0; i < 4; ++i) canvas().undo();
  settle();
  EXPECT_EQ(content_text(canvas()), before);
  // Only arcs selected: nothing moves, nothing is recorded, the key is used.
  keys_test::select(canvas(), {keys_test::arc_named(net(), "A>B")});
  const std::uint32_t end = canvas().document().journal().end();
  EXPECT_EQ(press(canvas(), FL_Down, "", 0), 1);
  EXPECT_EQ(canvas().document().journal().end(), end);
  // A letter with elements selected is not used.
  EXPECT_EQ(press(canvas(), 'q', "q", 0), 0);
}

TEST_F(Keys, DeleteRemovesTheSelection) {
  // A static, because the callback below is a lambda without captures and so can reach only
  // statics.
  static int reported = -1;
  canvas().selection_callback = [](BioNetwork *, int count) { reported = count; };
  struct Case {
    const char *name;
    std::vector<std::string> selected;
    int keysym;
    std::string text;
    int nodes_left;
  };
  // build_sample gives four nodes: deleting one node leaves 3, deleting an arc leaves all 4, and
  // deleting two leaves 2.
  const std::vector<Case> cases = {
      {"one node by Delete", {"S"}, FL_Delete, "\x7f", 3},
      {"one node by the Delete keysym", {"S"}, FL_Delete, "", 3},
      {"one arc", {"A>B"}, FL_Delete, "\x7f", 4},
      {"two nodes", {"A", "E"}, FL_Delete, "\x7f", 2},
      // BackSpace arrives as text 8 in the idle state: not used (below, with Emacs keys off).
      {"nothing", {}, FL_Delete, "\x7f", 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying and rebuilding gives every case the same sample and a fresh snapshot.
    canvas().load_text("", false);
    canvas_test::build_sample(net());
    record();
    const std::string before = content_text(canvas());
    std::vector<Char *> selected;
    for (const std::string &name : c.selected) {
      Char *e = keys_test::node_named(net(), name);
      // A name is looked up as a node first, then as an arc, as with "A>B".
      selected.push_back(e ? e : keys_test::arc_named(net(), name));
    }
    canvas().selection = selected;
    for (Char *e : selected) e->set_selected(true);
    // The reported count starts equal to the current one. With nothing selected the count stays 0,
    // so the callback is expected not to run and reported stays -1.
    canvas().reported_selection_count = canvas().selection_count();
    canvas().hovered = selected.empty() ? nullptr : static_cast<GraphBase *>(selected.front());
    reported = -1;
    const std::uint32_t from = canvas().document().journal().position();
    EXPECT_EQ(press(canvas(), c.keysym, c.text, 0), 1);
    EXPECT_EQ(net().node_count(), c.nodes_left);
    EXPECT_TRUE(canvas().selection.empty());
    EXPECT_EQ(canvas().hovered, nullptr);
    EXPECT_EQ(reported, selected.empty() ? -1 : 0);
    // A deletion of any number of elements is one record, undone by a single undo.
    EXPECT_EQ(records_since(canvas(), from).size(), selected.empty() ? 0u : 1u);
    if (!selected.empty()) {
      EXPECT_EQ(canvas().document().modified(), 1);
      canvas().undo();
      EXPECT_EQ(content_text(canvas()), before);
    }
  }
}

TEST_F(Keys, EditingALabelWritesALabelRecordForEachChange) {
  Node *node = canvas_test::add_node(net(), "abc", 9, 100, 60);
  record();
  // The cursor is placed at index 2, before the "c", so typing "x" gives "abxc". The steps below
  // then walk the cursor through the label, and only the eight changes that alter the text are
  // recorded.
  cursor_in(canvas(), node, 2);
  struct Step {
    const char *name;
    int keysym;
    std::string text;
    int state;
    std::string after;  // the label's text afterwards
    bool recorded;
  };
  const std::vector<Step> steps = {
      {"type", 'x', "x", 0, "abxc", true},
      {"type a blank", ' ', " ", 0, "abx c", true},
      {"Left", FL_Left, "", 0, "abx c", false},
      {"Left again", FL_Left, "", 0, "abx c", false},
      {"type in the middle", 'y', "y", 0, "abyx c", true},
      {"Delete", FL_Delete, "\x7f", 0, "aby c", true},
      {"Ctrl-D", 'd', "\x04", FL_CTRL, "abyc", true},
      {"Ctrl-A", 'a', "\x01", FL_CTRL, "abyc", false},
      {"Ctrl-E", 'e', "\x05", FL_CTRL, "abyc", false},
      {"Ctrl-H rubs out", 'h', "\x08", FL_CTRL, "aby", true},
      {"Right at the end", FL_Right, "", 0, "aby", false},
      {"Ctrl-A again", 'a', "\x01", FL_CTRL, "aby", false},
      {"Ctrl-K kills the rest", 'k', "\x0b", FL_CTRL, "", true},
      {"type into the empty label", 'Z', "Z", FL_SHIFT, "Z", true},
  };
  std::vector<std::string> texts = {"abc"};
  for (const Step &s : steps) {
    SCOPED_TRACE(s.name);
    const std::uint32_t from = canvas().document().journal().position();
    EXPECT_EQ(press(canvas(), s.keysym, s.text, s.state), 1);
    auto &label = static_cast<Line &>(*node->label);
    EXPECT_EQ(label.raw_text(), s.after);
    const auto records = records_since(canvas(), from);
    ASSERT_EQ(records.size(), s.recorded ? 1u : 0u);
    if (s.recorded) {
      EXPECT_EQ(records[0].kind, 5u);
      // A label record (kind 5) names the node whose label it replaces by the node's id.
      EXPECT_EQ(records[0].first, static_cast<std::uint32_t>(node->id()));
      texts.push_back(label.raw_text());
    }
  }
  // A key the label ignores is not used.
  EXPECT_EQ(press(canvas(), FL_F + 1, "", 0), 0);
  // Each undo gives back the label as it was before one change.
  texts.pop_back();
  while (!texts.empty()) {
    SCOPED_TRACE(texts.back());
    canvas().undo();
    // Nodes are found by their label text, so an empty label is looked up by "".
    EXPECT_NE(keys_test::node_named(net(), texts.back()), nullptr)
        << keys_test::name_of(net().nodes().front());
    EXPECT_EQ(net().node_count(), 1);
    // The text cursor stood in the label the record replaced: the canvas forgets it.
    EXPECT_EQ(canvas().edited_line, nullptr);
    texts.pop_back();
  }
  // Redo replays the changes.
  for (int i = 0; i < 8; ++i) canvas().redo();
  EXPECT_NE(keys_test::node_named(net(), "Z"), nullptr);
}

TEST_F(Keys, ShiftArrowsEnterAndLeaveScripts) {
  Node *node = canvas_test::add_node(net(), "abc", 9, 100, 60);
  record();
  const std::string before = content_text(canvas());
  Line *label = cursor_in(canvas(), node, 2);
  std::uint32_t from = canvas().document().journal().position();
  // Shift+Up makes an empty superscript on "c" and moves the cursor into it: recorded.
  EXPECT_EQ(press(canvas(), FL_Up, "", FL_SHIFT), 1);
  ASSERT_NE(canvas().edited_line, label);
  EXPECT_EQ(canvas().edited_line->parent, label->child(2));
  EXPECT_EQ(records_since(canvas(), from).size(), 1u);
  // Typing "2" in the superscript is a second recorded change, which is why two undos are needed
  // below.
  press(canvas(), '2', "2", 0);
  // Shift+Left leaves the script back to its character: a move, not recorded.
  from = canvas().document().journal().position();
  EXPECT_EQ(press(canvas(), FL_Left, "", FL_SHIFT), 1);
  EXPECT_EQ(canvas().edited_line, label);
  EXPECT_EQ(canvas().selection.front(), label->child(2));
  EXPECT_EQ(records_since(canvas(), from).size(), 0u);
  std::string written;
  std::uint32_t font = 67, colour = 0;
  label->write(written, font, colour, 0, 0);
  // "c" written as an element holding its superscript "2" in the script size.
  EXPECT_EQ(written, "{ab[Ec-{<66F>2}]}");
  // The first undo removes the typed "2", the second removes the superscript.
  canvas().undo();
  canvas().undo();
  settle();
  EXPECT_EQ(content_text(canvas()), before);
}

TEST_F(Keys, TheToolBarFollowsTheStyleBeforeTheCursor) {
  Node *node = canvas_test::add_node(net(), "abc", 9, 100, 60);
  auto *label = static_cast<Line *>(node->label.get());
  label->child(1)->font = 75;
  record();
  // A static for the same reason as in the delete test: the style callback is a lambda without
  // captures.
  static std::vector<std::uint32_t> shown;
  shown.clear();
  canvas().style_callback = [](BioNetwork *, std::uint32_t font, std::uint32_t colour) {
    shown.push_back(font);
    shown.push_back(colour);
  };
  cursor_in(canvas(), node, 0);
  // The first Right puts the cursor after "a", whose style is the default, so no style is
  // reported. The second puts it after "b", font 75, and reports 75 and colour 0.
  press(canvas(), FL_Right, "", 0);
  EXPECT_TRUE(shown.empty());
  press(canvas(), FL_Right, "", 0);
  EXPECT_EQ(shown, (std::vector<std::uint32_t>{75, 0}));
}

TEST_F(Keys, TheFieldUnderThePointerMovesGoesBackAndGoes) {
  const test_support::FlagGuard kinetics(show_kinetics, 1), stoichiometry(show_stoichiometry, 1);
  Node *s = canvas_test::add_node(net(), "S", 13, 60, 100);
  Node *p = canvas_test::add_node(net(), "P", 13, 260, 100);
  Arque *reaction = s->add_arc(p, kArcReaction);
  reaction->show_kinetics(false);
  reaction->show_kinetics(true);
  record();
  const std::string before = content_text(canvas());
  ASSERT_TRUE(reaction->label && reaction->residue && reaction->src_stoichiometry &&
              reaction->dst_stoichiometry);
  // Each of the four fields moves by the arrows, 8 units with Shift.
  for (CharPtr *slot :
       {&reaction->label, &reaction->residue, &reaction->src_stoichiometry, &reaction->dst_stoichiometry}) {
    auto *field = static_cast<Line *>(slot->get());
    canvas().current_field = field;
    const float x = field->x, y = field->y;
    const std::uint32_t from = canvas().document().journal().position();
    EXPECT_EQ(press(canvas(), FL_Left, "", FL_SHIFT), 1);
    EXPECT_EQ(field->x, x - 8);
    EXPECT_EQ(press(canvas(), FL_Down, "", 0), 1);
    EXPECT_EQ(field->y, y + 1);
    EXPECT_EQ(press(canvas(), FL_Right, "", FL_SHIFT | FL_CTRL), 1);
    EXPECT_EQ(field->x, x - 7);
    const auto records = records_since(canvas(), from);
    ASSERT_EQ(records.size(), 3u);
    for (const auto &r : records) EXPECT_EQ(r.kind, 5u);
  }
  auto *field = static_cast<Line *>(reaction->residue.get());
  canvas().current_field = field;
  // Escape puts it back at its computed place.
  EXPECT_EQ(press(canvas(), FL_Escape, "\x1b", 0), 0);
  EXPECT_EQ(field->x, 0);
  EXPECT_EQ(field->y, 0);
  EXPECT_EQ(emacs_state, 1);
  // Delete removes it; a second Delete, with nothing selected and no field, does nothing.
  std::uint32_t from = canvas().document().journal().position();
  // Deleting the field also returns 0 and clears current_field. The second Delete finds neither a
  // field nor a selection and returns 1 without a record.
  EXPECT_EQ(press(canvas(), FL_Delete, "\x7f", 0), 0);
  EXPECT_EQ(reaction->residue, nullptr);
  EXPECT_EQ(canvas().current_field, nullptr);
  EXPECT_EQ(records_since(canvas(), from).size(), 1u);
  const std::string deleted = content_text(canvas());
  from = canvas().document().journal().position();
  EXPECT_EQ(press(canvas(), FL_Delete, "\x7f", 0), 1);
  EXPECT_EQ(records_since(canvas(), from).size(), 0u);
  EXPECT_EQ(content_text(canvas()), deleted);
  // The deletion is a record of its own: undone and redone alone.
  canvas().undo();
  EXPECT_NE(keys_test::arc_named(net(), "S>P")->residue, nullptr);
  canvas().redo();
  settle();
  EXPECT_EQ(content_text(canvas()), deleted);
  EXPECT_EQ(keys_test::arc_named(net(), "S>P")->residue, nullptr);
  // Fourteen undos: twelve moves (four fields, three keys each), the deletion, and one more. After
  // them the content must equal what record() snapshotted.
  for (int i = 0; i < 14; ++i) canvas().undo();
  settle();
  EXPECT_EQ(content_text(canvas()), before);
}

}  // namespace
