// The status line of the main window: the box that shows the status text, and the sink through which
// status_message reaches it from any thread.
#pragma once

#include <FL/Fl_Box.H>

// Shows its label as plain text: file names and messages may hold '@', which the toolkit's labels
// would take for a symbol.
class StatusBox : public Fl_Box {
 public:
  StatusBox(int x, int y, int w, int h, const char *label = nullptr);
  void draw() override;
};

// Longest status text shown; longer texts are cut.
constexpr int kStatusLength = 127;

// Makes the calling thread the one that owns the widgets and installs the status line as the sink of
// status_message. A message from another thread is shown on the owning thread, woken through
// Fl::awake, so no widget is touched off that thread.
void install_status_line();
// Uninstalls the sink: messages go to standard error again.
void remove_status_line();
