#include "editor/commands/command_questions.h"

#include <FL/Fl.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/fl_ask.H>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/commands/toolkit_file_chooser.h"
#include "editor/dialogs/dialog.h"
#include "editor/dialogs/paths.h"
#include "editor/dialogs/query.h"
#include "editor/shell/main_window.h"
#include "platform/platform.h"

MainWindow *command_record(BioNetwork *c) { return c && c->owner_window ? c->owner_window : main_window; }

namespace {

// Whether the platform's chooser is the desktop's: the toolkit takes it where its preferences allow and
// it found the desktop's libraries when it made its first chooser, which it then keeps loaded.
bool desktop_chooser() {
  if (!Fl::option(Fl::OPTION_FNFC_USES_GTK)) return false;
  for (const char *library : {"libgtk-3.so.0", "libgtk-x11-2.0.so.0"}) {
    if (void *loaded = dlopen(library, RTLD_LAZY | RTLD_NOLOAD)) {
      dlclose(loaded);
      return true;
    }
  }
  return false;
}

// The folder a chooser opens in and the name it offers, from the question's preset: a name, relative to
// the dialogs' folder, or a folder, which offers none.
void chooser_place(const char *preset, std::string &folder, std::string &name) {
  const std::string path = expand_path(preset && *preset ? preset : ".");
  if (platform::file_status(path).is_directory) {
    folder = path;
    name.clear();
    return;
  }
  const std::size_t slash = path.rfind('/');
  folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  name = path.substr(slash + 1);
}

}  // namespace

std::string native_file_chooser(const char *title, const char *filter, int type, const char *preset) {
  std::string folder, name;
  chooser_place(preset, folder, name);
  // One chooser of each kind for the run. The desktop's is made only where the toolkit may use it: the
  // toolkit looks for the desktop's libraries once, on making its first chooser.
  static std::unique_ptr<Fl_Native_File_Chooser> chooser;
  if (!chooser && Fl::option(Fl::OPTION_FNFC_USES_GTK))
    chooser = std::make_unique<Fl_Native_File_Chooser>(Fl_Native_File_Chooser::BROWSE_FILE);
  if (!chooser || !desktop_chooser()) {
    static ToolkitFileChooser own;
    return own.ask(title, filter, type == kChooseSave, folder, name);
  }
  chooser->title(title);
  chooser->type(type == kChooseSave ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                                    : Fl_Native_File_Chooser::BROWSE_FILE);
  chooser->filter(filter);
  chooser->directory(folder.c_str());
  chooser->preset_file(name.empty() ? nullptr : name.c_str());
  switch (chooser->show()) {
    case -1:
      std::fprintf(stderr, "ERROR: %s\n", chooser->errmsg());
      return std::string();
    case 0:
      return chooser->filename() ? chooser->filename() : std::string();
    default:
      return std::string();
  }
}

std::string ask_file(MainWindow *r, const FileQuestion &q) {
  if (!r) return std::string();
  if (r->smart_dialog && r->dialog_line) {
    const char *answer = r->dialog_line->ask(r->window, q.prompt, Query::file_mode, q.patterns, q.initial,
                                             q.must_exist, q.confirm_overwrite);
    return answer ? answer : std::string();
  }
  const std::string name = native_file_chooser(q.title, q.filter, q.type, q.preset);
  if (name.empty() || !q.confirm_overwrite) return name;
  const bool confirmed = r->dialog_line ? r->dialog_line->overwrite_confirmed(r->window, name)
                                        : ask_yes_no_box("File exists, overwrite it?", r->default_yes);
  return confirmed ? name : std::string();
}

bool ask_line_text(MainWindow *r, const char *prompt, const char *initial, std::string &answer) {
  if (!r || !r->dialog_line) return false;
  const char *text = r->dialog_line->ask(r->window, prompt, Query::text_mode, nullptr, initial, false, false);
  if (!text) return false;
  answer = text;
  return true;
}

Dialog *command_form(MainWindow *r, Dialog::Use use) {
  if (!r->form) r->form = new Dialog(500, 1, nullptr);
  r->form->begin(std::move(use));
  return r->form;
}

void report(MainWindow *r, const char *format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::vector<char> text(n > 0 ? static_cast<std::size_t>(n) + 1 : 1, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  if (r && r->smart_dialog)
    status_message("%s", text.data());
  else
    fl_choice("%s", "Close", nullptr, nullptr, text.data());
}
