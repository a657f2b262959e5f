// The editor's own fixture: the real main window built in-process by the program's start-up. The
// events, captures and modal answers of harness.h drive it.
#pragma once

#include <memory>
#include <string>
#include <vector>

class BioNetwork;
class Fl_Window;
struct MainWindow;

namespace gui {

// The real editor in-process: the main window built by the same start-up as the program, with a
// fresh private profile folder as USERPROFILE (and working directory) and the given file arguments,
// shown, with the manual clock on. The destructor deletes the canvases and the window, puts the
// process's working directory, environment and the editor's globals back as they were before, and
// removes the folder.
// quit_editor does not end the test process: it records the exit code instead.
class EditorSession {
 public:
  // preferences_text, when not empty, is written as the profile's preferences file first.
  explicit EditorSession(const std::vector<std::string> &arguments = {},
                         const std::string &preferences_text = std::string(),
                         const std::string &profile = std::string());
  ~EditorSession();
  EditorSession(const EditorSession &) = delete;
  EditorSession &operator=(const EditorSession &) = delete;

  MainWindow *record() const { return record_; }
  Fl_Window *window() const;
  BioNetwork *canvas() const;  // the current canvas
  const std::string &profile() const { return profile_; }
  // The directory the test ran in, against which relative file arguments resolve.
  const std::string &launch_directory() const { return launch_; }
  // The code quit_editor ended with, or -1 when it did not end the editor.
  static int exit_code();
  // The pointer over the current canvas, near its lower right corner, as the user's hand is: the
  // canvas takes the keyboard focus.
  void point_at_canvas() const;

 private:
  struct SavedGlobals;
  std::unique_ptr<SavedGlobals> saved_globals_;
  MainWindow *record_ = nullptr;
  std::string profile_;
  std::string launch_;
  std::string saved_profile_env_;
  bool had_profile_env_ = false;
  bool own_profile_ = false;
};

}  // namespace gui
