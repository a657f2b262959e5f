// The two tables from which the user manual is made: one row per menu command (its command name, the
// Emacs-style keys of the canvas and a paragraph of HTML), and one row per pointer or keyboard action
// of the canvas (a packed trigger code, the action's name, a key label and a paragraph of HTML).
#pragma once

#include <cstdint>
#include <string>

class Fl_Widget;

struct CommandRow {
  void (*callback)(Fl_Widget *, void *);
  const char *name;
  const char *keys;  // the canvas's Emacs-style keys, "" for none
  const char *help;  // one HTML paragraph
};

constexpr int kCommandRowCount = 50;
extern const CommandRow command_table[kCommandRowCount];

// The fields of a help row's trigger code.
enum HelpModifier : std::uint32_t { kHelpShift = 1, kHelpCtrl = 2 };
enum HelpKind : std::uint32_t { kHelpClick = 1, kHelpDrag = 2, kHelpMotion = 3, kHelpKey = 4 };
enum HelpPlace : std::uint32_t {
  kHelpBackground = 1,
  kHelpReaction = 2,
  kHelpCatalyseArc = 3,
  kHelpMolecule = 4,
  kHelpTextField = 5,
  kHelpKineticsField = 6,
};
// Key values of key rows that are not characters.
enum HelpKey : std::uint32_t {
  kHelpArrowKey = 15,
  kHelpUpKey = 16,
  kHelpDownKey = 17,
  kHelpLeftKey = 18,
  kHelpRightKey = 19,
  kHelpBackspaceKey = 20,
  kHelpDeleteKey = 21,
  kHelpEscapeKey = 23,
};

// Modifiers in bits 0-1, mouse button in bits 4-7, kind in bits 8-11, place in bits 12-15, 1 in bits
// 16-19 when the pointed element is selected, and for key rows the key in bits 20-27.
constexpr std::uint32_t help_code(std::uint32_t place, bool selected, std::uint32_t modifiers,
                                  std::uint32_t kind, std::uint32_t button, std::uint32_t key = 0) {
  return modifiers | button << 4 | kind << 8 | place << 12 | (selected ? 1u : 0u) << 16 | key << 20;
}
constexpr std::uint32_t help_modifiers(std::uint32_t code) { return code & 3; }
constexpr std::uint32_t help_button(std::uint32_t code) { return code >> 4 & 15; }
constexpr std::uint32_t help_kind(std::uint32_t code) { return code >> 8 & 15; }
constexpr std::uint32_t help_place(std::uint32_t code) { return code >> 12 & 15; }
constexpr bool help_selected(std::uint32_t code) { return (code >> 16 & 15) == 1; }
constexpr std::uint32_t help_key(std::uint32_t code) { return code >> 20 & 255; }

struct HelpRow {
  std::uint32_t code;
  const char *name;  // null in the end row, which readers stop at
  const char *key_label;
  const char *help;  // one HTML paragraph
};

constexpr int kHelpRowCount = 35;
// The rows, then the end row. The names are filled before main from the canvas's action names and key
// command names, so that the manual calls each action what the mouse-help panel calls it.
extern HelpRow help_table[kHelpRowCount + 1];
void fill_help_table_names();

// Pictures in the help paragraphs are named under this folder mark; the manual's writer puts the
// folder where it wrote the pictures in its place (the documentation window needs only their names).
extern const char kManualPictureFolder[];
// help with every folder mark replaced by folder.
std::string with_picture_folder(const char *help, const std::string &folder);

// The canvas's mouse-action captions: an empty text, then the 32 action names.
extern const char *const action_names[];
// The names of the canvas's label-editing and field keys: an empty text, then the 10 names.
constexpr int kKeyCommandNameCount = 11;
extern const char *const key_command_names[kKeyCommandNameCount];
