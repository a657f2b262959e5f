/*
 * Builds the real editor in this process through start_editor and takes it down again, so that
 * each test starts from the same globals, preferences, environment and working directory. The
 * constructor saves the editor's globals in SavedGlobals, then resets them, points USERPROFILE at
 * a profile folder, routes editor_exit to record_exit, and only then starts the editor. The
 * destructor undoes this in reverse: it ends simulation threads, deletes canvases, form and
 * window, and then puts back the exit hook, clock, preferences, globals, directory and
 * environment. exit_code reads the code that record_exit captured.
 */
#include "editor_fixture.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "document/arc_geometry.h"
#include "document/drawing.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/dialog.h"
#include "editor/shell/editor_start.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_table.h"
#include "editor/dialogs/paths.h"
#include "editor/shell/preferences.h"
#include "editor/shell/status_line.h"
#include "editor/shell/tool_bar.h"
#include "harness.h"
#include "platform/editor_session.h"
#include "simulation/simulation_launch.h"
#include "widgets/timers.h"

namespace gui {

namespace {
// -1 means no exit has been recorded; each constructor sets it back, so one session's code never
// shows in the next.
int last_exit_code = -1;
void record_exit(int code) { last_exit_code = code; }

// An empty path, left when mkdtemp failed, is skipped; a failed removal is only reported, so
// teardown goes on.
void remove_tree(const std::string &path) {
  if (path.empty()) return;
  const std::string command = "rm -rf '" + path + "'";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", path.c_str());
}

}  // namespace

// The editor's globals that outlive a main window, as the test had them before the session.
struct EditorSession::SavedGlobals {
  // These guards are made in the constructor before reset_editor_globals, so they hold the test's
  // own values.
  test_support::FlagGuard<std::int32_t> emacs{emacs_state};
  test_support::FlagGuard<std::uint32_t> font{current_font_attribute}, default_font{default_font_attribute};
  test_support::FlagGuard<std::uint32_t> colour{current_colour}, default_colour_guard{default_colour};
  test_support::FlagGuard<std::uint8_t> dark{dark_mode}, kinetics{show_kinetics},
      stoichiometry{show_stoichiometry};
};

namespace {

// The editor's globals that outlive a main window, at their values at the start of a run.
void reset_editor_globals() {
  emacs_state = 1;
  current_font_attribute = default_font_attribute = 0x43;
  current_colour = default_colour = 0;
  dark_mode = 0;
  show_kinetics = 1;
  show_stoichiometry = 0;
  reset_preferences();
}
}  // namespace

EditorSession::EditorSession(const std::vector<std::string> &arguments, const std::string &preferences_text,
                             const std::string &profile) {
  open_display();
  launch_ = platform::current_directory();
  if (profile.empty()) {
    char pattern[] = "/tmp/viridane-profile-XXXXXX";
    // mkdtemp fills the Xs in place; on failure profile_ stays empty while own_profile_ is still
    // set.
    if (mkdtemp(pattern)) profile_ = pattern;
    own_profile_ = true;
  } else {
    profile_ = profile;
  }
  // Written before start_editor, so the start-up reads it.
  if (!preferences_text.empty()) std::ofstream(profile_ + "/.plexa_rc") << preferences_text;
  const char *env = std::getenv("USERPROFILE");
  had_profile_env_ = env != nullptr;
  // The old value, or its absence, lets the destructor restore or unset it.
  if (env) saved_profile_env_ = env;
  setenv("USERPROFILE", profile_.c_str(), 1);

  saved_globals_ = std::make_unique<SavedGlobals>();
  reset_editor_globals();
  // As in a fresh process, the dialogs start in the directory the program was started from.
  remember_directory((launch_ + "/xxx").c_str());
  set_manual_clock(true);
  last_exit_code = -1;
  // quit_editor goes through editor_exit, so the code is recorded instead of ending the test
  // process.
  editor_exit = record_exit;
  std::vector<std::string> args = {"viridane"};
  args.insert(args.end(), arguments.begin(), arguments.end());
  // The pointers point into args, which outlives the call; the null ends argv as in main.
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  record_ = start_editor(static_cast<int>(args.size()), argv.data());
  if (record_ && record_->window) gui::wait_for_expose(record_->window);
  pump();
}

EditorSession::~EditorSession() {
  // The simulations' threads go with the editor, before the next test changes the environment that a
  // thread starting its viewer reads.
  end_simulation_threads();
  remove_status_line();
  if (record_) {
    // Each canvas is taken out of its parent before it is deleted, and its slot is emptied.
    for (BioNetwork *&slot : record_->canvas_slots) {
      if (BioNetwork *c = slot) {
        if (c->parent()) c->parent()->remove(c);
        delete c;
        slot = nullptr;
      }
    }
    delete record_->form;
    if (record_->window) {
      record_->window->hide();
      delete record_->window;
    }
    // Runs FLTK's deferred widget deletions while the record they may touch still exists.
    Fl::do_widget_deletion();
    delete record_;
  }
  // The global is cleared before pump, so no event reaches the deleted window.
  main_window = nullptr;
  pump();
  editor_exit = std::exit;
  set_manual_clock(false);
  reset_preferences();
  saved_globals_.reset();
  platform::change_directory(launch_);
  if (had_profile_env_)
    setenv("USERPROFILE", saved_profile_env_.c_str(), 1);
  else
    unsetenv("USERPROFILE");
  if (own_profile_) {
    // Gives the owner full access again, in case a test changed it, so rm -rf can enter the
    // folder.
    chmod(profile_.c_str(), 0700);
    remove_tree(profile_);
  }
}

Fl_Window *EditorSession::window() const { return record_ ? record_->window : nullptr; }

BioNetwork *EditorSession::canvas() const { return record_ ? record_->current() : nullptr; }

int EditorSession::exit_code() { return last_exit_code; }

void EditorSession::point_at_canvas() const {
  BioNetwork *c = canvas();
  // Forty pixels in from the canvas's right and bottom edges: a canvas at x 0 with width 800 gets
  // x 760. A current canvas must exist.
  move(window(), c->x() + c->w() - 40, c->y() + c->h() - 40);
  pump();
}

}  // namespace gui
