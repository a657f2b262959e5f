#include "platform/destination.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/directory.h"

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

// What the system calls an open descriptor, where /proc tells: its path, or a description such as
// "pipe:[1234]"; empty elsewhere. Only ever said, never followed.
std::string described(int fd) {
  std::string text;
  return link_text(AT_FDCWD, "/proc/self/fd/" + std::to_string(fd), text) == 0 ? text : "";
}

// Whether the path names that file now (not a file removed since, nor one that took its place).
bool names(const std::string &path, const struct stat &file) {
  struct stat named;
  return !path.empty() && path[0] == '/' &&
         ::fstatat(AT_FDCWD, path.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == file.st_dev &&
         named.st_ino == file.st_ino;
}

bool same_file(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A folder that everyone may write in and whose sticky bit keeps each name its owner's.
bool shared_by_all(const struct stat &folder) {
  const mode_t shared = S_ISVTX | S_IWOTH;
  return (folder.st_mode & shared) == shared;
}

// Something another user left there, which the system does not let this process use where it
// protects shared folders: the folder is shared by all, and the entry is neither this user's nor the
// folder owner's.
bool planted_in(const struct stat &folder, const struct stat &entry) {
  return shared_by_all(folder) && entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid;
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

// A descriptor's number as the system writes it in /proc/self/fd; -1 for any other text.
int descriptor_number(const std::string &text) {
  if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return -1;
  long long n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n <= INT_MAX ? static_cast<int>(n) : -1;
}

// The descriptor that the steps of a name taken from the root name, as every shell and the system read
// those names; -1 when they name none.
int descriptor_named(const std::deque<std::string> &steps) {
  if (steps.size() == 2 && steps[0] == "dev") {
    if (steps[1] == "stdin") return 0;
    if (steps[1] == "stdout") return 1;
    if (steps[1] == "stderr") return 2;
  }
  if (steps.size() == 3 && steps[0] == "dev" && steps[1] == "fd") return descriptor_number(steps[2]);
  if (steps.size() == 4 && steps[0] == "proc" && steps[2] == "fd" &&
      (steps[1] == "self" || steps[1] == "thread-self" || steps[1] == std::to_string(::getpid())))
    return descriptor_number(steps[3]);
  return -1;
}

// The path of the step taken from the folder of that path; empty while the folder's is unknown.
std::string stepped(const std::string &folder, const std::string &step) {
  if (folder.empty() || step == ".") return folder;
  if (step == "..") {
    const std::size_t slash = folder.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
  }
  return (folder == "/" ? folder : folder + "/") + step;
}

}  // namespace

Destination::Destination(const std::string &name) { walk(name, false); }

Destination::~Destination() {
  if (file_ >= 0) ::close(file_);
  if (folder_ >= 0) ::close(folder_);
}

void Destination::walk(const std::string &name, bool nested) {
  if (name.empty()) return refuse(ENOENT);
  std::deque<std::string> steps;
  put_steps(name, steps);
  // A name's text and the walk's own descriptors: a descriptor the walk holds is none of the caller's.
  const auto take_descriptor = [this](int fd, int held_a, int held_b) {
    struct stat status;
    if (fd == held_a || fd == held_b || ::fcntl(fd, F_GETFD) < 0 || ::fstat(fd, &status) != 0)
      return refuse(EBADF);
    descriptor_ = fd;
    status_ = status;
    path_ = described(fd);
    named_ = names(path_, status_);
  };
  if (name[0] == '/' && !nested) {
    const int fd = descriptor_named(steps);
    if (fd >= 0) return take_descriptor(fd, -1, -1);
  }
  Held at(::open(name[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (at.get() < 0) return refuse(errno);
  // The path of the folder reached, for what is said; empty while unknown.
  std::string text = name[0] == '/' ? "/" : working_directory();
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
      if (::fstat(at.get(), &folder_status_) != 0) return refuse(errno);
      folder_ = at.release();
      leaf_ = step;
      path_ = stepped(text, step);
      named_ = !path_.empty();
      return;
    }
    struct stat status;
    if (::fstat(next.get(), &status) != 0) return refuse(errno);
    if (S_ISLNK(status.st_mode)) {
      if (names_last) through_link_ = true;
      struct stat folder;
      struct statfs system;
      if (::fstat(at.get(), &folder) != 0) return refuse(errno);
      if (planted_in(folder, status))
        return refuse(EACCES, "it leads through a link another user made in a shared folder");
      if (++links > kMostLinks) return refuse(ELOOP);
      std::string target;
      if (::fstatfs(at.get(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC) {
        // The system's own links (a process's folder, its files) lead where only it knows; what they
        // hold is only said.
        const bool told = link_text(at.get(), step, target) == 0;
        next.reset(::openat(at.get(), step.c_str(), O_PATH | O_CLOEXEC));
        if (next.get() < 0 || ::fstat(next.get(), &status) != 0) return refuse(errno);
        text = !told                                   ? std::string()
               : target[0] == '/'                      ? target
               : target.find(':') == std::string::npos ? stepped(text, target)
                                                       : std::string();
        if (last && !S_ISDIR(status.st_mode)) {
          // A file another process holds: its folder is the one its path leads to, when that path
          // still leads to it.
          if (!nested && !text.empty() && text[0] == '/') {
            Destination named(text, true);
            if (named.exists() && named.folder_ >= 0 && same_file(named.status_, status)) {
              std::swap(folder_, named.folder_);
              folder_status_ = named.folder_status_;
              leaf_ = named.leaf_;
            }
          }
          file_ = next.release();
          status_ = status;
          path_ = text;
          named_ = folder_ >= 0;
          return;
        }
        if (!last && !S_ISDIR(status.st_mode)) return refuse(ENOTDIR);
        at = std::move(next);
        continue;
      }
      if (const int error = link_text(at.get(), step, target)) return refuse(error);
      // A relative link is read from the folder that holds it.
      if (target[0] == '/') {
        put_steps(target, steps);
        const int fd = descriptor_named(steps);
        if (fd >= 0) return take_descriptor(fd, at.get(), next.get());
        at.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (at.get() < 0) return refuse(errno);
        text = "/";
      } else {
        put_steps(target, steps);
      }
      continue;
    }
    if (last) {
      file_ = next.release();
      status_ = status;
      path_ = stepped(text, step);
      named_ = !path_.empty();
      // A folder named by "." or ".." is no name in the folder reached.
      if (step != "." && step != "..") {
        if (::fstat(at.get(), &folder_status_) != 0) return refuse(errno);
        folder_ = at.release();
        leaf_ = step;
      }
      return;
    }
    if (!S_ISDIR(status.st_mode)) return refuse(ENOTDIR);
    at = std::move(next);
    text = stepped(text, step);
  }
  // The name, or the link that ended it, leads to the root.
  file_ = at.release();
  path_ = text;
  named_ = !path_.empty();
  if (::fstat(file_, &status_) != 0) refuse(errno);
}

void Destination::refuse(int error, const std::string &words) {
  error_ = error ? error : EIO;
  words_ = words;
  if (file_ >= 0) ::close(file_);
  if (folder_ >= 0) ::close(folder_);
  file_ = folder_ = descriptor_ = -1;
  leaf_.clear();
}

std::string Destination::reason() const {
  if (!error_) return "";
  return words_.empty() ? std::string(std::strerror(error_)) : words_;
}

bool Destination::planted() const {
  if (file_ < 0 || folder_ < 0) return false;
  if (!S_ISREG(status_.st_mode) && !S_ISFIFO(status_.st_mode)) return false;
  return planted_in(folder_status_, status_);
}

int Destination::open(int flags) const {
  if (descriptor_ >= 0) {
    // The descriptor as it was opened: it answers for what it was opened for.
    const int opened = ::fcntl(descriptor_, F_GETFL);
    const int wanted = flags & O_ACCMODE, has = opened & O_ACCMODE;
    if (opened < 0 || (wanted != O_WRONLY && has == O_WRONLY) || (wanted != O_RDONLY && has == O_RDONLY)) {
      errno = EBADF;
      return -1;
    }
    return ::fcntl(descriptor_, F_DUPFD_CLOEXEC, 0);
  }
  if (file_ < 0) {
    errno = error_ ? error_ : ENOENT;
    return -1;
  }
  if (S_ISDIR(status_.st_mode)) return ::openat(file_, ".", (flags & ~O_TRUNC) | O_CLOEXEC);
  // Reached only through what another process holds: the system's own link to it.
  if (folder_ < 0) return ::open(("/proc/self/fd/" + std::to_string(file_)).c_str(), flags | O_CLOEXEC);
  const int fd = ::openat(folder_, leaf_.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat opened;
  if (::fstat(fd, &opened) != 0 || !same_file(opened, status_)) {
    // Another file has taken the name since: the one reached is no longer there.
    ::close(fd);
    errno = ENOENT;
    return -1;
  }
  if ((flags & O_TRUNC) && S_ISREG(opened.st_mode) && ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int Destination::access(int mode) const {
  if (descriptor_ >= 0) {
    const int opened = ::fcntl(descriptor_, F_GETFL) & O_ACCMODE;
    if (((mode & R_OK) && opened == O_WRONLY) || ((mode & W_OK) && opened == O_RDONLY)) return EBADF;
    return 0;
  }
  if (file_ < 0) return error_ ? error_ : ENOENT;
  return ::faccessat(file_, "", mode, AT_EACCESS | AT_EMPTY_PATH) == 0 ? 0 : errno;
}

std::FILE *open_to_read(const std::string &name, std::string &reason) {
  return open_to_read(Destination(name), reason);
}

std::FILE *open_to_read(const Destination &d, std::string &reason) {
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
