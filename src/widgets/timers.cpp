/*
 * Routes the program's timeouts and clock either to the toolkit or, in manual mode, to a pending
 * list keyed by due time on a microsecond clock that only advance_clock moves. advance_clock runs
 * the earliest pending entry again and again, ties going to the one armed first, so that handlers
 * may arm further timeouts within the same advance. Removing a timeout and asking whether one
 * exists check both places, because turning manual mode on does not drop real timeouts.
 */
#include "widgets/timers.h"

#include <FL/Fl.H>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {
struct Pending {
  std::int64_t due;  // manual clock, microseconds
  // Arming sequence that orders entries falling due at the same microsecond.
  std::uint64_t order;
  TimeoutHandler handler;
  void *data;
};

bool manual = false;
std::int64_t manual_now = 0;
// -1 outside a handler, so repeat_timeout then counts from manual_now.
std::int64_t running_due = -1;  // due time of the handler being run, for repeat_timeout
std::uint64_t next_order = 0;
std::vector<Pending> pending;

// Rounds to the nearest microsecond: 0.0000015 s gives 2.
std::int64_t to_us(double seconds) { return static_cast<std::int64_t>(seconds * 1e6 + 0.5); }
}  // namespace

void add_timeout(double seconds, TimeoutHandler handler, void *data) {
  if (!manual) {
    Fl::add_timeout(seconds, handler, data);
    return;
  }
  pending.push_back({manual_now + to_us(seconds), next_order++, handler, data});
}

void repeat_timeout(double seconds, TimeoutHandler handler, void *data) {
  if (!manual) {
    Fl::repeat_timeout(seconds, handler, data);
    return;
  }
  const std::int64_t base = running_due >= 0 ? running_due : manual_now;
  pending.push_back({base + to_us(seconds), next_order++, handler, data});
}

void remove_timeout(TimeoutHandler handler, void *data) {
  Fl::remove_timeout(handler, data);
  pending.erase(std::remove_if(pending.begin(), pending.end(),
                               [&](const Pending &p) { return p.handler == handler && p.data == data; }),
                pending.end());
}

bool has_timeout(TimeoutHandler handler, void *data) {
  if (Fl::has_timeout(handler, data)) return true;
  return std::any_of(pending.begin(), pending.end(),
                     [&](const Pending &p) { return p.handler == handler && p.data == data; });
}

std::int64_t clock_microseconds() {
  if (manual) return manual_now;
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void set_manual_clock(bool on) {
  manual = on;
  // Both switching on and switching off drop every manual entry; real timeouts are untouched.
  manual_now = 0;
  pending.clear();
}

bool manual_clock() { return manual; }

void advance_clock(double seconds) {
  const std::int64_t end = manual_now + to_us(seconds);
  for (;;) {
    // Rescans on every turn because the handler just run may have added entries.
    auto it = std::min_element(pending.begin(), pending.end(), [](const Pending &a, const Pending &b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // An entry due exactly at end still runs.
    if (it == pending.end() || it->due > end) break;
    Pending p = *it;
    pending.erase(it);
    // max keeps the clock from going back for an entry already overdue.
    manual_now = std::max(manual_now, p.due);
    running_due = p.due;
    p.handler(p.data);
    running_due = -1;
  }
  // The clock ends at end even if nothing fell due.
  manual_now = end;
}
