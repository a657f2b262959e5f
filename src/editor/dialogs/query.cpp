#include "editor/dialogs/query.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <utility>

#include "document/status.h"
#include "editor/dialogs/dialog.h"
#include "editor/dialogs/dialog_host.h"
#include "editor/dialogs/paths.h"
#include "editor/dialogs/text_input.h"
#include "platform/directory.h"

Query *current_query = nullptr;

namespace {
constexpr int kPromptSize = 11;

bool starts_with_yes(const char *answer) { return answer && (answer[0] == 'y' || answer[0] == 'Y'); }
}  // namespace

Query::Query(int x, int y, int w, int h) : Fl_Pack(x, y, w, h) {
  type(Fl_Pack::HORIZONTAL);
  prompt_box = new Fl_Box(0, 0, 140, 0);
  input = new TextInput(140, 0, 200, 0);
  input->labelsize(kPromptSize);
  input->when(FL_WHEN_ENTER_KEY_ALWAYS);
  input->callback(accept_cb, this);
  input->hook_data = this;
  input->change_hook = changed_cb;
  input->cancel_hook = cancel_cb;
  input->navigation_hook = navigation_cb;
  resizable(input);
  end();
}

void Query::link(FileList *list, DialogHost *host) {
  file_list = list;
  if (list) list->query = this;
  record = host;
  user_data(host ? host->command_data() : nullptr);
}

void Query::show_list(bool shown) {
  if (!file_list) return;
  if (shown)
    file_list->show();
  else
    file_list->hide();
  if (window()) window()->redraw();
}

int Query::list_directory(const std::string &directory, std::string &prefix) {
  const std::string folder = directory.empty() ? std::string("/") : expand_path(directory.c_str());
  std::vector<FileEntry> found;
  std::size_t longest = 0;
  std::string error;
  const int count = list_folder_entries(folder, prefix, has_patterns ? patterns.c_str() : nullptr,
                                        max_entries, found, longest, &error);
  if (count < 0) {
    // The reason first: a long path is cut at the end of the status line.
    status_message("Cannot read folder (%s) %s", error.c_str(), folder.c_str());
    return -1;
  }
  entries.swap(found);
  if (file_list) file_list->layout(longest);
  return count;
}

const char *Query::ask(Fl_Window *window, const char *prompt, int new_mode, const char *pattern_list,
                       const char *initial, bool accept_single, bool confirm_overwrite, Use use) {
  if (!prompt) prompt = "";
  fl_font(input->labelfont(), kPromptSize);
  prompt_box->size(static_cast<int>(fl_width(prompt)) + 10, prompt_box->h());
  input->copy_label(prompt);

  has_patterns = pattern_list != nullptr;
  patterns = pattern_list ? pattern_list : "";
  const bool preselect = initial && initial[0] == 1;
  answer = initial ? initial + (preselect ? 1 : 0) : "";
  input->value(answer.c_str());
  if (preselect) input->kf_select_all();

  if (new_mode != mode) {
    if (mode == file_mode) std::vector<FileEntry>().swap(entries);
    if (new_mode == file_mode) dialog_directory();  // taken from the working directory when unset
    mode = new_mode;
  }
  input->notify_changes = mode != text_mode;
  // A file name is completed, never followed.
  if (mode == file_mode) use.change = nullptr;

  auto_accept = accept_single;
  current_query = this;
  {
    // This question's handlers hold until it closes, however it closes; a question asked while another
    // is open gives the line back to it afterwards.
    struct Held {
      Query *line;
      Use kept;
      ~Held() { line->use_ = std::move(kept); }
    } held{this, std::exchange(use_, std::move(use))};
    // A line outside any shown window can never be answered (and giving its field the focus would map
    // that window again on some displays).
    if (this->window() && this->window()->shown()) {
      show();
      if (window) window->redraw();
      const Fl_Event_Dispatch previous = Fl::event_dispatch();
      Fl::event_dispatch(query_event_handler);
      while (running && this->window()->shown()) Fl::wait();
      Fl::event_dispatch(previous);
      if (running) cancel();
    } else {
      cancel();
    }
  }

  if (Fl_Widget *owner = record ? record->keyboard_owner() : nullptr) Fl::focus(owner);

  if (confirm_overwrite && !answer.empty() && !overwrite_confirmed(window, answer)) answer.clear();
  return answer.empty() ? nullptr : answer.c_str();
}

bool Query::overwrite_confirmed(Fl_Window *window, const std::string &name) {
  // The name as the caller will use it: relative names are taken in the dialog directory.
  const platform::EntryKind kind = platform::entry_kind(expand_path(name.c_str()));
  if (kind != platform::EntryKind::file && kind != platform::EntryKind::executable) return true;
  const bool yes = record && record->yes_by_default();
  if (record && !record->smart_dialogs()) return ask_yes_no_box("File exists, overwrite it?", yes);
  const std::string kept = answer;
  const bool confirmed = starts_with_yes(ask(window, "File exists, overwrite it [y/N]: ", incremental_mode,
                                             nullptr, yes ? "\001Yes" : "\001No", true, false));
  answer = kept;
  return confirmed;
}

void Query::show() {
  Fl_Pack::show();
  if (mode == file_mode) {
    std::string prefix = answer;
    const int count = list_directory(".", prefix);
    // The initial answer is the caller's proposal: it is listed against, never lengthened into the name
    // of another file that happens to start like it.
    if (count > 0) show_list(count >= 2);
  }
  Fl::focus(input);
  running = true;
}

void Query::hide() {
  running = false;
  Fl_Pack::hide();
}

void Query::accept() {
  // What the field shows is the answer, also after edits that do not complete (Delete, paste, Ctrl+K).
  answer = input->value();
  input->value("");
  if (mode == file_mode) show_list(false);
  hide();
  if (mode == text_mode) report_change(answer.c_str());
}

void Query::cancel() {
  input->value("");
  answer.clear();
  show_list(false);
  hide();
  report_change(nullptr);
}

void Query::report_change(const char *text) {
  if (!use_.change) return;
  // A copy: the handler may end the question, and with it the handler itself.
  const auto change = use_.change;
  change(text);
}

void Query::offer(const std::string &typed, const std::string &added) {
  answer = typed + added;
  input->value(answer.c_str());
  input->position(static_cast<int>(typed.size()), static_cast<int>(answer.size()));
}

void Query::complete() {
  // Only a name being typed at the end of the field is completed.
  if (input->position() != input->size() || input->mark() != input->position()) return;
  const std::string typed = input->value();
  answer = typed;
  const std::size_t slash = typed.rfind('/');
  std::string directory, prefix;
  if (slash == std::string::npos) {
    directory = ".";
    prefix = typed;
  } else {
    directory = slash == 0 ? "/" : typed.substr(0, slash);
    prefix = typed.substr(slash + 1);
  }
  const std::size_t typed_prefix = prefix.size();
  const int count = list_directory(directory, prefix);
  if (count <= 0) return;  // the field keeps what was typed
  show_list(count >= 2);
  // An empty prefix matches "..", which is never what the user is about to type.
  if (typed_prefix == 0) return;
  const std::string added = prefix.substr(typed_prefix);
  if (count >= 2 || !auto_accept) {
    offer(typed, added);
    return;
  }
  Fl::focus(input);
  const std::string path = expand_path((typed + added).c_str());
  if (platform::is_directory(path)) {
    // The folder's content is listed; its name stays an offer until typed or accepted.
    offer(typed, added + '/');
    std::string none;
    const int inside = list_directory(typed.substr(0, slash + 1) + prefix, none);
    if (inside > 0) show_list(inside >= 2);
    return;
  }
  answer = path;
  input->value(answer.c_str());
  accept();
}

void Query::accept_cb(Fl_Widget *, void *query) { static_cast<Query *>(query)->accept(); }

void Query::cancel_cb(TextInput *, void *query) { static_cast<Query *>(query)->cancel(); }

void Query::changed_cb(TextInput *field, void *data, int inserted, int) {
  Query *q = static_cast<Query *>(data);
  if (q->mode == incremental_mode) {
    q->answer = field->value();
    q->report_change(q->answer.c_str());
  } else if (q->mode == file_mode) {
    q->answer = field->value();
    if (inserted) q->complete();
  }
}

void Query::navigation_cb(TextInput *, void *query, int key, int state) {
  Query *q = static_cast<Query *>(query);
  if (!q->use_.navigate) return;
  const auto navigate = q->use_.navigate;
  navigate(key, state);
}

int query_event_handler(int event, Fl_Window *window) {
  Query *q = current_query;
  // Events read in the same batch as the key that answered belong to what comes after the question.
  if (!window || !q || !q->running) return Fl::handle_(event, window);
  if (q->mode == Query::file_mode && q->file_list) {
    q->file_list->handle(event);
    return 1;
  }
  if (event == FL_KEYDOWN || event == FL_KEYUP) q->input->handle(event);
  return 1;
}
