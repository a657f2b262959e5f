// Programs started one after another on one display, each driven by its first keys as soon as its
// window is shown, as a user starting the editor again and again would: with an SBML file the editor
// wrote, a native file or none, in the standard and the Emacs key sets.
#include <gtest/gtest.h>
#include <utime.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "commands_support.h"
#include "editor/canvas/bio_network.h"
#include "editor_fixture.h"
#include "end_to_end_support.h"
#include "network_files.h"
#include "platform/platform.h"

namespace {

using namespace std::chrono_literals;

struct Start {
  const char *what;
  const char *file;         // in the folder; "" for none
  bool emacs_keys;
  const char *save;         // the keys that save the file, first; null for none
  const char *quit_prefix;  // pressed and let go before the quit keys; null for none
  const char *quit;         // held down until the window has gone, as a user's fingers are
};

const Start kStarts[] = {
    {"SBML the editor wrote, standard keys", "x.xml", false, "ctrl+s", nullptr, "ctrl+q"},
    {"SBML the editor wrote, Emacs keys", "x.xml", true, "ctrl+x ctrl+s", "ctrl+x", "ctrl+c"},
    {"native file, standard keys", "decorated.net", false, nullptr, nullptr, "ctrl+q"},
    {"no file, standard keys", "", false, nullptr, nullptr, "ctrl+q"},
    {"no file, Emacs keys", "", true, nullptr, "ctrl+x", "ctrl+c"},
};

std::string preferences(bool emacs_keys) {
  return std::string("<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"urn:viridane:preferences\">\n") +
         "<pref emacs_keys=\"" + (emacs_keys ? "true" : "false") + "\">\n</plexaprefs>\n";
}

// Every key the quit held is let go once the window has gone; the next program on the display takes
// its first key whatever the one before took.
TEST(EndToEndStartKeys, EachStartOnOneDisplayTakesItsFirstKeys) {
  gui::TempFolder files;
  const std::string net =
      files.write("decorated.net", commands::read_file(TESTS_DIR "/simulation/data/import_decorated.net"));
  const std::string xml = files.path() + "/x.xml";
  {
    gui::EditorSession editor({net});
    ASSERT_TRUE(editor.canvas()->save_file(xml.c_str()));
  }
  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile;
  for (const Start &start : kStarts) {
    SCOPED_TRACE(start.what);
    profile.write(".plexa_rc", preferences(start.emacs_keys));
    const std::string file = *start.file ? files.path() + "/" + start.file : "";
    // A save shows as a modification time after this one.
    const utimbuf long_ago = {1000000000, 1000000000};
    if (!file.empty()) {
      ASSERT_EQ(utime(file.c_str(), &long_ago), 0);
    }
    e2e::Program viridane(d, profile.path(), file.empty() ? std::vector<std::string>{} : std::vector{file});
    const std::string window = e2e::wait_for_window(d, file.empty() ? "Viridane" : file);
    ASSERT_FALSE(window.empty());
    ASSERT_TRUE(e2e::focus(d, window));
    if (start.save) {
      e2e::keys(d, window, start.save);
      EXPECT_TRUE(e2e::poll_until([&] { return platform::file_status(file).modified > long_ago.modtime; }))
          << "not saved";
    }
    if (start.quit_prefix) e2e::keys(d, window, start.quit_prefix);
    e2e::press(d, window, start.quit);
    EXPECT_EQ(viridane.exit_code(120s), 0);
    e2e::release(d, start.quit);
    EXPECT_EQ(e2e::keys_down(d), std::vector<std::string>{});
    ASSERT_TRUE(e2e::wait_until_window_gone(d, window));
  }
}

}  // namespace
