/*
 * Answers the dialogs' questions about folders straight from the system: getcwd with a buffer
 * grown until the path fits, stat for what a path names, and readdir for the entries of a folder.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

std::string working_directory() {
  // The working directory may be longer than any fixed guess.
  std::vector<char> buffer(4096);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return buffer.data();
    // Only ERANGE means the buffer was short; doubling from 4096 stops once past 16 MiB, so a path
    // that never fits, or any other failure, gives empty.
    if (errno != ERANGE || buffer.size() > (1u << 24)) return "";
    buffer.resize(buffer.size() * 2);
  }
}

EntryKind entry_kind(const std::string &path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return EntryKind::missing;
  if (S_ISDIR(st.st_mode)) return EntryKind::directory;
  if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return EntryKind::executable;
  return EntryKind::file;
}

bool for_each_entry(const std::string &folder, const std::function<void(const char *name)> &visit,
                    std::string *error) {
  DIR *d = ::opendir(folder.c_str());
  if (!d) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  // readdir returns null both at the end and on failure, so errno is cleared before each call to
  // tell the two apart.
  errno = 0;
  while (dirent *e = ::readdir(d)) {
    visit(e->d_name);
    errno = 0;
  }
  const int failure = errno;
  ::closedir(d);
  if (failure) {
    if (error) *error = std::strerror(failure);
    return false;
  }
  return true;
}

}  // namespace platform
