// Working files whose names carry the id of the process that made them ("_tmp_1234.ssa"). A running
// program holds a lock file of its own beside them, ".process_<id>.lock", for as long as it runs; a
// program it starts to take some of them over may hold the same lock. The files of an id whose lock
// nobody holds were left behind by a program that ended without removing them (killed, crashed): a
// process id alone would not tell, since ids are reused.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The names of one kind of working file: prefix, process id, suffix. The suffix may hold the
// wildcards of wildcard_match, for a file made under a name of its own (a temporary file).
struct ProcessFileName {
  std::string prefix;
  std::string suffix;
  std::string of(long pid) const { return prefix + std::to_string(pid) + suffix; }
};

// Takes this process's lock in the working folder and keeps it while the process runs; a lock held
// in another folder before is let go. True when it is held.
bool hold_process_lock();

// Lets the lock go, removing its file unless a program this one started still holds it.
void release_process_lock();

// The lock's descriptor, for a program started to take some of the files over (-1 when no lock is
// held).
int process_lock_descriptor();

// Removes the working folder's regular files of these names whose process holds no lock, and lock
// files that nobody holds. Files of a lock held (by this process too) stay.
void remove_abandoned_process_files(const std::vector<ProcessFileName> &names);

}  // namespace platform
