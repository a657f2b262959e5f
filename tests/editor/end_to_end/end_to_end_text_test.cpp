// Text as written, on the real program driven with xdotool: a network whose label holds characters
// outside Latin-1 is read as far as labels can hold it, and what a plain save writes keeps Latin-1 byte
// for byte, Greek as the Symbol face's letters, and nothing garbled.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "canvas_fixture.h"
#include "end_to_end_support.h"
#include "network_files.h"

namespace {

using namespace std::chrono_literals;
using e2e::xdotool;

TEST(EndToEndText, ALabelBeyondLatin1SavesAsItsFontsHoldIt) {
  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder files;
  const std::string path =
      files.write("hexokinase.net",
                  "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 0 40 40 0 7 9{Hexokinase \xCE\xB1\xE2\x86\x92\xCE\xB2 "
                  "\xC3\xA9 \xC3\xBC \xE8\x91\xA1\xE8\x90\x84\xE7\xB3\x96}-]\n]\n");
  gui::TempFolder profile;
  profile.write(".plexa_rc", e2e::kSmartDialog);
  e2e::Program viridane(d, profile.path(), {path});
  const std::string window = e2e::wait_for_window(d, path);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(e2e::wait_for_pixel(d, window, 5, 82, "#F0F000"));  // drawn: the selected tab is yellow
  xdotool(d, "windowfocus --sync " + window);
  auto keys = [&](const std::string &names) { xdotool(d, "key --delay 20 --window " + window + " " + names); };
  // Read in part: the plain save asks first; yes writes what was read.
  keys("ctrl+s");
  ASSERT_TRUE(e2e::wait_until_idle(display, viridane));
  keys("y Return");
  ASSERT_TRUE(e2e::poll_until([&] { return canvas_test::read_file(path).find("<227F>") != std::string::npos; }));
  keys("ctrl+q");
  EXPECT_EQ(viridane.exit_code(120s), 0);
  const std::string saved = canvas_test::read_file(path);
  // Latin-1 as it was, Greek as Symbol letters in the Symbol face, the arrow and the rest left out.
  EXPECT_NE(saved.find("{Hexokinase <227F>ab<67F> \xC3\xA9 \xC3\xBC }-]"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("\xC3\x8E"), std::string::npos);  // no byte written twice over
}

}  // namespace
