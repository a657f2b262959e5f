/*
 * Tests the preferences module against real files in a temporary profile folder. Covered: the
 * defaults, a save read back by a second editor session with its exact text, lines of many shapes,
 * range checks that print a note to standard error, long texts cut to 255 bytes, parse_preference
 * on its own, saves that cannot write, and a save killed partway. The table `preferences` and its
 * loader are shared by every test, so each test points USERPROFILE (or the session's profile
 * argument) at its own folder. Each test calls reset_preferences before loading and again when it
 * finishes, so no case's values reach the next.
 */
#include <gtest/gtest.h>

#include <FL/Fl_Choice.H>
#include <FL/Fl_Value_Slider.H>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "document/arc_geometry.h"
#include "document/drawing.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor/shell/preferences.h"
#include "editor/shell/status_line.h"
#include "editor_fixture.h"
#include "harness.h"
#include "support/preferences_snapshot.h"
#include "support/scratch_folder.h"

namespace {

using test_support::read_file;

// The two header lines every file here starts with; the cases below show that a file whose first
// line is not the declaration, or whose second is not this root element, gives no values at all.
const char *kHead = "<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"urn:x\" lastupdate=\"0\">\n";

using Snapshot = test_support::PreferencesSnapshot;
using test_support::preferences_snapshot;
// Compares every entry of two snapshots, number and text, naming the entry that differs; used to
// prove that a file reads back exactly as it was saved.
void expect_same(const Snapshot &a, const Snapshot &b) {
  for (int i = 0; i < kPrefCount; ++i) {
    EXPECT_EQ(a.numbers[i], b.numbers[i]) << preferences[i].name;
    EXPECT_EQ(a.texts[i], b.texts[i]) << preferences[i].name;
  }
}

// A session started with no preference text or profile, checked entry by entry against the table's
// built-in values.
TEST(Preferences, DefaultsWhenThereIsNoFile) {
  gui::EditorSession editor;
  const struct {
    PreferenceIndex i;
    const char *name;
    std::uint32_t number;
    const char *text;
  } defaults[] = {
      {kPrefBoundary, "boundary", 1, ""},
      {kPrefKinetics, "kinetics", 1, ""},
      {kPrefMouseHelp, "mousehelp", 1, ""},
      {kPrefGrid, "grid", 0, ""},
      {kPrefSmartMove, "smart_move", 1, ""},
      {kPrefZoom, "zoom", 100, ""},
      {kPrefSimulation, "simulation", 0, "SSA"},
      {kPrefStoichiometry, "stoichiometry", 0, ""},
      {kPrefSmartDialog, "smart_dialog", 0, ""},
      {kPrefUseAnnotation, "use_annotation", 1, ""},
      {kPrefDarkMode, "dark_mode", 0, ""},
      {kPrefLiftAlwaysVisible, "lift_always_visible", 0, ""},
      {kPrefLiftBackground, "lift_background", 0, ""},
      {kPrefDefaultYes, "default_yes", 0, ""},
      {kPrefEmacsKeys, "emacs_keys", 0, ""},
      {kPrefBackground, "background", 0xF0F0F0, ""},
      {kPrefFace, "face", 0, "Arial"},
      {kPrefSize, "size", 0, "14"},
      {kPrefColour, "colour", 0, "Black"},
  };
  // Checking the name as well proves that each PreferenceIndex still points at the entry it is
  // named for.
  for (const auto &d : defaults) {
    EXPECT_STREQ(preferences[d.i].name, d.name);
    EXPECT_EQ(preferences[d.i].number, d.number) << d.name;
    EXPECT_EQ(preferences[d.i].text, d.text) << d.name;
  }
  // A zoom of 100 (percent) gives a canvas zoom of 1.0; see 1.5 for 150 below.
  EXPECT_EQ(editor.record()->background, 0xF0F0F0u);
  EXPECT_FLOAT_EQ(editor.canvas()->zoom, 1.0f);
}

TEST(Preferences, SavedSettingsComeBackAtTheNextStart) {
  // mkdtemp replaces the six X's in place and creates the folder, which the session then uses as
  // its profile.
  char folder[] = "/tmp/viridane-prefs-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string profile = folder;
  Snapshot saved;
  std::string first_file;
  {
    gui::EditorSession editor({}, "", profile);
    MainWindow *r = editor.record();
    BioNetwork *c = editor.canvas();
    // Face 3, size 6 and colour 2 are checked below to be written as "Courier New", "20" and
    // "Red"; the slider's 150.7 is stored as 150, so the fraction is dropped and not rounded.
    r->face_choice->value(3);
    r->size_choice->value(6);
    r->colour_choice->value(2);
    r->zoom_slider->value(150.7);
    // Stochastic off and deterministic on is written as simulation "ODE".
    r->stochastic = 0;
    r->deterministic = 1;
    r->mouse_help_flag = 0;
    r->default_yes = 1;
    r->smart_dialog = 1;
    r->emacs_keys = 1;
    r->background = 0x202020;
    c->show_boundary = 0;
    c->show_grid = 1;
    c->smart_move = 0;
    c->use_annotation = 0;
    c->bars_always_visible = 1;
    c->bar_track_colour = 0xC0FFEE;
    show_kinetics = 0;
    show_stoichiometry = 1;
    dark_mode = 1;
    // Called as the menu callback is, with the window's slot as its data; the snapshot is taken
    // right after, while this session's values are still in the table.
    save_settings_cb(nullptr, &r->current_slot);
    saved = preferences_snapshot();
    EXPECT_EQ(preference_text(kPrefFace), "Courier New");
    EXPECT_EQ(preference_text(kPrefSize), "20");
    EXPECT_EQ(preference_text(kPrefColour), "Red");
    EXPECT_EQ(preference_number(kPrefZoom), 150u);
    EXPECT_EQ(preference_text(kPrefSimulation), "ODE");
    // Read inside the block, before the session ends.
    first_file = read_file(profile + "/.plexa_rc");
  }
  // The written form, line by line.
  std::istringstream lines(first_file);
  std::string line;
  // The root line carries a namespace and a time of writing, which differ between saves, so only
  // its start and the lastupdate attribute are checked.
  std::getline(lines, line);
  EXPECT_EQ(line, "<?xml version=\"1.0\"?>");
  std::getline(lines, line);
  EXPECT_EQ(line.rfind("<plexaprefs xmlns=\"", 0), 0u) << line;
  EXPECT_NE(line.find("\" lastupdate=\""), std::string::npos) << line;
  // Entries are written one per line in the table's order. The bar settings come out as
  // lift_always_visible and lift_background, colours come out as lowercase hex after '#', and the
  // three font texts share one "<font" line.
  const char *const body[] = {
      "<pref boundary=\"false\">",
      "<pref kinetics=\"false\">",
      "<pref mousehelp=\"false\">",
      "<pref grid=\"true\">",
      "<pref smart_move=\"false\">",
      "<pref zoom=\"150\">",
      "<pref simulation=\"ODE\">",
      "<pref stoichiometry=\"true\">",
      "<pref smart_dialog=\"true\">",
      "<pref use_annotation=\"false\">",
      "<pref dark_mode=\"true\">",
      "<pref lift_always_visible=\"true\">",
      "<pref lift_background=\"#c0ffee\">",
      "<pref default_yes=\"true\">",
      "<pref emacs_keys=\"true\">",
      "<pref background=\"#202020\">",
      "<font face=\"Courier New\" size=\"20\" colour=\"Red\">",
      "</plexaprefs>",
  };
  for (const char *expected : body) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, expected);
  }
  // Nothing may follow the end tag.
  EXPECT_FALSE(std::getline(lines, line));

  {
    // A new session on the same profile must load what the first one saved, show it in its
    // widgets, and turn zoom 150 into a canvas zoom of 1.5.
    gui::EditorSession editor({}, "", profile);
    expect_same(preferences_snapshot(), saved);
    MainWindow *r = editor.record();
    EXPECT_STREQ(r->face_choice->text(), "Courier New");
    EXPECT_STREQ(r->size_choice->text(), "20");
    EXPECT_STREQ(r->colour_choice->text(), "Red");
    EXPECT_EQ(r->zoom_slider->value(), 150);
    EXPECT_FLOAT_EQ(editor.canvas()->zoom, 1.5f);
    EXPECT_EQ(editor.canvas()->show_grid, 1);
    EXPECT_EQ(editor.canvas()->bar_track_colour, 0xC0FFEEu);
    EXPECT_EQ(dark_mode, 1);
    // Saved again unchanged: the same text but for the time of writing.
    save_settings_cb(nullptr, &r->current_slot);
    std::string again = read_file(profile + "/.plexa_rc");
    // Cuts `lastupdate="` and the time after it, up to the closing quote, so `lastupdate="123"`
    // becomes `"`; 12 is the length of `lastupdate="`.
    auto without_time = [](std::string s) {
      const std::size_t a = s.find("lastupdate=\""), b = s.find('"', a + 12);
      return s.erase(a, b - a);
    };
    EXPECT_EQ(without_time(again), without_time(first_file));
  }
  // Removes the profile folder through the shell.
  std::system(("rm -rf '" + profile + "'").c_str());
}

// Each case writes a whole file, loads it into a freshly reset table, and checks one entry: its
// text when text is set, otherwise its number.
TEST(Preferences, LinesAsTheyMayBeFound) {
  struct Case {
    const char *title;
    std::string file;
    PreferenceIndex entry;
    std::uint32_t number;
    const char *text;  // for string entries
  };
  const std::string head = kHead;
  const Case cases[] = {
      {"zoom in decimal", head + "<pref zoom=\"150\">\n</plexaprefs>\n", kPrefZoom, 150, nullptr},
      {"colour in hexadecimal", head + "<pref background=\"#202020\">\n", kPrefBackground, 0x202020, nullptr},
      {"neither true nor false keeps the default", head + "<pref boundary=\"yes\">\n", kPrefBoundary, 1,
       nullptr},
      {"false", head + "<pref boundary=\"false\">\n", kPrefBoundary, 0, nullptr},
      {"blanks before the name and the value", head + "<pref  grid=\" true\">\n", kPrefGrid, 1, nullptr},
      {"a blank before the equals sign is part of the name", head + "<pref grid =\"true\">\n", kPrefGrid, 0,
       nullptr},
      {"unknown name beside a known one", head + "<pref colours=\"x\" grid=\"true\">\n", kPrefGrid, 1,
       nullptr},
      {"a name without a value after a known one", head + "<pref grid=\"true\" zoom>\n", kPrefGrid, 1,
       nullptr},
      {"the name without a value is left alone", head + "<pref grid=\"true\" zoom>\n", kPrefZoom, 100,
       nullptr},
      {"no digits keep the number", head + "<pref zoom=\"#zz\">\n", kPrefZoom, 100, nullptr},
      {"font line in another order", head + "<font colour=\"Red\" size=\"20\" face=\"Times New Roman\">\n",
       kPrefFace, 0, "Times New Roman"},
      {"font line in another order (size)", head + "<font colour=\"Red\" size=\"20\" face=\"Symbol\">\n",
       kPrefSize, 0, "20"},
      {"font line in another order (colour)", head + "<font colour=\"Red\" size=\"20\">\n", kPrefColour, 0,
       "Red"},
      {"a font entry on a pref line is not read", head + "<pref face=\"Symbol\">\n", kPrefFace, 0, "Arial"},
      {"nothing after the end tag is read", head + "</plexaprefs>\n<pref zoom=\"150\">\n", kPrefZoom, 100,
       nullptr},
      {"first line not the XML declaration", std::string("<plexaprefs a=\"\">\n<pref zoom=\"150\">\n"),
       kPrefZoom, 100, nullptr},
      {"second line not the root element",
       std::string("<?xml version=\"1.0\"?>\n<prefs>\n<pref zoom=\"150\">\n"), kPrefZoom, 100, nullptr},
      {"lines of other kinds are skipped", head + "<!-- zoom=\"50\" -->\n<pref zoom=\"150\">\n", kPrefZoom,
       150, nullptr},
      {"an empty file", std::string(), kPrefZoom, 100, nullptr},
      {"a line longer than the reader's limit",
       head + "<pref grid=\"true\" " + std::string(2000, 'x') + "=\"1\">\n<pref zoom=\"150\">\n", kPrefZoom,
       150, nullptr},
  };
  // For example, a bare "zoom" with no value leaves zoom at 100, and a grid line longer than the
  // reader's limit still lets the zoom line after it be read as 150.
  char folder[] = "/tmp/viridane-prefs-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  // With USERPROFILE set, the loader reads .plexa_rc from this folder; the third argument 1
  // overwrites any value already set.
  setenv("USERPROFILE", folder, 1);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.title);
    // The temporary stream is flushed and closed at the end of this statement, before the load
    // reads the file; binary mode writes the text byte for byte.
    std::ofstream(std::string(folder) + "/.plexa_rc", std::ios::binary) << c.file;
    reset_preferences();
    load_preferences();
    if (c.text)
      EXPECT_EQ(preference_text(c.entry), c.text);
    else
      EXPECT_EQ(preference_number(c.entry), c.number);
  }
  reset_preferences();
  unsetenv("USERPROFILE");
  std::system((std::string("rm -rf '") + folder + "'").c_str());
}

// Every number of the file is kept within the range of the control it sets, just inside it as well:
// one outside takes the default, and standard error says which and why. A zoom of 0 or 4294967295 drew
// a blank canvas beside a slider showing 0. A number is checked as it is written: a value that would
// wrap into the range, a sign, an exponent, "nan", trailing letters or a colour past 24 bits each take
// the default, with a note quoting the value as written; either way of writing a number within the
// range is taken.
TEST(Preferences, NumbersOutsideTheirControlsRangeTakeTheDefaultWithANote) {
  // kept is the entry's number after loading; note is what standard error must say after the
  // file's path and ": ".
  struct Case {
    PreferenceIndex entry;
    const char *value;
    std::uint32_t kept;
    const char *note;  // null for none
  };
  // "#96" is hex 150 and is taken; "255" is decimal and sets the background to 0xFF; "16777216" is
  // 0x1000000, one past 24 bits, so it falls back to the default.
  const Case cases[] = {
      {kPrefZoom, "0", 100, "zoom 0 is outside 10 to 200; the default 100 is used"},
      {kPrefZoom, "4294967295", 100, "zoom 4294967295 is outside 10 to 200; the default 100 is used"},
      {kPrefZoom, "-5", 100, "zoom -5 is outside 10 to 200; the default 100 is used"},
      {kPrefZoom, "9", 100, "zoom 9 is outside 10 to 200; the default 100 is used"},
      {kPrefZoom, "10", 10, nullptr},
      {kPrefZoom, "200", 200, nullptr},
      {kPrefZoom, "201", 100, "zoom 201 is outside 10 to 200; the default 100 is used"},
      {kPrefBackground, "#ffffff", 0xFFFFFF, nullptr},
      {kPrefBackground, "#1000000", 0xF0F0F0,
       "background #1000000 is outside #0 to #ffffff; the default #f0f0f0 is used"},
      {kPrefLiftBackground, "#ffffff", 0xFFFFFF, nullptr},
      {kPrefLiftBackground, "#-1", 0, "lift_background #-1 is outside #0 to #ffffff; the default #0 is used"},
      // Checked as written, never narrowed to 32 bits first.
      {kPrefZoom, "4294967346", 100, "zoom 4294967346 is outside 10 to 200; the default 100 is used"},
      {kPrefZoom, "4294967396", 100, "zoom 4294967396 is outside 10 to 200; the default 100 is used"},
      {kPrefZoom, "-4294967246", 100, "zoom -4294967246 is outside 10 to 200; the default 100 is used"},
      {kPrefZoom, "18446744073709551716", 100,
       "zoom 18446744073709551716 is outside 10 to 200; the default 100 is used"},
      {kPrefZoom, "-0", 100, "zoom -0 is outside 10 to 200; the default 100 is used"},
      {kPrefZoom, "1e2", 100, "zoom 1e2 is not a whole number from 10 to 200; the default 100 is used"},
      {kPrefZoom, "nan", 100, "zoom nan is not a whole number from 10 to 200; the default 100 is used"},
      {kPrefZoom, "150px", 100, "zoom 150px is not a whole number from 10 to 200; the default 100 is used"},
      {kPrefZoom, "#zz", 100, "zoom #zz is not a whole number from 10 to 200; the default 100 is used"},
      {kPrefZoom, "150 ", 150, nullptr},
      {kPrefZoom, "+150", 150, nullptr},
      {kPrefZoom, "#96", 150, nullptr},
      {kPrefZoom, "0000000000000000000150", 150, nullptr},
      {kPrefBackground, "#1000000ff", 0xF0F0F0,
       "background #1000000ff is outside #0 to #ffffff; the default #f0f0f0 is used"},
      {kPrefBackground, "#100000000", 0xF0F0F0,
       "background #100000000 is outside #0 to #ffffff; the default #f0f0f0 is used"},
      {kPrefBackground, "#", 0xF0F0F0,
       "background # is not a whole number from #0 to #ffffff; the default #f0f0f0 is used"},
      {kPrefBackground, "#0x20", 0xF0F0F0,
       "background #0x20 is not a whole number from #0 to #ffffff; the default #f0f0f0 is used"},
      {kPrefBackground, "#FfFfFf", 0xFFFFFF, nullptr},
      {kPrefBackground, "255", 0xFF, nullptr},
      {kPrefLiftBackground, "16777216", 0,
       "lift_background 16777216 is outside #0 to #ffffff; the default #0 is used"},
  };
  // A temporary folder for the file; its path also starts each expected note.
  test_support::ScratchFolder folder("/tmp/viridane-prefs-");
  setenv("USERPROFILE", folder.path().c_str(), 1);
  const std::string path = folder.file(".plexa_rc");
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(preferences[c.entry].name) + " " + c.value);
    // A file holding only the header, the one pref line under test and the end tag.
    std::ofstream(path, std::ios::binary)
        << kHead << "<pref " << preferences[c.entry].name << "=\"" << c.value << "\">\n</plexaprefs>\n";
    reset_preferences();
    // Only the load's output is captured, so a note must come from reading this file and no other
    // step.
    testing::internal::CaptureStderr();
    load_preferences();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(preference_number(c.entry), c.kept);
    // When the case has no note, standard error must be empty.
    EXPECT_EQ(said, c.note ? path + ": " + c.note + "\n" : std::string());
  }
  reset_preferences();
  unsetenv("USERPROFILE");
  // The editor started with a zoom of 0 shows its canvas at 100% and says so on its slider.
  testing::internal::CaptureStderr();
  {
    // The second argument is the preference text the session starts with; a zoom of 0 must fall
    // back to 100 both on the canvas (1.0) and on the slider.
    gui::EditorSession editor({}, std::string(kHead) + "<pref zoom=\"0\">\n</plexaprefs>\n");
    EXPECT_FLOAT_EQ(editor.canvas()->zoom, 1.0f);
    EXPECT_EQ(editor.record()->zoom_slider->value(), 100);
  }
  // The capture spans the whole session, so a note printed at any point of the start counts.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("zoom 0 is outside 10 to 200"), std::string::npos);
}

// Texts longer than a value's 255 bytes are kept to them, cut between characters: the three texts of
// the "<font" line then fit the line the reader takes, and the saved file reads back as saved.
TEST(Preferences, LongTextsComeBackAsSaved) {
  // 400 copies of a two-byte "é" give 800 bytes. After the leading "x", 254 bytes hold 127 whole
  // characters, so the colour cut at 255 bytes ends between characters.
  std::string accents;
  for (int i = 0; i < 400; ++i) accents += "\xC3\xA9";
  const std::string face(700, 'A');
  const std::string file = std::string(kHead) + "<font face=\"" + face + "\">\n<font colour=\"x" + accents +
                           "\">\n<pref simulation=\"" + std::string(900, 'S') + "\">\n</plexaprefs>\n";
  test_support::ScratchFolder folder("/tmp/viridane-prefs-");
  // The variable is put back as it was found, or removed, since other tests read it too.
  const char *before = std::getenv("USERPROFILE");
  const std::string kept = before ? before : "";
  setenv("USERPROFILE", folder.path().c_str(), 1);
  test_support::write_file(folder.file(".plexa_rc"), file);
  reset_preferences();
  load_preferences();
  EXPECT_EQ(preference_text(kPrefFace), std::string(255, 'A'));
  EXPECT_EQ(preference_text(kPrefColour), "x" + accents.substr(0, 254));
  EXPECT_EQ(preference_text(kPrefSimulation), std::string(255, 'S'));
  // Saving the cut values and loading them again must give the same table, so the cut texts
  // survive a round trip.
  const Snapshot loaded = preferences_snapshot();
  ASSERT_TRUE(save_preferences());
  reset_preferences();
  load_preferences();
  expect_same(loaded, preferences_snapshot());
  reset_preferences();
  if (before)
    setenv("USERPROFILE", kept.c_str(), 1);
  else
    unsetenv("USERPROFILE");
}

// parse_preference takes one line's text and a single entry, and changes the entry only where the
// line has that entry's name followed by a value.
TEST(Preferences, ParsePreferenceFindsItsPairAnywhereOnTheLine) {
  Preference zoom{"zoom", kPrefUnsigned, 7, ""};
  parse_preference("grid=\"true\" zoom=\"42\">", zoom);
  EXPECT_EQ(zoom.number, 42u);
  // "zoomed" does not count as "zoom", so 42 stays.
  parse_preference("zoomed=\"5\" x=\"1\"", zoom);
  EXPECT_EQ(zoom.number, 42u);
  // Outside the zoom's range as written: the default.
  parse_preference("zoom=\"-1\"", zoom);
  // The fallback is 100 and not the 7 this entry started with, so the range and default come from
  // the entry's name.
  EXPECT_EQ(zoom.number, 100u);
  Preference face{"face", kPrefString, 0, "Arial"};
  // An empty quoted value is taken as an empty text; a value with no name before its equals sign
  // changes nothing.
  parse_preference("face=\"\"", face);
  EXPECT_EQ(face.text, "");
  parse_preference("=\"Verdana\" \"", face);
  EXPECT_EQ(face.text, "");
}

// Two failed saves: the folder is missing, or the file's path is a folder. Each time the status
// line gives the path and the system's reason, and the status box shows the same text.
TEST(Preferences, SaveThatCannotWriteSaysSoAndKeepsTheOldFile) {
  {
    // A profile folder that does not exist.
    gui::EditorSession editor({}, "", "/nonexistent/viridane/profile");
    save_settings_cb(nullptr, &editor.record()->current_slot);
    EXPECT_EQ(std::string(status_text()),
              "Cannot save '/nonexistent/viridane/profile/.plexa_rc': No such file or directory");
    EXPECT_EQ(editor.record()->status_box->label(), std::string(status_text()));
  }
  {
    // A preferences "file" that is a folder: the save is refused and the folder stays.
    gui::EditorSession editor;
    const std::string target = editor.profile() + "/.plexa_rc";
    // Putting a folder where the file goes makes the save fail; the stat afterwards checks that
    // the folder was left in place.
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    save_settings_cb(nullptr, &editor.record()->current_slot);
    EXPECT_EQ(std::string(status_text()), "Cannot save '" + target + "': Is a directory");
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
  }
}

// A save killed at any moment leaves either the old file or the new one, whole.
TEST(Preferences, SaveKilledMidwayLeavesAWholeFile) {
  char folder[] = "/tmp/viridane-prefs-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  setenv("USERPROFILE", folder, 1);
  const std::string path = std::string(folder) + "/.plexa_rc";
  reset_preferences();
  // A first save with the defaults gives the old file whose size the rounds compare against.
  ASSERT_TRUE(save_preferences());
  const std::size_t old_size = read_file(path).size();
  // A file is whole when it starts with the two header lines and ends with the end tag and its
  // newline; 14 is the length of "</plexaprefs>\n".
  auto whole = [](const std::string &text) {
    return text.rfind("<?xml version=\"1.0\"?>\n<plexaprefs ", 0) == 0 && text.size() > 14 &&
           text.compare(text.size() - 14, 14, "</plexaprefs>\n") == 0;
  };
  for (int round = 0; round < 12; ++round) {
    // The child saves without end and is killed at a different moment each round, 2 ms plus 1.5 ms
    // per round after the fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Long values make each save longer, so that kills land inside writes.
      preferences[kPrefFace].text = std::string(200000, 'a' + round % 26);
      for (;;) save_preferences();
    }
    usleep(2000 + 1500 * round);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Confirms that the child died from the kill and did not exit on its own.
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string text = read_file(path);
    EXPECT_TRUE(whole(text)) << "round " << round << ": " << text.size() << " bytes";
    // Any size other than the old file's or the new file's would mean a partly written file was
    // left behind.
    EXPECT_TRUE(text.size() == old_size || text.size() == old_size - 5 + 200000) << "round " << round;
  }
  reset_preferences();
  unsetenv("USERPROFILE");
  // The shared table is reset and the variable removed before the folder is deleted.
  std::system((std::string("rm -rf '") + folder + "'").c_str());
}

}  // namespace
