// What tells one file on disk from another, and one state of a file from the next: the device and
// inode of the file a path leads to (Destination), the size and the modification time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

struct FileIdentity {
  bool exists = false;
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;  // modification time, nanoseconds since the epoch

  // The same file, whatever path leads to it and whatever it holds now.
  bool same_file(const FileIdentity &other) const {
    return exists && other.exists && device == other.device && inode == other.inode;
  }
  // The same file, not written since.
  bool operator==(const FileIdentity &other) const {
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           modified_ns == other.modified_ns;
  }
  bool operator!=(const FileIdentity &other) const { return !(*this == other); }
};

// Of the file the path leads to; exists is false when there is none.
FileIdentity file_identity(const std::string &path);
// Of an open file.
FileIdentity file_identity(std::FILE *file);

}  // namespace platform
