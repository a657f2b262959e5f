// The folder for temporary files.
#pragma once

#include <string>

namespace platform {

// $TMPDIR when set and not empty, else /tmp; always ends with '/'.
std::string temp_folder();

}  // namespace platform
