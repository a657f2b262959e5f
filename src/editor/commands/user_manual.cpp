/*
 * Builds the user manual page for the current dark mode, shows it in a documentation window made
 * once per run, and writes it to a file with its pictures. Both show and write go through
 * update_page, which remakes the page only when the dark mode or the Emacs keys changed since it
 * was last made. write first calls write_images, which puts the bundled pictures into a private
 * temporary folder, then points the page at that folder as a percent-encoded URL path.
 */
#include "editor/commands/user_manual.h"

#include <FL/Fl_Double_Window.H>

#include <cstdio>
#include <string>

#include "document/drawing.h"
#include "editor/commands/command_questions.h"
#include "editor/commands/command_tables.h"
#include "html/html_pictures.h"
#include "html/html_view.h"
#include "editor/shell/main_window.h"
#include "editor/commands/manual_text.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/dialogs/paths.h"
#include "platform/platform.h"
#include "platform/temp_folder.h"

namespace {

bool emacs_keys_on() { return main_window && main_window->emacs_keys; }

// The unreserved URL characters plus '/', so the folder's separators stay path separators.
bool is_url_safe(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

std::string manual_picture_url(const std::string &folder) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url;
  for (unsigned char c : folder) {
    if (is_url_safe(c)) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      // Any other byte, taken as unsigned, becomes '%' and two upper-case hex digits: a space,
      // 0x20, gives c >> 4 = 2 and c & 15 = 0, so "%20".
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

UserManual::~UserManual() { delete window_; }

void UserManual::update_page() {
  const bool dark = dark_mode != 0;
  const bool emacs = emacs_keys_on();
  // The first call always builds, window_ being null; later ones keep the page while both flags
  // match those it was made with.
  if (window_ && dark == made_dark_ && emacs == made_emacs_) return;
  page_ = generate_user_manual(program_manual_sources(), dark);
  if (!window_) {
    window_ = new Fl_Double_Window(850, 950, "Viridane Documentation");
    window_->color(FL_WHITE);
    view_ = new HTML(0, 0, 850, 950);
    window_->resizable(view_);
    window_->end();
  }
  view_->set_text(page_.c_str(), page_.size());
  made_dark_ = dark;
  made_emacs_ = emacs;
}

void UserManual::show() {
  update_page();
  window_->show();
}

std::string UserManual::write_images() {
  // A private folder of the run rather than a shared one, where anyone could have left files of
  // these names for the page to show.
  if (pictures_folder_.empty() || !platform::file_status(pictures_folder_).is_directory) {
    const std::string prefix = platform::temp_folder() + "viridane-manual-";
    pictures_folder_ = platform::private_temp_folder(prefix);
    // pictures_folder_ stays empty, so the next call tries to make a folder again.
    if (pictures_folder_.empty()) {
      std::fprintf(stderr, "Warning: cannot create '%sXXXXXX'\n", prefix.c_str());
      return pictures_folder_;
    }
  }
  const ManualPicture *pictures = manual_pictures();
  for (int i = 0; i < kManualPictureCount; ++i) {
    const std::string path = pictures_folder_ + "/" + pictures[i].name;
    // Pictures already there are left alone, so repeated saves write only missing ones; one that
    // fails does not stop the rest.
    if (platform::file_status(path).exists) continue;
    platform::SafeFile out(path);
    if (!out.write(pictures[i].bytes, pictures[i].size) || !out.commit())
      std::fprintf(stderr, "Warning: cannot create '%s'\n", path.c_str());
  }
  return pictures_folder_;
}

bool UserManual::write(std::FILE *out) {
  if (!out) return false;
  // The pictures come first so the folder is known, and update_page makes the page even when the
  // window was never shown.
  const std::string folder = write_images();
  update_page();
  // Without a folder the pictures are looked for beside the page.
  const std::string text = with_picture_folder(page_.c_str(), folder.empty() ? "." : manual_picture_url(folder));
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

UserManual &user_manual() {
  // Left to the end of the process: a window deleted by the exit's static destruction could find the
  // toolkit already gone.
  static UserManual *manual = new UserManual;
  return *manual;
}

void pop_help_box_cb(Fl_Widget *, void *output) {
  if (output)
    user_manual().write(static_cast<std::FILE *>(output));
  else
    user_manual().show();
}

void save_user_manual_cb(Fl_Widget *, void *data) {
  MainWindow *r = command_record(canvas_of(data));
  const std::string name =
      ask_file(r, {"Save User Manual: ", "*.html *.htm", "VDQ-User-Manual.html", false, true,
                   "Save User Manual", "HTML\t*.{htm, html}\n", kChooseSave, "VDQ-User-Manual.html"});
  if (name.empty()) return;
  const std::string path = expand_path(name.c_str());
  platform::SafeFile out(path);
  // The file is checked before the page is written to it; any failure is reported only on the
  // error output, with the reason when there is one.
  if (!out.ok() || !user_manual().write(out.file()) || !out.commit()) {
    const std::string reason = out.reason();
    std::fprintf(stderr, "Cannot save the user manual to '%s'%s%s\n", path.c_str(), reason.empty() ? "" : ": ",
                 reason.c_str());
  }
}
