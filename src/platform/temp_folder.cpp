/*
 * Names the temporary folder, $TMPDIR or /tmp, ending in '/' for a file name to follow.
 */
#include "platform/temp_folder.h"

#include <cstdlib>

namespace platform {

std::string temp_folder() {
  const char *dir = std::getenv("TMPDIR");
  std::string folder = dir && *dir ? dir : "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

}  // namespace platform
