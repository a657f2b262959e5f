#include "platform/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio_ext.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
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
std::string temporary_prefix(const std::string &folder, const std::string &name, const char *suffix) {
  long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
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
    unsigned long seed = static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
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
int create_temporary(const std::string &folder, const std::string &prefix, std::string &path,
                     mode_t mode = 0600) {
  for (int tries = 0; tries < 100; ++tries) {
    path = folder + prefix + random_letters();
    const int fd = create_locked_descriptor(path, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  path.clear();
  errno = EEXIST;
  return -1;
}

// The temporary names of that prefix in the folder, in the system's order.
std::vector<std::string> temporary_names(const std::string &folder, const std::string &prefix) {
  std::vector<std::string> found;
  DIR *d = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return found;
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
void remove_left_behind(const std::string &folder, const std::string &prefix) {
  for (const std::string &name : temporary_names(folder, prefix)) remove_if_unlocked(folder + name);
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
// Answers the error number of the failure, or 0.
int sync_folder(const std::string &folder) {
  if (const int error = fault(SaveStep::sync_folder, folder)) return error;
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

// Writes into a FIFO or a device opened without waiting: when it takes nothing, waits for room, but
// not past the deadline. False with errno on failure (ETIMEDOUT: the deadline).
bool write_without_waiting(int fd, const char *data, std::size_t size, Clock::time_point deadline) {
  while (size) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd room{fd, POLLOUT, 0};
    const int ready = left > 0 ? ::poll(&room, 1, static_cast<int>(left)) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (ready == 0) {
      errno = ETIMEDOUT;
      return false;
    }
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
  const Destination d(target);
  destination_ = d.path();
  if (d.error()) {
    fail_with(d.error(), d.reason());
    return;
  }
  if (d.is_directory()) {
    fail(EISDIR);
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
  if (d.exists() && !d.is_regular()) {
    // A FIFO, a device, or the pipe behind a descriptor: a rename would put a plain file in its place.
    // Opened now, without waiting, so that a FIFO nobody reads is refused before anything is written.
    kind_ = Kind::stream;
    stream_ = d.open(O_WRONLY | O_NONBLOCK | O_NOCTTY);
    if (stream_ < 0) {
      const int error = errno;
      if (S_ISFIFO(d.status().st_mode) && error == ENXIO)
        fail_with(error, "no program reads from it");
      else
        fail(error);
      return;
    }
    fd_ = unnamed_temporary();
    if (fd_ < 0) {
      const int error = errno;
      // The folder at fault is the temporary one, not the one of the name.
      std::string folder = temp_folder();
      if (folder.size() > 1) folder.pop_back();
      fail_with(error, "the temporary folder '" + folder + "' cannot hold it (" + std::strerror(error) + ")");
      return;
    }
    open_content();
    return;
  }
  if (!d.named()) {
    // Reached through a descriptor, a file whose name was removed since: nothing to put in its place.
    fail(ENOENT);
    return;
  }
  kind_ = !d.exists() ? Kind::new_file : d.status().st_nlink > 1 ? Kind::linked : Kind::regular;
  const std::string folder = folder_of(destination_);
  const std::string prefix = temporary_prefix(folder, destination_.substr(folder.size()), kTemporary);
  remove_left_behind(folder, prefix);
  int error = fault(SaveStep::create_temporary, folder);
  if (!error) {
    // A new file is made as any program makes one: the umask or the folder's default access list
    // decides its protection. Another keeps its own, given back before the rename.
    fd_ = create_temporary(folder, prefix, temp_, kind_ == Kind::new_file ? 0666 : 0600);
    if (fd_ < 0) error = errno;
  }
  if (error) {
    temp_.clear();
    if (d.exists() && (error == EACCES || error == EPERM))
      fail_with(error, std::string("its folder does not allow the temporary file (") + std::strerror(error) + ")");
    else
      fail(error);
    return;
  }
  open_content();
}

SafeFile::~SafeFile() { abandon(); }

void SafeFile::open_content() {
  static const cookie_io_functions_t kFunctions = {nullptr, &ContentStream::write, nullptr, &ContentStream::close};
  file_ = fopencookie(this, "w", kFunctions);
  if (!file_) {
    fail(errno);
    return;
  }
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
}

void SafeFile::fail(int error) { fail_with(error, ""); }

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
  // its powers to another owner.
  bool listed = false;
  const ssize_t length = ::llistxattr(destination_.c_str(), nullptr, 0);
  if (length > 0) {
    std::vector<char> names(static_cast<std::size_t>(length));
    const ssize_t got = ::llistxattr(destination_.c_str(), names.data(), names.size());
    for (ssize_t at = 0; got > 0 && at < got;) {
      const char *name = names.data() + at;
      at += static_cast<ssize_t>(std::strlen(name)) + 1;
      if (std::strcmp(name, kAccessList) == 0) listed = true;
      if (!same_owner && std::strcmp(name, "security.capability") == 0) continue;
      const ssize_t size = ::lgetxattr(destination_.c_str(), name, nullptr, 0);
      if (size < 0) continue;
      std::vector<char> value(static_cast<std::size_t>(size) + 1);
      const ssize_t read = ::lgetxattr(destination_.c_str(), name, value.data(), value.size());
      if (read < 0) continue;
      int error = fault(SaveStep::give_attribute, destination_);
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
  if (::fsync(fd_) != 0) {
    fail(errno);
    return false;
  }
  if (kind_ == Kind::regular) give_back_metadata();
  // The descriptor stays open, holding the lock that keeps cleaners off, until the name is in place.
  if (::rename(temp_.c_str(), destination_.c_str()) != 0) {
    fail(errno);
    return false;
  }
  temp_.clear();
  // Until the folder is synced, a power cut could bring the old file back after a save said done.
  if (const int error = sync_folder(folder_of(destination_))) {
    fail(error);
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
        fail(error);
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
    fail(errno);
    return false;
  }
  int into = ::open(destination_.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  // The owner who agreed to replace a file without write permission: the permission for this write.
  bool lent = false;
  if (into < 0 && errno == EACCES && ::geteuid() == owner_ &&
      ::chmod(destination_.c_str(), static_cast<mode_t>(mode_ | S_IWUSR)) == 0) {
    lent = true;
    into = ::open(destination_.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  }
  if (into < 0) {
    const int error = errno;
    if (lent) ::chmod(destination_.c_str(), static_cast<mode_t>(mode_));
    fail(error);
    return false;
  }
  // Another save of the file waits until this one has written it whole, or fails: the file is always
  // one save's content.
  bool done = lock_for_rewrite(into);
  // The old bytes first go to a copy, named as the leftovers of a save that never finished until
  // the copy is complete, and then, once that name lasts, as the old bytes kept while the file itself
  // is rewritten. The copy is the file owner's, where this process may give it, and readable by
  // whom the file was.
  const std::string folder = folder_of(destination_), name = destination_.substr(folder.size());
  std::string copy_path;
  int copy = -1;
  if (done) {
    copy = create_temporary(folder, temporary_prefix(folder, name, kTemporary), copy_path);
    done = copy >= 0 && copy_over(into, copy) && ::fsync(copy) == 0;
    if (!done) fail(errno);
  }
  if (done) {
    // Where this process may not give it, the copy stays its own; a failure that leaves it names it.
    if (::fchown(copy, owner_, group_) != 0) ::fchown(copy, static_cast<uid_t>(-1), group_);
    ::fchmod(copy, static_cast<mode_t>(mode_ & 0777));
    const std::string kept =
        folder + temporary_prefix(folder, name, kKept) + copy_path.substr(copy_path.size() - kRandom);
    int error = ::rename(copy_path.c_str(), kept.c_str()) == 0 ? 0 : errno;
    if (!error) {
      copy_path = kept;
      error = sync_folder(folder);
    }
    done = !error;
    if (error) fail(error);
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
        fail(error);
      } else {
        fail_with(error, std::string(std::strerror(error)) + "; its old bytes are in '" +
                             copy_path.substr(folder.size()) + "'");
        ::close(copy);
        copy = -1;
        copy_path.clear();
      }
    }
  }
  if (copy >= 0) {
    ::unlink(copy_path.c_str());
    ::close(copy);
  }
  if (lent) ::fchmod(into, static_cast<mode_t>(mode_));
  if (::close(into) != 0 && done) {
    fail(errno);
    done = false;
  }
  return done;
}

bool SafeFile::write_into_stream() {
  const BrokenPipeHeld held;
  // One limit for the whole save, however little the reader takes at a time.
  const int limit = time_limit.load();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limit);
  std::vector<char> buffer(1 << 16);
  for (off_t offset = 0;;) {
    const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), offset);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 ||
        (n > 0 && !write_without_waiting(stream_, buffer.data(), static_cast<std::size_t>(n), deadline))) {
      if (errno == ETIMEDOUT)
        fail_with(errno, "the program reading it did not take it all within " + limit_words(limit));
      else
        fail(errno);
      return false;
    }
    if (n == 0) break;
    offset += n;
  }
  const int stream = stream_;
  stream_ = -1;
  if (::close(stream) != 0) {
    fail(errno);
    return false;
  }
  return true;
}

bool SafeFile::commit() {
  if (done_) return false;
  close_content();
  if (!failed_) {
    if (const int error = fault(SaveStep::write, destination_)) fail(error);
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
        write_into_stream();
        break;
    }
  }
  if (failed_) {
    abandon();
    return false;
  }
  // The content of a file written in place, or one left for no reason.
  if (!temp_.empty()) ::unlink(temp_.c_str());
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
  if (!temp_.empty()) ::unlink(temp_.c_str());
  if (fd_ >= 0) ::close(fd_);
  if (stream_ >= 0) ::close(stream_);
  fd_ = stream_ = -1;
  done_ = true;
  failed_ = true;
}

std::string kept_old_bytes(const std::string &path) {
  const Destination d(path);
  if (!d.is_regular() || !d.named()) return "";
  const std::string folder = folder_of(d.path());
  const std::string prefix = temporary_prefix(folder, d.path().substr(folder.size()), kKept);
  const std::vector<std::string> found = temporary_names(folder, prefix);
  return found.empty() ? "" : folder + found.front();
}

bool read_only_file(const std::string &path) {
  const Destination d(path);
  if (!d.is_regular()) return false;
  if (::geteuid() == 0) return (d.status().st_mode & 0222) == 0;
  return d.access(W_OK) == EACCES;
}

}  // namespace platform
