// The mouse-action table, entry by entry: button x modifiers x kind of the element under the pointer.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "editor/canvas/bio_network.h"
#include "editor/canvas/canvas_pointer.h"

namespace {

using Action = BioNetwork::MouseAction;

// Maps a member-function pointer back to its name by linear search. A null entry gives "", which
// matches the table's blank cells. An action missing from the map gives "unknown", which matches
// no cell, so the comparison fails.
std::string name_of(Action action) {
  static const std::map<std::string, Action> names = {
      {"select_pointed", &BioNetwork::select_pointed},
      {"add_reactant", &BioNetwork::add_reactant},
      {"link_or_align", &BioNetwork::link_or_align},
      {"add_to_selection", &BioNetwork::add_to_selection},
      {"multiple_conc", &BioNetwork::multiple_conc},
      {"detach_reactant", &BioNetwork::detach_reactant},
      {"set_concentration", &BioNetwork::set_concentration},
      {"duplicate_selection", &BioNetwork::duplicate_selection},
      {"toggle_clones", &BioNetwork::toggle_clones},
      {"select_connected", &BioNetwork::select_connected},
      {"start_move_label", &BioNetwork::start_move_label},
      {"popup_menu", &BioNetwork::popup_menu},
      {"add_kinetics_fields", &BioNetwork::add_kinetics_fields},
      {"display_molecule", &BioNetwork::display_molecule},
      {"start_scroll", &BioNetwork::start_scroll},
  };
  if (!action) return "";
  for (const auto &entry : names)
    if (entry.second == action) return entry.first;
  return "unknown";
}

TEST(MouseActionTable, EveryEntryAsWritten) {
  // mouse_actions has to be filled before any entry is read.
  fill_mouse_actions();
  // Rows: button and modifiers (none, Shift, Ctrl, Shift+Ctrl); columns: kinds 0 to 7 (character,
  // line, picture, compartment, arc, node, network, nothing). Kinds 1, 2 and 6 are never filled.
  const char *const expected[3][4][8] = {
      {
          {"select_pointed", "", "", "select_pointed", "select_pointed", "select_pointed", "",
           "select_pointed"},
          {"", "", "", "", "add_reactant", "link_or_align", "", ""},
          {"", "", "", "", "add_to_selection", "add_to_selection", "", ""},
          {"", "", "", "", "", "multiple_conc", "", ""},
      },
      {
          {"", "", "", "", "detach_reactant", "set_concentration", "", "duplicate_selection"},
          {"", "", "", "", "", "toggle_clones", "", ""},
          {"", "", "", "", "", "set_concentration", "", ""},
          {"", "", "", "", "", "select_connected", "", ""},
      },
      {
          {"start_move_label", "", "", "popup_menu", "popup_menu", "popup_menu", "", "start_scroll"},
          {"", "", "", "", "add_kinetics_fields", "display_molecule", "", ""},
          {"", "", "", "popup_menu", "popup_menu", "popup_menu", "", ""},
          {"", "", "", "", "", "", "", ""},
      },
  };
  int filled = 0;
  for (int button = 1; button <= 3; ++button)
    for (int m = 0; m < 4; ++m)
      for (int kind = 0; kind < 8; ++kind) {
        // The index is bound-checked against kMouseActionCount before mouse_actions is read at
        // that position.
        const int index = mouse_action_index(button, m, kind);
        ASSERT_LT(index, kMouseActionCount);
        EXPECT_EQ(name_of(mouse_actions[index]), expected[button - 1][m][kind])
            << "button " << button << ", modifiers " << m << ", kind " << kind;
        filled += mouse_actions[index] ? 1 : 0;
      }
  // Counting the named cells of expected gives 10 for button 1, 6 for button 2 and 10 for button
  // 3, which is 26.
  EXPECT_EQ(filled, 26);
  // The table has 3 × 4 × 8 = 96 cells, and the last one, button 3 with Shift+Ctrl over nothing,
  // maps to index 95.
  EXPECT_EQ(mouse_action_index(3, 3, 7), 95);
}

TEST(MouseActionTable, ModifierIndexFromTheEventState) {
  // Only the Shift bit (0x10000) and the Ctrl bit (0x40000) are read, giving 1, 2 or both for 3.
  // The Alt bit (0x80000) leaves the index unchanged.
  EXPECT_EQ(modifier_index(0), 0);
  EXPECT_EQ(modifier_index(0x10000), 1);  // Shift
  EXPECT_EQ(modifier_index(0x40000), 2);  // Ctrl
  EXPECT_EQ(modifier_index(0x50000), 3);
  EXPECT_EQ(modifier_index(0x80000 | 0x10000), 1);  // Alt does not count
}

}  // namespace
