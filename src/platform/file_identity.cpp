/*
 * Builds a FileIdentity from stat data, either for the file a path leads to (through Destination)
 * or for an open stream (through fstat). When neither yields data, exists stays false.
 */
#include "platform/file_identity.h"

#include <sys/stat.h>

#include "platform/destination.h"

namespace platform {

namespace {

FileIdentity identity_of(const struct stat &s) {
  FileIdentity id;
  id.exists = true;
  id.device = static_cast<std::uint64_t>(s.st_dev);
  id.inode = static_cast<std::uint64_t>(s.st_ino);
  id.size = static_cast<std::int64_t>(s.st_size);
  // Seconds and nanoseconds join into one count: 2 s and 500 ns give 2000000500.
  id.modified_ns = static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
  return id;
}

}  // namespace

FileIdentity file_identity(const std::string &path) {
  const Destination d(path);
  return d.exists() ? identity_of(d.status()) : FileIdentity();
}

FileIdentity file_identity(std::FILE *file) {
  struct stat s;
  if (!file || fstat(fileno(file), &s) != 0) return FileIdentity();
  return identity_of(s);
}

}  // namespace platform
