#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Whether the path still names the open file (a cleaner may have deleted it, and another program
// made a new one under the name).
bool names_file(int fd, const std::string &path) {
  struct stat open_file, named;
  return fstat(fd, &open_file) == 0 && lstat(path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
         open_file.st_ino == named.st_ino;
}

}  // namespace

int create_locked_descriptor(const std::string &path, unsigned mode) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) return -1;
  // flock, not fcntl: its lock belongs to this open file, so another descriptor of the same process
  // (a cleaner's) is refused too, and closing some other descriptor of the file does not drop it.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      // A cleaner took the file for one left behind between its creation and the lock: it deletes it.
      ::close(fd);
      errno = EEXIST;
      return -1;
    }
  } else if (!names_file(fd, path)) {
    ::close(fd);
    errno = EEXIST;
    return -1;
  }
  return fd;
}

std::FILE *create_locked(const std::string &path) {
  const int fd = create_locked_descriptor(path);
  if (fd < 0) return nullptr;
  std::FILE *file = fdopen(fd, "w+b");
  if (!file) {
    ::unlink(path.c_str());
    ::close(fd);
  }
  return file;
}

bool remove_if_unlocked(const std::string &path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  bool removed = false;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
      flock(fd, LOCK_EX | LOCK_NB) == 0 && names_file(fd, path))
    removed = ::unlink(path.c_str()) == 0;
  ::close(fd);
  return removed;
}

void remove_and_close(std::FILE *file, const std::string &path) {
  if (!file) return;
  // Only while the name is still this file's: a relative path may lead elsewhere from a new working
  // directory.
  if (names_file(fileno(file), path)) ::unlink(path.c_str());
  std::fclose(file);
}

}  // namespace platform
