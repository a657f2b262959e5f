// File names typed on the dialog line of the real program, key by key through xdotool: what is typed
// is the name written, whatever the completion offered on the way.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "end_to_end_support.h"
#include "network_files.h"
#include "platform/platform.h"
#include "support/scratch_folder.h"

namespace {

using namespace std::chrono_literals;
using e2e::kSmartDialog;
using e2e::PrivateDisplay;
using e2e::Program;
using e2e::wait_for_file;
using e2e::wait_for_window;
using e2e::xdotool;
using test_support::read_file;

TEST(EndToEndDialogLine, SaveAsWritesTheNameTypedKeyByKey) {
  PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile, files, elsewhere;
  profile.write(".plexa_rc", kSmartDialog);
  const std::string model = files.network("model.net", "M");
  std::filesystem::create_directory(elsewhere.path() + "/models");
  Program viridane(d, profile.path(), {model});
  const std::string window = wait_for_window(d, model);
  ASSERT_FALSE(window.empty()) << "no window titled " << model;
  xdotool(d, "windowfocus --sync " + window);
  auto key = [&](const std::string &keys) { xdotool(d, "key --window " + window + " " + keys); };
  auto type = [&](const std::string &text) { xdotool(d, "type --window " + window + " '" + text + "'"); };

  // Next to model.net (the dialogs' folder is the loaded file's): "m" offers "odel.net", which the
  // following keys replace.
  key("ctrl+shift+s");
  type("model2.net");
  key("Return");
  const std::string second = files.path() + "/model2.net";
  ASSERT_TRUE(wait_for_file(second, 20s));
  EXPECT_EQ(platform::list_folder(files.path(), "*"), (std::vector<std::string>{"model.net", "model2.net"}));

  // A full absolute path, through folders that completion offers names in ("/t" offers "mp").
  const std::string absolute = elsewhere.path() + "/models/out.net";
  key("ctrl+shift+s");
  type(absolute);
  key("Return");
  ASSERT_TRUE(wait_for_file(absolute, 20s));
  EXPECT_EQ(platform::list_folder(elsewhere.path() + "/models", "*"), std::vector<std::string>{"out.net"});
  // The network itself (its place may differ: the first drawing settles where a loaded network sits).
  for (const std::string &written : {second, absolute}) {
    EXPECT_EQ(read_file(written).rfind("# Plexa: ", 0), 0u) << written;
    EXPECT_NE(read_file(written).find("{M'}"), std::string::npos) << written;
  }

  xdotool(d, "windowfocus --sync " + window);
  key("ctrl+q");
  EXPECT_EQ(viridane.exit_code(120s), 0);
}

}  // namespace
