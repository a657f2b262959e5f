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

// Made on first use and kept for the run, as the user may open the manual many times.
Fl_Double_Window *window = nullptr;
HTML *view = nullptr;
std::string page;
bool made_dark = false;
bool made_emacs = false;
std::string pictures_folder;

bool emacs_keys_on() { return main_window && main_window->emacs_keys; }

// The page for the current dark mode and key set, made again only when either changed.
void update_page() {
  const bool dark = dark_mode != 0;
  const bool emacs = emacs_keys_on();
  if (window && dark == made_dark && emacs == made_emacs) return;
  page = generate_user_manual(program_manual_sources(), dark);
  if (!window) {
    window = new Fl_Double_Window(850, 950, "Viridane Documentation");
    window->color(FL_WHITE);
    view = new HTML(0, 0, 850, 950);
    window->resizable(view);
    window->end();
  }
  view->set_text(page.c_str(), page.size());
  made_dark = dark;
  made_emacs = emacs;
}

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
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

std::string write_manual_images() {
  // A private folder of the run rather than a shared one, where anyone could have left files of
  // these names for the page to show.
  if (pictures_folder.empty() || !platform::file_status(pictures_folder).is_directory) {
    const std::string prefix = platform::temp_folder() + "viridane-manual-";
    pictures_folder = platform::private_temp_folder(prefix);
    if (pictures_folder.empty()) {
      std::fprintf(stderr, "Warning: cannot create '%sXXXXXX'\n", prefix.c_str());
      return pictures_folder;
    }
  }
  const ManualPicture *pictures = manual_pictures();
  for (int i = 0; i < kManualPictureCount; ++i) {
    const std::string path = pictures_folder + "/" + pictures[i].name;
    if (platform::file_status(path).exists) continue;
    platform::SafeFile out(path);
    if (!out.write(pictures[i].bytes, pictures[i].size) || !out.commit())
      std::fprintf(stderr, "Warning: cannot create '%s'\n", path.c_str());
  }
  return pictures_folder;
}

bool write_user_manual(std::FILE *out) {
  if (!out) return false;
  const std::string folder = write_manual_images();
  update_page();
  // Without a folder the pictures are looked for beside the page.
  const std::string text = with_picture_folder(page.c_str(), folder.empty() ? "." : manual_picture_url(folder));
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

void pop_help_box_cb(Fl_Widget *, void *output) {
  if (output) {
    write_user_manual(static_cast<std::FILE *>(output));
    return;
  }
  update_page();
  window->show();
}

void save_user_manual_cb(Fl_Widget *, void *data) {
  MainWindow *r = command_record(canvas_of(data));
  const std::string name =
      ask_file(r, {"Save User Manual: ", "*.html *.htm", "VDQ-User-Manual.html", false, true,
                   "Save User Manual", "HTML\t*.{htm, html}\n", kChooseSave, "VDQ-User-Manual.html"});
  if (name.empty()) return;
  const std::string path = expand_path(name.c_str());
  platform::SafeFile out(path);
  if (!out.ok() || !write_user_manual(out.file()) || !out.commit())
    std::fprintf(stderr, "Cannot save the user manual to '%s'\n", path.c_str());
}

Fl_Double_Window *documentation_window() { return window; }
HTML *documentation_view() { return view; }
const std::string &user_manual_text() { return page; }
const std::string &manual_picture_folder() { return pictures_folder; }
