// Where a name leads: the one answer that every save, export, open and the dialogs' ".." take, asked
// of the system step by step, with the system's protections.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>

namespace platform {

// The file a name opens, as the system opens it. Each step of the name is opened from the folder the
// steps before it reached, symbolic links followed one at a time (at most 40), so that ".." after a
// link leads up from where the link leads. The folder reached is held open for as long as this lives,
// so that what is done there afterwards (open, make, rename) is done in that folder, whatever another
// program does to the names on the way meanwhile. A relative name starts from the working folder's
// own descriptor, whatever the length of its path, and nothing of the walk needs /proc.
//
// The names of the process's own descriptors (/dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N), given or reached through links, name those descriptors as they were opened: the
// pipe, terminal, socket or file behind them, at their offset. A link in a folder that everyone may
// write in and whose sticky bit keeps each name its owner's is followed only for the link's owner and
// the folder's, as the system does where it protects such links, whatever this system's setting.
class Destination {
 public:
  explicit Destination(const std::string &name);
  ~Destination();
  Destination(const Destination &) = delete;
  Destination &operator=(const Destination &) = delete;

  // Why the name leads nowhere (a missing folder on the way, a loop of links, a link another user made
  // in a shared folder, a descriptor not open), as an error number; 0 when it leads to a file, or to a
  // name in a folder that a new file could take.
  int error() const { return error_; }
  // The same in words: the system's, or plainer where the system's alone would mislead. Empty while
  // none.
  std::string reason() const;
  // A link another user made in a shared folder stopped the walk: reason() says so in its own words.
  bool refused_link() const { return !words_.empty(); }
  // A file is there.
  bool exists() const { return file_ >= 0 || descriptor_ >= 0; }
  // Its status, once it exists.
  const struct stat &status() const { return status_; }
  bool is_directory() const { return exists() && S_ISDIR(status_.st_mode); }
  bool is_regular() const { return exists() && S_ISREG(status_.st_mode); }
  // The file's path, without links; for a file to make, its folder's path and its name. A pipe or a
  // socket reached through a descriptor has no path: the system's description of it ("pipe:[1234]")
  // where the system gives one. Said to the user, never used to reach the file again.
  const std::string &path() const { return path_; }
  // Whether path() names the file (or the file to make) in a folder.
  bool named() const { return named_; }
  // The name's own last step is a symbolic link.
  bool through_link() const { return through_link_; }
  // Opens the file reached, never another that has taken its name since (flags as for open; never
  // creates; a truncation waits until the file is known to be the one reached); -1 with errno on
  // failure. A descriptor's name gives a copy of that descriptor, sharing its offset.
  int open(int flags) const;
  // Whether this process may use the file reached as mode asks (R_OK, W_OK, X_OK), by its effective
  // user: 0, or the error number of the refusal.
  int access(int mode) const;

  // The file reached, held as a path only (O_PATH): -1 for a descriptor's name or where nothing is.
  int held() const { return file_; }
  // The process's own descriptor that the name names, open when the walk found it; -1 for any other
  // name.
  int descriptor() const { return descriptor_; }
  // The folder reached, held (as a path only): the one that holds the file, or would hold the file to
  // make, under leaf(). -1 where the name leads to no name in a folder (a folder itself, the root, a
  // descriptor, a pipe another process holds).
  int folder() const { return folder_; }
  const std::string &leaf() const { return leaf_; }
  const struct stat &folder_status() const { return folder_status_; }
  // The file is a FIFO or a regular file in a folder that everyone may write in and whose sticky bit
  // keeps each name its owner's, and it is neither this user's nor the folder owner's: as the system
  // does where it protects such files, a save does not write it, whatever this system's setting.
  bool planted() const;

 private:
  // Nested: the walk of the path another process's file has, which names no descriptor of ours.
  Destination(const std::string &name, bool nested) { walk(name, nested); }
  void walk(const std::string &name, bool nested);
  void refuse(int error, const std::string &words = std::string());

  int error_ = 0;
  std::string words_;
  int file_ = -1;    // the file reached, opened as a path only
  int folder_ = -1;  // the folder that holds it under leaf_, likewise
  int descriptor_ = -1;
  std::string leaf_;
  struct stat status_ {};
  struct stat folder_status_ {};
  std::string path_;
  bool named_ = false;
  bool through_link_ = false;
};

// The file a name opens, opened for reading ("rb"), or null with the reason why it cannot be (a folder
// opens, but reads as nothing).
std::FILE *open_to_read(const std::string &name, std::string &reason);
// The same for the file a walk reached.
std::FILE *open_to_read(const Destination &place, std::string &reason);

}  // namespace platform
