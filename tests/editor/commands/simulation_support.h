// What the tests of Start simulation share: a stand-in for the curves viewer, and following the
// progress bar to the simulation's end.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Value_Slider.H>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "editor/shell/editor_start.h"
#include "editor/shell/main_window.h"
#include "network_files.h"
#include "widgets/timers.h"

namespace {

// A viewer that writes its arguments, one a line, and whether the results it was handed hold data, into
// a FIFO the test reads.
class StandInViewer {
 public:
  StandInViewer() {
    fifo_ = folder_.path() + "/arguments";
    EXPECT_EQ(mkfifo(fifo_.c_str(), 0600), 0);
    script_ = folder_.write(
        "viewer.sh",
        "#!/bin/sh\n{ printf '%s\\n' \"$@\"; if [ -s \"$2\" ]; then echo data; fi; } > '" + fifo_ + "'\n");
    chmod(script_.c_str(), 0755);
    saved_ = program_path;
    program_path = script_;
  }
  ~StandInViewer() { program_path = saved_; }

  // The lines the viewer wrote, once it has closed the FIFO; empty after `seconds` without.
  std::vector<std::string> arguments(int seconds) const {
    std::vector<std::string> lines;
    const int fd = open(fifo_.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return lines;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string text;
    bool writer_seen = false;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
      char buffer[512];
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        text.append(buffer, static_cast<std::size_t>(n));
        writer_seen = true;
      } else if (n == 0 && (writer_seen || (p.revents & POLLHUP))) {
        break;
      }
    }
    close(fd);
    for (std::size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
      lines.push_back(text.substr(at, nl - at));
    return lines;
  }

 private:
  gui::TempFolder folder_;
  std::string fifo_, script_, saved_;
};

// Runs the progress poll on the manual clock until the simulation's end has reached the event loop;
// answers the bar's values as the poll left them.
inline std::vector<double> follow_progress(MainWindow *r, int seconds) {
  std::vector<double> values;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!r->start_simulation_item->active() && std::chrono::steady_clock::now() < end) {
    advance_clock(0.01);
    values.push_back(r->progress_slider->value());
    // Returns at once when the simulation's end is handed over.
    Fl::wait(0.01);
  }
  return values;
}

}  // namespace
