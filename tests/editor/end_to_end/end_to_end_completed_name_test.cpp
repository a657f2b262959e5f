// As a quick typist at the real program, through the keyboard of the display: Insert Picture on the
// dialog line with the Emacs keys, the name typed whole and Enter, while the question ends by itself
// at the first letters that name one file. The label gets the picture and nothing of the name.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "canvas_fixture.h"
#include "document/line.h"
#include "document/network.h"
#include "editor/canvas/bio_network.h"
#include "editor_fixture.h"
#include "end_to_end_support.h"
#include "keys_support.h"
#include "network_files.h"
#include "pointer_fixture.h"

// Named: the test files are compiled several to a unit.
namespace end_to_end_completed_name {

using namespace std::chrono_literals;
using e2e::xdotool;

constexpr char kPreferences[] =
    "<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"urn:viridane:preferences\">\n"
    "<pref smart_dialog=\"true\">\n<pref emacs_keys=\"true\">\n</plexaprefs>\n";

TEST(EndToEndCompletedName, TheRestOfAPictureNameTypedQuicklyStaysOutOfTheLabel) {
  gui::TempFolder files;
  const std::string path = files.write(
      "xub.net", "# Plexa: 1.2\n[N2 0 2 0 0\n[S1 0 60 60 0 7 9{Xub}-]\n[S2 0 300 300 0 7 9{B}-]\n]\n");
  const std::string picture = canvas_test::read_file(std::string(TESTS_DIR) + "/../resources/plus.png");
  for (const char *name : {"pic.png", "pic.jpg", "r8.png"}) files.write(name, picture);

  // Where the "X" of "Xub" is, in the same window built in this process on the same file.
  int x_at = 0, y_at = 0;
  {
    gui::EditorSession editor({path});
    BioNetwork *canvas = editor.canvas();
    canvas_test::repaint(*canvas);
    Node *xub = keys_test::node_named(*canvas->network, "Xub");
    ASSERT_NE(xub, nullptr);
    float x, y;
    pointer_test::char_point(static_cast<Line *>(xub->label.get()), 0, x, y);
    x_at = canvas->x() + static_cast<int>((canvas->network->x + x) * canvas->zoom);
    y_at = canvas->y() + static_cast<int>((canvas->network->y + y) * canvas->zoom);
  }

  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile;
  profile.write(".plexa_rc", kPreferences);
  e2e::Program viridane(d, profile.path(), {path});
  const std::string window = e2e::wait_for_window(d, path);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(e2e::wait_for_pixel(d, window, 5, 82, "#F0F000"));
  xdotool(d, "windowfocus --sync " + window);
  ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
  // Keys through the display's keyboard, as the user's reach the focused window.
  auto keys = [&](const std::string &sequence) {
    xdotool(d, sequence);
    ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
  };
  auto save = [&] {
    const std::string before = canvas_test::read_file(path);
    keys("key ctrl+x ctrl+s");
    const std::string after = canvas_test::read_file(path);
    EXPECT_NE(after, before) << "not saved";
    return after;
  };
  // A pixel further each time: a move with --sync to where the pointer already is waits in vain.
  int moves = 0;
  auto click_x = [&] {
    // Apart from the last press, so that the canvas takes it for no double click.
    std::this_thread::sleep_for(300ms);
    keys("mousemove --sync --window " + window + " " + std::to_string(x_at + moves++) + " " +
         std::to_string(y_at) + " click 1");
  };

  // The network as loaded, written as the program writes it.
  const std::string loaded = save();
  ASSERT_NE(loaded.find("{Xub}"), std::string::npos) << loaded;
  for (const char *name : {"pic.png", "r8.png"}) {
    SCOPED_TRACE(name);
    click_x();
    // Typed at a typist's pace of a few milliseconds a key: the question ends on "pic.p" or "r" while
    // the rest is on its way.
    keys(std::string("key --delay 5 ctrl+x ctrl+p type --delay 5 '") + name + "\n'");
    const std::string with_picture = save();
    EXPECT_NE(with_picture.find("{[P0 "), std::string::npos) << with_picture;
    EXPECT_NE(with_picture.find(files.path() + "/" + name + "]Xub}"), std::string::npos) << with_picture;
    // Ctrl+- is the Emacs set's Undo: one step, and the network is the one loaded.
    keys("key ctrl+minus");
    EXPECT_EQ(save(), loaded);
  }

  // The Emacs set quits with Ctrl+X Ctrl+C.
  xdotool(d, "key ctrl+x ctrl+c");
  EXPECT_EQ(viridane.exit_code(120s), 0);
}

}  // namespace end_to_end_completed_name
