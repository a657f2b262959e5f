// Operating-system services used by the rest of the program. Everything that would differ between
// platforms lives behind these functions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// The user's profile folder: $USERPROFILE when set and non-empty, else $HOME; empty when neither is set.
std::string profile_folder();

// Absolute path of the running executable (empty when it cannot be found).
std::string executable_path();

// Starts the program argv[0] (looked up on PATH when it has no '/') with the given argument vector,
// without a shell, and waits for it. The child inherits standard input, output and error, and no other
// descriptor. Answers its exit code, 128 + signal when a signal ended it, or -1
// when it could not be started.
int spawn_and_wait(const std::vector<std::string> &argv);

// Starts a program as spawn_and_wait does, without waiting for it: answers its process id, or -1 when
// it could not be started (errno then says why). A descriptor handed_on (not -1) is also the child's,
// as its descriptor 3. A SIGCHLD left ignored by whoever started this program is given back its
// default first, so that the child's end can be seen.
long spawn_process(const std::vector<std::string> &argv, int handed_on = -1);
// Makes a write to a pipe or a FIFO whose reader has gone fail with EPIPE instead of ending the
// process. Programs started afterwards get the usual behaviour back.
void ignore_broken_pipes();

// Whether the child has ended, without waiting; once it has, its code (as spawn_and_wait answers it)
// goes to code. A child never asked about again is left to the system when this process ends.
bool process_ended(long pid, int &code);

// Number of processors available to this process (at least 1).
unsigned processor_count();

// True when name matches the wildcard pattern ('*' any run, '?' any one character).
bool wildcard_match(const char *pattern, const char *name);

// Names (not paths) of the entries of folder matching pattern, in byte order; "." and ".." excluded.
std::vector<std::string> list_folder(const std::string &folder, const std::string &pattern);

struct FileStatus {
  bool exists = false;
  bool is_directory = false;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // seconds since the epoch
};
FileStatus file_status(const std::string &path);

// Deletes a file; true when it is gone afterwards (also when it did not exist).
bool remove_file(const std::string &path);

// Creates a new file readable only by the user under a unique name beginning with prefix (a path) and
// opens it for writing and reading, closed on exec. Answers null on failure; path receives the name.
std::FILE *private_temp_file(const std::string &prefix, std::string &path);

// Creates a private folder (mode 0700) under a unique name beginning with prefix; answers its path or
// an empty string.
std::string private_temp_folder(const std::string &prefix);

// Creates path only if it does not exist yet (exclusive creation, closed on exec); null when it exists
// or fails.
std::FILE *create_exclusive(const std::string &path);

// Current process id.
long process_id();

// Wall-clock time in microseconds since the epoch.
std::int64_t wall_clock_microseconds();

// A second descriptor of an open file (closed on exec), for a library that takes a descriptor and
// closes it itself; -1 on failure. close_descriptor closes one that was not handed on.
int duplicate_descriptor(std::FILE *file);
int duplicate_descriptor(int descriptor);
void close_descriptor(int descriptor);

// Folder part of a path including the trailing '/' ("" when the path has none).
std::string folder_of(const std::string &path);

}  // namespace platform

// Saving: every file the program writes goes through it.
#include "platform/safe_file.h"
