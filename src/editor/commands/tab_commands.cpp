// Loading networks into tabs: "&Load..." into a new tab, "&Open..." into the current one, and
// "&ReOpen" of the current tab's own file.
#include <string>

#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/commands/command_questions.h"
#include "editor/dialogs/dialog.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/dialogs/paths.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "widgets/my_pack.h"

namespace {

// Whether some tab (the current one included) shows the file, whatever path leads to it.
bool already_loaded(MainWindow *r, const std::string &path) {
  for (BioNetwork *c : r->canvas_slots)
    if (c && c->document().shows_file(path)) return true;
  return false;
}

// The absolute name of a model file to load, or "" when none was given.
std::string ask_model(MainWindow *r, const char *prompt, const char *title) {
  const std::string name = ask_file(r, {prompt, "*.net *.xml *.kvt *.ssa", nullptr, true, false, title,
                                        "Models\t*.{net,xml,kvt,ssa}\n", kChooseOpen, "."});
  return name.empty() ? name : std::string(expand_path(name.c_str()));
}

// A load that failed says why on the status line, where it stays; without the dialog line a box
// shows it as well.
void report_load_failure(MainWindow *r, const std::string &text) {
  status_message("%s", text.c_str());
  if (!r->smart_dialog) report(r, "%s", text.c_str());
}

}  // namespace

void load_file_cb(Fl_Widget *, void *data) {
  MainWindow *r = command_record(canvas_of(data));
  if (!r || !r->tab_bar) return;
  const std::string path = ask_model(r, "Load File: ", "Load");
  if (path.empty()) return;
  if (already_loaded(r, path)) {
    report(r, "File already loaded in another tab...");
    return;
  }
  const int made = r->tab_bar->new_tab(path.c_str());
  if (made == -1)
    status_message("no more than 32 tabs");
  else if (made == 0)
    status_message("%s", r->current_tab->canvas->document().load_failure("Cannot load", path).c_str());
}

void open_file_cb(Fl_Widget *, void *data) {
  BioNetwork *c = canvas_of(data);
  MainWindow *r = command_record(c);
  if (!c || !r) return;
  if (c->document().modified() && !ask_yes_no("Modified network, still want to open a new one", "[y/n]: ", "?", r)) return;
  const std::string path = ask_model(r, "Open File: ", "Open");
  if (path.empty()) return;
  if (already_loaded(r, path)) {
    report(r, "File already loaded in another tab...");
    return;
  }
  status_message(nullptr);
  // The questions ran an event loop: the file goes into the canvas current now.
  c = canvas_of(data);
  if (!c) return;
  if (!c->open_file(path.c_str())) {
    report_load_failure(r, c->document().load_failure("Cannot load", path));
    return;
  }
  remember_directory(path.c_str());
  if (r->current_tab) {
    r->current_tab->set_label(after_last_slash(path).c_str());
    r->current_tab->redraw();
  }
  if (r->outer_pack) r->outer_pack->redraw();
  c->redraw();
}

void reopen_file_cb(Fl_Widget *, void *data) {
  BioNetwork *c = canvas_of(data);
  MainWindow *r = command_record(c);
  if (!c || !r || c->document().file_name().empty()) return;
  if (c->document().modified() && !ask_yes_no("Modified network, still want to reopen it", "[y/n]: ", "?", r)) return;
  c = canvas_of(data);
  if (!c || c->document().file_name().empty()) return;
  const std::string path = c->document().file_name();
  // Cleared first: what the reader reports about the file stays on the status line.
  status_message(nullptr);
  if (!c->open_file(path.c_str())) {
    report_load_failure(r, c->document().load_failure("Cannot reload", path));
    return;
  }
  c->redraw();
}
