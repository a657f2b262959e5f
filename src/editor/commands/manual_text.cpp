/*
 * Builds the HTML user manual as one string from three sources: the menu items, the command rows
 * matched to them by callback, and the help rows of pointer and key actions. Menu items are walked
 * in order: a submenu item sets the title that prefixes the entries below it, and each other
 * labelled item becomes an entry with its shortcut, name and paragraph. The help rows follow under
 * their own heading, with a keyboard heading placed before the first key row. Before each entry
 * the page length is checked against the buffer size, and an overlong page stops the walk.
 */
#include "editor/commands/manual_text.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Menu_Item.H>

#include <cstdio>

#include "editor/commands/menu_table.h"

namespace {

constexpr const char kEntryColour[] = "<font color=#2020ff>";

// A command's name and its paragraph, after the entry's trigger.
void append_name_and_help(std::string &page, const std::string &name, const char *help) {
  page += "<font color=#902020>&nbsp;&nbsp;&nbsp; [" + name + "]</font><br>\n";
  page += help ? help : "";
  page += "<p>\n";
}

// The check before each entry: false, after the message, once the page is too long for another.
bool room_for_entry(const std::string &page) {
  // An entry goes on only while the page leaves at least kManualEntryRoom of kManualBufferSize
  // free; the entry's own length is not measured.
  if (page.size() <= kManualBufferSize - kManualEntryRoom) return true;
  std::fprintf(stderr, "documentation buffer overflow: %d\n", static_cast<int>(page.size()));
  return false;
}

const CommandRow *command_of(const ManualSources &s, Fl_Callback *callback) {
  // A null callback matches no row, so items without a callback never take up a command row whose
  // callback is null.
  if (!callback) return nullptr;
  for (int i = 0; i < s.command_count; ++i)
    if (s.commands[i].callback == callback) return &s.commands[i];
  return nullptr;
}

void append_menu_entry(std::string &page, const ManualSources &s, const std::string &title,
                       const Fl_Menu_Item &item) {
  page += kEntryColour;
  page += title;
  page += " -> ";
  page += manual_label(item.label());
  const CommandRow *row = command_of(s, item.callback());
  // The menu's own shortcut wins; the row's Emacs keys show only when there is no shortcut and the
  // keys are not empty.
  if (item.shortcut()) {
    page += " (" + manual_shortcut(item.shortcut()) + ")";
  } else if (row && row->keys && *row->keys) {
    page += std::string(" (") + row->keys + ")";
  }
  page += "</font>";
  if (row) {
    append_name_and_help(page, row->name, row->help);
  } else {
    page += "<p>\n";
  }
}

void append_help_entry(std::string &page, const HelpRow &row) {
  page += "<b>Pointer " + manual_place(row.code) + "</b>&nbsp;&nbsp;&nbsp;";
  page += kEntryColour;
  page += manual_trigger(row.code);
  page += "</font>";
  // Spaces become hyphens, so "move node" is shown as [move-node].
  std::string name = row.name;
  for (char &c : name)
    if (c == ' ') c = '-';
  append_name_and_help(page, name, row.help);
}

}  // namespace

ManualSources program_manual_sources() {
  return {menu_table, kMenuItemCount, command_table, kCommandRowCount, help_table};
}

std::string manual_label(const char *label) {
  std::string out;
  if (!label) return out;
  const char *p = label;
  while (*p == ' ') ++p;
  for (; *p; ++p) {
    if (*p == '.') continue;
    if (*p == '&') {
      if (!p[1]) break;
      out += "<u>";
      out += *++p;
      out += "</u>";
      continue;
    }
    out += *p;
  }
  return out;
}

std::string manual_shortcut(int shortcut) {
  std::string out;
  if (shortcut & FL_CTRL) out += "Ctrl+";
  if (shortcut & FL_SHIFT) out += "Shift+";
  if (shortcut & FL_META) out += "Meta+";
  // Letters are upper-cased and keys above 128 are written as their number: FL_CTRL plus 's' gives
  // "Ctrl+S".
  const int key = shortcut & FL_KEY_MASK;
  if (key == FL_Tab) {
    out += "TAB";
  } else if (key > 128) {
    out += std::to_string(key);
  } else {
    out += static_cast<char>(key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key);
  }
  return out;
}

std::string manual_place(std::uint32_t code) {
  // The word "selected" appears only for reactions, catalyse arcs and molecules; an unknown place
  // gives an empty text.
  const char *selected = help_selected(code) ? "selected " : "";
  switch (help_place(code)) {
    case kHelpBackground:
      return "in the background";
    case kHelpReaction:
      return std::string("on a ") + selected + "reaction";
    case kHelpCatalyseArc:
      return std::string("on a ") + selected + "catalyse arc";
    case kHelpMolecule:
      return std::string("in a ") + selected + "molecule";
    case kHelpTextField:
      return "in a text field";
    case kHelpKineticsField:
      return "in a kinetics/stoichiometry reaction field";
    default:
      return std::string();
  }
}

std::string manual_trigger(std::uint32_t code) {
  std::string out;
  if (help_modifiers(code) & kHelpCtrl) out += "Ctrl+";
  if (help_modifiers(code) & kHelpShift) out += "Shift+";
  if (help_kind(code) == kHelpKey) {
    switch (help_key(code)) {
      case kHelpArrowKey:
        return out + "Arrow Key";
      case kHelpUpKey:
        return out + "Up Arrow Key";
      case kHelpDownKey:
        return out + "Down Arrow Key";
      case kHelpLeftKey:
        return out + "Left Arrow Key";
      case kHelpRightKey:
        return out + "Right Arrow Key";
      case kHelpBackspaceKey:
        return out + "Backspace";
      case kHelpDeleteKey:
        return out + "Delete";
      case kHelpEscapeKey:
        return out + "Escape";
      default:
        // A key value outside the named list is written as the character of that value.
        return out + static_cast<char>(help_key(code));
    }
  }
  const std::uint32_t button = help_button(code);
  // Buttons 1 to 3 are numbered, any other gives plain "Mouse": help_code(kHelpMolecule, false,
  // kHelpCtrl, kHelpDrag, 1) reads "Ctrl+Mouse-1 Drag", and manual_place gives "in a molecule".
  out += button >= 1 && button <= 3 ? "Mouse-" + std::to_string(button) : std::string("Mouse");
  switch (help_kind(code)) {
    case kHelpClick:
      return out + " Click";
    case kHelpDrag:
      return out + " Drag";
    case kHelpMotion:
      return out + " Motion";
    default:
      return out;
  }
}

std::string generate_user_manual(const ManualSources &s, bool dark) {
  std::string page;
  page.reserve(kManualBufferSize);
  char body[128];
  // Dark mode swaps the colours: white text on black instead of black on white.
  std::snprintf(body, sizeof body, "<body text=#%x bgcolor=#%x link=#00d0d0 vlink=#d0d000>\n",
                dark ? 0xFFFFFFu : 0u, dark ? 0u : 0xFFFFFFu);
  page += "<html>\n<head>\n<title>Viridane online documentation</title>\n</head>\n";
  page += body;
  page += "<br><center><font size=4><b>VIRIDANE USER MANUAL\n<br>Menubar commands</b>\n</font></center><p>";

  std::string title;
  for (int i = 0; i < s.menu_count; ++i) {
    const Fl_Menu_Item &item = s.menu[i];
    // Only an item whose flags are exactly FL_SUBMENU sets the title; it is not an entry itself,
    // and items with a null label are skipped.
    if (item.flags == FL_SUBMENU) {
      title = manual_label(item.label());
      continue;
    }
    if (!item.label()) continue;
    // After this break the help loop's first check fails too, so the page ends with its headings
    // and closing tags.
    if (!room_for_entry(page)) break;
    append_menu_entry(page, s, title, item);
  }

  page += "<center><font size=4><b>Mouse contextual commands</b></font></center><p>";
  bool keyboard_heading = false;
  // The walk ends at the end row with a null name, or at once when there is no help table.
  for (const HelpRow *row = s.help; row && row->name; ++row) {
    if (!room_for_entry(page)) break;
    // The keyboard heading is written once, before the first key row; any pointer row after it
    // falls under that heading.
    if (help_kind(row->code) == kHelpKey && !keyboard_heading) {
      page += "<center><font size=4=><b>Keyboard commands</b></font></center><p>";
      keyboard_heading = true;
    }
    append_help_entry(page, *row);
  }
  page += "</font>\n</body>\n</html>\n";
  return page;
}
