// The manual's page as made from the program's tables: every menu item with the shortcut of the set in
// use, every command with its name, keys and paragraph, every canvas action with its decoded trigger,
// the headings once each, and the long-page check that ends a part but still closes the page.
#include <gtest/gtest.h>

#include <FL/Enumerations.H>
#include <FL/Fl_Menu_Item.H>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "editor/commands/command_tables.h"
#include "editor/commands/manual_text.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/commands/menu_table.h"
#include "support/text_count.h"

using test_support::occurrences;

namespace {

// The shortcut sets as the page shows them, with the menu bar in one set and then the other.
class ManualShortcuts : public ::testing::Test {
 protected:
  // The menu bar is shared by every test, so the standard set is put back after each one.
  void TearDown() override { apply_shortcut_set(false); }
  static std::string page(bool emacs) {
    // The set is applied to the real menu bar first, because the page reads each shortcut from the
    // menu items themselves.
    apply_shortcut_set(emacs);
    return generate_user_manual(program_manual_sources(), false);
  }
};

// One menu item as the page must show it; position is its index in menu_table.
struct Entry {
  int position;
  const char *heading;   // "Title -> Item" as the page shows it
  const char *standard;  // in the parentheses, "" for none
  const char *emacs;
  const char *command;  // the command's name, null for an item of no command
};

// In menu order; the positions skipped are menu_table rows that have no entry here, and every
// string must match the tables' text exactly.
const Entry kEntries[] = {
    {1, "<u>F</u>ile -> <u>L</u>oad", "Ctrl+L", "^X^R", "load-file"},
    {2, "<u>F</u>ile -> <u>O</u>pen", "Ctrl+O", "^X^F", "open-file"},
    {3, "<u>F</u>ile -> <u>R</u>eOpen", "Ctrl+Shift+O", "^X^V", "reopen-file"},
    {4, "<u>F</u>ile -> <u>I</u>nsert", "Ctrl+I", "^X^I", "insert-file"},
    {5, "<u>F</u>ile -> <u>I</u>nsert Picture", "Ctrl+Shift+I", "^X^P", "insert-image"},
    {6, "<u>F</u>ile -> <u>S</u>ave", "Ctrl+S", "^X^S", "save-file"},
    {7, "<u>F</u>ile -> Save <u>a</u>s", "Ctrl+Shift+S", "^X^W", "save-as"},
    {8, "<u>F</u>ile -> Sa<u>v</u>e settings", "", "", "save-settings"},
    {9, "<u>F</u>ile -> Save <u>U</u>ser Manual", "", "", "save-user-manual"},
    {10, "<u>F</u>ile -> E<u>x</u>port to PDF", "Ctrl+Shift+P", "Esc-Z", "export-to-pdf"},
    {11, "<u>F</u>ile -> Export to S<u>V</u>G", "Ctrl+G", "Esc-S", "export-to-svg"},
    {12, "<u>F</u>ile -> <u>Q</u>uit", "Ctrl+Q", "^X^C", "quit"},
    {15, "<u>E</u>dit -> <u>U</u>ndo", "Ctrl+Z", "Ctrl+-", "undo-command"},
    {16, "<u>E</u>dit -> <u>R</u>edo", "Ctrl+Y", "Ctrl++", "redo-commandd"},
    {17, "<u>E</u>dit -> <u>F</u>ind Reactant", "Ctrl+F", "Ctrl+S", "search-reactant"},
    {18, "<u>E</u>dit -> Select <u>a</u>ll", "Ctrl+A", "Ctrl+A", "select-all-nodes"},
    {19, "<u>E</u>dit -> C<u>u</u>t", "Ctrl+X", "Ctrl+W", "cut-selection"},
    {20, "<u>E</u>dit -> <u>C</u>opy", "Ctrl+C", "Esc-K", "copy-selection"},
    {21, "<u>E</u>dit -> <u>P</u>aste", "Ctrl+V", "Ctrl+Y", "paste"},
    {22, "<u>E</u>dit -> <u>D</u>uplicate", "Ctrl+Shift+C", "esc-D", "duplicate-selection"},
    {23, "<u>E</u>dit -> <u>A</u>lign nodes", "Ctrl+J", "Ctrl+J", "align-nodes"},
    {24, "<u>E</u>dit -> <u>S</u>hare clones", "Ctrl+K", "Ctrl+C", "share-clones"},
    {25, "<u>E</u>dit -> C<u>o</u>lor reactants", "Ctrl+R", "", "color-reactants"},
    {26, "<u>E</u>dit -> F<u>o</u>g selection", "", "", "fog-selection"},
    {27, "<u>E</u>dit -> <u>U</u>nfog selection", "", "", "unfog-selection"},
    {30, "<u>V</u>iew -> Zoom <u>i</u>n", "Ctrl++", "Esc +", "zoom-in"},
    {31, "<u>V</u>iew -> Zoom <u>o</u>ut", "Ctrl+-", "Esc -", "zoom-out"},
    {32, "<u>V</u>iew -> Zoom <u>r</u>eset", "Ctrl+0", "Esc-0", "reset-zoom"},
    {33, "<u>V</u>iew -> <u>G</u>ui background", "Ctrl+Shift+B", "Ctrl+Shift+B", nullptr},
    {34, "<u>V</u>iew -> <u>S</u>BML annotation", "", "", "SBML annotation"},
    {35, "<u>V</u>iew -> <u>d</u>ark mode", "Ctrl+Shift+D", "^X^D", "Dark mode"},
    {36, "<u>V</u>iew -> Show <u>b</u>oundary", "", "", "show-boundary"},
    {37, "<u>V</u>iew -> Show <u>m</u>ouse help   ", "", "", "show-mouse-help"},
    {38, "<u>V</u>iew -> Show <u>k</u>inetics   ", "", "", "show-kinetics"},
    {39, "<u>V</u>iew -> Show <u>s</u>toichiometry ", "", "", "show-stoichiometry"},
    {40, "<u>V</u>iew -> Default yes", "", "", "default-to-yes"},
    {41, "<u>V</u>iew -> Emacs keys", "", "", "emacs-keys"},
    {42, "<u>V</u>iew -> Show <u>g</u>rid", "", "", "show-grid"},
    {43, "<u>V</u>iew -> Smar<u>t</u> move", "", "", "smart-move"},
    {44, "<u>V</u>iew -> Smart <u>d</u>ialogbox", "", "", "smart-dialog-box"},
    {47, "<u>S</u>imulation -> <u>S</u>tochastic", "", "", "SSA-engine"},
    {48, "<u>S</u>imulation -> <u>D</u>eterministic", "", "", "Deterministic-engine"},
    {49, "<u>S</u>imulation -> S<u>t</u>art simulation  ", "TAB", "TAB", "start-simulation"},
    {50, "<u>S</u>imulation -> Set d<u>u</u>ration ", "Ctrl+D", "Ctrl+D", "simulation-length"},
    {53, "<u>F</u>ormula -> <u>R</u>eactions/gate", "", "", "lorvex-set-depth"},
    {54, "<u>F</u>ormula -> <u>E</u>xtract Gates", "", "", "lorvex-extract-gates"},
    {55, "<u>F</u>ormula -> Enter <u>F</u>ormula", "", "", "cardane-bool-to-network-translate"},
    {56, "<u>F</u>ormula -> <u>P</u>revious Implementation", "", "", "cardane-previous-implementation"},
    {57, "<u>F</u>ormula -> <u>N</u>ext Implementation", "", "", "cardane-next-implementation"},
    {60, "<u>H</u>elp -> <u>A</u>bout Viridane", "", "", "about-Viridane"},
    {61, "<u>H</u>elp -> <u>D</u>ocumentation", "Esc-esc", "Esc-esc", "pop-help-box"},
};

// Linear search of command_table by name; null when no row has that name.
const CommandRow *row_named(const char *name) {
  for (const CommandRow &row : command_table)
    if (!std::strcmp(row.name, name)) return &row;
  return nullptr;
}

// The entry the page must hold for e in one set. An item whose command is not built yet has no
// callback, so no row: it gets its heading alone.
std::string expected_entry(const Entry &e, bool emacs) {
  // E.g. Open in the Emacs set: "<font color=#2020ff><u>F</u>ile -> <u>O</u>pen (^X^F)</font>",
  // then the command's name in red and its help; empty keys drop the parentheses.
  const char *keys = emacs ? e.emacs : e.standard;
  std::string text = std::string("<font color=#2020ff>") + e.heading;
  if (*keys) text += std::string(" (") + keys + ")";
  text += "</font>";
  // A row is looked up only when the item has a callback and a command name; an item lacking
  // either gets its heading alone.
  const CommandRow *row = e.command && menu_table[e.position].callback() ? row_named(e.command) : nullptr;
  if (!row) return text + "<p>\n";
  return text + "<font color=#902020>&nbsp;&nbsp;&nbsp; [" + e.command + "]</font><br>\n" + row->help + "<p>\n";
}

TEST_F(ManualShortcuts, EveryMenuItemWithTheShortcutsOfTheSetInUse) {
  for (bool emacs : {false, true}) {
    SCOPED_TRACE(emacs ? "Emacs keys" : "standard keys");
    const std::string text = page(emacs);
    std::size_t previous = 0;
    int commands = 0;
    // Each entry must be found, and later in the text than the one before, so the page keeps menu
    // order.
    for (const Entry &e : kEntries) {
      SCOPED_TRACE(e.heading);
      const std::string entry = expected_entry(e, emacs);
      const std::size_t at = text.find(entry);
      ASSERT_NE(at, std::string::npos) << "wanted:\n" << entry;
      EXPECT_GT(at, previous) << "entries in menu order";
      previous = at;
      if (menu_table[e.position].callback() && e.command) ++commands;
    }
    // Nothing else: one entry per item, each with its colour.
    EXPECT_EQ(occurrences(text, " -> "), static_cast<int>(std::size(kEntries)));
    // The bracketed-name marker is shared by menu commands and by every help row, hence the sum.
    EXPECT_EQ(occurrences(text, "&nbsp;&nbsp;&nbsp; ["), commands + kHelpRowCount);
  }
}

TEST_F(ManualShortcuts, OpenWithoutAShortcutShowsItsEmacsKeys) {
  const std::string open = std::string("<font color=#2020ff><u>F</u>ile -> <u>O</u>pen (^X^F)</font>") +
                           "<font color=#902020>&nbsp;&nbsp;&nbsp; [open-file]</font><br>\n" +
                           command_table[1].help + "<p>\n";
  // The full Open entry with ^X^F appears only once the Emacs set is applied.
  EXPECT_EQ(page(false).find(open), std::string::npos);
  EXPECT_NE(page(true).find(open), std::string::npos);
  // Back in the standard set, the page is made anew with the standard shortcuts.
  const std::string text = page(false);
  EXPECT_NE(text.find("<u>O</u>pen (Ctrl+O)</font>"), std::string::npos);
  EXPECT_EQ(text.find("(^X^F)"), std::string::npos);
}

TEST(ManualText, HeaderAndFooterLightAndDark) {
  // The two %s slots are filled in order, text colour then background; dark mode swaps 0 and
  // ffffff.
  const char *head =
      "<html>\n<head>\n<title>Viridane online documentation</title>\n</head>\n<body text=#%s bgcolor=#%s "
      "link=#00d0d0 vlink=#d0d000>\n<br><center><font size=4><b>VIRIDANE USER MANUAL\n<br>Menubar "
      "commands</b>\n</font></center><p>";
  struct Case {
    bool dark;
    const char *text;
    const char *background;
  };
  for (const Case &c : {Case{false, "0", "ffffff"}, Case{true, "ffffff", "0"}}) {
    const std::string text = generate_user_manual(program_manual_sources(), c.dark);
    std::string expected = head;
    expected.replace(expected.find("%s"), 2, c.text);
    expected.replace(expected.find("%s"), 2, c.background);
    EXPECT_EQ(text.compare(0, expected.size(), expected), 0) << text.substr(0, 400);
    // Both modes end with the same footer.
    const std::string foot = "</font>\n</body>\n</html>\n";
    ASSERT_GE(text.size(), foot.size());
    EXPECT_EQ(text.substr(text.size() - foot.size()), foot);
  }
}

TEST(ManualText, LabelsAndShortcutsAsThePageShowsThem) {
  struct Label {
    const char *label;
    const char *shown;
  };
  // '&' underlines the next character, "&&" gives an underlined '&', a trailing '&' is dropped,
  // "..." and '.' go, leading spaces go but trailing ones stay.
  const Label labels[] = {
      {"&Open...", "<u>O</u>pen"},
      {"   Save &as...", "Save <u>a</u>s"},
      {"Show &mouse help   ", "Show <u>m</u>ouse help   "},
      {"Set d&uration ...", "Set d<u>u</u>ration "},
      {"1.5 &x &&", "15 <u>x</u> <u>&</u>"},
      {"trailing &", "trailing "},
      {"", ""},
  };
  for (const Label &l : labels) EXPECT_EQ(manual_label(l.label), l.shown) << l.label;
  EXPECT_EQ(manual_label(nullptr), "");

  struct Keys {
    int shortcut;
    const char *shown;
  };
  // Modifiers come in the order Ctrl, Shift, Meta, and letters are upper-cased; Tab reads "TAB",
  // and other special keys are shown as their decimal key code, e.g. FL_F + 1 as "65470".
  const Keys keys[] = {
      {FL_CTRL | 'o', "Ctrl+O"},
      {FL_CTRL | FL_SHIFT | 'o', "Ctrl+Shift+O"},
      {FL_CTRL | FL_SHIFT | FL_META | 'q', "Ctrl+Shift+Meta+Q"},
      {FL_META | 'Z', "Meta+Z"},
      {FL_CTRL | '+', "Ctrl++"},
      {FL_CTRL | '0', "Ctrl+0"},
      {FL_Tab, "TAB"},
      {FL_SHIFT | FL_Tab, "Shift+TAB"},
      {FL_F + 1, "65470"},
      {FL_CTRL | FL_Delete, "Ctrl+65535"},
  };
  for (const Keys &k : keys) EXPECT_EQ(manual_shortcut(k.shortcut), k.shown) << k.shown;
}

TEST(ManualText, EveryCanvasActionWithItsDecodedTrigger) {
  struct Action {
    const char *place;
    const char *trigger;
    const char *name;
  };
  // The help table's rows in order.
  const Action actions[kHelpRowCount] = {
      {"in a molecule", "Mouse-1 Click", "select-reactant"},
      {"on a reaction", "Mouse-1 Click", "select-reaction"},
      {"on a catalyse arc", "Mouse-1 Click", "select-reaction"},
      {"in a text field", "Mouse-1 Click", "edit-text"},
      {"in the background", "Mouse-1 Click", "clear-selection"},
      {"in a molecule", "Ctrl+Mouse-1 Click", "add-to-selection"},
      {"on a reaction", "Ctrl+Mouse-1 Click", "add-to-selection"},
      {"on a catalyse arc", "Ctrl+Mouse-1 Click", "add-to-selection"},
      {"on a reaction", "Shift+Mouse-1 Click", "add-sub/prod"},
      {"on a reaction", "Shift+Mouse-1 Click", "show-stoichiometry"},
      {"on a reaction", "Shift+Mouse-3 Click", "show-kinetics"},
      {"in a molecule", "Shift+Mouse-1 Click", "add-reaction"},
      {"in a molecule", "Shift+Mouse-1 Click", "change-main-prod."},
      {"in a molecule", "Ctrl+Shift+Mouse-1 Click", "multiple-conc"},
      {"in a molecule", "Shift+Mouse-1 Click", "swap-main-reactant"},
      {"in a molecule", "Mouse-3 Click", "change-species"},
      {"in the background", "Mouse-1 Drag", "rubber-band"},
      {"in a selected molecule", "Mouse-1 Drag", "move-selection"},
      {"in the background", "Mouse-3 Drag", "scroll-network"},
      {"in a kinetics/stoichiometry reaction field", "Mouse-3 Drag", "move-label"},
      {"in a selected molecule", "Arrow Key", "move-selection"},
      {"in a kinetics/stoichiometry reaction field", "Arrow Key", "move-label"},
      {"in a kinetics/stoichiometry reaction field", "Escape", "restore-field-placement"},
      {"in a kinetics/stoichiometry reaction field", "Delete", "delete-field"},
      {"in a text field", "Delete", "delete-char"},
      {"in a text field", "Left Arrow Key", "previous-char"},
      {"in a text field", "Right Arrow Key", "next-char"},
      {"in a text field", "Shift+Down Arrow Key", "enter-subscript"},
      {"in a text field", "Shift+Up Arrow Key", "enter-superscript"},
      {"in a text field", "Shift+Left Arrow Key", "leave-sub/superscript"},
      {"in a text field", "Ctrl+A", "beginning-of-line"},
      {"in a text field", "Ctrl+B", "previous-char"},
      {"in a text field", "Ctrl+D", "delete-char"},
      {"in a text field", "Ctrl+E", "end-of-line"},
      {"in a text field", "Ctrl+F", "next-char"},
  };
  const std::string text = generate_user_manual(program_manual_sources(), false);
  // The actions' part starts with the mouse heading, and every row is searched for after it.
  const std::size_t mouse = text.find("<center><font size=4><b>Mouse contextual commands</b></font></center><p>");
  ASSERT_NE(mouse, std::string::npos);
  // Matched exactly as the generator writes it, and it must occur once.
  const std::string keyboard = "<center><font size=4=><b>Keyboard commands</b></font></center><p>";
  EXPECT_EQ(occurrences(text, keyboard), 1);
  std::size_t previous = mouse;
  for (int i = 0; i < kHelpRowCount; ++i) {
    const Action &a = actions[i];
    SCOPED_TRACE(a.name);
    const std::string entry = std::string("<b>Pointer ") + a.place + "</b>&nbsp;&nbsp;&nbsp;<font color=#2020ff>" +
                              a.trigger + "</font><font color=#902020>&nbsp;&nbsp;&nbsp; [" + a.name +
                              "]</font><br>\n" + help_table[i].help + "<p>\n";
    const std::size_t at = text.find(entry, previous);
    ASSERT_NE(at, std::string::npos) << "wanted after the previous action:\n" << entry;
    // The keyboard heading comes right before the first key row (the first arrow key row).
    if (i == 20) {
      // Row 20 is the first key row: the heading must end exactly where that row begins.
      EXPECT_EQ(text.compare(at - keyboard.size(), keyboard.size(), keyboard), 0);
    }
    // The next search starts past this entry, so rows must appear in table order without
    // overlapping.
    previous = at + entry.size();
  }
  EXPECT_EQ(occurrences(text, "<b>Pointer "), kHelpRowCount);
}

TEST(ManualText, TriggersAndPlacesOfEveryCode) {
  struct Case {
    std::uint32_t code;
    const char *place;
    const char *trigger;
  };
  // Button 0 reads "Mouse" with no number; a drag ignores its button (7 gives "Mouse Drag"); kind
  // 0 or an unknown kind gives no place; an unknown event gives the button alone; unnamed keys
  // print as their own character.
  const Case cases[] = {
      {help_code(kHelpReaction, true, 0, kHelpClick, 2), "on a selected reaction", "Mouse-2 Click"},
      {help_code(kHelpCatalyseArc, true, kHelpShift, kHelpMotion, 1), "on a selected catalyse arc",
       "Shift+Mouse-1 Motion"},
      {help_code(kHelpBackground, true, 0, kHelpDrag, 0), "in the background", "Mouse Drag"},
      {help_code(kHelpTextField, true, 0, kHelpDrag, 7), "in a text field", "Mouse Drag"},
      {help_code(0, false, kHelpCtrl, 0, 3), "", "Ctrl+Mouse-3"},
      {help_code(9, false, 0, 5, 1), "", "Mouse-1"},
      {help_code(kHelpMolecule, false, kHelpCtrl | kHelpShift, kHelpKey, 0, kHelpUpKey), "in a molecule",
       "Ctrl+Shift+Up Arrow Key"},
      {help_code(kHelpMolecule, false, 0, kHelpKey, 0, kHelpDownKey), "in a molecule", "Down Arrow Key"},
      {help_code(kHelpMolecule, false, 0, kHelpKey, 0, kHelpBackspaceKey), "in a molecule", "Backspace"},
      {help_code(kHelpMolecule, false, 0, kHelpKey, 0, kHelpEscapeKey), "in a molecule", "Escape"},
      {help_code(kHelpMolecule, false, 0, kHelpKey, 0, 22), "in a molecule", "\x16"},
      {help_code(kHelpMolecule, false, 0, kHelpKey, 0, '+'), "in a molecule", "+"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(manual_place(c.code), c.place) << c.trigger;
    EXPECT_EQ(manual_trigger(c.code), c.trigger);
  }
  // Selected counts only as the value 1 of its field.
  EXPECT_EQ(manual_place(help_code(kHelpReaction, false, 0, kHelpClick, 1) | 2u << 16), "on a reaction");
}

// Tables of made-up rows around the real menu's shape, to reach the length check.
class LongManual : public ::testing::Test {
 protected:
  // Eighty items of 2000-character help are more than the buffer holds, so the length check stops
  // the menu part partway.
  static constexpr int kItems = 80;
  void SetUp() override {
    long_help_ = std::string(2000, 'x');
    // One submenu title, eighty items with about_cb, then the terminator; each item finds the one
    // command row by its callback.
    menu_.push_back({"&Menu", 0, nullptr, nullptr, FL_SUBMENU, 0, 0, 0, 0});
    for (int i = 0; i < kItems; ++i) menu_.push_back({"&Item", 0, about_cb, nullptr, 0, 0, 0, 0, 0});
    menu_.push_back({nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0});
    commands_.push_back({about_cb, "long-command", "", long_help_.c_str()});
  }
  std::vector<Fl_Menu_Item> menu_;
  std::vector<CommandRow> commands_;
  std::vector<HelpRow> help_;
  std::string long_help_;
};

TEST_F(LongManual, AnOverlongMenuPartEndsBothPartsAndThePageStillCloses) {
  help_ = {{help_code(kHelpMolecule, false, 0, kHelpClick, 1), "short", "", "short help"},
           {0, nullptr, nullptr, nullptr}};
  // The help table has one short row before its terminator, which must not be reached.
  const ManualSources sources = {menu_.data(), static_cast<int>(menu_.size()), commands_.data(), 1, help_.data()};
  testing::internal::CaptureStderr();
  const std::string text = generate_user_manual(sources, false);
  const std::string err = testing::internal::GetCapturedStderr();
  const int entries = occurrences(text, "[long-command]");
  // More than 20 entries but fewer than all 80 shows that the walk stopped partway, not at the
  // start.
  EXPECT_GT(entries, 20);
  EXPECT_LT(entries, kItems);
  // The check before each entry lets the page grow past its limit by one entry at most.
  const std::size_t mouse = text.find("<center><font size=4><b>Mouse contextual commands");
  ASSERT_NE(mouse, std::string::npos);
  // The check comes before each entry, so the menu part ends at most one entry (about 2000
  // characters of help plus its markup) past the limit less the room kept for an entry.
  EXPECT_GT(mouse, kManualBufferSize - kManualEntryRoom);
  EXPECT_LT(mouse, kManualBufferSize - kManualEntryRoom + 2200);
  // The actions' part, past the limit already, stops before its first row: a message for each part.
  const std::string heading = "<center><font size=4><b>Mouse contextual commands</b></font></center><p>";
  // The mouse heading is still written; the actions' part then reports again at the offset just
  // after it and writes no row.
  EXPECT_EQ(err, "documentation buffer overflow: " + std::to_string(mouse) +
                     "\ndocumentation buffer overflow: " + std::to_string(mouse + heading.size()) + "\n");
  EXPECT_EQ(text.find("[short]"), std::string::npos);
  // The page is still closed.
  EXPECT_EQ(text.substr(text.size() - 24), "</font>\n</body>\n</html>\n");
}

TEST_F(LongManual, AnOverlongActionPartEndsTheWalkAndThePageStillCloses) {
  // Every third row is a key row, starting with row 0, so the first row already needs the keyboard
  // heading.
  for (int i = 0; i < 60; ++i) {
    const bool key = i % 3 == 0;  // key rows among the pointer rows
    help_.push_back({key ? help_code(kHelpTextField, false, 0, kHelpKey, 0, 'A' + i % 26)
                         : help_code(kHelpMolecule, false, 0, kHelpClick, 1),
                     "long action", "", long_help_.c_str()});
  }
  help_.push_back({0, nullptr, nullptr, nullptr});
  // A count of 2 gives the menu only its title and one item, so the overflow happens in the
  // actions' part.
  const ManualSources sources = {menu_.data(), 2, commands_.data(), 1, help_.data()};
  testing::internal::CaptureStderr();
  const std::string text = generate_user_manual(sources, true);
  const std::string err = testing::internal::GetCapturedStderr();
  const int entries = occurrences(text, "[long-action]");
  EXPECT_GT(entries, 20);
  EXPECT_LT(entries, 60);
  EXPECT_EQ(err.rfind("documentation buffer overflow: ", 0), 0u) << err;
  // One message only: the walk ends at the first overflow and no other part reports.
  EXPECT_EQ(occurrences(err, "\n"), 1);
  // The first row is a key row: its heading comes first, once.
  EXPECT_EQ(occurrences(text, "<b>Keyboard commands</b>"), 1);
  EXPECT_LT(text.find("<b>Keyboard commands</b>"), text.find("[long-action]"));
  EXPECT_EQ(text.substr(text.size() - 24), "</font>\n</body>\n</html>\n");
  // Dark mode is passed through here and shows in the header.
  EXPECT_NE(text.find("text=#ffffff bgcolor=#0 "), std::string::npos);
}

TEST(ManualText, AnItemOfNoCommandGetsItsHeadingAlone) {
  // An item ahead of any submenu title, a title carrying a flag besides FL_SUBMENU, and a plain
  // item with no callback.
  const Fl_Menu_Item menu[] = {
      {"No title item", FL_CTRL | 'n', about_cb, nullptr, 0, 0, 0, 0, 0},
      {"&Top", 0, nullptr, nullptr, FL_SUBMENU | FL_MENU_INACTIVE, 0, 0, 0, 0},
      {"&Plain", 0, nullptr, nullptr, FL_MENU_DIVIDER, 0, 0, 0, 0},
      {nullptr, 0, nullptr, nullptr, 0, 0, 0, 0, 0},
  };
  // The row's keys "^Q" are not shown: the page takes the shortcut from the menu item (Ctrl+N).
  const CommandRow commands[] = {{about_cb, "about", "^Q", "About."}};
  const HelpRow help[] = {{0, nullptr, nullptr, nullptr}};
  // The count 4 includes the terminating row; the help table is empty but for its terminator.
  const std::string text = generate_user_manual({menu, 4, commands, 1, help}, false);
  // Before any title the title is empty; a title with flags besides the submenu one is an item.
  EXPECT_NE(text.find("<font color=#2020ff> -> No title item (Ctrl+N)</font><font color=#902020>"
                      "&nbsp;&nbsp;&nbsp; [about]</font><br>\nAbout.<p>\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<font color=#2020ff> -> <u>T</u>op</font><p>\n"), std::string::npos);
  EXPECT_NE(text.find("<font color=#2020ff> -> <u>P</u>lain</font><p>\n"), std::string::npos);
  // With no key rows in the help table, the keyboard heading is never written.
  EXPECT_EQ(text.find("Keyboard commands"), std::string::npos);
}

}  // namespace
