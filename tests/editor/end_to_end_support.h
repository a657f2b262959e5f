// Running the viridane executable on a display of its own and driving it with xdotool, as a user
// would: real X events, real window placement.
#pragma once

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "network_files.h"
#include "platform/platform.h"

extern "C" const char *__lsan_default_suppressions();

namespace e2e {

using namespace std::chrono_literals;

// In sanitizer builds the program checks for leaks at exit; the libraries' own are not its.
inline std::string leak_suppressions_file() {
  static const gui::TempFolder folder;
  static const std::string path = folder.write("lsan.supp", __lsan_default_suppressions());
  return path;
}

// A private Xvfb: the tests' pointer moves reach no other test's windows. Its number is taken far
// above those that xvfb-run starts from. The server takes the number's lock itself and writes the
// number to -displayfd only once it accepts connections; a server that cannot have the number (another
// test's took it meanwhile) ends without writing, and the next number is tried. Without -noreset the
// server resets whenever its last client leaves (an xdotool poll, say) and drops a program that was
// connecting at that moment.
class PrivateDisplay {
 public:
  PrivateDisplay() {
    const int first = 2000 + static_cast<int>((getpid() * 7919L) % 20000);
    for (int n = first; n < first + 16 && !start(n); ++n) stop();
  }
  ~PrivateDisplay() { stop(); }
  PrivateDisplay(const PrivateDisplay &) = delete;
  PrivateDisplay &operator=(const PrivateDisplay &) = delete;
  const std::string &name() const { return name_; }
  long server_pid() const { return static_cast<long>(pid_); }

 private:
  bool start(int number) {
    if (platform::file_status("/tmp/.X" + std::to_string(number) + "-lock").exists) return false;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return false;
    const std::string display = ":" + std::to_string(number);
    pid_ = fork();
    if (pid_ == 0) {
      close(pipe_fds[0]);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
      const std::string fd = std::to_string(pipe_fds[1]);
      execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
      _exit(127);
    }
    close(pipe_fds[1]);
    std::string written;
    char c;
    while (pid_ > 0 && read(pipe_fds[0], &c, 1) == 1 && c != '\n') written += c;
    close(pipe_fds[0]);
    if (pid_ <= 0 || written != std::to_string(number)) return false;
    name_ = display;
    return true;
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    name_.clear();
  }

  pid_t pid_ = -1;
  std::string name_;
};

// The program on that display, with its own profile folder; the program given (the one whose
// simulations are held under way, say) in place of viridane.
class Program {
 public:
  Program(const std::string &display, const std::string &profile, const std::vector<std::string> &args,
          const char *binary = VIRIDANE_BINARY) {
    const std::string suppressions = "suppressions=" + leak_suppressions_file();
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      setenv("USERPROFILE", profile.c_str(), 1);
      setenv("LSAN_OPTIONS", suppressions.c_str(), 1);
      std::vector<std::string> all = {binary};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char *> argv;
      for (std::string &a : all) argv.push_back(&a[0]);
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Program() {
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  long pid() const { return static_cast<long>(pid_); }
  bool running() {
    if (pid_ <= 0 || done_) return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) done_ = true;
    return !done_;
  }
  // The exit code once it ended within the time, else -1.
  int exit_code(std::chrono::milliseconds within) {
    const auto end = std::chrono::steady_clock::now() + within;
    while (running() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    return done_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
  }

 private:
  pid_t pid_ = -1;
  int status_ = 0;
  bool done_ = false;
};

// Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW); false when
// the display cannot be reached.
bool close_window(const std::string &display, const std::string &window);

// One thread as the kernel shows it: whether it sleeps in a wait for input (select, poll, epoll),
// and how many times it has gone to sleep so far.
struct ThreadSleep {
  bool waiting_for_input = false;
  bool gone = false;  // ended, or no such process
  long sleeps = -1;
};

inline ThreadSleep thread_sleep(long pid) {
  ThreadSleep t;
  const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
  auto sleeping = [&](long *count) {
    std::FILE *f = std::fopen((task + "/status").c_str(), "r");
    if (!f) {
      t.gone = true;
      return false;
    }
    bool asleep = false;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      char state = 0;
      if (std::sscanf(line, "State: %c", &state) == 1) {
        asleep = state == 'S';
        t.gone = state == 'Z' || state == 'X';
      }
      std::sscanf(line, "voluntary_ctxt_switches: %ld", count);
    }
    std::fclose(f);
    return asleep;
  };
  long before = -1, after = -2;
  if (!sleeping(&before)) return t;
  // The call it sleeps in; where the kernel keeps that to itself, the function it sleeps in; where
  // neither can be read, any sleep counts.
  long call = -1;
  if (std::FILE *f = std::fopen((task + "/syscall").c_str(), "r")) {
    if (std::fscanf(f, "%ld", &call) != 1) call = -1;
    std::fclose(f);
  }
  char where[128] = "";
  if (call < 0) {
    if (std::FILE *f = std::fopen((task + "/wchan").c_str(), "r")) {
      if (!std::fgets(where, sizeof where, f)) where[0] = 0;
      std::fclose(f);
    }
  }
  if (!sleeping(&after) || after != before) return t;
  const long waits[] = {
#ifdef SYS_select
      SYS_select,
#endif
#ifdef SYS_poll
      SYS_poll,
#endif
#ifdef SYS_epoll_wait
      SYS_epoll_wait,
#endif
      SYS_pselect6, SYS_ppoll, SYS_epoll_pwait};
  for (long w : waits) t.waiting_for_input = t.waiting_for_input || call == w;
  if (call < 0)
    t.waiting_for_input = where[0] == 0 || std::strcmp(where, "0") == 0 || std::strstr(where, "poll") ||
                          std::strstr(where, "select");
  t.sleeps = before;
  return t;
}

// Polls until the program with this process id has handled every event that the display has sent it
// so far, and the display has carried out everything the program asked of it (drawing included): one
// moment when the program's main thread and the server both sleep waiting for input, each asleep
// without a break around the other's look. Neither can then hold anything back for the other: the
// server would have woken the program with it, the program the server. Call it once xdotool has
// returned: its requests are then done, and their events queued for the program. False when no such
// moment comes in time, or the program is gone.
inline bool wait_until_idle(const PrivateDisplay &display, long pid, std::chrono::seconds within = 120s) {
  const auto end = std::chrono::steady_clock::now() + within;
  do {
    const ThreadSleep server_before = thread_sleep(display.server_pid());
    const ThreadSleep program_seen = thread_sleep(pid);
    const ThreadSleep server_after = thread_sleep(display.server_pid());
    if (server_before.waiting_for_input && program_seen.waiting_for_input && server_after.waiting_for_input &&
        server_before.sleeps == server_after.sleeps)
      return true;
    if (program_seen.gone) return false;
    std::this_thread::sleep_for(5ms);
  } while (std::chrono::steady_clock::now() < end);
  return false;
}

inline bool wait_until_idle(const PrivateDisplay &display, Program &program,
                            std::chrono::seconds within = 120s) {
  return program.running() && wait_until_idle(display, program.pid(), within);
}

// Runs xdotool on the display; answers its output without the final line feed.
inline std::string xdotool(const std::string &display, const std::string &arguments) {
  const std::string command = "DISPLAY=" + display + " xdotool " + arguments + " 2>/dev/null";
  std::string out;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// Polls until the condition holds or the time is up; answers whether it held. The limits are for a
// machine that may be very busy: a test that passes returns as soon as it may.
template <typename Condition>
bool poll_until(Condition condition, std::chrono::milliseconds within = 120s) {
  const auto end = std::chrono::steady_clock::now() + within;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
}

// The windows shown on the display (mapped), sorted.
inline std::vector<std::string> shown_windows(const std::string &display) {
  std::vector<std::string> ids;
  std::istringstream lines(xdotool(display, "search --onlyvisible --name ''"));
  for (std::string id; std::getline(lines, id);)
    if (!id.empty()) ids.push_back(id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Polls until a window with exactly this title is shown (mapped: it can take the focus and the
// pointer); answers its id or "". The title is there before the window is mapped.
inline std::string wait_for_window(const std::string &display, const std::string &title) {
  std::string id;
  poll_until([&] {
    id = xdotool(display, "search --onlyvisible --name '^" + title + "$'");
    return !id.empty();
  });
  return id.substr(0, id.find('\n'));
}

// Polls until the window is no more on the display (true) or the time is up. A program that has ended
// may leave its window there a moment, under the title the next program's window will have.
inline bool wait_until_window_gone(const std::string &display, const std::string &window) {
  return poll_until([&] { return xdotool(display, "getwindowname " + window).empty(); });
}

// Gives the window the keyboard focus; answers once the display says it has it (false when it never
// does within the time: the window is not shown).
inline bool focus(const std::string &display, const std::string &window) {
  return poll_until([&] {
    if (xdotool(display, "getwindowfocus") == window) return true;
    xdotool(display, "windowfocus --sync " + window);
    return xdotool(display, "getwindowfocus") == window;
  });
}

// Keys pressed as on the keyboard, into the window once it has the focus. They go through the
// display's own keyboard, never as events sent to the window: a key sent that way is released by
// another event sent to the window, which fails once the key has closed it (a quit, a viewer's
// Escape) and is no release at all once the key has taken the focus away (a form closing). The key
// then stays down on the display, and the next press of it, in any program there, never arrives.
inline void keys(const std::string &display, const std::string &window, const std::string &names,
                 int delay_ms = 12) {
  focus(display, window);
  xdotool(display, "key --delay " + std::to_string(delay_ms) + " " + names);
}

inline void type(const std::string &display, const std::string &window, const std::string &text) {
  focus(display, window);
  xdotool(display, "type '" + text + "'");
}

// Keys pressed and held, as a user holds Ctrl+Q while the window goes; release() lets them go.
inline void press(const std::string &display, const std::string &window, const std::string &names) {
  focus(display, window);
  xdotool(display, "keydown " + names);
}

inline void release(const std::string &display, const std::string &names) {
  xdotool(display, "keyup " + names);
}

// The keys held down on the display, by their key symbols' names.
std::vector<std::string> keys_down(const std::string &display);

inline bool file_exists(const std::string &path) { return platform::file_status(path).exists; }

// Polls until the file exists (true) or the time is up.
inline bool wait_for_file(const std::string &path, std::chrono::milliseconds within = 120s) {
  return poll_until([&] { return file_exists(path); }, within);
}

// The program's preferences with the dialog line asking every question.
constexpr char kSmartDialog[] =
    "<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"urn:viridane:preferences\">\n"
    "<pref smart_dialog=\"true\">\n</plexaprefs>\n";

// Polls the window's title until it is expected (or the time is up); answers the last title seen.
inline std::string wait_for_title(const std::string &display, const std::string &window,
                                  const std::string &expected) {
  std::string title;
  poll_until([&] { return (title = xdotool(display, "getwindowname " + window)) == expected; }, 60s);
  return title;
}

// The colour of one pixel of the window as the display shows it, "#RRGGBB" ("" when unreadable).
inline std::string pixel(const std::string &display, const std::string &window, int x, int y) {
  const std::string command = "import -display " + display + " -window " + window + " -crop 1x1+" +
                              std::to_string(x) + "+" + std::to_string(y) + " -depth 8 txt:- 2>/dev/null";
  std::string out;
  if (FILE *p = popen(command.c_str(), "r")) {
    char buffer[512];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  const std::size_t hash = out.find('#', out.find('\n'));
  return hash == std::string::npos ? "" : out.substr(hash, 7);
}

// Polls until the pixel shows colour: the window has been drawn (and laid out) that far.
inline bool wait_for_pixel(const std::string &display, const std::string &window, int x, int y,
                           const std::string &colour) {
  return poll_until([&] { return pixel(display, window, x, y) == colour; }, 60s);
}

}  // namespace e2e
