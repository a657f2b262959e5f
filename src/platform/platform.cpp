/*
 * Implements the header's operating-system services with POSIX calls: environment and /proc
 * lookups, starting children with posix_spawnp and reaping them by id, listing folders through a
 * small wildcard matcher, and file status. It also covers temporary and exclusive files, the clock
 * and descriptor copies. spawn_and_wait and process_ended both turn a child's status into a code
 * through exit_code_of.
 */
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char **environ;

namespace platform {

std::string profile_folder() {
  const char *p = std::getenv("USERPROFILE");
  // An empty USERPROFILE is skipped, but HOME is answered even when empty.
  if (p && *p) return p;
  p = std::getenv("HOME");
  return p ? p : "";
}

std::string executable_path() {
  std::vector<char> buf(4096);
  // readlink writes no terminating zero, so the length n bounds the string.
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "";
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

namespace {
// A normal exit gives its own code and a signal gives 128 plus its number, so SIGKILL (9) gives
// 137. Anything else gives -1.
int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
}  // namespace

long spawn_process(const std::vector<std::string> &argv, int handed_on) {
  if (argv.empty()) return -1;
  std::vector<char *> args;
  args.reserve(argv.size() + 1);
  // posix_spawnp takes char *const[], so the const is cast away while argv keeps owning the
  // strings. The trailing null ends the vector as exec requires.
  for (const auto &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  // The child gets standard input, output and error only: no descriptor of a file this process is
  // writing or reading, whoever opened it. A descriptor handed on goes through a copy above 3, which
  // the child's dup2 onto 3 then leaves open across exec, whatever number it had here.
  int copy = -1;
  // The lowest free number of 4 or more is taken, so the copy is never 3 itself, and the
  // close-from-4 action shuts it in the child after dup2.
  if (handed_on >= 0 && (copy = ::fcntl(handed_on, F_DUPFD_CLOEXEC, 4)) < 0) return -1;
  // A child is waited for by its id: a SIGCHLD that whoever started this program left ignored would
  // have the system reap it unseen, its end unknown.
  struct sigaction child {};
  if (::sigaction(SIGCHLD, nullptr, &child) == 0 && child.sa_handler == SIG_IGN)
    std::signal(SIGCHLD, SIG_DFL);
  posix_spawn_file_actions_t actions;
  // The spawn setup calls answer an error number instead of setting errno, so it is stored in
  // errno. The copy is closed on every failure path.
  if (const int error = posix_spawn_file_actions_init(&actions)) {
    if (copy >= 0) ::close(copy);
    errno = error;
    return -1;
  }
  posix_spawnattr_t attributes;
  if (const int error = posix_spawnattr_init(&attributes)) {
    posix_spawn_file_actions_destroy(&actions);
    if (copy >= 0) ::close(copy);
    errno = error;
    return -1;
  }
  // A broken pipe ends the child as usual, whatever this process does with it.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  pid_t pid;
  // Each step runs only when the one before answered 0, so rc keeps the first failure. Attributes,
  // actions and the copy are released either way.
  int rc = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (rc == 0) rc = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  if (rc == 0 && copy >= 0) rc = posix_spawn_file_actions_adddup2(&actions, copy, 3);
  // In the child every descriptor from 3 up (from 4 when 3 holds the handed-on file) is closed
  // before exec.
  if (rc == 0) rc = posix_spawn_file_actions_addclosefrom_np(&actions, copy >= 0 ? 4 : 3);
  if (rc == 0) rc = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (copy >= 0) ::close(copy);
  if (rc != 0) errno = rc;
  return rc == 0 ? static_cast<long>(pid) : -1;
}

int spawn_and_wait(const std::vector<std::string> &argv) {
  const long pid = spawn_process(argv);
  if (pid < 0) return -1;
  int status = 0;
  // A wait interrupted by a signal is retried; any other failure answers -1.
  while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return exit_code_of(status);
}

void ignore_broken_pipes() { std::signal(SIGPIPE, SIG_IGN); }

bool process_ended(long pid, int &code) {
  int status = 0;
  pid_t answer;
  while ((answer = waitpid(static_cast<pid_t>(pid), &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  // 0 means the child still runs, and code is left untouched.
  if (answer == 0) return false;
  // Not a child of ours (any more): nothing is left to wait for.
  code = answer < 0 ? -1 : exit_code_of(status);
  return true;
}

unsigned processor_count() {
  cpu_set_t set;
  // The affinity mask counts only processors this process may run on. hardware_concurrency may
  // answer 0, hence the floor of 1.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  unsigned n = std::thread::hardware_concurrency();
  return n ? n : 1;
}

// Matches with one backtrack point: the last '*' and where its run began. On a mismatch the run
// grows by one character. For "a*c" against "abxc", 'c' fails on 'b' and 'x', then matches the
// final 'c'.
bool wildcard_match(const char *pattern, const char *name) {
  const char *star = nullptr, *resume = nullptr;
  while (*name) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern == '?' || *pattern == *name) {
      ++pattern;
      ++name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0;
}

std::vector<std::string> list_folder(const std::string &folder, const std::string &pattern) {
  std::vector<std::string> out;
  // An empty folder lists the working directory; one that cannot be opened gives an empty list.
  DIR *d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return out;
  while (dirent *e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    if (wildcard_match(pattern.c_str(), e->d_name)) out.emplace_back(e->d_name);
  }
  closedir(d);
  // readdir's order depends on the file system, hence the sort.
  std::sort(out.begin(), out.end());
  return out;
}

FileStatus file_status(const std::string &path) {
  FileStatus s;
  struct stat st;
  // stat follows symbolic links, so a broken link reads as missing.
  if (::stat(path.c_str(), &st) != 0) return s;
  s.exists = true;
  s.is_directory = S_ISDIR(st.st_mode);
  s.size = static_cast<std::uint64_t>(st.st_size);
  s.modified = static_cast<std::int64_t>(st.st_mtime);
  return s;
}

// errno is read only after unlink failed, since || stops at success.
bool remove_file(const std::string &path) { return ::unlink(path.c_str()) == 0 || errno == ENOENT; }

std::FILE *private_temp_file(const std::string &prefix, std::string &path) {
  std::string templ = prefix + "XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  // mkostemp replaces the X's in buf and creates the file exclusively with mode 0600.
  int fd = mkostemp(buf.data(), O_CLOEXEC);
  if (fd < 0) return nullptr;
  path.assign(buf.data());
  std::FILE *f = fdopen(fd, "w+b");
  // On failure the file is unlinked and path cleared, leaving the caller nothing to clean up.
  if (!f) {
    ::close(fd);
    ::unlink(path.c_str());
    path.clear();
  }
  return f;
}

std::string private_temp_folder(const std::string &prefix) {
  std::string templ = prefix + "XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) return "";
  return buf.data();
}

std::FILE *create_exclusive(const std::string &path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  std::FILE *f = fdopen(fd, "w+b");
  if (!f) {
    ::close(fd);
    ::unlink(path.c_str());
  }
  return f;
}

long process_id() { return static_cast<long>(::getpid()); }

std::int64_t wall_clock_microseconds() {
  timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return 0;
  // Nanoseconds are cut to microseconds: 5 s and 1999 ns give 5000001. A clock failure gives 0.
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int duplicate_descriptor(std::FILE *file) { return file ? duplicate_descriptor(fileno(file)) : -1; }

int duplicate_descriptor(int descriptor) {
  // The copy takes the lowest free number and is closed on exec.
  return descriptor < 0 ? -1 : ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
}

void close_descriptor(int descriptor) {
  if (descriptor >= 0) ::close(descriptor);
}

std::string folder_of(const std::string &path) {
  std::size_t slash = path.rfind('/');
  // "a/b/c.txt" gives "a/b/", "/x" gives "/".
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace platform
