// Helpers of the end-to-end tests: the viridane executable started on an Xvfb display of its own
// and driven with xdotool, as a user would drive it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

// A private Xvfb: the tests' pointer moves reach no other test's windows.
class PrivateDisplay {
 public:
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay &) = delete;
  PrivateDisplay &operator=(const PrivateDisplay &) = delete;
  // ":N", empty when no server could be started.
  const std::string &name() const { return name_; }

 private:
  bool start();
  void stop();
  pid_t pid_ = -1;
  std::string name_;
};

// The program on that display, with its own profile folder; killed when the object goes.
class Program {
 public:
  Program(const std::string &display, const std::string &profile, const std::vector<std::string> &args);
  ~Program();
  Program(const Program &) = delete;
  Program &operator=(const Program &) = delete;
  bool running();
  // The exit code once it ended within the time, else -1.
  int exit_code(std::chrono::milliseconds within);

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool done_ = false;
};

// Runs xdotool on the display; answers its output without the final line feed.
std::string xdotool(const std::string &display, const std::string &arguments);
// Polls until the window with exactly this title exists; answers its id or "".
std::string wait_for_window(const std::string &display, const std::string &title);
// Polls the window's title until it is expected (or the time is up); answers the last title seen.
std::string wait_for_title(const std::string &display, const std::string &window, const std::string &expected);

}  // namespace e2e
