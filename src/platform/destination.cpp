#include "platform/destination.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

namespace platform {

namespace {

// As many links as the system itself follows in one name.
constexpr int kMostLinks = 40;

// A descriptor held while the walk needs it.
class Held {
 public:
  explicit Held(int fd = -1) : fd_(fd) {}
  ~Held() { reset(-1); }
  Held(const Held &) = delete;
  Held &operator=(const Held &) = delete;
  Held &operator=(Held &&other) noexcept {
    reset(other.release());
    return *this;
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

std::string descriptor_name(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// What the link name in the folder (AT_FDCWD: the working one) holds, into text; 0, or the error
// number when it cannot be read, holds nothing or is too long.
int link_text(int folder, const std::string &name, std::string &text) {
  std::vector<char> buffer(4096);
  const ssize_t n = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
  if (n < 0) return errno;
  if (n == 0) return ENOENT;
  if (static_cast<std::size_t>(n) >= buffer.size()) return ENAMETOOLONG;
  text.assign(buffer.data(), static_cast<std::size_t>(n));
  return 0;
}

// What the system calls an open file: its path, or a description such as "pipe:[1234]".
std::string described(int fd) {
  std::string text;
  return link_text(AT_FDCWD, descriptor_name(fd), text) == 0 ? text : "";
}

// Whether the path names that file now (not a file removed since, nor one that took its place).
bool names(const std::string &path, const struct stat &file) {
  struct stat named;
  return !path.empty() && path[0] == '/' &&
         ::fstatat(AT_FDCWD, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == file.st_dev &&
         named.st_ino == file.st_ino;
}

// A link the system does not follow for this process where it protects shared folders: the folder is
// sticky and everyone may write in it, and the link is neither this user's nor the folder owner's.
bool planted(const struct stat &folder, const struct stat &link) {
  const mode_t shared = S_ISVTX | S_IWOTH;
  return (folder.st_mode & shared) == shared && link.st_uid != ::geteuid() && link.st_uid != folder.st_uid;
}

// Puts the steps of a name before those still to take. A name that ends in "/" must reach a folder:
// a last step "." checks it.
void put_steps(const std::string &name, std::deque<std::string> &steps) {
  std::vector<std::string> found;
  for (std::size_t at = 0; at < name.size();) {
    std::size_t end = name.find('/', at);
    if (end == std::string::npos) end = name.size();
    if (end > at) found.push_back(name.substr(at, end - at));
    at = end + 1;
  }
  if (!found.empty() && name.back() == '/') found.emplace_back(".");
  steps.insert(steps.begin(), found.begin(), found.end());
}

}  // namespace

Destination::Destination(const std::string &name) {
  walk(name);
  if (file_ >= 0) {
    path_ = described(file_);
    named_ = names(path_, status_);
  }
}

Destination::~Destination() {
  if (file_ >= 0) ::close(file_);
}

void Destination::walk(const std::string &name) {
  if (name.empty()) return refuse(ENOENT);
  Held at(::open(name[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (at.get() < 0) return refuse(errno);
  std::deque<std::string> steps;
  put_steps(name, steps);
  bool name_taken = false;  // the name's own steps are all taken; those left come from links
  int links = 0;
  while (!steps.empty()) {
    const std::string step = std::move(steps.front());
    steps.pop_front();
    const bool last = steps.empty(), names_last = last && !name_taken;
    if (last) name_taken = true;
    Held next(::openat(at.get(), step.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) {
      if (errno != ENOENT || !last) return refuse(errno);
      // Nothing there yet: a new file would be made in this folder under this name.
      struct stat folder;
      path_ = described(at.get());
      named_ = ::fstat(at.get(), &folder) == 0 && names(path_, folder);
      path_ += (path_ == "/" ? "" : "/") + step;
      return;
    }
    struct stat status;
    if (::fstat(next.get(), &status) != 0) return refuse(errno);
    if (S_ISLNK(status.st_mode)) {
      if (names_last) through_link_ = true;
      struct stat folder;
      struct statfs system;
      if (::fstat(at.get(), &folder) != 0) return refuse(errno);
      if (planted(folder, status))
        return refuse(EACCES, "it leads through a link another user made in a shared folder");
      if (++links > kMostLinks) return refuse(ELOOP);
      if (::fstatfs(at.get(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC) {
        // The system's own links (a descriptor, a process's folder) lead where only it knows.
        next.reset(::openat(at.get(), step.c_str(), O_PATH | O_CLOEXEC));
        if (next.get() < 0 || ::fstat(next.get(), &status) != 0) return refuse(errno);
      } else {
        std::string target;
        if (const int error = link_text(at.get(), step, target)) return refuse(error);
        // A relative link is read from the folder that holds it.
        if (target[0] == '/') {
          at.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
          if (at.get() < 0) return refuse(errno);
        }
        put_steps(target, steps);
        continue;
      }
    }
    if (last) {
      file_ = next.release();
      status_ = status;
      return;
    }
    if (!S_ISDIR(status.st_mode)) return refuse(ENOTDIR);
    at = std::move(next);
  }
  // The name, or the link that ended it, leads to the root.
  file_ = at.release();
  if (::fstat(file_, &status_) != 0) refuse(errno);
}

void Destination::refuse(int error, const std::string &words) {
  error_ = error ? error : EIO;
  words_ = words;
  if (file_ >= 0) ::close(file_);
  file_ = -1;
}

std::string Destination::reason() const {
  if (!error_) return "";
  return words_.empty() ? std::string(std::strerror(error_)) : words_;
}

int Destination::open(int flags) const {
  if (file_ < 0) {
    errno = error_ ? error_ : ENOENT;
    return -1;
  }
  return ::open(descriptor_name(file_).c_str(), flags | O_CLOEXEC);
}

int Destination::access(int mode) const {
  if (file_ < 0) return error_ ? error_ : ENOENT;
  return ::faccessat(AT_FDCWD, descriptor_name(file_).c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

std::FILE *open_to_read(const std::string &name, std::string &reason) {
  const Destination d(name);
  if (d.error()) {
    reason = d.reason();
    return nullptr;
  }
  int error = !d.exists() ? ENOENT : d.is_directory() ? EISDIR : 0;
  if (!error) {
    const int fd = d.open(O_RDONLY | O_NOCTTY);
    if (std::FILE *file = fd >= 0 ? ::fdopen(fd, "rb") : nullptr) return file;
    error = errno;
    if (fd >= 0) ::close(fd);
  }
  reason = std::strerror(error);
  return nullptr;
}

}  // namespace platform
