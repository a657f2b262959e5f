#include "common/status_line.h"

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
  // The status line holds less than standard error does: each gets the message fitted to its room.
  const std::string line = fitted_message(message, kStatusSize - 1);
  StatusState &s = state();
  enum { kStandardError, kWaits, kNow } route = kStandardError;
  StatusWake wake = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.sink) {
      s.cleared = format == nullptr;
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
  } else if (format) {
    // One call per line: lines from several threads do not mix.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(kStandardErrorSize - 1),
                 fitted_message(message, kStandardErrorSize - 1).c_str());
  }
}
