// The command and help tables from which the user manual is made, row for row.
#include <gtest/gtest.h>

#include <FL/Fl_Menu_Item.H>

#include <cstring>
#include <set>
#include <string>

#include "editor/commands/command_tables.h"
#include "html/html_pictures.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/commands/menu_table.h"

namespace {

// Each entry gives the name, key sequence and menu text one row of the command table must have;
// entries are matched to rows by index, so their order is part of the test.
struct ExpectedCommand {
  const char *name;
  const char *keys;
  const char *item;  // the menu item's text
};

// One entry per command row, in the table's own order; an empty key string stands for a command
// bound to no key.
const ExpectedCommand kCommands[kCommandRowCount] = {
    {"load-file", "^X^R", "&Load..."},
    {"open-file", "^X^F", "&Open..."},
    {"reopen-file", "^X^V", "&ReOpen"},
    {"insert-file", "^X^I", "&Insert..."},
    {"insert-image", "^X^P", "&Insert Picture"},
    {"save-file", "^X^S", "&Save"},
    {"save-as", "^X^W", "Save &as..."},
    {"export-to-pdf", "Esc-Z", "E&xport to PDF..."},
    {"export-to-svg", "Esc-S", "Export to S&VG..."},
    {"save-settings", "", "Sa&ve settings"},
    {"save-user-manual", "", "Save &User Manual"},
    {"quit", "^X^C", "&Quit"},
    {"undo-command", "^-", "&Undo"},
    {"redo-commandd", "^+", "&Redo"},
    {"search-reactant", "^S", "&Find Reactant..."},
    {"select-all-nodes", "^A", "Select &all"},
    {"cut-selection", "^W", "C&ut"},
    {"copy-selection", "Esc-K", "&Copy"},
    {"paste", "^Y", "&Paste"},
    {"duplicate-selection", "esc-D", "&Duplicate"},
    {"align-nodes", "^J", "&Align nodes"},
    {"share-clones", "^C", "&Share clones"},
    {"color-reactants", "", "C&olor reactants"},
    {"fog-selection", "", "F&og selection"},
    {"unfog-selection", "", "&Unfog selection"},
    {"zoom-in", "Esc +", "Zoom &in"},
    {"zoom-out", "Esc -", "Zoom &out"},
    {"reset-zoom", "Esc-0", "Zoom &reset"},
    {"SBML annotation", "", "&SBML annotation"},
    {"Dark mode", "^X^D", "&dark mode"},
    {"show-boundary", "", "Show &boundary"},
    {"show-mouse-help", "", "Show &mouse help   "},
    {"show-kinetics", "", "Show &kinetics   "},
    {"show-stoichiometry", "", "Show &stoichiometry "},
    {"default-to-yes", "", "Default yes"},
    {"emacs-keys", "", "Emacs keys"},
    {"show-grid", "", "Show &grid"},
    {"smart-move", "", "Smar&t move"},
    {"smart-dialog-box", "", "Smart &dialogbox"},
    {"SSA-engine", "", "&Stochastic"},
    {"Deterministic-engine", "", "&Deterministic"},
    {"start-simulation", "Tab", "S&tart simulation  "},
    {"simulation-length", "^D", "Set d&uration ..."},
    {"lorvex-set-depth", "", "&Reactions/gate..."},
    {"lorvex-extract-gates", "", "&Extract Gates..."},
    {"cardane-bool-to-network-translate", "", "Enter &Formula..."},
    {"cardane-previous-implementation", "", "&Previous Implementation"},
    {"cardane-next-implementation", "", "&Next Implementation"},
    {"pop-help-box", "Esc-esc", "&Documentation"},
    {"about-Viridane", "", "&About Viridane"},
};

// Returns the first item of the menu table whose label matches the text exactly, ampersand and
// trailing spaces included, or null if there is none; items without a label are skipped before
// strcmp.
const Fl_Menu_Item *menu_item(const char *text) {
  for (const Fl_Menu_Item &item : menu_table)
    if (item.label() && !std::strcmp(item.label(), text)) return &item;
  return nullptr;
}

// Checks every command row against kCommands by position, and checks that the row's callback is
// set, is used by no other row, and is the one its menu item carries.
TEST(CommandTable, RowsInOrderWithTheirNamesKeysAndMenuCommands) {
  std::set<void (*)(Fl_Widget *, void *)> seen;
  for (int i = 0; i < kCommandRowCount; ++i) {
    SCOPED_TRACE(kCommands[i].name);
    const CommandRow &row = command_table[i];
    EXPECT_STREQ(row.name, kCommands[i].name);
    EXPECT_STREQ(row.keys, kCommands[i].keys);
    ASSERT_NE(row.callback, nullptr);
    // The set's insert reports false for a callback already seen, so two rows sharing one callback
    // fail here.
    EXPECT_TRUE(seen.insert(row.callback).second) << "two rows share a callback";
    // The manual finds each menu item's row by its callback: a built command's item carries it.
    const Fl_Menu_Item *item = menu_item(kCommands[i].item);
    ASSERT_NE(item, nullptr) << "no menu item " << kCommands[i].item;
    // Items with no callback of their own are not compared; only the item's existence is required
    // of them.
    if (item->callback()) {
      EXPECT_EQ(item->callback(), row.callback);
    }
    // Each row needs a help paragraph longer than 20 characters, so an empty or placeholder text
    // fails.
    ASSERT_NE(row.help, nullptr);
    EXPECT_GT(std::strlen(row.help), 20u);
    // One paragraph each: the manual closes it.
    EXPECT_EQ(std::string(row.help).find("<p>\n"), std::string::npos);
  }
}

// Looks up a command row's help by exact name and gives an empty string for an unknown name, so a
// missing command shows up as a failed search for its fact rather than a null dereference.
const char *help_of(const char *name) {
  for (const CommandRow &row : command_table)
    if (!std::strcmp(row.name, name)) return row.help;
  return "";
}

// Each fact must appear word for word somewhere in its command's help; a command may be listed
// more than once, and each of its facts is checked on its own.
TEST(CommandTable, HelpTextsCarryTheFactsTheManualPromises) {
  const struct {
    const char *command;
    const char *fact;
  } facts[] = {
      {"zoom-in", "Enlarge by 5% steps (max 200%), the display of the current bio-network."},
      {"zoom-out", "Reduce by 5% steps (min 10%), the display of the current bio-network."},
      {"reset-zoom", "Reset the display size of the current bio-network (to 100%)."},
      {"undo-command", "Everything is undoable, even loading a new file!"},
      {"SSA-engine", "Global Stochastic engine"},
      {"SSA-engine", "default algorithm"},
      {"save-settings", "~/.plexa_rc"},
      {"save-settings", "font face [Arial]"},
      {"save-settings", "font size [14]"},
      {"save-settings", "colour [black]"},
      {"save-settings", "zoom [100%]"},
      {"save-settings", "smart moving [enabled]"},
      {"save-settings", "boundary [shown]"},
      {"save-settings", "grid [hidden]"},
      {"save-settings", "mouse help [shown]"},
      {"save-settings", "stoichiometries [hidden]"},
      {"save-settings", "kinetics [shown]"},
      {"save-settings", "ODE or SSA"},
  };
  // The message names both the command and the missing fact, so one failure points to the exact
  // text.
  for (const auto &f : facts)
    EXPECT_NE(std::string(help_of(f.command)).find(f.fact), std::string::npos) << f.command << ": " << f.fact;
}

// Every picture a paragraph shows is one of the manual's own, named under the folder mark.
void expect_pictures_known(const char *help, const std::string &where) {
  // Walks each "<img" in the text, restarting the search one character past the last match, so
  // every picture is checked and not just the first.
  const std::string text = help;
  for (std::size_t at = text.find("<img"); at != std::string::npos; at = text.find("<img", at + 1)) {
    const std::string prefix = std::string("<img src=") + kManualPictureFolder + "/";
    // The tag must begin exactly with "<img src=", the folder mark and a slash; a picture given
    // any other path fails here.
    ASSERT_EQ(text.compare(at, prefix.size(), prefix), 0) << where;
    // The picture's name runs from after the prefix up to the next '>', as in "swap.png" from a
    // tag ending "/swap.png>"; manual_picture_index must give 0 or more for it.
    const std::size_t start = at + prefix.size(), end = text.find('>', start);
    ASSERT_NE(end, std::string::npos) << where;
    EXPECT_GE(manual_picture_index(text.substr(start, end - start)), 0)
        << where << ": " << text.substr(start, end - start);
  }
}

// Checks the pictures of every command row and of every help row up to kHelpRowCount; then help
// row 14, which shows swap.png, has its folder mark replaced by a real path.
TEST(CommandTable, PicturesAreTheManualsAndTheirFolderIsFilledIn) {
  for (const CommandRow &row : command_table) expect_pictures_known(row.help, row.name);
  for (int i = 0; i < kHelpRowCount; ++i) expect_pictures_known(help_table[i].help, std::to_string(i));
  const std::string filled = with_picture_folder(help_table[14].help, "/tmp/pictures-1");
  EXPECT_NE(filled.find("<img src=/tmp/pictures-1/swap.png>"), std::string::npos) << filled;
  // No copy of the mark may be left after replacement; text without a picture passes through
  // unchanged, and a null text gives an empty string.
  EXPECT_EQ(filled.find(kManualPictureFolder), std::string::npos);
  EXPECT_EQ(with_picture_folder("no picture", "/x"), "no picture");
  EXPECT_EQ(with_picture_folder(nullptr, "/x"), "");
}

// The trigger as the manual words it, decoded here from the code's fields.
std::string trigger(std::uint32_t code) {
  // The code's fields: bit 1 Ctrl, bit 0 Shift, bits 4 to 7 the mouse button, bits 8 to 11 the
  // kind, bits 12 to 15 the place, bits 16 to 19 selection, bits 20 to 27 the key. For example
  // 16658 is 2 | 1<<4 | 1<<8 | 4<<12: Ctrl, button 1, kind 1, so "Ctrl+Mouse-1 Click".
  std::string out;
  if (code & 2) out += "Ctrl+";
  if (code & 1) out += "Shift+";
  const std::uint32_t kind = code >> 8 & 15, key = code >> 20 & 255, button = code >> 4 & 15;
  // Kind 4 is a key press and uses the key field; every other kind is read as a mouse event and
  // uses the button field.
  if (kind == 4) {
    switch (key) {
      case 15:
        return out + "Arrow Key";
      case 16:
        return out + "Up Arrow Key";
      case 17:
        return out + "Down Arrow Key";
      case 18:
        return out + "Left Arrow Key";
      case 19:
        return out + "Right Arrow Key";
      case 20:
        return out + "Backspace";
      case 21:
        return out + "Delete";
      case 23:
        return out + "Escape";
      default:
        // Keys with no name of their own are printed as their character, so key 65 with Ctrl gives
        // "Ctrl+A".
        return out + static_cast<char>(key);
    }
  }
  out += "Mouse-" + std::to_string(button);
  // Kinds 1, 2 and 3 add Click, Drag and Motion; any other kind leaves just the button.
  return out + (kind == 1 ? " Click" : kind == 2 ? " Drag" : kind == 3 ? " Motion" : "");
}

// Indexed by the place field; index 0 is empty, and the test asserts the field is below 7 before
// indexing.
const char *kPlaces[] = {
    "", "background", "reaction", "catalyse arc", "molecule", "text field", "kinetics/stoichiometry field"};

struct ExpectedHelp {
  const char *place;
  bool selected;
  const char *trigger;
  const char *name;
  const char *key_label;
};

// Expectations for each help row in table order; the key label is empty for rows without a key
// name of their own.
const ExpectedHelp kHelp[kHelpRowCount] = {
    {"molecule", false, "Mouse-1 Click", "select reactant", ""},
    {"reaction", false, "Mouse-1 Click", "select reaction", ""},
    {"catalyse arc", false, "Mouse-1 Click", "select reaction", ""},
    {"text field", false, "Mouse-1 Click", "edit text", ""},
    {"background", false, "Mouse-1 Click", "clear selection", ""},
    {"molecule", false, "Ctrl+Mouse-1 Click", "add to selection", ""},
    {"reaction", false, "Ctrl+Mouse-1 Click", "add to selection", ""},
    {"catalyse arc", false, "Ctrl+Mouse-1 Click", "add to selection", ""},
    {"reaction", false, "Shift+Mouse-1 Click", "add sub/prod", ""},
    {"reaction", false, "Shift+Mouse-1 Click", "show stoichiometry", ""},
    {"reaction", false, "Shift+Mouse-3 Click", "show kinetics", ""},
    {"molecule", false, "Shift+Mouse-1 Click", "add reaction", ""},
    {"molecule", false, "Shift+Mouse-1 Click", "change main prod.", ""},
    {"molecule", false, "Ctrl+Shift+Mouse-1 Click", "multiple conc", ""},
    {"molecule", false, "Shift+Mouse-1 Click", "swap main reactant", ""},
    {"molecule", false, "Mouse-3 Click", "change species", ""},
    {"background", false, "Mouse-1 Drag", "rubber band", ""},
    {"molecule", true, "Mouse-1 Drag", "move selection", ""},
    {"background", false, "Mouse-3 Drag", "scroll network", ""},
    {"kinetics/stoichiometry field", false, "Mouse-3 Drag", "move label", ""},
    {"molecule", true, "Arrow Key", "move selection", ""},
    {"kinetics/stoichiometry field", false, "Arrow Key", "move label", ""},
    {"kinetics/stoichiometry field", false, "Escape", "restore-field-placement", ""},
    {"kinetics/stoichiometry field", false, "Delete", "delete-field", ""},
    {"text field", false, "Delete", "delete-char", "Delete"},
    {"text field", false, "Left Arrow Key", "previous-char", "^B"},
    {"text field", false, "Right Arrow Key", "next-char", "^F"},
    {"text field", false, "Shift+Down Arrow Key", "enter-subscript", "Shift+Down"},
    {"text field", false, "Shift+Up Arrow Key", "enter-superscript", "Shift+Up"},
    {"text field", false, "Shift+Left Arrow Key", "leave-sub/superscript", "Shift+Left"},
    {"text field", false, "Ctrl+A", "beginning-of-line", "^A"},
    {"text field", false, "Ctrl+B", "previous-char", "^B"},
    {"text field", false, "Ctrl+D", "delete-char", "^D"},
    {"text field", false, "Ctrl+E", "end-of-line", "^E"},
    {"text field", false, "Ctrl+F", "next-char", "^F"},
};

TEST(HelpTable, RowsDecodeToTheirPlaceTriggerNameAndKeyLabel) {
  for (int i = 0; i < kHelpRowCount; ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const HelpRow &row = help_table[i];
    // Every row is decoded through the fields and compared with kHelp, with the whole trigger text
    // built by trigger().
    const std::uint32_t place = row.code >> 12 & 15;
    ASSERT_LT(place, 7u);
    EXPECT_STREQ(kPlaces[place], kHelp[i].place);
    // A selection field of 1 means the row applies only when the pointed item is selected.
    EXPECT_EQ((row.code >> 16 & 15) == 1, kHelp[i].selected);
    EXPECT_EQ(trigger(row.code), kHelp[i].trigger);
    // No stray bits: modifiers, button, kind, place, selection and key fields only.
    EXPECT_EQ(row.code & 0xF0000000u, 0u);
    // Bits 2 and 3 lie between the modifiers and the button and belong to no field, so they must
    // be clear.
    EXPECT_EQ(row.code & 0xCu, 0u);
    ASSERT_NE(row.name, nullptr);
    EXPECT_STREQ(row.name, kHelp[i].name);
    EXPECT_STREQ(row.key_label, kHelp[i].key_label);
    ASSERT_NE(row.help, nullptr);
    EXPECT_GT(std::strlen(row.help), 20u);
  }
  // Readers stop at the end row.
  EXPECT_EQ(help_table[kHelpRowCount].name, nullptr);
}

// EXPECT_EQ on these char pointers compares addresses, so the help rows must point at the canvas's
// own caption and key-name strings, not at copies with equal text.
TEST(HelpTable, NamesAreTheCanvassOwnCaptionsAndKeyNames) {
  EXPECT_EQ(help_table[0].name, action_names[3]);
  EXPECT_EQ(help_table[16].name, action_names[1]);
  EXPECT_EQ(help_table[13].name, action_names[32]);
  EXPECT_EQ(help_table[22].name, key_command_names[10]);
  EXPECT_EQ(help_table[30].name, key_command_names[1]);
}

// Exact texts as the manual prints them, including the spelling and spacing of the table's
// strings.
TEST(HelpTable, DescriptionsAsTheManualShowsThem) {
  EXPECT_STREQ(help_table[0].help, "Clear the current selection and select the pointed molecule.");
  EXPECT_STREQ(help_table[11].help,
               "Create a new reacton with the (only one) molecule currently selected as substrate and the "
               "pointed molecule as product. The type-change context menu (<font color=#0000ff>Mouse-3 "
               "Click</font> when the pointer is on the reaction arc)  can be then used to change type of "
               "the reaction.");
  EXPECT_STREQ(help_table[23].help,
               "Remove the current kinetics (or stoichiometry) field (the only one enclosed in a dark red "
               "rectangle).");
  EXPECT_STREQ(help_table[34].help, "Move the text cursor to the next character of the line.");
}

}  // namespace
