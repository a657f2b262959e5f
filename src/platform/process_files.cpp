#include "platform/process_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>

#include "platform/editor_session.h"
#include "platform/file_lock.h"
#include "platform/platform.h"

namespace platform {

namespace {

const ProcessFileName kLockName{".process_", ".lock"};

// Set and cleared by the thread that takes and lets go the lock; the descriptor is read by others.
std::string held_path;
std::atomic<int> held_descriptor{-1};

// Whether the path still names the open file (a cleaner may have deleted it meanwhile).
bool still_named(int fd, const std::string &path) {
  struct stat open_file, named;
  return fstat(fd, &open_file) == 0 && lstat(path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
         open_file.st_ino == named.st_ino;
}

// The process id in name when it is exactly the prefix, an id as the program writes it and what
// matches the suffix.
bool id_in(const std::string &name, const ProcessFileName &kind, long &pid) {
  if (name.compare(0, kind.prefix.size(), kind.prefix) != 0) return false;
  std::size_t end = kind.prefix.size();
  while (end < name.size() && end - kind.prefix.size() < 18 && name[end] >= '0' && name[end] <= '9') ++end;
  if (end == kind.prefix.size() || !wildcard_match(kind.suffix.c_str(), name.c_str() + end)) return false;
  const std::string digits = name.substr(kind.prefix.size(), end - kind.prefix.size());
  pid = std::strtol(digits.c_str(), nullptr, 10);
  return std::to_string(pid) == digits;
}

void release_at_exit() { release_process_lock(); }

}  // namespace

bool hold_process_lock() {
  const std::string folder = current_directory();
  if (folder.empty()) return false;
  const std::string path = (folder == "/" ? folder : folder + "/") + kLockName.of(process_id());
  if (held_descriptor >= 0 && path == held_path) return true;
  release_process_lock();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    int locked;
    // Shared: a program started to take files over holds the same lock beside this one. A cleaner
    // that holds it exclusively for a moment is waited for.
    while ((locked = flock(fd, LOCK_SH)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      ::close(fd);
      return false;
    }
    // A cleaner deleted the file between its making and the lock: a new one is made.
    if (!still_named(fd, path)) {
      ::close(fd);
      continue;
    }
    held_path = path;
    held_descriptor = fd;
    static const bool registered = std::atexit(release_at_exit) == 0;
    (void)registered;
    return true;
  }
  return false;
}

void release_process_lock() {
  const int fd = held_descriptor.exchange(-1);
  if (fd < 0) return;
  ::close(fd);
  remove_if_unlocked(held_path);
  held_path.clear();
}

int process_lock_descriptor() { return held_descriptor; }

void remove_abandoned_process_files(const std::vector<ProcessFileName> &names) {
  // Each id found, with its files; in id order, so that two cleaners take the locks in one order.
  std::map<long, std::vector<std::string>> files;
  for (const std::string &entry : list_folder(".", "*")) {
    long pid;
    if (id_in(entry, kLockName, pid)) {
      files[pid];
      continue;
    }
    for (const ProcessFileName &kind : names) {
      if (id_in(entry, kind, pid)) {
        files[pid].push_back(entry);
        break;
      }
    }
  }
  for (const auto &[pid, list] : files) {
    const std::string lock = kLockName.of(pid);
    // Made when missing and taken exclusively, so that a program of this id starting meanwhile waits
    // until its old files are gone.
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && still_named(fd, lock)) {
      for (const std::string &name : list) {
        struct stat status;
        if (lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode)) ::unlink(name.c_str());
      }
      ::unlink(lock.c_str());
    }
    ::close(fd);
  }
}

}  // namespace platform
