#include "editor/dialogs/query.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <utility>

#include "document/status.h"
#include "editor/dialogs/dialog.h"
#include "editor/dialogs/dialog_host.h"
#include "editor/dialogs/paths.h"
#include "editor/dialogs/text_input.h"
#include "platform/destination.h"
#include "platform/directory.h"
#include "widgets/timers.h"

Query *current_query = nullptr;

namespace {
constexpr int kPromptSize = 11;
// A pause this long (milliseconds) between the keys that spell the rest of a completed name ends their
// taking: the rest belongs to the question only while it is typed in one go.
constexpr std::uint32_t kRestPause = 1000;

// When the event being handled happened, in milliseconds: the display's stamp of the toolkit's last
// key, button or pointer event, which a busy program reads late but unchanged (it wraps around every
// 49 days: only differences count); the editor's clock while tests run time by hand.
std::uint32_t event_milliseconds() {
  if (manual_clock()) return static_cast<std::uint32_t>(clock_microseconds() / 1000);
  return static_cast<std::uint32_t>(fl_event_time);
}

bool starts_with_yes(const char *answer) { return answer && (answer[0] == 'y' || answer[0] == 'Y'); }

// Shift, Ctrl, Caps Lock, Meta, Alt, Super and Hyper, left and right, Num Lock and the level shifts
// (AltGr): held on the way to a character, they neither type nor end anything.
bool modifier_key(int key) {
  return (key >= FL_Shift_L && key <= 0xffee) || key == FL_Num_Lock || (key >= 0xfe01 && key <= 0xfe0f);
}

bool shown_window(const Fl_Window *window) {
  for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
    if (w == window) return true;
  return false;
}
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

Query::~Query() {
  Fl::remove_check(hand_on_held, this);
  if (hook_kept_) Fl::event_dispatch(dispatch_before_);
  if (current_query == this) current_query = nullptr;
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
  // Keys from here on are this question's; those held from the last one were typed before it opened.
  holding_ = false;
  stop_taking_rest();
  if (!held_.empty()) hand_on_held(this);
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
      holding_ = false;
      if (taking_rest_ || !held_.empty()) {
        hook_kept_ = true;
        dispatch_before_ = previous;
      } else {
        Fl::event_dispatch(previous);
      }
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
  // The name as the caller will use it: relative names are taken in the dialog directory. Only what a
  // save would write is offered for overwriting: the save says itself why it writes nothing (a link or
  // a file another user made in a shared folder, a folder).
  const platform::Destination d(expand_path(name.c_str()));
  if (!d.exists() || d.is_directory() || d.planted()) return true;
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
  rest_ = added;
  taking_rest_ = holding_ = true;
  rest_time_ = event_milliseconds();
  accept();
}

void Query::stop_taking_rest() {
  taking_rest_ = false;
  rest_.clear();
  release_hook();
}

void Query::release_hook() {
  if (!hook_kept_ || taking_rest_ || holding_ || !held_.empty()) return;
  hook_kept_ = false;
  Fl::event_dispatch(dispatch_before_);
}

bool Query::after_completion(int event, Fl_Window *window) {
  if (!taking_rest_ && !holding_ && held_.empty()) return false;
  const bool key_event = event == FL_KEYDOWN || event == FL_KEYUP;
  if (taking_rest_) {
    if (event == FL_PUSH) stop_taking_rest();
    if (key_event && !modifier_key(Fl::event_key()) && event_milliseconds() - rest_time_ > kRestPause)
      stop_taking_rest();
  }
  if (taking_rest_) {
    if (key_event && !modifier_key(Fl::event_key())) {
      if (event == FL_KEYUP) return true;  // the release of a key of the name, the completing one's too
      const bool plain = !Fl::event_state(FL_CTRL | FL_ALT | FL_META);
      const int length = Fl::event_length();
      if (plain && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
        stop_taking_rest();
        return true;
      }
      if (plain && length > 0 &&
          rest_.compare(0, static_cast<std::size_t>(length), Fl::event_text(),
                        static_cast<std::size_t>(length)) == 0) {
        rest_.erase(0, static_cast<std::size_t>(length));
        rest_time_ = event_milliseconds();
        return true;
      }
      stop_taking_rest();
    }
  }
  if (!key_event || !window || (!holding_ && held_.empty())) return false;
  // Later keys queue behind the held ones, so that all arrive in the order typed.
  if (held_.empty()) Fl::add_check(hand_on_held, this);
  const char *text = Fl::event_text() ? Fl::event_text() : "";
  held_.push_back({event, Fl::event_key(), Fl::event_original_key(), Fl::event_state(),
                   std::string(text, static_cast<std::size_t>(Fl::event_length())), window});
  return true;
}

void Query::hand_on_held(void *data) {
  Query *q = static_cast<Query *>(data);
  Fl::remove_check(hand_on_held, q);
  std::vector<HeldKey> held;
  held.swap(q->held_);
  for (HeldKey &k : held) {
    if (!shown_window(k.window)) continue;
    Fl::e_keysym = k.keysym;
    Fl::e_original_keysym = k.original_keysym;
    Fl::e_state = k.state;
    Fl::e_text = k.text.data();
    Fl::e_length = static_cast<int>(k.text.size());
    Fl::handle(k.event, k.window);
  }
  q->release_hook();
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
  if (q && !q->running && q->after_completion(event, window)) return 1;
  // Events read in the same batch as the key that answered belong to what comes after the question.
  if (!window || !q || !q->running) return Fl::handle_(event, window);
  if (q->mode == Query::file_mode && q->file_list) {
    q->file_list->handle(event);
    return 1;
  }
  if (event == FL_KEYDOWN || event == FL_KEYUP) q->input->handle(event);
  return 1;
}
