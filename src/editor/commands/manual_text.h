// The user manual's page, made from the editor's own tables: every menu item with its shortcut (as the
// menu bar holds it now, standard or Emacs set), the command table's names, key texts and paragraphs,
// and the help table's pointer and keyboard actions. The page is in the documentation viewer's tag
// language; its pictures are named under the folder mark of command_tables.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/commands/command_tables.h"

class Fl_Menu_Item;

// Where the page is made from; the program's own tables by default, others in tests.
struct ManualSources {
  const Fl_Menu_Item *menu;  // walked in order, count items
  int menu_count;
  const CommandRow *commands;
  int command_count;
  const HelpRow *help;  // up to the row with a null name
};
ManualSources program_manual_sources();

// The page ends each of its two parts once more than this many bytes are used before an entry, with a
// message on the error output; the page itself grows as needed.
constexpr std::size_t kManualBufferSize = 66000;
constexpr std::size_t kManualEntryRoom = 864;

// The page, light or dark.
std::string generate_user_manual(const ManualSources &sources, bool dark);

// A menu label as the page shows it: leading blanks skipped, dots dropped, the letter after each '&'
// underlined.
std::string manual_label(const char *label);
// A shortcut as the page shows it inside its parentheses, such as "Ctrl+Shift+O" or "TAB".
std::string manual_shortcut(int shortcut);
// The trigger of a help row as the page shows it: the place after "Pointer ", and the keys or button.
std::string manual_place(std::uint32_t code);
std::string manual_trigger(std::uint32_t code);
