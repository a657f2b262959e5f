#include "common/status_line.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>

#include "common/message_names.h"

namespace {

constexpr std::size_t kStatusSize = 128;
constexpr std::size_t kStandardErrorSize = 256;

// The status text and the sink, guarded by the state lock. Sink calls are serialised by the delivery
// lock, always taken before the state lock; a sink that shows a message itself re-enters it.
struct StatusState {
  std::mutex lock;
  std::recursive_mutex delivery;
  StatusSink sink = nullptr;
  StatusWake wake = nullptr;
  std::thread::id loop_thread;
  bool cleared = true;
  char text[kStatusSize] = "";
  bool waiting = false;  // a message from another thread waits for deliver_status
};

StatusState &state() {
  static StatusState s;
  return s;
}

// Gives the sink the latest text when this thread may call it; otherwise leaves it waiting and wakes
// the event-loop thread. With only_waiting, does nothing unless a message waits.
void deliver(StatusState &s, bool only_waiting) {
  std::lock_guard<std::recursive_mutex> calls(s.delivery);
  StatusSink sink = nullptr;
  StatusWake wake = nullptr;
  char text[kStatusSize];
  bool cleared = true;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (only_waiting && !s.waiting) return;
    if (s.wake && std::this_thread::get_id() != s.loop_thread) {
      if (!s.waiting) wake = s.wake;
      s.waiting = true;
    } else {
      sink = s.sink;
      cleared = s.cleared;
      std::snprintf(text, sizeof text, "%s", s.text);
      s.waiting = false;
    }
  }
  if (wake) wake();
  if (sink) sink(cleared ? nullptr : text);
}

}  // namespace

void set_status_sink(StatusSink sink, StatusWake wake) {
  StatusState &s = state();
  std::lock_guard<std::recursive_mutex> calls(s.delivery);
  std::lock_guard<std::mutex> guard(s.lock);
  s.sink = sink;
  s.wake = wake;
  s.loop_thread = std::this_thread::get_id();
  s.waiting = false;
}

std::string status_text() {
  StatusState &s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.cleared ? std::string() : std::string(s.text);
}

void deliver_status() {
  StatusState &s = state();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (std::this_thread::get_id() != s.loop_thread) return;
  }
  deliver(s, true);
}

namespace {

// Shows a message whose words and names are marked (message_names.h): on the status line fitted to its
// room, or on standard error each of the lines given, whole. A null message clears the line.
void show(const std::string *message, const std::vector<std::string> &lines) {
  // The status line holds less than standard error does: each gets the message fitted to its room.
  const std::string line = message ? fitted_message(*message, kStatusSize - 1) : std::string();
  StatusState &s = state();
  enum { kStandardError, kWaits, kNow } route = kStandardError;
  StatusWake wake = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.sink) {
      s.cleared = message == nullptr;
      // Longer texts are cut on purpose.
      std::snprintf(s.text, sizeof s.text, "%s", line.c_str());
      route = kNow;
      // A worker thread leaves the text for the event-loop thread without waiting on the sink.
      if (s.wake && std::this_thread::get_id() != s.loop_thread) {
        if (!s.waiting) wake = s.wake;
        s.waiting = true;
        route = kWaits;
      }
    }
  }
  if (route == kNow) {
    deliver(s, false);
  } else if (route == kWaits) {
    if (wake) wake();
  } else if (message) {
    // One call per line, so that lines from several threads do not mix; none is cut.
    for (const std::string &l : lines) {
      const std::string text = fitted_message(l, kStandardErrorSize - 1) + "\n";
      std::fwrite(text.data(), 1, text.size(), stderr);
    }
  }
}

// The most things a message names on standard error, and where it has room for them on the status line.
constexpr std::size_t kNamedMost = 3;

std::string note_text(const StatusNote &note, std::size_t named) {
  if (note.about.empty()) return note.said;
  std::string text;
  for (std::size_t i = 0; i < named; ++i) text += (i ? ", " : "") + note.about[i];
  if (named < note.about.size()) text += " and " + std::to_string(note.about.size() - named) + " more";
  return text + ": " + note.said;
}

std::string more(std::size_t count) { return "; and " + std::to_string(count) + " more"; }

// As many of the notes as the status line holds whole, then how many more there are.
std::string status_line_notes(const std::vector<StatusNote> &notes) {
  std::string text;
  std::size_t shown = 0;
  for (; shown < notes.size(); ++shown) {
    const StatusNote &note = notes[shown];
    const std::string after = shown + 1 < notes.size() ? more(notes.size() - shown - 1) : "";
    const std::string before = shown ? text + "; " : "";
    std::string fitting;
    for (std::size_t named = std::min(note.about.size(), kNamedMost); fitting.empty(); --named) {
      const std::string candidate = before + note_text(note, named);
      if (least_size(candidate + after) <= kStatusSize - 1 || (named <= 1 && !shown)) fitting = candidate;
      if (named <= 1) break;
    }
    if (fitting.empty()) break;
    text = fitting;
  }
  return shown < notes.size() ? text + more(notes.size() - shown) : text;
}

}  // namespace

void status_message(const char *format, ...) {
  // Formatted whole first: the names it holds are shortened to fit, never the words around them.
  std::string message;
  if (format) {
    va_list ap;
    va_start(ap, format);
    va_list again;
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n > 0) {
      message.resize(static_cast<std::size_t>(n) + 1);
      std::vsnprintf(&message[0], message.size(), format, again);
      message.resize(static_cast<std::size_t>(n));
    }
    va_end(again);
  }
  show(format ? &message : nullptr, {message});
}

void status_notes(const std::vector<StatusNote> &notes) {
  if (notes.empty()) return;
  std::vector<std::string> lines;
  for (const StatusNote &note : notes)
    lines.push_back(note_text(note, std::min(note.about.size(), kNamedMost)));
  const std::string line = status_line_notes(notes);
  show(&line, lines);
}
