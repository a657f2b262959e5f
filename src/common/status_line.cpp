#include "common/status_line.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <thread>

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
  char text[kStandardErrorSize];
  if (format) {
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
  }
  StatusState &s = state();
  enum { kStandardError, kWaits, kNow } route = kStandardError;
  StatusWake wake = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.sink) {
      s.cleared = format == nullptr;
      // The status line holds less than standard error does: longer texts are cut on purpose.
      std::snprintf(s.text, sizeof s.text, "%.*s", static_cast<int>(sizeof s.text - 1), format ? text : "");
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
    std::fprintf(stderr, "%s\n", text);
  }
}
