#include "platform/input_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/destination.h"

namespace platform {

namespace {

using Identity = std::pair<dev_t, ino_t>;

std::atomic<RemoveSeam> the_seam{nullptr};

int seam(RemoveStep step, const std::string &private_name) {
  const RemoveSeam s = the_seam.load();
  return s ? s(step, private_name) : 0;
}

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

struct OpenFile {
  int descriptor;
  Identity file;
};

// The files behind the process's open descriptors.
std::vector<OpenFile> open_files() {
  std::vector<OpenFile> files;
  for (const int fd : open_descriptors()) {
    struct stat status;
    if (::fstat(fd, &status) == 0) files.push_back({fd, {status.st_dev, status.st_ino}});
  }
  return files;
}

// Why a file that is not regular is not removed.
std::string not_regular(mode_t mode) {
  if (S_ISFIFO(mode)) return "it is a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  if (S_ISDIR(mode)) return "it is a folder";
  return "it is not a regular file";
}

// A name of the program's own for a file it is removing, unlike any a person gives.
std::string private_name() {
  static std::atomic<unsigned> counter{0};
  unsigned char bytes[6];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // Unlikely; a clash only makes the next try.
    const unsigned long seed = static_cast<unsigned long>(::getpid()) * 2654435761ul + counter++;
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(seed >> (8 * i));
  }
  static const char kHex[] = "0123456789abcdef";
  std::string name = ".viridane-removing-";
  for (const unsigned char b : bytes) {
    name += kHex[b >> 4];
    name += kHex[b & 15];
  }
  return name;
}

// Renames within the folder, never over a name that is there: 0 or the error number. The seam's step
// stands for the rename itself.
int rename_unreplacing(int folder, const std::string &from, const std::string &to, RemoveStep step,
                       const std::string &private_name) {
  int error = seam(step, private_name);
  if (!error)
    error = ::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
  if (error != EINVAL) return error;
  // A file system that cannot refuse to replace (NFS). The private name is ours alone, so a look
  // before the rename does there; the name given back is kept by a link, which never replaces.
  if (step == RemoveStep::take_away) {
    struct stat there;
    if (::fstatat(folder, to.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
  }
  if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) return errno;
  // Should the private name stay as well, that is said.
  return ::unlinkat(folder, from.c_str(), 0) == 0 ? 0 : errno;
}

}  // namespace

InputFile::InputFile(const std::string &name) {
  // Before the walk holds the file itself.
  const std::vector<OpenFile> already_open = open_files();
  place_ = std::make_unique<Destination>(name);
  error_ = place_->error() ? place_->error() : place_->exists() ? 0 : ENOENT;
  if (!error_) {
    fd_ = place_->open(O_RDONLY | O_NOCTTY);
    if (fd_ < 0) error_ = errno;
  }
  struct stat read;
  if (!error_ && ::fstat(fd_, &read) != 0) {
    error_ = errno;
    ::close(fd_);
    fd_ = -1;
  }
  if (error_) {
    why_kept_ = std::strerror(error_);
    return;
  }
  device_ = read.st_dev;
  inode_ = read.st_ino;
  const auto open_before = std::find_if(already_open.begin(), already_open.end(), [this](const OpenFile &f) {
    return f.file == Identity(device_, inode_);
  });
  // A descriptor's name names no file of its own, whatever its spelling: nothing to say.
  if (place_->descriptor() >= 0 || (place_->through_link() && open_before != already_open.end())) return;
  if (place_->through_link())
    why_kept_ = "it is a symbolic link";
  else if (!S_ISREG(read.st_mode))
    why_kept_ = not_regular(read.st_mode);
  else if (open_before != already_open.end())
    why_kept_ =
        open_before->descriptor == 0 ? "it is standard input as well" : "it was open in the program already";
  else if (place_->folder() < 0)
    why_kept_ = "it is in no folder";
  else
    removable_ = true;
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
  const int folder = place_->folder();
  const std::string &name = place_->leaf();
  // The name moves away first, so that what is checked is what is removed: nobody else uses the
  // private name.
  std::string taken;
  int error = EEXIST;
  for (int tries = 0; tries < 100 && error == EEXIST; ++tries) {
    taken = private_name();
    error = rename_unreplacing(folder, name, taken, RemoveStep::take_away, taken);
  }
  if (error) {
    why_kept_ = std::strerror(error);
    return false;
  }
  struct stat named;
  error = seam(RemoveStep::check, taken);
  if (!error && ::fstatat(folder, taken.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) error = errno;
  if (!error && S_ISREG(named.st_mode) && named.st_dev == device_ && named.st_ino == inode_) {
    error = seam(RemoveStep::remove, taken);
    if (!error && ::unlinkat(folder, taken.c_str(), 0) != 0) error = errno;
    if (!error) {
      why_kept_.clear();
      removable_ = false;
      return true;
    }
    why_kept_ = std::strerror(error);
  } else {
    why_kept_ = error ? std::strerror(error) : "its name leads to another file since it was read";
  }
  // Never over a file that has taken the name meanwhile: what the private name holds then stays there,
  // said, rather than either being lost.
  error = rename_unreplacing(folder, taken, name, RemoveStep::give_back, taken);
  // ENOENT: another program took the private name away itself, and with it what it held.
  if (error && error != ENOENT) {
    const std::string &path = place_->path();
    const std::string kept = path.substr(0, path.rfind('/') + 1) + taken;
    why_kept_ += "; what had the name is kept as '" + kept + "' (" +
                 (error == EEXIST ? std::string("the name was taken meanwhile") : std::strerror(error)) + ")";
  }
  return false;
}

void set_remove_seam(RemoveSeam seam) { the_seam = seam; }

}  // namespace platform
