// Where a name leads: the one answer that every save, export, open and the dialogs' ".." take, asked
// of the system step by step, with the system's protections.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace platform {

// The file a name opens, as the system opens it. Each step of the name is opened from the folder the
// steps before it reached, symbolic links followed one at a time (at most 40), so that ".." after a
// link leads up from where the link leads, and the names of the process's own descriptors
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N) lead where only the system knows: to the pipe, terminal
// or file behind the descriptor. A link in a folder that everyone may write in and whose sticky bit
// keeps each name its owner's is followed only for the link's owner and the folder's, as the system
// does where it protects such links, whatever this system's setting.
class Destination {
 public:
  explicit Destination(const std::string &name);
  ~Destination();
  Destination(const Destination &) = delete;
  Destination &operator=(const Destination &) = delete;

  // Why the name leads nowhere (a missing folder on the way, a loop of links, a link another user made
  // in a shared folder), as an error number; 0 when it leads to a file, or to a name in a folder that
  // a new file could take.
  int error() const { return error_; }
  // The same in words: the system's, or plainer where the system's alone would mislead. Empty while
  // none.
  std::string reason() const;
  // A file is there.
  bool exists() const { return file_ >= 0; }
  // Its status, once it exists.
  const struct stat &status() const { return status_; }
  bool is_directory() const { return exists() && S_ISDIR(status_.st_mode); }
  bool is_regular() const { return exists() && S_ISREG(status_.st_mode); }
  // The file's path, without links; for a file to make, its folder's path and its name. A pipe or a
  // socket reached through a descriptor has no path: the system's description of it ("pipe:[1234]").
  const std::string &path() const { return path_; }
  // Whether path() names the file (or the file to make) in a folder.
  bool named() const { return named_; }
  // The name's own last step is a symbolic link.
  bool through_link() const { return through_link_; }
  // Opens the file reached, whatever has become of the name since (flags as for open; never creates);
  // -1 with errno on failure.
  int open(int flags) const;
  // Whether this process may use the file reached as mode asks (R_OK, W_OK, X_OK), by its effective
  // user: 0, or the error number of the refusal.
  int access(int mode) const;

 private:
  void walk(const std::string &name);
  void refuse(int error, const std::string &words = std::string());

  int error_ = 0;
  std::string words_;
  int file_ = -1;  // the file reached, opened as a path only
  struct stat status_ {};
  std::string path_;
  bool named_ = false;
  bool through_link_ = false;
};

// The file a name opens, opened for reading ("rb"), or null with the reason why it cannot be (a folder
// opens, but reads as nothing).
std::FILE *open_to_read(const std::string &name, std::string &reason);

}  // namespace platform
