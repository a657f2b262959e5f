// The editor's timeouts and clock, through one place so that tests can run time on demand: in manual
// mode no real timeout is armed, and advance_clock runs every timeout that falls due, in time order.
#pragma once

#include <cstdint>

using TimeoutHandler = void (*)(void *data);

void add_timeout(double seconds, TimeoutHandler handler, void *data);
// From inside a handler: re-arms relative to the time it was due, as Fl::repeat_timeout does.
void repeat_timeout(double seconds, TimeoutHandler handler, void *data);
void remove_timeout(TimeoutHandler handler, void *data);
bool has_timeout(TimeoutHandler handler, void *data);

// Monotonic time in microseconds (the manual clock in manual mode).
std::int64_t clock_microseconds();

// Test control. Manual mode starts the manual clock at 0 and drops nothing already armed for real.
void set_manual_clock(bool manual);
bool manual_clock();
// Advances the manual clock by seconds, running each timeout that falls due (including those that
// handlers arm while it runs) at its own time.
void advance_clock(double seconds);
