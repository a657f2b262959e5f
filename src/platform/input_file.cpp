#include "platform/input_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/destination.h"

namespace platform {

namespace {

using Identity = std::pair<dev_t, ino_t>;

// The numbers of the process's open descriptors: /proc lists them at once; without it, every number
// up to the process's limit is asked.
std::vector<int> open_descriptors() {
  std::vector<int> found;
  if (DIR *d = ::opendir("/proc/self/fd")) {
    const int own = ::dirfd(d);
    while (const dirent *e = ::readdir(d)) {
      char *end = nullptr;
      const long n = std::strtol(e->d_name, &end, 10);
      if (end != e->d_name && *end == 0 && n != own) found.push_back(static_cast<int>(n));
    }
    ::closedir(d);
    return found;
  }
  rlimit limit{};
  const rlim_t most = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                          ? limit.rlim_cur
                          : rlim_t{1} << 20;
  for (rlim_t fd = 0; fd < most && fd < (rlim_t{1} << 20); ++fd)
    if (::fcntl(static_cast<int>(fd), F_GETFD) >= 0) found.push_back(static_cast<int>(fd));
  return found;
}

// The files behind the process's open descriptors.
std::vector<Identity> open_files() {
  std::vector<Identity> files;
  for (const int fd : open_descriptors()) {
    struct stat status;
    if (::fstat(fd, &status) == 0) files.emplace_back(status.st_dev, status.st_ino);
  }
  return files;
}

}  // namespace

InputFile::InputFile(const std::string &name) {
  // Before the walk holds the file itself.
  const std::vector<Identity> already_open = open_files();
  place_ = std::make_unique<Destination>(name);
  if (place_->error()) {
    error_ = place_->error();
    return;
  }
  if (!place_->exists()) {
    error_ = ENOENT;
    return;
  }
  fd_ = place_->open(O_RDONLY | O_NOCTTY);
  struct stat read;
  if (fd_ < 0 || ::fstat(fd_, &read) != 0) {
    error_ = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    return;
  }
  device_ = read.st_dev;
  inode_ = read.st_ino;
  const bool open_before =
      std::find(already_open.begin(), already_open.end(), Identity(device_, inode_)) != already_open.end();
  removable_ = S_ISREG(read.st_mode) && place_->descriptor() < 0 && place_->folder() >= 0 &&
               !place_->through_link() && !open_before;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

int InputFile::take() {
  const int fd = fd_;
  fd_ = -1;
  if (fd < 0) errno = error_ ? error_ : EBADF;
  return fd;
}

bool InputFile::remove() {
  if (!removable_) return false;
  struct stat named;
  if (::fstatat(place_->folder(), place_->leaf().c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(named.st_mode) || named.st_dev != device_ || named.st_ino != inode_)
    return false;
  return ::unlinkat(place_->folder(), place_->leaf().c_str(), 0) == 0;
}

}  // namespace platform
