// The status line through which readers, importers, simulations and commands report.
#pragma once

// Shows a printf-style message on the status line; a null format clears it. While no window shows a
// status line, the message goes to standard error followed by a newline.
void status_message(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The window that shows the status line installs a sink; it receives the status text (at most 127
// characters) or null to clear. Null uninstalls it.
using StatusSink = void (*)(const char *text);
void set_status_sink(StatusSink sink);

// The current status text (empty when cleared or before any message reached a sink).
const char *status_text();
