// The button-3 pop-up menus of the canvas (type and colour of nodes, arcs and compartments), applying
// a type or a colour to one element or to the whole selection with one journal record per element,
// and the text style of the selected label text.
#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "document/line.h"
#include "document/network.h"
#include "editor/canvas/bio_network.h"

namespace {

constexpr std::uint32_t kTypeRecord = 3;
constexpr std::uint32_t kColourRecord = 4;
// Colour items whose value opens the colour chooser.
constexpr std::uint32_t kChooseColour = 255;
// Modifier index of the colour pop-up.
constexpr int kColourMenu = 2;
// The arc-type menu: the first three rows link two nodes, the other nine act on a reaction.
constexpr int kArcRowsBetweenNodes = 3;

void *as_data(std::uint32_t value) { return reinterpret_cast<void *>(static_cast<std::uintptr_t>(value)); }
std::uint32_t value_of(const Fl_Menu_Item *item) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(item->user_data()));
}

Fl_Menu_Item menu_item(const char *text, std::uint32_t value, int flags) {
  return Fl_Menu_Item{text, 0, nullptr, as_data(value), flags, 0, 0, 0, 0};
}
const Fl_Menu_Item kEndItem = {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0};

// The menus live for the whole run and belong to no canvas.
std::vector<Fl_Menu_Item> node_type_items;
std::vector<Fl_Menu_Item> arc_type_items;
std::vector<Fl_Menu_Item> shape_items;
std::vector<Fl_Menu_Item> colour_items;
// The text of the "Custom" item: the element's own RGB colour, or "Custom".
char colour_item_text[16] = "Custom";
// The "Custom" item is the last of the first two items that open the chooser: the second of the tool
// bar's copy (after "Pick Color"), the first of the menu as built.
int custom_item() {
  int found = -1;
  for (int i = 0; i < 2 && i + 1 < static_cast<int>(colour_items.size()); ++i)
    if (value_of(&colour_items[static_cast<std::size_t>(i)]) == kChooseColour) found = i;
  return found;
}

template <std::size_t N>
std::vector<Fl_Menu_Item> items_of(const MenuRow (&rows)[N]) {
  std::vector<Fl_Menu_Item> items;
  for (const MenuRow &row : rows)
    items.push_back(menu_item(row.label, row.value, row.divider_after ? FL_MENU_DIVIDER : 0));
  items.push_back(kEndItem);
  return items;
}

// Every class answers the one colour pop-up at index 2.
void publish_colour_menu() {
  Node::menus[kColourMenu] = Arque::menus[kColourMenu] = Compart::menus[kColourMenu] = colour_items.data();
}

// set_type, answering whether anything changed: an arc given its own type again answers no change
// but takes the type's colour, which must be recorded like any other change.
bool retype(GraphBase *element, std::uint32_t value) {
  const std::uint32_t colour = element->fill_color();
  const bool changed = element->set_type(value);
  return changed || element->fill_color() != colour;
}

}  // namespace

void BioNetwork::build_popup_menus() {
  if (!node_type_items.empty()) return;
  node_type_items = items_of(Node::type_menu_rows);
  arc_type_items = items_of(Arque::type_menu_rows);
  shape_items = items_of(Compart::shape_menu_rows);
  colour_items = {menu_item(colour_item_text, kChooseColour, 0),
                  menu_item("Black", 0, 0),
                  menu_item("Red", 1, 0),
                  menu_item("Green", 2, 0),
                  menu_item("Blue", 4, 0),
                  kEndItem};
  Node::menus[0] = node_type_items.data();
  Arque::menus[0] = arc_type_items.data();
  Compart::menus[0] = shape_items.data();
  publish_colour_menu();
}

void BioNetwork::set_colour_menu(const Fl_Menu_Item *items, int count) {
  build_popup_menus();
  std::vector<Fl_Menu_Item> copy;
  for (int i = 0; items && i < count && items[i].label(); ++i) {
    Fl_Menu_Item item = items[i];
    item.callback(static_cast<Fl_Callback *>(nullptr));
    copy.push_back(item);
  }
  copy.push_back(kEndItem);
  colour_items = std::move(copy);
  publish_colour_menu();
}

void BioNetwork::popup_menu(int wx, int wy, float, float, Char *pointed, int, Line *, Char *element_out) {
  if (!pointed) return;
  if (!pointed->is_selectable()) {
    pointed = element_out;
    if (!pointed) return;
  }
  if (!is_graph_element(pointed)) return;
  auto *element = static_cast<GraphBase *>(pointed);
  if (!element->selectable) return;
  const int index = ((modifier_state & FL_SHIFT) ? 1 : 0) + ((modifier_state & FL_CTRL) ? 2 : 0);
  Fl_Menu_Item *menu = element->popup_menu(index);
  if (!menu) return;

  if (menu == arc_type_items.data() && element->kind() == kind_arque) {
    // An arc onto a reaction takes only the side and modifier types, an arc between nodes only the
    // reaction types.
    const bool modifier = static_cast<Arque *>(element)->destination() &&
                          static_cast<Arque *>(element)->destination()->kind() == kind_arque;
    for (int i = 0; menu[i].label(); ++i) {
      if ((i < kArcRowsBetweenNodes) != modifier)
        menu[i].activate();
      else
        menu[i].deactivate();
    }
  }

  if (index == kColourMenu) {
    const std::uint32_t current = element->fill_color();
    if (current > 255)
      std::snprintf(colour_item_text, sizeof colour_item_text, "#%06x", current >> 8);
    else
      std::snprintf(colour_item_text, sizeof colour_item_text, "%s", "Custom");
    const int custom = custom_item();
    if (custom >= 0) colour_items[static_cast<std::size_t>(custom)].label(colour_item_text);
    const Fl_Menu_Item *chosen = menu->popup(wx, wy);
    if (!chosen) return;
    std::uint32_t colour = value_of(chosen);
    if (colour == kChooseColour) {
      if (!colour_callback) return;
      colour = colour_callback(current);
    }
    apply_colour(element, colour);
    return;
  }
  if (index == 0) {
    const Fl_Menu_Item *chosen = menu->popup(wx, wy);
    if (chosen) apply_type(element, value_of(chosen));
  }
}

void BioNetwork::apply_colour(GraphBase *element, std::uint32_t value) {
  if (!element) return;
  std::vector<GraphBase *> targets;
  if (std::find(selection.begin(), selection.end(), element) != selection.end()) {
    for (Char *selected : selection)
      if (is_graph_element(selected)) targets.push_back(static_cast<GraphBase *>(selected));
  } else {
    targets.push_back(element);
  }
  for (GraphBase *target : targets) {
    if (!target->set_fill_color(value)) continue;
    // A refused record rebuilds the network: the remaining pointers are stale.
    if (!journal_value(kColourRecord, target, value)) return;
    redraw();
  }
}

void BioNetwork::apply_type(GraphBase *element, std::uint32_t value) {
  if (!element) return;
  if (std::find(selection.begin(), selection.end(), element) != selection.end()) {
    const std::vector<Char *> targets = selection;
    for (Char *selected : targets) {
      if (!is_graph_element(selected)) continue;
      auto *target = static_cast<GraphBase *>(selected);
      if (!retype(target, value)) continue;
      if (!journal_value(kTypeRecord, target, value)) return;
      network->set_layout_dirty();
      redraw();
    }
    return;
  }
  if (!retype(element, value)) return;
  if (!journal_value(kTypeRecord, element, value)) return;
  if (element->kind() == kind_arque) {
    std::vector<Arque *> substrates, products;
    if (static_cast<Arque *>(element)->side_arcs(substrates, products) &&
        (value == kArcReversibleReaction || value == kArcReaction)) {
      // The side arcs follow the reaction's reversibility.
      const bool reversible = value == kArcReversibleReaction;
      const std::uint32_t substrate_type = reversible ? kArcReversibleSubstrate : kArcSubstrate;
      const std::uint32_t product_type = reversible ? kArcReversibleProduct : kArcProduct;
      for (auto *side : {&substrates, &products}) {
        const std::uint32_t type = side == &substrates ? substrate_type : product_type;
        for (Arque *arc : *side) {
          arc->set_type(type);
          if (!journal_value(kTypeRecord, arc, type)) return;
        }
      }
    }
  }
  network->set_layout_dirty();
  redraw();
}

bool BioNetwork::text_cursor_placed() const {
  return edited_line && selection.size() == 1 && !is_graph_element(selection.front());
}

void BioNetwork::apply_text_style(std::uint32_t font, std::uint32_t colour) {
  if (!text_cursor_placed()) return;
  edited_line->set_selection_style(font, colour);
  Char *owner = Line::get_object(edited_line);
  if (owner && is_graph_element(owner)) journal_labels(static_cast<GraphBase *>(owner));
  redraw();
}
