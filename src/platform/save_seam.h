// For tests: the failures of a save that a test cannot bring about on the machine it runs on (a
// superuser meets no protection; not every machine lets a test mount a small file system), and how
// long a save may wait on another program.
#pragma once

#include <string>

namespace platform {

enum class SaveStep {
  create_temporary,  // the temporary file in the folder given
  write,             // the content, into the file given (what the name leads to)
};

// Answers the error number with which the step is to fail, or 0 to carry it out.
using SaveFault = int (*)(SaveStep step, const std::string &path);
// Null takes the fault away. Set it while no save runs.
void set_save_fault(SaveFault fault);

// How long the whole write into a FIFO or a device may take, however little its reader takes at a
// time (10 seconds unless set).
void set_save_time_limit(int milliseconds);
int save_time_limit();

}  // namespace platform
