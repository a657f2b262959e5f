// What the program leaves on disk, driven as a user drives it: the viridane executable on a display
// of its own, xdotool pressing the keys. A save through a symbolic link keeps the link, Return on a
// question about modified work keeps the work, and the working files of an editor that was killed are
// gone at the next start while those of running programs stay.
#include <FL/Fl_Button.H>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "common/status_line.h"
#include "editor/commands/simulation_commands.h"
#include "editor/logic/gate_session.h"
#include "editor/shell/main_window.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor_fixture.h"
#include "end_to_end_support.h"
#include "network_files.h"
#include "platform/editor_session.h"
#include "platform/platform.h"
#include "platform/process_files.h"
#include "platform/safe_file.h"
#include "platform/save_seam.h"
#include "support/save_support.h"

namespace disk_end_to_end {

using namespace std::chrono_literals;
using e2e::xdotool;

// The species records of a native file.
int species_in(const std::string &path) {
  const std::string text = canvas_test::read_file(path);
  int count = 0;
  for (std::size_t at = text.find("[S"); at != std::string::npos; at = text.find("[S", at + 2)) ++count;
  return count;
}

std::string link_target(const std::string &path) {
  char text[4096];
  const ssize_t n = readlink(path.c_str(), text, sizeof text);
  return n < 0 ? "(not a link)" : std::string(text, static_cast<std::size_t>(n));
}

// The windows the display shows.
// The window shown since before was listed (polled for); "" when none came.
std::string new_window(const std::string &display, const std::vector<std::string> &before) {
  std::string found;
  e2e::poll_until([&] {
    for (const std::string &w : e2e::shown_windows(display))
      if (std::find(before.begin(), before.end(), w) == before.end()) found = w;
    return !found.empty();
  });
  return found;
}

// One program on the display, keys sent to its main window once it has handled those before.
class Session {
 public:
  Session(const e2e::PrivateDisplay &display, e2e::Program &program, const std::string &window)
      : display_(display), program_(program), window_(window) {}
  // Keys to the main window, once the program has handled what came before.
  void keys(const std::string &names) {
    xdotool(display_.name(), "windowfocus --sync " + window_);
    xdotool(display_.name(), "key --delay 20 --window " + window_ + " " + names);
    EXPECT_TRUE(e2e::wait_until_idle(display_, program_));
  }
  // A key on a question box, from the keyboard itself as a user presses it, once the box has shown
  // itself and has the focus.
  void answer(const std::string &box, const std::string &name) {
    EXPECT_TRUE(e2e::wait_until_idle(display_, program_));
    xdotool(display_.name(), "windowfocus --sync " + box);
    EXPECT_TRUE(e2e::wait_until_idle(display_, program_));
    xdotool(display_.name(), "key " + name);
    EXPECT_TRUE(e2e::wait_until_idle(display_, program_));
  }
  // The last key: the program ends on it.
  void last_key(const std::string &name) {
    EXPECT_TRUE(e2e::wait_until_idle(display_, program_));
    xdotool(display_.name(), "windowfocus --sync " + window_);
    xdotool(display_.name(), "key --window " + window_ + " " + name);
  }
  // A change to the network: everything copied and pasted beside itself, the pointer on the canvas.
  void edit(int x, int y) {
    xdotool(display_.name(),
            "mousemove --sync --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y));
    keys("ctrl+a ctrl+c ctrl+v");
  }
  std::string title(const std::string &expected) const {
    return e2e::wait_for_title(display_.name(), window_, expected);
  }

 private:
  const e2e::PrivateDisplay &display_;
  e2e::Program &program_;
  std::string window_;
};

TEST(EndToEndDisk, SavingThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
  gui::TempFolder files;
  ASSERT_EQ(mkdir((files.path() + "/real").c_str(), 0755), 0);
  const std::string real = files.network("real/real.net", "A"), link = files.path() + "/link.net";
  ASSERT_EQ(symlink("real/real.net", link.c_str()), 0);
  ASSERT_EQ(species_in(real), 2);

  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile;
  e2e::Program viridane(d, profile.path(), {link});
  const std::string window = e2e::wait_for_window(d, link);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(e2e::wait_for_pixel(d, window, 5, 82, "#F0F000"));  // drawn: the selected tab is yellow
  Session editor(display, viridane, window);
  editor.edit(500, 400);
  EXPECT_EQ(editor.title("link.net*"), "link.net*");
  editor.keys("ctrl+s");
  EXPECT_EQ(editor.title("link.net"), "link.net");
  EXPECT_EQ(link_target(link), "real/real.net");
  EXPECT_EQ(species_in(real), 4);
  EXPECT_EQ(platform::list_folder(files.path() + "/real", ".*"), std::vector<std::string>{});
  editor.last_key("ctrl+q");
  EXPECT_EQ(viridane.exit_code(60s), 0);
}

// A fresh profile asks in boxes: Return there answers with the default button, which keeps the work.
TEST(EndToEndDisk, ReturnOnTheModifiedQuestionsKeepsTheWork) {
  gui::TempFolder files;
  const std::string one = files.network("one.net", "A"), two = files.network("two.net", "B");
  // Where the second tab's close button is: the same window built in this process, measured.
  int close_x = -1, close_y = -1, tab_x = -1, tab_y = -1;
  {
    gui::EditorSession editor({one, two});
    const TabBtn *tab = editor.record()->tab_bar->tab(1);
    close_x = tab->close_button->x() + tab->close_button->w() / 2;
    close_y = tab->close_button->y() + tab->close_button->h() / 2;
    tab_x = tab->x() + 5;
    tab_y = tab->y() + 1;
  }
  ASSERT_GE(close_x, 0);

  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile;
  e2e::Program viridane(d, profile.path(), {one, two});
  const std::string window = e2e::wait_for_window(d, two);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(e2e::wait_for_pixel(d, window, tab_x, tab_y, "#F0F000"));  // drawn: the second tab is current
  Session editor(display, viridane, window);
  editor.edit(500, 400);
  ASSERT_EQ(editor.title("two.net*"), "two.net*");

  // The modified tab's close button, then Return on the question.
  std::vector<std::string> before = e2e::shown_windows(d);
  xdotool(d, "mousemove --sync --window " + window + " " + std::to_string(close_x) + " " +
                 std::to_string(close_y) + " click 1");
  std::string box = new_window(d, before);
  ASSERT_FALSE(box.empty()) << "closing the modified tab asked nothing";
  editor.answer(box, "Return");
  EXPECT_EQ(e2e::shown_windows(d), before);
  EXPECT_EQ(editor.title("two.net*"), "two.net*");  // the tab and its work are still there

  // Ctrl+Q, then Return on the question: the program goes on.
  before = e2e::shown_windows(d);
  editor.keys("ctrl+q");
  box = new_window(d, before);
  ASSERT_FALSE(box.empty()) << "quitting with a modified tab asked nothing";
  editor.answer(box, "Return");
  EXPECT_EQ(e2e::shown_windows(d), before);
  EXPECT_TRUE(viridane.running());
  EXPECT_EQ(editor.title("two.net*"), "two.net*");
}

// A native network of 6,000 species in a grid, each named prefix and its number.
std::string grid_network(const std::string &prefix) {
  std::string text = "# Plexa: 1.2\n[N6000 0 2 0 0\n";
  for (int i = 0; i < 6000; ++i)
    text += "[S" + std::to_string(i + 1) + " 0 " + std::to_string(20 + 100 * (i % 60)) + " " +
            std::to_string(20 + 40 * (i / 60)) + " 0 7 9{" + prefix + std::to_string(i) + "}-]\n";
  return text + "]\n";
}

// A rewrite in place killed once its first block was in the file (the file has a second link, so a
// save writes into it): what is left starts with new bytes and goes on with old ones. It does not read
// whole, which the load says, naming the copy of the old bytes beside it; and a plain Save asks before
// it writes what was read over the file, Return keeping the file as it is.
TEST(EndToEndDisk, AFileARewriteLeftCutShortIsNotSavedOverUnasked) {
  gui::TempFolder files;
  const std::string path = files.path() + "/f.net", other = files.path() + "/other.net";
  canvas_test::write_file(path, grid_network("old"));
  ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
  if (geteuid() == 0) {
    // The superuser's editor, on another user's file.
    ASSERT_EQ(chown(path.c_str(), test_support::kNobody, test_support::kNoGroup), 0);
  }
  const test_support::ChildRun killed = test_support::run_in_child([&](std::string &) {
    platform::set_save_fault([](platform::SaveStep step, const std::string &) {
      if (step == platform::SaveStep::rewrite) raise(SIGKILL);
      return 0;
    });
    platform::SafeFile file(path);
    file.write(grid_network("a-species-renamed-"));
    file.commit();
    return 0;
  });
  ASSERT_TRUE(killed.finished);
  ASSERT_EQ(killed.code, 128 + SIGKILL);
  const std::vector<std::string> copies = platform::list_folder(files.path(), ".f.net.old*");
  ASSERT_EQ(copies.size(), 1u);
  const std::string left = canvas_test::read_file(path);
  ASSERT_EQ(left.substr(0, 40), grid_network("a-species-renamed-").substr(0, 40));

  // What the load says, in the window of this process.
  {
    gui::EditorSession editor({path});
    EXPECT_TRUE(editor.canvas()->document().read_in_part());
    const std::string said = status_text();
    EXPECT_NE(said.find("its old bytes are in '" + copies[0] + "'"), std::string::npos) << said;
  }

  // The program itself, on a display of its own: Ctrl+S asks, Return keeps the file.
  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile;
  e2e::Program viridane(d, profile.path(), {path});
  const std::string window = e2e::wait_for_window(d, path);
  ASSERT_FALSE(window.empty());
  ASSERT_TRUE(e2e::wait_for_pixel(d, window, 5, 82, "#F0F000"));
  Session editor(display, viridane, window);
  const std::vector<std::string> before = e2e::shown_windows(d);
  editor.keys("ctrl+s");
  const std::string box = new_window(d, before);
  ASSERT_FALSE(box.empty()) << "Save asked nothing";
  editor.answer(box, "Return");
  EXPECT_EQ(e2e::shown_windows(d), before);
  EXPECT_TRUE(canvas_test::read_file(path) == left) << "the file was written";
  EXPECT_EQ(platform::list_folder(files.path(), ".f.net.old*"), copies);
  editor.last_key("ctrl+q");
  EXPECT_EQ(viridane.exit_code(60s), 0);
}

// Two runs: in the program whose simulations are held, the tasks of the runs' pool after the first wait
// until the simulation is stopped, and the editor is still simulating when the test ends.
const char kHeldModel[] = "duration = 5;\n[A] = 1 mM, 2 mM;\nE1 : A -> B | 0.5 mM - 10;\ndisplay (A, B);\n";
const char kShortModel[] = "duration = 5;\n[A] = 2 mM;\nE1 : A -> B | 0.5 mM - 10;\ndisplay (A, B);\n";

// The editor's clean-up at start, as the test process runs it in the profile folder.
void clean_up_as_a_start_does(const std::string &profile) {
  const std::string back = platform::current_directory();
  ASSERT_TRUE(platform::change_directory(profile));
  std::vector<platform::ProcessFileName> names = simulation_file_names();
  names.push_back(kinetics_file_names());
  platform::remove_abandoned_process_files(names);
  platform::change_directory(back);
}

TEST(EndToEndDisk, AKilledEditorsWorkingFilesGoAtTheNextStartWhileRunningProgramsKeepTheirs) {
  e2e::PrivateDisplay display;
  ASSERT_FALSE(display.name().empty());
  const std::string d = display.name();
  gui::TempFolder profile, files;
  const std::string p = profile.path();
  const std::string live_model = files.write("live.ssa", kHeldModel),
                    killed_model = files.write("killed.ssa", kHeldModel),
                    shown_model = files.write("shown.ssa", kShortModel);
  // Each program is started once the one before is simulating: a window hidden under another one shows
  // nothing that tells it has been drawn.
  auto simulating = [&](e2e::Program &program, const std::string &model) {
    const std::string window = e2e::wait_for_window(d, model);
    EXPECT_FALSE(window.empty());
    EXPECT_TRUE(e2e::wait_for_pixel(d, window, 5, 82, "#F0F000"));
    Session(display, program, window).keys("Tab");  // Simulation > Start simulation
    return p + "/_tmp_" + std::to_string(program.pid()) + ".ssa";
  };

  // One editor simulates on; another is killed in the middle of its simulation.
  e2e::Program live(d, p, {live_model}, VIRIDANE_HELD_RUNS_BINARY);
  const std::string live_file = simulating(live, live_model);
  ASSERT_TRUE(e2e::wait_for_file(live_file));
  e2e::Program killed(d, p, {killed_model}, VIRIDANE_HELD_RUNS_BINARY);
  const std::string killed_file = simulating(killed, killed_model);
  ASSERT_TRUE(e2e::wait_for_file(killed_file));
  ASSERT_EQ(kill(static_cast<pid_t>(killed.pid()), SIGKILL), 0);
  EXPECT_EQ(killed.exit_code(60s), -1);
  ASSERT_TRUE(e2e::file_exists(killed_file));

  // The next start removes what the killed editor left; the live editor's file stays.
  e2e::Program next(d, p, {shown_model});
  const std::string results = p + "/_data_" + std::to_string(next.pid()) + ".gz";
  simulating(next, shown_model);
  EXPECT_FALSE(e2e::file_exists(killed_file));
  EXPECT_FALSE(e2e::file_exists(p + "/.process_" + std::to_string(killed.pid()) + ".lock"));
  EXPECT_TRUE(e2e::file_exists(live_file));

  // That editor's results reach its viewer open, their name already gone: with the editor killed
  // nothing of them is left behind, and the viewer goes on showing them.
  const std::string viewer = e2e::wait_for_window(d, "Torvane");
  ASSERT_FALSE(viewer.empty());
  EXPECT_FALSE(e2e::file_exists(results));
  ASSERT_EQ(kill(static_cast<pid_t>(next.pid()), SIGKILL), 0);
  EXPECT_EQ(next.exit_code(60s), -1);
  clean_up_as_a_start_does(p);
  EXPECT_FALSE(e2e::file_exists(results));
  EXPECT_TRUE(e2e::file_exists(live_file));
  ASSERT_TRUE(e2e::close_window(d, viewer));
  // Nobody holds the killed editor's lock: its viewer holds none.
  const std::string next_lock = p + "/.process_" + std::to_string(next.pid()) + ".lock";
  EXPECT_TRUE(e2e::poll_until([&] {
    clean_up_as_a_start_does(p);
    return !e2e::file_exists(next_lock);
  }));
  EXPECT_TRUE(e2e::file_exists(live_file));
  EXPECT_TRUE(live.running());
}

}  // namespace disk_end_to_end
