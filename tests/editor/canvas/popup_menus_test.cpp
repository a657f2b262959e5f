// The button-3 pop-up menus: every type and colour entry applied to one element and to a selection of
// three, with one journal record per element changed; the side arcs that follow a reaction's
// reversibility; the menus themselves popped up and answered from the keyboard; and the text style
// of the selected label text.
#include <FL/Enumerations.H>
#include <FL/Fl_Menu_Item.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/line.h"
#include "document/status.h"
#include "harness.h"
#include "keys_support.h"

using canvas_test::CanvasWindow;
using canvas_test::content_text;
using canvas_test::WorkFolder;
using keys_test::MenuAnswer;

namespace {

std::uint32_t value_of(const Fl_Menu_Item &item) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item.user_data()));
}

std::vector<const Fl_Menu_Item *> items(const Fl_Menu_Item *menu) {
  std::vector<const Fl_Menu_Item *> all;
  for (int i = 0; menu && menu[i].label(); ++i) all.push_back(&menu[i]);
  return all;
}

class Popups : public canvas_test::ShownCanvasTest {
 protected:
  // Fresh network, built by the caller, recorded as loaded and repainted; ids are those of the record.
  void record() {
    net().set_layout_dirty();
    net().draw(0, 0, false);
    ASSERT_TRUE(canvas().journal_snapshot());
    canvas_test::repaint(canvas());
  }
  void clear() {
    canvas().selection.clear();
    canvas().load_text("", false);
  }

  // The records written since from, each as (kind, element id, value).
  std::vector<std::vector<std::uint32_t>> written_since(std::uint32_t from) {
    std::vector<std::vector<std::uint32_t>> out;
    for (const keys_test::Record &r : keys_test::records_since(canvas(), from))
      out.push_back({r.kind, r.first, r.second});
    return out;
  }
};

TEST_F(Popups, NodeTypeEntries) {
  // For each entry, what it makes of a bordered protein without state, a receptor with its state
  // label and a plain node (no border): type, background, state label, changed.
  struct Outcome {
    std::uint32_t type, background;
    bool state, changed;
  };
  struct Case {
    std::uint32_t value;
    Outcome protein, receptor, plain;
  };
  const std::vector<Case> cases = {
      {0, {17, 100, false, true}, {17, 100, true, false}, {17, 7, false, true}},
      {1, {5, 100, false, true}, {5, 100, false, true}, {5, 7, false, true}},
      {2, {7, 100, false, true}, {7, 100, false, true}, {7, 7, false, true}},
      {3, {9, 100, false, false}, {9, 100, true, true}, {9, 7, false, true}},
      {4, {11, 100, false, true}, {11, 100, true, true}, {11, 7, false, true}},
      {5, {13, 100, false, true}, {13, 100, false, true}, {13, 7, false, true}},
      {6, {15, 100, false, true}, {15, 100, false, true}, {15, 7, false, true}},
      {7, {0, 100, false, true}, {0, 100, false, true}, {0, 100, false, false}},
      {8, {9, 100, true, true}, {17, 100, true, false}, {0, 100, false, false}},
      {9, {9, 100, false, false}, {17, 100, false, true}, {0, 100, false, false}},
  };
  // The menu offers exactly these values, in this order.
  std::vector<std::uint32_t> offered;
  for (const Fl_Menu_Item *item : items(Node::menus[0])) offered.push_back(value_of(*item));
  ASSERT_EQ(offered.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(offered[i], cases[i].value);
  EXPECT_STREQ(Node::menus[0][7].label(), "No Border");
  EXPECT_TRUE(Node::menus[0][7].flags & FL_MENU_DIVIDER);

  for (const Case &c : cases) {
    for (bool selected : {false, true}) {
      SCOPED_TRACE("entry " + std::to_string(c.value) + (selected ? " on three selected" : " on one"));
      clear();
      Node *protein = canvas_test::add_node(net(), "p", 9, 60, 60);
      Node *receptor = canvas_test::add_node(net(), "r", 17, 160, 60);
      Node *plain = canvas_test::add_node(net(), "n", 0, 260, 60);
      receptor->residue = make_plain_label("P", 66, 0, receptor);
      for (Node *n : {protein, receptor, plain}) n->bg_color = 100;
      record();
      const std::string before = content_text(canvas());
      if (selected) keys_test::select(canvas(), {protein, receptor, plain});
      const std::uint32_t from = canvas().document().journal().position();
      canvas().apply_type(protein, c.value);

      std::vector<std::vector<std::uint32_t>> expected;
      const std::pair<Node *, Outcome> outcomes[] = {
          {protein, c.protein}, {receptor, c.receptor}, {plain, c.plain}};
      for (const auto &[node, outcome] : outcomes) {
        const bool applied = selected || node == protein;
        SCOPED_TRACE(keys_test::name_of(node));
        if (!applied) {
          EXPECT_EQ(node->type, node == receptor ? 17u : 0u);
          continue;
        }
        EXPECT_EQ(node->type, outcome.type);
        EXPECT_EQ(node->bg_color, outcome.background);
        EXPECT_EQ(node->residue != nullptr, outcome.state);
        if (outcome.changed) expected.push_back({3, static_cast<std::uint32_t>(node->id()), c.value});
      }
      EXPECT_EQ(written_since(from), expected);
      if (!expected.empty()) {
        for (std::size_t i = 0; i < expected.size(); ++i) canvas().undo();
        EXPECT_EQ(content_text(canvas()), before);
      }
    }
  }
}

TEST_F(Popups, ArcTypeEntries) {
  std::vector<std::uint32_t> codes;
  for (const Fl_Menu_Item *item : items(Arque::menus[0])) codes.push_back(value_of(*item));
  EXPECT_EQ(codes, (std::vector<std::uint32_t>{0x190, 0x110, 0x111, 0x200, 0x401, 0x211, 0x411, 0x20, 0x30,
                                               0x40, 0x50, 0xC0}));
  // The colour each code gives an arc.
  auto colour_for = [](std::uint32_t code) -> std::uint32_t {
    return code == 0x30 ? 89 : code == 0x40 ? 68 : 0;
  };
  for (std::uint32_t code : codes) {
    for (bool selected : {false, true}) {
      SCOPED_TRACE(std::to_string(code) + (selected ? " on three selected" : " on one"));
      clear();
      Node *s = canvas_test::add_node(net(), "S", 13, 60, 100);
      Node *p = canvas_test::add_node(net(), "P", 13, 200, 100);
      Node *x = canvas_test::add_node(net(), "X", 13, 60, 180);
      Node *y = canvas_test::add_node(net(), "Y", 13, 200, 180);
      Node *e = canvas_test::add_node(net(), "E", 9, 130, 30);
      Arque *reaction = s->add_arc(p, 0x110);
      Arque *substrate = x->add_arc(reaction, 0x200);
      Arque *product = y->add_arc(reaction, 0x401);
      Arque *catalysis = e->add_arc(reaction, 0x20);
      for (Arque *a : {reaction, substrate, product, catalysis}) a->colour = 5;
      record();
      const std::string before = content_text(canvas());
      if (selected) keys_test::select(canvas(), {reaction, substrate, catalysis});
      const std::uint32_t from = canvas().document().journal().position();
      canvas().apply_type(reaction, code);

      std::vector<std::vector<std::uint32_t>> expected;
      std::vector<Arque *> targets = {reaction};
      if (selected) targets = {reaction, substrate, catalysis};
      for (Arque *a : targets) {
        // Its own type again gives an arc the type's colour: recorded as any change.
        EXPECT_EQ(a->type, code);
        EXPECT_EQ(a->colour, colour_for(code));
        expected.push_back({3, static_cast<std::uint32_t>(a->id()), code});
      }
      // Alone, a reaction (made reversible or not) takes its side arcs along, each recorded; selected
      // with others it does not.
      const bool sides_follow = !selected && (code == 0x111 || code == 0x110);
      const std::uint32_t side_substrate = code == 0x111 ? 0x211 : 0x200,
                          side_product = code == 0x111 ? 0x411 : 0x401;
      EXPECT_EQ(product->type, sides_follow ? side_product : 0x401u);
      if (!selected) {
        EXPECT_EQ(substrate->type, sides_follow ? side_substrate : 0x200u);
      }
      if (sides_follow) {
        expected.push_back({3, static_cast<std::uint32_t>(substrate->id()), side_substrate});
        expected.push_back({3, static_cast<std::uint32_t>(product->id()), side_product});
      }
      EXPECT_EQ(written_since(from), expected);
      for (std::size_t i = 0; i < expected.size(); ++i) canvas().undo();
      EXPECT_EQ(content_text(canvas()), before);
    }
  }
}

TEST_F(Popups, AReversibleReactionMadePlainTakesPlainSideArcs) {
  Node *s = canvas_test::add_node(net(), "S", 13, 60, 100);
  Node *p = canvas_test::add_node(net(), "P", 13, 200, 100);
  Node *x = canvas_test::add_node(net(), "X", 13, 60, 180);
  Node *y = canvas_test::add_node(net(), "Y", 13, 200, 180);
  Arque *reaction = s->add_arc(p, 0x111);
  Arque *substrate = x->add_arc(reaction, 0x211);
  Arque *product = y->add_arc(reaction, 0x411);
  record();
  canvas().apply_type(reaction, 0x110);
  EXPECT_EQ(substrate->type, 0x200u);
  EXPECT_EQ(product->type, 0x401u);
  // One record per arc; a side arc already of the right type is recorded all the same.
  substrate->type = 0x200;
  const std::uint32_t from = canvas().document().journal().position();
  canvas().apply_type(reaction, 0x111);
  substrate->set_type(0x211);
  EXPECT_EQ(written_since(from).size(), 3u);
  // A transport has no side arcs to carry along.
  canvas().apply_type(reaction, 0x190);
  EXPECT_EQ(substrate->type, 0x211u);
}

TEST_F(Popups, CompartmentShapeEntries) {
  ASSERT_EQ(items(Compart::menus[0]).size(), 2u);
  EXPECT_STREQ(Compart::menus[0][0].label(), "&Rectangle");
  for (std::uint32_t value : {0u, 1u}) {
    for (bool selected : {false, true}) {
      SCOPED_TRACE(std::to_string(value) + (selected ? " on three selected" : " on one"));
      clear();
      Compart *a = net().add_compartment(8, 10, 10, 100, 60);
      Compart *b = net().add_compartment(12, 200, 10, 100, 60);
      Compart *c = net().add_compartment(8, 10, 200, 100, 60);
      record();
      if (selected) keys_test::select(canvas(), {a, b, c});
      const std::uint32_t from = canvas().document().journal().position();
      canvas().apply_type(a, value);
      const std::uint32_t shape = value == 0 ? 8 : 12;
      std::vector<std::vector<std::uint32_t>> expected;
      for (Compart *comp : {a, b, c}) {
        if (!selected && comp != a) continue;
        const std::uint32_t old = comp == b ? 12 : 8;
        EXPECT_EQ(comp->shape, shape);
        if (old != shape) expected.push_back({3, static_cast<std::uint32_t>(comp->id()), value});
      }
      EXPECT_EQ(written_since(from), expected);
    }
  }
}

// The tool bar's 19 colour items, with callbacks of their own that the copy must drop.
void toolbar_callback(Fl_Widget *, void *) {}
std::vector<Fl_Menu_Item> toolbar_colours() {
  const std::pair<const char *, std::uint32_t> rows[] = {
      {"Pick Color", 255}, {"Custom", 255},       {"Red", 1},         {"Medium Red", 89},  {"Dark Red", 72},
      {"Green", 2},        {"Medium Green", 68},  {"Dark Green", 58}, {"Light Blue", 247}, {"Blue", 4},
      {"Yellow", 3},       {"Cyan", 6},           {"Magenta", 5},     {"White", 7},        {"Orange", 92},
      {"Black", 0},        {"Grey", 0xA0A0A000u}, {"Light Grey", 48}, {"Dark Grey", 30}};
  std::vector<Fl_Menu_Item> table;
  for (const auto &[text, value] : rows)
    table.push_back({text, 0, toolbar_callback, reinterpret_cast<void *>(static_cast<std::uintptr_t>(value)),
                     table.empty() ? FL_MENU_DIVIDER : 0, 0, 0, 0, 0});
  table.push_back({nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});
  return table;
}

TEST_F(Popups, ColourEntriesOnOneElementAndOnThreeSelected) {
  const std::vector<Fl_Menu_Item> toolbar = toolbar_colours();
  BioNetwork::set_colour_menu(toolbar.data(), static_cast<int>(toolbar.size()));
  // One shared colour menu, a copy without callbacks.
  ASSERT_EQ(Node::menus[2], Arque::menus[2]);
  ASSERT_EQ(Node::menus[2], Compart::menus[2]);
  const auto entries = items(Node::menus[2]);
  ASSERT_EQ(entries.size(), 19u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_STREQ(entries[i]->label(), toolbar[i].label());
    EXPECT_EQ(value_of(*entries[i]), value_of(toolbar[i]));
    EXPECT_EQ(entries[i]->callback(), nullptr);
  }
  for (const Fl_Menu_Item *entry : entries) {
    const std::uint32_t colour = value_of(*entry);
    if (colour == 255) continue;  // the chooser's items: below
    for (bool selected : {false, true}) {
      SCOPED_TRACE(std::string(entry->label()) + (selected ? " on three selected" : " on one"));
      clear();
      Node *s = canvas_test::add_node(net(), "S", 13, 60, 100);
      Node *p = canvas_test::add_node(net(), "P", 13, 200, 100);
      Arque *reaction = s->add_arc(p, 0x110);
      Compart *comp = net().add_compartment(8, 10, 10, 300, 160);
      s->bg_color = 0xFFC77500;
      reaction->colour = 0xFFC77500;
      comp->colour = 0xFFC77500;
      record();
      const std::string before = content_text(canvas());
      if (selected) keys_test::select(canvas(), {s, reaction, comp});
      const std::uint32_t from = canvas().document().journal().position();
      canvas().apply_colour(s, colour);
      std::vector<std::vector<std::uint32_t>> expected;
      EXPECT_EQ(s->bg_color, colour);
      EXPECT_EQ(s->colour, 0u);
      expected.push_back({4, static_cast<std::uint32_t>(s->id()), colour});
      if (selected) {
        EXPECT_EQ(reaction->colour, colour);
        EXPECT_EQ(comp->colour, colour);
        expected.push_back({4, static_cast<std::uint32_t>(reaction->id()), colour});
        expected.push_back({4, static_cast<std::uint32_t>(comp->id()), colour});
      } else {
        EXPECT_EQ(reaction->colour, 0xFFC77500u);
      }
      EXPECT_EQ(written_since(from), expected);
      // The same colour again changes nothing and records nothing.
      const std::uint32_t end = canvas().document().journal().end();
      canvas().apply_colour(s, colour);
      EXPECT_EQ(canvas().document().journal().end(), end);
      for (std::size_t i = 0; i < expected.size(); ++i) canvas().undo();
      EXPECT_EQ(content_text(canvas()), before);
    }
  }
}

TEST_F(Popups, ThreeUndosTakeThreeColoursAwayOneAtATime) {
  Node *a = canvas_test::add_node(net(), "A", 9, 60, 60);
  Node *b = canvas_test::add_node(net(), "B", 9, 160, 60);
  Node *c = canvas_test::add_node(net(), "C", 9, 260, 60);
  record();
  keys_test::select(canvas(), {a, b, c});
  canvas().apply_colour(b, 1);
  auto red = [this] {
    int n = 0;
    for (Node *node : net().nodes()) n += node->bg_color == 1;
    return n;
  };
  ASSERT_EQ(red(), 3);
  for (int left : {2, 1, 0}) {
    canvas().undo();
    EXPECT_EQ(red(), left);
  }
  for (int done : {1, 2, 3}) {
    canvas().redo();
    EXPECT_EQ(red(), done);
  }
}

TEST_F(Popups, TheMenusPoppedUpAndAnsweredFromTheKeyboard) {
  // Colour menu as built: "Custom", "Black", "Red", "Green", "Blue"; a fresh copy for this test.
  std::vector<Fl_Menu_Item> initial = {{"Custom", 0, nullptr, reinterpret_cast<void *>(255), 0, 0, 0, 0, 0},
                                       {"Black", 0, nullptr, reinterpret_cast<void *>(0), 0, 0, 0, 0, 0},
                                       {"Red", 0, nullptr, reinterpret_cast<void *>(1), 0, 0, 0, 0, 0},
                                       {"Green", 0, nullptr, reinterpret_cast<void *>(2), 0, 0, 0, 0, 0},
                                       {"Blue", 0, nullptr, reinterpret_cast<void *>(4), 0, 0, 0, 0, 0},
                                       {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0}};
  BioNetwork::set_colour_menu(initial.data(), 6);
  Node *s = canvas_test::add_node(net(), "S", 13, 60, 100);
  Node *p = canvas_test::add_node(net(), "P", 13, 200, 100);
  Node *e = canvas_test::add_node(net(), "E", 9, 130, 30);
  Node *lone = canvas_test::add_node(net(), "L", 9, 300, 30);
  Arque *reaction = s->add_arc(p, 0x110);
  Arque *catalysis = e->add_arc(reaction, 0x20);
  record();
  gui::move(&window_->window(), 100, 100);
  auto popup = [this](Char *pointed, std::uint32_t modifiers, int downs, Char *owner = nullptr) {
    canvas().modifier_state = modifiers;
    MenuAnswer answer(downs);
    canvas().popup_menu(100, 100, 100, 100, pointed, pointed ? pointed->kind() : 7, nullptr, owner);
    return answer.answered();
  };

  // Ctrl+button 3 on an unselected node while others are selected: that node alone. Down three
  // times reaches "Red".
  keys_test::select(canvas(), {s, p});
  EXPECT_TRUE(popup(lone, FL_CTRL, 3));
  EXPECT_EQ(lone->bg_color, 1u);
  EXPECT_EQ(s->bg_color, 7u);
  // On a selected node: every selected element, each through its own colour.
  keys_test::select(canvas(), {s, reaction, p});
  EXPECT_TRUE(popup(s, FL_CTRL, 4));
  EXPECT_EQ(s->bg_color, 2u);
  EXPECT_EQ(reaction->colour, 2u);
  EXPECT_EQ(p->bg_color, 2u);
  canvas().selection.clear();
  for (Char *c : {static_cast<Char *>(s), static_cast<Char *>(reaction), static_cast<Char *>(p)})
    c->set_selected(false);

  // The second item names the element's own RGB colour, "Custom" for a palette colour. Escape
  // chooses nothing.
  s->bg_color = 0xFFC77500;
  EXPECT_TRUE(popup(s, FL_CTRL, -1));
  EXPECT_STREQ(Node::menus[2][0].label(), "#ffc775");
  EXPECT_EQ(s->bg_color, 0xFFC77500u);
  EXPECT_TRUE(popup(p, FL_CTRL, -1));
  EXPECT_STREQ(Node::menus[2][0].label(), "Custom");

  // The chooser's item: the colour callback starts from the element's colour.
  static std::uint32_t asked = 0;
  canvas().colour_callback = [](std::uint32_t from) -> std::uint32_t {
    asked = from;
    return 0x12345600;
  };
  EXPECT_TRUE(popup(s, FL_CTRL, 1));
  EXPECT_EQ(asked, 0xFFC77500u);
  EXPECT_EQ(s->bg_color, 0x12345600u);
  canvas().colour_callback = nullptr;
  EXPECT_TRUE(popup(s, FL_CTRL, 1));
  EXPECT_EQ(s->bg_color, 0x12345600u);

  // The arc-type menu of a modifier offers the nine side and modifier types only; that of an arc
  // between nodes the three reaction types. Down three times on the reaction: "R&ev. reaction".
  EXPECT_TRUE(popup(catalysis, 0, -1));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Arque::menus[0][i].active() != 0, i >= 3) << i;
  EXPECT_TRUE(popup(reaction, 0, 3));
  for (int i = 0; i < 12; ++i) EXPECT_EQ(Arque::menus[0][i].active() != 0, i < 3) << i;
  EXPECT_EQ(reaction->type, 0x111u);
  // Down on the catalysis arc skips the inactive rows: the first is "&Substrate".
  EXPECT_TRUE(popup(catalysis, 0, 1));
  EXPECT_EQ(catalysis->type, 0x200u);

  // Pointing at a label character: its owner's menu. Down once on a node's type menu: "Receptor".
  Char *character = static_cast<Line &>(*lone->label).child(0);
  EXPECT_TRUE(popup(character, 0, 1, lone));
  EXPECT_EQ(lone->type, 17u);

  // No menu at Shift or Shift+Ctrl, none on nothing, none on an element that cannot be selected.
  const std::uint32_t end = canvas().document().journal().end();
  for (std::uint32_t modifiers :
       {static_cast<std::uint32_t>(FL_SHIFT), static_cast<std::uint32_t>(FL_SHIFT | FL_CTRL)})
    EXPECT_FALSE(popup(s, modifiers, 1));
  EXPECT_FALSE(popup(nullptr, 0, 1));
  lone->selectable = 0;
  EXPECT_FALSE(popup(lone, 0, 1));
  EXPECT_EQ(canvas().document().journal().end(), end);
}

TEST_F(Popups, TextStyleOfTheSelectedLabelText) {
  Node *node = canvas_test::add_node(net(), "abcd", 9, 100, 60);
  record();
  const std::string before = content_text(canvas());
  auto &label = static_cast<Line &>(*node->label);
  // A text cursor in the label, "bc" selected.
  label.set_cursor(label.child(1));
  label.select_anchor = 1;
  label.select_end = 2;
  label.flag_selection();
  canvas().selection = {label.child(1)};
  canvas().edited_line = &label;
  canvas().edit_mode = 2;
  const std::uint32_t from = canvas().document().journal().position();
  canvas().apply_text_style(67 | 8, 1);
  EXPECT_EQ(label.child(0)->font, 67u);
  EXPECT_EQ(label.child(1)->font, 75u);
  EXPECT_EQ(label.child(2)->colour, 1u);
  EXPECT_EQ(label.child(3)->colour, 0u);
  const auto records = keys_test::records_since(canvas(), from);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].kind, 5u);
  EXPECT_EQ(records[0].first, static_cast<std::uint32_t>(node->id()));
  canvas().undo();
  EXPECT_EQ(content_text(canvas()), before);
  // With an element selected instead of a text cursor, nothing is restyled.
  canvas().redo();
  const std::string styled = content_text(canvas());
  Node *again = net().nodes().front();
  keys_test::select(canvas(), {again});
  canvas().edited_line = static_cast<Line *>(again->label.get());
  canvas().apply_text_style(3, 4);
  EXPECT_EQ(content_text(canvas()), styled);
}

}  // namespace
