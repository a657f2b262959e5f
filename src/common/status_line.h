// The status line through which readers, importers, simulations and commands report. Any thread may
// show a message; the window's sink sees every change on the event-loop thread.
#pragma once

#include <string>
#include <vector>

// Shows a printf-style message on the status line (at most 127 characters); a null format clears it.
// Callable from any thread. While no window shows a status line, the message goes to standard error
// followed by a newline, never cut: its names (message_names.h) shortened to fit 255 characters where
// its words leave room.
void status_message(const char *format, ...) __attribute__((format(printf, 1, 2)));

// A message about several things at once: each thing's words, its names marked (message_names.h), and
// what is said of them all. It reads "<a>, <b> and 2 more: <said>", or "<said>" when it names nothing.
struct StatusNote {
  std::vector<std::string> about;
  std::string said;
};

// Shows several messages at once, as status_message shows one. Standard error gets each on a line of
// its own, naming the first three things it is about; the status line as many as it holds whole, one
// after the other, each naming as many of its things as fit (one at least), then "and N more".
void status_notes(const std::vector<StatusNote> &notes);

// How a window shows the status line. It installs its sink from the event-loop thread, which becomes
// the thread the sink is called on: with the latest text (valid during the call only) or null to
// clear. The sink must not call set_status_sink.
//
// A message shown on the event-loop thread reaches the sink at once. One shown on any other thread is
// kept (a later one replaces it) and wake is called on that thread, with no lock held, when nothing
// was waiting yet; wake must see to it that deliver_status() soon runs on the event-loop thread. The
// editor's wake is Fl::awake(callback, nullptr) with a callback that calls deliver_status() (the
// toolkit's lock taken once with Fl::lock() at start-up).
//
// Without wake (tests, programs without an event loop) the sink is called on the thread that shows
// the message, one call at a time, always with the latest text. A null sink uninstalls it; once
// set_status_sink returns, the sink it replaced is not called again.
using StatusSink = void (*)(const char *text);
using StatusWake = void (*)();
void set_status_sink(StatusSink sink, StatusWake wake = nullptr);

// On the event-loop thread: hands the message waiting from other threads, if any, to the sink.
void deliver_status();

// The latest status text (empty when cleared, or while no sink was installed).
std::string status_text();
