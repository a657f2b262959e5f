// Operating-system services of the editor's session: its working directory and the trap for
// segmentation faults.
#pragma once

#include <string>

namespace platform {

// The process's working directory, with no trailing '/' (except for the root); empty when unknown.
std::string current_directory();

// Makes path the process's working directory; false when it cannot.
bool change_directory(const std::string &path);

// The handler of the segmentation-fault signal: writes "Signal: %d trapped...\n" to standard error
// with write(2) alone (async-signal-safe), restores the default action and raises the signal again,
// so that the process ends by that signal instead of returning into a corrupted state.
void sigsegv_handler(int signal_number);

// Installs sigsegv_handler for SIGSEGV.
void install_fault_trap();

}  // namespace platform
