// Files that a running program holds: an advisory lock taken when the file is made and kept while it
// stays open tells them from the files that programs which ended without closing (killed, crashed)
// left behind.
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// Creates path only if it does not exist yet (exclusive creation, mode 0600, closed on exec), opened
// for reading and writing, and locks it for as long as it stays open. Null when the path exists or
// the file cannot be made (errno tells which: EEXIST for the first). On a file system without locks
// the file is made unlocked.
std::FILE *create_locked(const std::string &path);
// The same, answering the descriptor (-1 on failure), made with the mode given (which the umask and
// the folder's default access list then shape).
int create_locked_descriptor(const std::string &path, unsigned mode = 0600);
// The same for a name in a folder held open (AT_FDCWD: the working one).
int create_locked_descriptor_at(int folder, const std::string &name, unsigned mode = 0600);

// Deletes the regular file at path when no process holds its lock and this process's user owns it;
// true when it deleted it. A file held, another user's, not regular, a symbolic link, or on a file
// system without locks stays.
bool remove_if_unlocked(const std::string &path);
// The same for a name in a folder held open (AT_FDCWD: the working one).
bool remove_if_unlocked_at(int folder, const std::string &name);

// Deletes a locked file of ours (when the path still names it), then closes it: the name is never free
// while the lock is held, so the deletion cannot reach a file another program made later under it.
void remove_and_close(std::FILE *file, const std::string &path);

}  // namespace platform
