#include "editor/shell/preferences.h"

#include <FL/Fl_Choice.H>
#include <FL/Fl_Value_Slider.H>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "document/arc_geometry.h"
#include "document/drawing.h"
#include "document/scan_fields.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "platform/platform.h"
#include "platform/save_message.h"

namespace {
const Preference kDefaults[kPrefCount] = {
    {"boundary", kPrefBoolean, 1, ""},         {"kinetics", kPrefBoolean, 1, ""},
    {"mousehelp", kPrefBoolean, 1, ""},        {"grid", kPrefBoolean, 0, ""},
    {"smart_move", kPrefBoolean, 1, ""},       {"zoom", kPrefUnsigned, 100, ""},
    {"simulation", kPrefString, 0, "SSA"},     {"stoichiometry", kPrefBoolean, 0, ""},
    {"smart_dialog", kPrefBoolean, 0, ""},     {"use_annotation", kPrefBoolean, 1, ""},
    {"dark_mode", kPrefBoolean, 0, ""},        {"lift_always_visible", kPrefBoolean, 0, ""},
    {"lift_background", kPrefUnsigned, 0, ""}, {"default_yes", kPrefBoolean, 0, ""},
    {"emacs_keys", kPrefBoolean, 0, ""},       {"background", kPrefUnsigned, 0xF0F0F0, ""},
    {"face", kPrefString, 0, "Arial"},         {"size", kPrefString, 0, "14"},
    {"colour", kPrefString, 0, "Black"},
};

constexpr std::size_t kLineLimit = 1023;
constexpr std::size_t kValueLimit = 255;
constexpr int kPrefLines = 16;  // entries written one per "<pref " line; the rest share "<font"

bool starts_with(const std::string &line, const char *prefix) {
  return line.compare(0, std::strlen(prefix), prefix) == 0;
}

// One line of the file without its line feed, cut to the line limit; false at the end of the file.
bool read_line(std::FILE *file, std::string &line) {
  line.clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line.size() < kLineLimit) line.push_back(static_cast<char>(c));
  }
  return any;
}

// The range of the control that each number of the file sets: the zoom slider's percents, and the
// colour choosers' 0xRRGGBB.
struct NumberRange {
  PreferenceIndex entry;
  std::uint32_t least, most;
};
constexpr NumberRange kNumberRanges[] = {
    {kPrefZoom, 10, 200},
    {kPrefLiftBackground, 0, 0xFFFFFF},
    {kPrefBackground, 0, 0xFFFFFF},
};

// A number as the file writes it: decimal digits, or '#' and hexadecimal digits, either after a sign,
// blanks around it. Its size is kept past any width: a number too large for 64 bits is held at the
// largest. False for any other text.
bool written_number(const std::string &text, bool &negative, std::uint64_t &size) {
  std::size_t at = 0, end = text.size();
  while (at < end && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  while (end > at && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  const bool hex = at < end && text[at] == '#';
  if (hex) ++at;
  negative = at < end && text[at] == '-';
  if (at < end && (text[at] == '-' || text[at] == '+')) ++at;
  if (at == end) return false;
  const unsigned base = hex ? 16 : 10;
  size = 0;
  for (; at < end; ++at) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at])));
    const unsigned digit = c >= '0' && c <= '9'          ? static_cast<unsigned>(c - '0')
                           : hex && c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                                                         : base;
    if (digit >= base) return false;
    size = size > (UINT64_MAX - digit) / base ? UINT64_MAX : size * base + digit;
  }
  return true;
}

// A number of the file within the range of the control it sets is taken; any other value (a zoom of 0
// shows nothing and divides by it) takes the default, and standard error says so, quoting the value
// as it is written.
void store_number(Preference &entry, const std::string &value) {
  int index = 0;
  while (index < kPrefCount && std::strcmp(kDefaults[index].name, entry.name) != 0) ++index;
  const std::uint32_t fallback = index < kPrefCount ? kDefaults[index].number : entry.number;
  std::uint32_t least = 0, most = UINT32_MAX;
  for (const NumberRange &range : kNumberRanges) {
    if (range.entry != index) continue;
    least = range.least;
    most = range.most;
  }
  bool negative = false;
  std::uint64_t size = 0;
  const bool number = written_number(value, negative, size);
  if (number && (!negative || size == 0) && size >= least && size <= most) {
    entry.number = static_cast<std::uint32_t>(size);
    return;
  }
  const bool colour = most == 0xFFFFFF;
  std::fprintf(stderr,
               colour ? "%s: %s %s is %s #%x to #%x; the default #%x is used\n"
                      : "%s: %s %s is %s %u to %u; the default %u is used\n",
               preferences_path().c_str(), entry.name, value.c_str(),
               number ? "outside" : "not a whole number from", least, most, fallback);
  entry.number = fallback;
}

void store_value(Preference &entry, const std::string &value) {
  switch (entry.type) {
    case kPrefBoolean:
      if (value == "true")
        entry.number = 1;
      else if (value == "false")
        entry.number = 0;
      break;
    case kPrefUnsigned:
      store_number(entry, value);
      break;
    case kPrefString: {
      // Kept to a value buffer's 255 bytes, cut between characters: the three texts of the "<font"
      // line then fit within the line the reader takes, and come back as they were saved.
      std::size_t cut = std::min(value.size(), kValueLimit);
      while (cut > 0 && cut < value.size() && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
      entry.text = value.substr(0, cut);
      break;
    }
  }
}

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

Preference preferences[kPrefCount] = {
    kDefaults[0],  kDefaults[1],  kDefaults[2],  kDefaults[3],  kDefaults[4],  kDefaults[5],  kDefaults[6],
    kDefaults[7],  kDefaults[8],  kDefaults[9],  kDefaults[10], kDefaults[11], kDefaults[12], kDefaults[13],
    kDefaults[14], kDefaults[15], kDefaults[16], kDefaults[17], kDefaults[18],
};

void reset_preferences() {
  for (int i = 0; i < kPrefCount; ++i) preferences[i] = kDefaults[i];
}

std::string preferences_path() {
  const std::string folder = platform::profile_folder();
  return folder.empty() ? std::string(".plexa_rc") : folder + "/.plexa_rc";
}

void parse_preference(const char *text, Preference &entry) {
  const char *cursor = text;
  while (*cursor) {
    std::string name, value;
    if (scan_fields(&cursor, " %[^=]s= \" %[^\"]s", &name, &value) < 2) {
      if (!*cursor) return;
      ++cursor;
      continue;
    }
    if (name == entry.name) {
      store_value(entry, value);
      return;
    }
    while (*cursor && !is_blank(*cursor)) ++cursor;
  }
}

void load_preferences() {
  const std::string path = preferences_path();
  std::FILE *file = std::fopen(path.c_str(), "r");
  if (!file) return;
  std::string line;
  if (read_line(file, line) && starts_with(line, "<?xml ") && read_line(file, line) &&
      starts_with(line, "<plexaprefs ")) {
    while (read_line(file, line)) {
      if (starts_with(line, "</plexaprefs>")) break;
      if (starts_with(line, "<pref ")) {
        for (int i = 0; i < kPrefLines; ++i) parse_preference(line.c_str() + 6, preferences[i]);
      } else if (starts_with(line, "<font ")) {
        for (int i = kPrefFace; i <= kPrefColour; ++i) parse_preference(line.c_str() + 6, preferences[i]);
      }
    }
  }
  std::fclose(file);
}

bool save_preferences() {
  platform::SafeFile out(preferences_path());
  if (!out.ok()) return false;
  out.printf("<?xml version=\"1.0\"?>\n");
  out.printf("<plexaprefs xmlns=\"urn:viridane:preferences\" lastupdate=\"%ld\">\n",
             static_cast<long>(std::time(nullptr)));
  for (int i = 0; i < kPrefLines; ++i) {
    const Preference &p = preferences[i];
    if (p.type == kPrefBoolean)
      out.printf("<pref %s=\"%s\">\n", p.name, p.number == 1 ? "true" : "false");
    else if (p.type == kPrefUnsigned && (i == kPrefLiftBackground || i == kPrefBackground))
      out.printf("<pref %s=\"#%x\">\n", p.name, p.number);
    else if (p.type == kPrefUnsigned)
      out.printf("<pref %s=\"%u\">\n", p.name, p.number);
    else
      out.printf("<pref %s=\"%s\">\n", p.name, p.text.c_str());
  }
  out.printf("<font");
  for (int i = kPrefFace; i <= kPrefColour; ++i) {
    const Preference &p = preferences[i];
    if (p.type == kPrefString)
      out.printf(" %s=\"%s\"", p.name, p.text.c_str());
    else if (p.type == kPrefUnsigned)
      out.printf(" %s=\"%d\"", p.name, static_cast<int>(p.number));
    else
      out.printf(" %s=\"%s\"", p.name, p.number == 1 ? "true" : "false");
  }
  out.printf(">\n");
  out.printf("</plexaprefs>\n");
  return out.commit();
}

namespace {
// The text of the item a choice shows; the default when it shows none.
void take_choice(PreferenceIndex entry, const Fl_Choice *choice) {
  const char *text = choice ? choice->text() : nullptr;
  preferences[entry].text = text ? text : kDefaults[entry].text;
}
}  // namespace

void save_settings_cb(Fl_Widget *, void *) {
  MainWindow *r = main_window;
  if (!r) return;
  take_choice(kPrefFace, r->face_choice);
  take_choice(kPrefSize, r->size_choice);
  take_choice(kPrefColour, r->colour_choice);
  if (r->zoom_slider) preferences[kPrefZoom].number = static_cast<std::uint32_t>(r->zoom_slider->value());
  preferences[kPrefSimulation].text = r->stochastic ? "SSA" : "ODE";
  preferences[kPrefMouseHelp].number = r->mouse_help_flag;
  preferences[kPrefDefaultYes].number = r->default_yes;
  preferences[kPrefSmartDialog].number = r->smart_dialog;
  preferences[kPrefEmacsKeys].number = r->emacs_keys;
  if (BioNetwork *c = r->current()) {
    preferences[kPrefBoundary].number = c->show_boundary;
    preferences[kPrefGrid].number = c->show_grid;
    preferences[kPrefSmartMove].number = c->smart_move;
    preferences[kPrefUseAnnotation].number = c->use_annotation;
    preferences[kPrefLiftAlwaysVisible].number = c->bars_always_visible;
    preferences[kPrefLiftBackground].number = c->bar_track_colour;
  }
  preferences[kPrefKinetics].number = show_kinetics;
  preferences[kPrefStoichiometry].number = show_stoichiometry;
  preferences[kPrefDarkMode].number = dark_mode;
  preferences[kPrefBackground].number = r->background;
  // A failed save leaves the old file whole; say so, since the settings were not kept.
  if (!save_preferences())
    status_message("%s",
                   platform::failure_message("Cannot save", preferences_path(), platform::last_save_failure()).c_str());
}
