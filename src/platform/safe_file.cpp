#include "platform/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/destination.h"
#include "platform/file_lock.h"
#include "platform/platform.h"
#include "platform/save_seam.h"
#include "platform/temp_folder.h"

namespace platform {

namespace {

std::atomic<SaveFault> save_fault{nullptr};
std::atomic<int> time_limit{10000};

int fault(SaveStep step, const std::string &path) {
  const SaveFault f = save_fault.load();
  return f ? f(step, path) : 0;
}

std::atomic<bool> streams_wait{false};

thread_local std::string last_failure, last_note;

// The access list of a file, as an extended attribute.
constexpr char kAccessList[] = "system.posix_acl_access";

// A temporary name beside a file: "." + the file's name + a suffix + kRandom characters.
constexpr char kTemporary[] = ".tmp";  // the content being written: removed when found left behind
constexpr char kKept[] = ".old";       // the old bytes of a file written in place, while that goes on
constexpr std::size_t kSuffix = sizeof kTemporary - 1;
constexpr std::size_t kRandom = 6;

// The temporary names' common beginning, the file's name cut where the whole name would pass the
// longest name the folder takes.
std::string temporary_prefix(int folder, const std::string &name, const char *suffix) {
  long limit = ::fpathconf(folder, _PC_NAME_MAX);
  if (limit <= 0) limit = 255;
  const std::size_t room = static_cast<std::size_t>(limit) > 1 + kSuffix + kRandom + 1
                               ? static_cast<std::size_t>(limit) - 1 - kSuffix - kRandom
                               : 1;
  return "." + name.substr(0, room) + suffix;
}

std::string random_letters() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[kRandom];
  if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // Unlikely; the exclusive creation still keeps two saves apart, a new try follows a clash.
    static std::atomic<unsigned long> counter{0};
    unsigned long seed =
        static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (counter++ * 2654435761ul) ^ static_cast<unsigned long>(::getpid());
    for (unsigned char &b : bytes) {
      b = static_cast<unsigned char>(seed);
      seed = seed * 6364136223846793005ul + 1442695040888963407ul;
      b ^= static_cast<unsigned char>(seed >> 33);
    }
  }
  std::string letters;
  for (unsigned char b : bytes) letters += kLetters[b % (sizeof kLetters - 1)];
  return letters;
}

// A new temporary file of that prefix in the folder, made with that mode (which the umask and the
// folder's default access list then shape), locked while it is open (a locked one is never taken for
// one left behind); -1 with errno on failure.
int create_temporary(int folder, const std::string &prefix, std::string &name, mode_t mode = 0600) {
  for (int tries = 0; tries < 100; ++tries) {
    name = prefix + random_letters();
    const int fd = create_locked_descriptor_at(folder, name, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  name.clear();
  errno = EEXIST;
  return -1;
}

// A file system that offers no unnamed files says so in one of these.
bool offers_no_unnamed_files(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// A new unnamed file in the folder, made with that mode as a named one would be, and locked: once it
// has a name, it is never taken for one left behind while it stays open. -1 with errno on failure.
int create_unnamed(int folder, const std::string &folder_path, mode_t mode) {
  if (const int error = fault(SaveStep::unnamed_temporary, folder_path)) {
    errno = error;
    return -1;
  }
  const int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
  return fd;
}

// What linked_into answers where the system gives unnamed files no name (an older system, without
// /proc, for a user without the power to).
constexpr int kCannotLink = -1;

// Gives a complete unnamed file a new name of that prefix in the folder: 0, kCannotLink, or the error
// number of the failure (a full disk, a quota).
int linked_into(int fd, int folder, const std::string &folder_path, const std::string &prefix,
                std::string &name) {
  if (const int error = fault(SaveStep::link_unnamed, folder_path))
    return error == ENOENT ? kCannotLink : error;
  const std::string own = "/proc/self/fd/" + std::to_string(fd);
  for (int tries = 0; tries < 100; ++tries) {
    name = prefix + random_letters();
    if (::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) continue;
    if (errno != ENOENT && errno != EPERM) return errno;
    // Where the system keeps that to the powerful, its own link to the file does it.
    if (::linkat(AT_FDCWD, own.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno == EEXIST) continue;
    name.clear();
    return errno == ENOENT || errno == EPERM ? kCannotLink : errno;
  }
  name.clear();
  return EEXIST;
}

// The temporary names of that prefix in the folder, in the system's order.
std::vector<std::string> temporary_names(int folder, const std::string &prefix) {
  std::vector<std::string> found;
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR *d = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) ::close(fd);
    return found;
  }
  while (dirent *e = ::readdir(d)) {
    const std::size_t n = std::strlen(e->d_name);
    if (n == prefix.size() + kRandom && prefix.compare(0, prefix.size(), e->d_name, prefix.size()) == 0)
      found.emplace_back(e->d_name);
  }
  ::closedir(d);
  return found;
}

// The temporary files of saves into this name that never finished: nobody holds their lock, and this
// user made them (remove_if_unlocked keeps another user's).
void remove_left_behind(int folder, const std::string &prefix) {
  for (const std::string &name : temporary_names(folder, prefix)) remove_if_unlocked_at(folder, name);
}

// An unnamed file for content that goes elsewhere once complete; -1 with errno on failure.
int unnamed_temporary() {
  const std::string folder = temp_folder();
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
  // A file system without unnamed files: a named one, its name removed at once.
  std::string name = folder + "viridane_save_XXXXXX";
  fd = ::mkostemp(&name[0], O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

// The attributes of the file a walk reached, read with the least right that reads them: through the
// file opened for reading, else for writing (an open that neither truncates nor changes it), else
// through the system's own link to the file held, where /proc is there; never by its name, which may
// lead elsewhere by now.
class HeldAttributes {
 public:
  explicit HeldAttributes(const Destination &place) {
    for (const int access : {O_RDONLY, O_WRONLY}) {
      fd_ = place.open(access | O_NONBLOCK | O_NOCTTY);
      if (fd_ >= 0) return;
      if (!error_) error_ = errno;
    }
    if (place.held() < 0) return;
    const std::string link = "/proc/self/fd/" + std::to_string(place.held());
    if (::listxattr(link.c_str(), nullptr, 0) >= 0 || errno == ENOTSUP) link_ = link;
  }
  ~HeldAttributes() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldAttributes(const HeldAttributes &) = delete;
  HeldAttributes &operator=(const HeldAttributes &) = delete;
  // Why they cannot be read: the refusal of the first open.
  int error() const { return error_ ? error_ : EBADF; }
  // The names, as flistxattr lists them; -1 where they cannot be read.
  ssize_t list(char *names, std::size_t size) const {
    if (fd_ >= 0) return ::flistxattr(fd_, names, size);
    if (!link_.empty()) return ::listxattr(link_.c_str(), names, size);
    errno = error();
    return -1;
  }
  // One attribute's value, whatever its size; its length, or -1 with errno.
  ssize_t get(const char *name, std::vector<char> &value) const {
    for (int tries = 0; tries < 3; ++tries) {
      const ssize_t size = read(name, nullptr, 0);
      if (size < 0) return -1;
      value.resize(static_cast<std::size_t>(size) + 1);
      const ssize_t got = read(name, value.data(), value.size());
      // Grown since it was measured: measured again.
      if (got >= 0 || errno != ERANGE) return got;
    }
    errno = ERANGE;
    return -1;
  }

 private:
  ssize_t read(const char *name, void *value, std::size_t size) const {
    if (fd_ >= 0) return ::fgetxattr(fd_, name, value, size);
    if (!link_.empty()) return ::getxattr(link_.c_str(), name, value, size);
    errno = error();
    return -1;
  }

  int fd_ = -1;
  int error_ = 0;
  std::string link_;
};

// Why the temporary folder failed a save whose content waits there.
std::string temporary_folder_words(int error) {
  std::string folder = temp_folder();
  if (folder.size() > 1) folder.pop_back();
  return "the temporary folder '" + folder + "' cannot hold it (" + std::strerror(error) + ")";
}

// Writes all of it at the offset; false with errno on failure.
bool write_at(int fd, const char *data, std::size_t size, off_t offset) {
  while (size) {
    const ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// Copies the whole of from, from its start, over the start of to; false with errno on failure. With a
// seam path, the seam may fail the copy at a rewrite once the first block is in place.
bool copy_over(int from, int to, const std::string *seam_path = nullptr) {
  std::vector<char> buffer(1 << 16);
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(from, buffer.data(), buffer.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return true;
    if (!write_at(to, buffer.data(), static_cast<std::size_t>(n), offset)) return false;
    if (seam_path && offset == 0) {
      if (const int error = fault(SaveStep::rewrite, *seam_path)) {
        errno = error;
        return false;
      }
    }
    offset += n;
  }
}

// Makes the names in a folder last: a rename or a new name there survives a power cut once done.
// Answers the error number of the failure, or 0. The path is for the seam.
int sync_folder(int folder, const std::string &path) {
  if (const int error = fault(SaveStep::sync_folder, path)) return error;
  const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  // A file system that cannot sync a folder keeps its names by its own means.
  return error == EINVAL ? 0 : error;
}

using Clock = std::chrono::steady_clock;

// The limit's seconds, for the words that say it was reached.
std::string limit_words(int milliseconds) {
  const int seconds = (milliseconds + 999) / 1000;
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// Waits until the stream takes more, but not past the deadline (none: however long). False with
// errno on failure (ETIMEDOUT: the deadline).
bool wait_for_room(int fd, const Clock::time_point *deadline) {
  for (;;) {
    int timeout = -1;
    if (deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) {
        errno = ETIMEDOUT;
        return false;
      }
      timeout = static_cast<int>(left);
    }
    pollfd room{fd, POLLOUT, 0};
    const int ready = ::poll(&room, 1, timeout);
    // Ready, or at an end (a reader gone): the next write says which.
    if (ready > 0) return true;
    if (ready == 0) {
      errno = ETIMEDOUT;
      return false;
    }
    if (errno != EINTR) return false;
  }
}

// How a stream takes what is written: a FIFO or a device this save opened without waiting; or a
// descriptor as the process had it, whose description others share and may have left waiting, which
// is never changed: a pipe or a terminal, a socket, or a file that never waits on a reader.
enum class Stream { own, shared, socket, file };

Stream stream_of(const struct stat &status) {
  if (S_ISSOCK(status.st_mode)) return Stream::socket;
  if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode)) return Stream::shared;
  return Stream::file;
}

// Writes all of it into the stream: when it takes nothing, waits for room, but not past the deadline
// (none: however long). Into a shared description that may wait, a write is never larger than the room
// the system says there is, while a deadline holds. False with errno on failure (ETIMEDOUT: the
// deadline).
bool write_stream(int fd, Stream kind, const char *data, std::size_t size,
                  const Clock::time_point *deadline) {
  const bool bounded = deadline && kind == Stream::shared;
  while (size) {
    if (bounded && !wait_for_room(fd, deadline)) return false;
    const std::size_t chunk = bounded && size > PIPE_BUF ? PIPE_BUF : size;
    const ssize_t n = kind == Stream::socket
                          ? ::send(fd, data, chunk, MSG_NOSIGNAL | (deadline ? MSG_DONTWAIT : 0))
                          : ::write(fd, data, chunk);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    if (!wait_for_room(fd, deadline)) return false;
  }
  return true;
}

// SIGPIPE held back on this thread while it writes into a pipe: a reader that left fails the write
// with EPIPE, whatever the program does with the signal; the signal the write raised is taken away.
class BrokenPipeHeld {
 public:
  BrokenPipeHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &kept_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~BrokenPipeHeld() {
    if (!was_pending_) {
      const timespec now{0, 0};
      const int error = errno;
      while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
      }
      errno = error;
    }
    pthread_sigmask(SIG_SETMASK, &kept_, nullptr);
  }
  BrokenPipeHeld(const BrokenPipeHeld &) = delete;
  BrokenPipeHeld &operator=(const BrokenPipeHeld &) = delete;

 private:
  sigset_t pipe_, kept_;
  bool was_pending_ = false;
};

}  // namespace

void set_save_fault(SaveFault f) { save_fault.store(f); }

void set_save_time_limit(int milliseconds) { time_limit.store(milliseconds > 0 ? milliseconds : 1); }
void set_streams_wait(bool wait) { streams_wait.store(wait); }

int save_time_limit() { return time_limit.load(); }

std::string last_save_failure() { return last_failure; }

std::string last_save_note() { return last_note; }

void forget_save_failure() {
  last_failure.clear();
  last_note.clear();
}

// The content's stream: every write goes to the temporary file and a failure is recorded with its
// reason, whoever wrote through the stream.
struct SafeFile::ContentStream {
  static ssize_t write(void *cookie, const char *data, std::size_t size) {
    auto *self = static_cast<SafeFile *>(cookie);
    if (self->failed_ || self->fd_ < 0) {
      errno = self->error_ ? self->error_ : EIO;
      return 0;
    }
    if (self->kind_ == Kind::stream || self->kind_ == Kind::descriptor) {
      if (const int error = fault(SaveStep::hold_content, temp_folder())) {
        self->fail(error);
        errno = error;
        return 0;
      }
    }
    for (std::size_t left = size; left;) {
      const ssize_t n = ::write(self->fd_, data, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        self->fail(error);
        errno = error;
        return 0;
      }
      data += n;
      left -= static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(size);
  }
  // The descriptor stays: commit() and abandon() close it.
  static int close(void *) { return 0; }
};

SafeFile::SafeFile(const std::string &target) : target_(target) {
  last_failure.clear();
  last_note.clear();
  place_ = std::make_unique<Destination>(target);
  const Destination &d = *place_;
  destination_ = d.path();
  if (d.error()) {
    fail_with(d.error(), d.reason());
    return;
  }
  if (d.descriptor() >= 0) {
    open_descriptor(d.descriptor());
    return;
  }
  if (d.is_directory()) {
    stop(EISDIR);
    return;
  }
  if (d.exists()) {
    const struct stat &status = d.status();
    owner_ = status.st_uid;
    group_ = status.st_gid;
    mode_ = status.st_mode & 07777;
    size_ = static_cast<long long>(status.st_size);
    times_[0] = status.st_atim;
    times_[1] = status.st_mtim;
  }
  if (d.planted()) {
    // Its owner could read what another user writes there, or change it afterwards.
    fail_with(EACCES, std::string("it is a ") + (S_ISFIFO(d.status().st_mode) ? "FIFO" : "file") +
                          " another user made in a shared folder");
    return;
  }
  if (d.exists() && !d.is_regular()) {
    // A FIFO or a device: a rename would put a plain file in its place. Opened now: where streams wait
    // for their readers, a FIFO as the command line's tools open one, waiting for a reader to come;
    // elsewhere without waiting, so that a FIFO nobody reads is refused before anything is written.
    kind_ = Kind::stream;
    const bool wait = streams_wait.load() && S_ISFIFO(d.status().st_mode);
    stream_ = d.open(O_WRONLY | O_NOCTTY | (wait ? 0 : O_NONBLOCK));
    if (stream_ < 0) {
      const int error = errno;
      if (S_ISFIFO(d.status().st_mode) && error == ENXIO)
        fail_with(error, "no program reads from it");
      else
        stop(error);
      return;
    }
    open_stream_content();
    return;
  }
  if (d.folder() < 0) {
    // Reached only through another process's descriptor, a file whose name was removed since:
    // nothing to put in its place.
    stop(ENOENT);
    return;
  }
  kind_ = !d.exists() ? Kind::new_file : d.status().st_nlink > 1 ? Kind::linked : Kind::regular;
  folder_ = d.folder();
  folder_path_ = folder_of(destination_);
  const std::string prefix = temporary_prefix(folder_, d.leaf(), kTemporary);
  remove_left_behind(folder_, prefix);
  int error = fault(SaveStep::create_temporary, folder_path_);
  if (!error) {
    // A new file is made as any program makes one: the umask or the folder's default access list
    // decides its protection. Another keeps its own, given back before it takes the file's place.
    fd_ = make_temporary(prefix, temp_, kind_ == Kind::new_file ? 0666 : 0600);
    if (fd_ < 0) error = errno;
  }
  if (error) {
    temp_.clear();
    if (d.exists() && (error == EACCES || error == EPERM))
      fail_with(error,
                std::string("its folder does not allow the temporary file (") + std::strerror(error) + ")");
    else
      stop(error);
    return;
  }
  if (!temp_.empty()) temp_path_ = folder_path_ + temp_;
  open_content();
}

SafeFile::~SafeFile() { abandon(); }

void SafeFile::open_descriptor(int descriptor) {
  // The descriptor as the process had it: its offset, its appending, whoever opened it. Only a copy
  // is closed at the end.
  kind_ = Kind::descriptor;
  const int opened = ::fcntl(descriptor, F_GETFL);
  if (opened < 0 || (opened & O_ACCMODE) == O_RDONLY) {
    stop(EBADF);
    return;
  }
  stream_ = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (stream_ < 0) {
    stop(errno);
    return;
  }
  open_stream_content();
}

void SafeFile::open_stream_content() {
  fd_ = unnamed_temporary();
  if (fd_ < 0) {
    const int error = errno;
    // The folder at fault is the temporary one, not the one of the name.
    fail_with(error, temporary_folder_words(error));
    return;
  }
  open_content();
}

int SafeFile::make_temporary(const std::string &prefix, std::string &name, unsigned mode) {
  name.clear();
  const int fd = create_unnamed(folder_, folder_path_, static_cast<mode_t>(mode));
  if (fd >= 0 || !offers_no_unnamed_files(errno)) return fd;
  return create_temporary(folder_, prefix, name, static_cast<mode_t>(mode));
}

int SafeFile::give_name(int &fd, const std::string &prefix, const std::string &final_prefix,
                        std::string &name, unsigned mode) {
  if (name.empty()) {
    const int linked = linked_into(fd, folder_, folder_path_, final_prefix, name);
    if (linked != kCannotLink) return linked;
    // Copied whole into a named temporary file, made as the unnamed one was, which takes the final
    // name once complete.
    const int copy = create_temporary(folder_, prefix, name, static_cast<mode_t>(mode));
    if (copy < 0) return errno;
    if (!copy_over(fd, copy) || ::fsync(copy) != 0) {
      const int error = errno;
      ::unlinkat(folder_, name.c_str(), 0);
      ::close(copy);
      name.clear();
      return error;
    }
    ::close(fd);
    fd = copy;
  }
  if (final_prefix == prefix) return 0;
  const std::string final_name = final_prefix + name.substr(name.size() - kRandom);
  if (::renameat(folder_, name.c_str(), folder_, final_name.c_str()) != 0) return errno;
  name = final_name;
  return 0;
}

void SafeFile::open_content() {
  static const cookie_io_functions_t kFunctions = {nullptr, &ContentStream::write, nullptr,
                                                   &ContentStream::close};
  file_ = fopencookie(this, "w", kFunctions);
  if (!file_) {
    stop(errno);
    return;
  }
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
}

void SafeFile::fail(int error) {
  // The content of a FIFO, a device or a descriptor waits in the temporary folder, not beside a file:
  // a full disk there is not the disk of the name.
  if (kind_ == Kind::stream || kind_ == Kind::descriptor)
    fail_with(error, temporary_folder_words(error));
  else
    stop(error);
}

void SafeFile::stop(int error) { fail_with(error, ""); }

void SafeFile::fail_with(int error, const std::string &words) {
  if (!error_) {
    error_ = error ? error : EIO;
    words_ = words;
    last_failure = reason();
  }
  failed_ = true;
}

std::string SafeFile::reason() const {
  if (!error_) return "";
  return words_.empty() ? std::string(std::strerror(error_)) : words_;
}

bool SafeFile::write(const void *data, std::size_t size) {
  if (!ok()) return false;
  if (size && std::fwrite(data, 1, size, file_) != size) fail(errno);
  return !failed_;
}

bool SafeFile::printf(const char *format, ...) {
  if (!ok()) return false;
  va_list ap;
  va_start(ap, format);
  int n = std::vfprintf(file_, format, ap);
  va_end(ap);
  if (n < 0) fail(errno);
  return !failed_;
}

bool SafeFile::close_content() {
  if (file_) {
    // A failed write through the stream is recorded already; a stream error without one is an
    // unknown failure all the same.
    if (std::fclose(file_) != 0 || failed_) fail(errno);
    file_ = nullptr;
  }
  return !failed_;
}

void SafeFile::give_back_metadata() {
  note_.clear();
  last_note.clear();
  struct stat made;
  if (::fstat(fd_, &made) != 0) {
    add_note("its owner, mode and attributes", errno);
    return;
  }
  // Owner and group as they were, where this process may give them (a superuser may; a member of the
  // file's group may give the group alone).
  const auto give_owner = [this](uid_t owner, gid_t group) {
    const int error = fault(SaveStep::give_owner, destination_);
    return error ? error : ::fchown(fd_, owner, group) == 0 ? 0 : errno;
  };
  if (made.st_uid != owner_ || made.st_gid != group_) {
    if (const int error = give_owner(owner_, group_)) {
      if (made.st_gid != group_ && give_owner(static_cast<uid_t>(-1), group_) == 0) made.st_gid = group_;
      add_note(made.st_uid != owner_ && made.st_gid != group_ ? "its owner and group"
               : made.st_uid != owner_                        ? "its owner"
                                                              : "its group",
               error);
    } else {
      made.st_uid = owner_;
      made.st_gid = group_;
    }
  }
  const bool same_owner = made.st_uid == owner_, same_group = made.st_gid == group_;
  // The extended attributes (an access list among them), except a file capability that would give
  // its powers to another owner; read from the file the walk reached, whatever its name leads to now.
  bool listed = false;
  const HeldAttributes old(*place_);
  const ssize_t length = old.list(nullptr, 0);
  // A file system without attributes has none to give back.
  if (length < 0 && errno != ENOTSUP) add_note("its attributes", errno);
  if (length > 0) {
    std::vector<char> names(static_cast<std::size_t>(length));
    const ssize_t got = old.list(names.data(), names.size());
    for (ssize_t at = 0; got > 0 && at < got;) {
      const char *name = names.data() + at;
      at += static_cast<ssize_t>(std::strlen(name)) + 1;
      if (std::strcmp(name, kAccessList) == 0) listed = true;
      if (!same_owner && std::strcmp(name, "security.capability") == 0) continue;
      std::vector<char> value;
      ssize_t read = old.get(name, value);
      // One removed meanwhile is not the file's any more.
      if (read < 0 && errno == ENODATA) continue;
      int error = read < 0 ? errno : fault(SaveStep::give_attribute, destination_);
      if (!error && ::fsetxattr(fd_, name, value.data(), static_cast<std::size_t>(read), 0) != 0)
        error = errno;
      if (error) add_note(std::string("its attribute '") + name + "'", error);
    }
  }
  // The temporary file took the folder's default access list; a file that had none keeps having none.
  if (!listed && ::fremovexattr(fd_, kAccessList) != 0 && errno != ENODATA && errno != ENOTSUP)
    add_note("its access list", errno);
  // setuid and setgid never go to an owner or group the file did not have.
  mode_t mode = mode_;
  if (!same_owner) mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
  if (!same_group) mode &= ~static_cast<mode_t>(S_ISGID);
  int error = fault(SaveStep::give_mode, destination_);
  if (!error && ::fchmod(fd_, mode) != 0) error = errno;
  if (error) add_note("its mode", error);
}

void SafeFile::add_note(const std::string &what, int error) {
  if (!note_.empty()) note_ += "; ";
  note_ += what + " could not be given back (" + std::strerror(error) + ")";
  last_note = note_;
}

bool SafeFile::replace() {
  // What the file was goes to the content while it has no name: a save killed once it has one leaves
  // beside the file what the file would have been, never the saver's own.
  if (kind_ == Kind::regular) give_back_metadata();
  if (::fsync(fd_) != 0) {
    stop(errno);
    return false;
  }
  // The complete content takes a name beside the file, then the file's place.
  const std::string prefix = temporary_prefix(folder_, place_->leaf(), kTemporary);
  const int content = fd_;
  if (const int error = give_name(fd_, prefix, prefix, temp_, kind_ == Kind::new_file ? 0666 : 0600)) {
    stop(error);
    return false;
  }
  temp_path_ = folder_path_ + temp_;
  // Where the system gives unnamed files no name, the named copy made of it takes it in turn.
  if (kind_ == Kind::regular && fd_ != content) give_back_metadata();
  // The descriptor stays open, holding the lock that keeps cleaners off, until the name is in place.
  if (::renameat(folder_, temp_.c_str(), folder_, place_->leaf().c_str()) != 0) {
    stop(errno);
    return false;
  }
  temp_.clear();
  temp_path_.clear();
  // Until the folder is synced, a power cut could bring the old file back after a save said done.
  if (const int error = sync_folder(folder_, folder_path_)) {
    stop(error);
    return false;
  }
  return true;
}

bool SafeFile::lock_for_rewrite(int into) {
  const int limit = time_limit.load();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limit);
  for (bool told = false; ::flock(into, LOCK_EX | LOCK_NB) != 0;) {
    if (errno == EINTR) continue;
    // A file system without locks: nothing to wait for.
    if (errno != EWOULDBLOCK) return true;
    if (!told) {
      told = true;
      if (const int error = fault(SaveStep::locked_out, destination_)) {
        stop(error);
        return false;
      }
    }
    if (Clock::now() >= deadline) {
      fail_with(ETIMEDOUT, "another program kept it locked for " + limit_words(limit));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool SafeFile::write_into_linked() {
  struct stat content;
  if (::fstat(fd_, &content) != 0) {
    stop(errno);
    return false;
  }
  int into = place_->open(O_RDWR | O_NOCTTY);
  // The owner who agreed to replace a file without write permission: the permission for this write.
  bool lent = false;
  if (into < 0 && errno == EACCES && ::geteuid() == owner_) {
    // Through the file itself where it may be read, else through its name, never through a link.
    const int reader = place_->open(O_RDONLY | O_NONBLOCK | O_NOCTTY);
    const auto give_mode = [&](mode_t mode) {
      return reader >= 0 ? ::fchmod(reader, mode)
                         : ::fchmodat(folder_, place_->leaf().c_str(), mode, AT_SYMLINK_NOFOLLOW);
    };
    if (give_mode(static_cast<mode_t>(mode_ | S_IWUSR)) == 0) {
      lent = true;
      into = place_->open(O_RDWR | O_NOCTTY);
      if (into < 0) {
        const int error = errno;
        give_mode(static_cast<mode_t>(mode_));
        lent = false;
        errno = error;
      }
    } else {
      errno = EACCES;
    }
    const int error = errno;
    if (reader >= 0) ::close(reader);
    errno = error;
  }
  if (into < 0) {
    stop(errno);
    return false;
  }
  // Another save of the file waits until this one has written it whole, or fails: the file is always
  // one save's content.
  bool done = lock_for_rewrite(into);
  // The old bytes first go to a copy that has no name, or the name of the leftovers of a save that
  // never finished, until the copy is complete; then, once that name lasts, it is named as the old
  // bytes kept while the file itself is rewritten. The copy is the file owner's, where this process
  // may give it, and readable by whom the file was.
  const std::string name = place_->leaf();
  std::string copy_name;
  int copy = -1;
  if (done) {
    copy = make_temporary(temporary_prefix(folder_, name, kTemporary), copy_name, 0600);
    done = copy >= 0 && copy_over(into, copy) && ::fsync(copy) == 0;
    if (!done) stop(errno);
  }
  if (done) {
    int error = give_name(copy, temporary_prefix(folder_, name, kTemporary),
                          temporary_prefix(folder_, name, kKept), copy_name, 0600);
    if (!error) {
      // Where this process may not give it, the copy stays its own; a failure that leaves it names it.
      if (::fchown(copy, owner_, group_) != 0) ::fchown(copy, static_cast<uid_t>(-1), group_);
      ::fchmod(copy, static_cast<mode_t>(mode_ & 0777));
      error = sync_folder(folder_, folder_path_);
    }
    done = !error;
    if (error) stop(error);
  }
  if (done) {
    done =
        copy_over(fd_, into, &destination_) && ::ftruncate(into, content.st_size) == 0 && ::fsync(into) == 0;
    if (!done) {
      const int error = errno;
      // The old bytes back in place (they fitted there before, in blocks the file still holds), and
      // their time, so that the file is the one last read: no later save asks whether it changed.
      // Only the owner may set a time; for another the next save asks.
      if (copy_over(copy, into) && ::ftruncate(into, static_cast<off_t>(size_)) == 0 && ::fsync(into) == 0) {
        ::futimens(into, times_);
        stop(error);
      } else {
        fail_with(error, std::string(std::strerror(error)) + "; its old bytes are in '" + copy_name + "'");
        ::close(copy);
        copy = -1;
        copy_name.clear();
      }
    }
  }
  if (copy >= 0) {
    if (!copy_name.empty()) ::unlinkat(folder_, copy_name.c_str(), 0);
    ::close(copy);
  }
  if (lent) ::fchmod(into, static_cast<mode_t>(mode_));
  if (::close(into) != 0 && done) {
    stop(errno);
    done = false;
  }
  return done;
}

bool SafeFile::write_into_stream() {
  const BrokenPipeHeld held;
  // One limit for the whole save, however little the reader takes at a time; none where streams
  // wait for their readers.
  const int limit = time_limit.load();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limit);
  const Clock::time_point *until = streams_wait.load() ? nullptr : &deadline;
  Stream kind = Stream::own;
  if (kind_ == Kind::descriptor) {
    struct stat status;
    if (::fstat(stream_, &status) != 0) {
      stop(errno);
      return false;
    }
    kind = stream_of(status);
  }
  std::vector<char> buffer(1 << 16);
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (n > 0 && !write_stream(stream_, kind, buffer.data(), static_cast<std::size_t>(n), until))) {
      if (errno == ETIMEDOUT && until)
        fail_with(errno, "the program reading it did not take it all within " + limit_words(limit));
      else
        stop(errno);
      return false;
    }
    if (n == 0) break;
    offset += n;
  }
  // A file behind a descriptor holds what was written once the system says it does.
  if (kind == Stream::file && ::fsync(stream_) != 0 && errno != EINVAL) {
    stop(errno);
    return false;
  }
  const int stream = stream_;
  stream_ = -1;
  if (::close(stream) != 0) {
    stop(errno);
    return false;
  }
  return true;
}

bool SafeFile::commit() {
  if (done_) return false;
  close_content();
  if (!failed_) {
    if (const int error = fault(SaveStep::write, destination_)) stop(error);
  }
  if (!failed_) {
    switch (kind_) {
      case Kind::new_file:
      case Kind::regular:
        replace();
        break;
      case Kind::linked:
        write_into_linked();
        break;
      case Kind::stream:
      case Kind::descriptor:
        write_into_stream();
        break;
    }
  }
  if (failed_) {
    abandon();
    return false;
  }
  // The content of a file written in place, or one left for no reason.
  if (!temp_.empty()) ::unlinkat(folder_, temp_.c_str(), 0);
  ::close(fd_);
  fd_ = -1;
  done_ = true;
  return true;
}

void SafeFile::abandon() {
  if (done_) return;
  if (file_) {
    // What the stream still holds is not written anywhere.
    __fpurge(file_);
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty() && folder_ >= 0) ::unlinkat(folder_, temp_.c_str(), 0);
  temp_.clear();
  temp_path_.clear();
  if (fd_ >= 0) ::close(fd_);
  if (stream_ >= 0) ::close(stream_);
  fd_ = stream_ = -1;
  done_ = true;
  failed_ = true;
}

std::string kept_old_bytes(const Destination &place) {
  if (!place.is_regular() || place.folder() < 0 || place.descriptor() >= 0) return "";
  const std::string prefix = temporary_prefix(place.folder(), place.leaf(), kKept);
  std::string newest;
  timespec newest_time{};
  for (const std::string &name : temporary_names(place.folder(), prefix)) {
    struct stat copy;
    if (::fstatat(place.folder(), name.c_str(), &copy, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(copy.st_mode))
      continue;
    // A save leaves its copy as its own, or gives it to the file's owner; anyone else's is no copy.
    if (copy.st_uid != ::geteuid() && copy.st_uid != place.status().st_uid) continue;
    const timespec made = copy.st_mtim;
    if (newest.empty() || made.tv_sec > newest_time.tv_sec ||
        (made.tv_sec == newest_time.tv_sec && made.tv_nsec > newest_time.tv_nsec)) {
      newest = name;
      newest_time = made;
    }
  }
  return newest.empty() ? "" : folder_of(place.path()) + newest;
}

std::string kept_old_bytes(const std::string &path) { return kept_old_bytes(Destination(path)); }

bool read_only_file(const std::string &path) {
  const Destination d(path);
  // A descriptor is written as it was opened: its file is never replaced.
  if (!d.is_regular() || d.descriptor() >= 0) return false;
  if (::geteuid() == 0) return (d.status().st_mode & 0222) == 0;
  return d.access(W_OK) == EACCES;
}

}  // namespace platform
