// The toolkit's own file chooser (the desktop's turned off in the toolkit's preferences) as a user meets
// it, on the viridane executable driven with xdotool: the name field cleared with Ctrl+A and BackSpace, a
// name typed at a human pace and Return write the file under exactly that name, in the folder the
// chooser shows, for every chooser the program opens to save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "end_to_end_support.h"
#include "network_files.h"
#include "platform/platform.h"
#include "support/scratch_folder.h"
#include "support/variable_scope.h"

// A namespace of its own: the end-to-end files compile together.
namespace file_chooser_end_to_end {

using namespace std::chrono_literals;
using e2e::xdotool;
using test_support::read_file;

// A home folder whose toolkit preferences turn the desktop's file chooser off.
std::string toolkit_chooser_home(const gui::TempFolder &home) {
  for (const char *folder : {"/.fltk", "/.fltk/fltk.org"})
    EXPECT_EQ(mkdir((home.path() + folder).c_str(), 0700), 0);
  home.write(".fltk/fltk.org/fltk.prefs",
             "; FLTK preferences file format 1.0\n; vendor: fltk.org\n; application: fltk\n\n"
             "[./options]\nFNFCUsesGTK:0\n");
  return home.path();
}

TEST(EndToEndFileChooser, ANameTypedIntoTheToolkitsChooserIsTheNameWritten) {
  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder files, home, profile;
  const std::string network = files.network("net.net", "S");
  // The toolkit reads its preferences in the home folder.
  test_support::VariableScope own_home("HOME", toolkit_chooser_home(home));
  // No preferences of the program: it asks in the file chooser.
  e2e::Program viridane(d, profile.path(), {network});
  const std::string window = e2e::wait_for_window(d, network);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(e2e::wait_for_pixel(d, window, 5, 82, "#F0F000"));  // drawn: the selected tab is yellow
  struct Chooser {
    const char *keys;  // that open it
    const char *title;
    const char *name;  // typed
    const char *kind;  // what the file begins with
  } choosers[] = {
      {"ctrl+shift+s", "Save as", "saved copy.net", "# Plexa"},
      {"ctrl+shift+p", "PDF Export", "out.pdf", "%PDF-"},
      {"ctrl+g", "SVG Export", "a~b $c.svg", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<svg "},
      {"alt+f u", "Save User Manual", "manual.html", "<html>"},
  };
  std::vector<std::string> written = {"net.net"};
  for (const Chooser &c : choosers) {
    SCOPED_TRACE(c.title);
    e2e::keys(d, window, c.keys);
    const std::string chooser = e2e::wait_for_window(d, c.title);
    ASSERT_FALSE(chooser.empty());
    ASSERT_TRUE(e2e::focus(d, chooser));
    xdotool(d, "key --delay 120 ctrl+a BackSpace");
    xdotool(d, std::string("type --delay 120 '") + c.name + "'");
    xdotool(d, "key Return");
    EXPECT_TRUE(e2e::wait_until_window_gone(d, chooser));
    ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
    const std::string path = files.path() + "/" + c.name;
    EXPECT_TRUE(e2e::wait_for_file(path, 30s));
    EXPECT_EQ(read_file(path).substr(0, std::string(c.kind).size()), c.kind);
    // Nothing else is written: no file, no folder under another name.
    written.push_back(c.name);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(platform::list_folder(files.path(), "*"), written);
  }
  EXPECT_TRUE(e2e::close_window(d, window));
  EXPECT_EQ(viridane.exit_code(60s), 0);
}

}  // namespace file_chooser_end_to_end
