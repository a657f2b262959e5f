#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// Whether the name in the folder still names the open file (a cleaner may have deleted it, and
// another program made a new one under the name).
bool names_file(int fd, int folder, const std::string &name) {
  struct stat open_file, named;
  return fstat(fd, &open_file) == 0 && fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

}  // namespace

int create_locked_descriptor(const std::string &path, unsigned mode) {
  return create_locked_descriptor_at(AT_FDCWD, path, mode);
}

int create_locked_descriptor_at(int folder, const std::string &name, unsigned mode) {
  const int fd =
      ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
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
  } else if (!names_file(fd, folder, name)) {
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

bool remove_if_unlocked(const std::string &path) { return remove_if_unlocked_at(AT_FDCWD, path); }

bool remove_if_unlocked_at(int folder, const std::string &name) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  bool removed = false;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
      flock(fd, LOCK_EX | LOCK_NB) == 0 && names_file(fd, folder, name))
    removed = ::unlinkat(folder, name.c_str(), 0) == 0;
  ::close(fd);
  return removed;
}

void remove_and_close(std::FILE *file, const std::string &path) {
  if (!file) return;
  // Only while the name is still this file's: a relative path may lead elsewhere from a new working
  // directory.
  if (names_file(fileno(file), AT_FDCWD, path)) ::unlink(path.c_str());
  std::fclose(file);
}

}  // namespace platform
