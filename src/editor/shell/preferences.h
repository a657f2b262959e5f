// The user's settings: a table of nineteen entries with built-in defaults, read at start-up from
// ".plexa_rc" in the profile folder and written back by "Sa&ve settings".
#pragma once

#include <cstdint>
#include <string>

class Fl_Widget;

enum PreferenceType : int { kPrefBoolean = 0, kPrefUnsigned = 1, kPrefString = 2 };

enum PreferenceIndex : int {
  kPrefBoundary,
  kPrefKinetics,
  kPrefMouseHelp,
  kPrefGrid,
  kPrefSmartMove,
  kPrefZoom,
  kPrefSimulation,
  kPrefStoichiometry,
  kPrefSmartDialog,
  kPrefUseAnnotation,
  kPrefDarkMode,
  kPrefLiftAlwaysVisible,
  kPrefLiftBackground,
  kPrefDefaultYes,
  kPrefEmacsKeys,
  kPrefBackground,
  kPrefFace,
  kPrefSize,
  kPrefColour,
  kPrefCount
};

struct Preference {
  const char *name;
  PreferenceType type;
  std::uint32_t number;  // booleans (0 or 1) and unsigned entries
  std::string text;      // string entries
};

extern Preference preferences[kPrefCount];

// Convenience readers of the table.
inline bool preference_flag(PreferenceIndex i) { return preferences[i].number != 0; }
inline std::uint32_t preference_number(PreferenceIndex i) { return preferences[i].number; }
inline const std::string &preference_text(PreferenceIndex i) { return preferences[i].text; }

// Puts every entry back to its default.
void reset_preferences();

// ".plexa_rc" in the profile folder, or without a folder when there is no profile folder.
std::string preferences_path();

// Fills the table from the file when it exists and starts as expected; the defaults stay otherwise. A
// number outside the range of the control it sets (zoom 10 to 200, colours 0xRRGGBB) takes its default,
// with a note on standard error.
void load_preferences();

// Writes the table to the file, replacing it whole or not at all; false when it could not.
bool save_preferences();

// Looks for entry's name="value" pair in one line and stores the value by the entry's type.
void parse_preference(const char *text, Preference &entry);

// "Sa&ve settings": the table takes the state of the interface, then the file is written.
void save_settings_cb(Fl_Widget *, void *);
