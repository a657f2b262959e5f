// The viridane executable on a display of its own: SBML written by another tool is refused at
// start-up, and the editor talks to the X server over one connection only, which the
// toolkit reads (a connection nobody reads would have the server queue events for it).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>

#include "end_to_end_support.h"
#include "network_files.h"
#include "platform/platform.h"

namespace {

using namespace std::chrono_literals;
using e2e::xdotool;

// SBML as other tools write it: the species is an empty element.
const char kForeignSpeciesSbml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" level=\"2\" version=\"4\">\n"
    "  <model id=\"BIOMD0000000013\">\n"
    "    <listOfSpecies>\n"
    "      <species id=\"glc\" compartment=\"cell\" initialConcentration=\"5\"/>\n"
    "    </listOfSpecies>\n"
    "  </model>\n"
    "</sbml>\n";

// The sockets the process holds open.
int open_sockets(long pid) {
  int sockets = 0;
  for (const std::string &fd : platform::list_folder("/proc/" + std::to_string(pid) + "/fd", "*")) {
    char target[256];
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + fd;
    const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n > 0 && std::string(target, static_cast<std::size_t>(n)).rfind("socket:", 0) == 0) ++sockets;
  }
  return sockets;
}

TEST(EndToEndRefusals, ForeignSbmlAtStartUpAndOneConnectionToTheServer) {
  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder files;
  const std::string foreign = files.write("BIOMD0000000013.xml", kForeignSpeciesSbml);
  gui::TempFolder profile;
  e2e::Program viridane(d, profile.path(), {foreign});
  // Refused: the window keeps its own title and the tab stays empty (the words on the status line are
  // checked in-process, in refused_files_test.cpp).
  const std::string window = e2e::wait_for_window(d, "Viridane");
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(e2e::wait_for_pixel(d, window, 5, 82, "#F0F000"));

  // Typing a character the keyboard map lacks makes the typing tool change the map: every client
  // hears of it. The editor still holds its one connection.
  xdotool(d, "windowfocus --sync " + window);
  xdotool(d, "key --window " + window + " ediaeresis");
  xdotool(d, "key --window " + window + " Escape x");
  EXPECT_TRUE(viridane.running());
  EXPECT_EQ(open_sockets(viridane.pid()), 1);
  xdotool(d, "key --window " + window + " ctrl+q");
  EXPECT_EQ(viridane.exit_code(120s), 0);
}

}  // namespace
