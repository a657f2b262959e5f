// For tests: the failures of a save that a test cannot bring about on the machine it runs on (a
// superuser meets no protection; not every machine lets a test mount a small file system, nor a
// folder fail its sync), the moments of a save that a test of two saves needs to hold, and how long a
// save may wait on another program.
#pragma once

#include <string>

namespace platform {

enum class SaveStep {
  create_temporary,  // the temporary file in the folder given
  write,             // the content, into the file given (what the name leads to)
  rewrite,           // the new bytes of a file with several links, written into the file given once
                     // their first block is in it
  locked_out,        // another program holds the lock of the file given; the save is to wait for it
  sync_folder,       // the folder given, after a name in it changed
  give_owner,        // the owner and group of the file given, to the file that replaces it
  give_attribute,    // one of its extended attributes, likewise
  give_mode,         // its mode, likewise
  unnamed_temporary, // an unnamed temporary file in the folder given, where the file system offers
                     // them; failing it makes the save use a named one, as where it offers none
  link_unnamed,      // the unnamed temporary given a name in the folder given; failing it makes the
                     // save copy it into a named one, as where the system links none
  hold_content,      // the content of a FIFO, a device or a descriptor, written into its temporary
                     // file in the temporary folder given
};

// Answers the error number with which the step is to fail, or 0 to carry it out.
using SaveFault = int (*)(SaveStep step, const std::string &path);
// Null takes the fault away. Set it while no save runs.
void set_save_fault(SaveFault fault);

// How long a save may wait on another program: the whole write into a FIFO or a device, however
// little its reader takes at a time, or the lock another save holds on a file with several links
// (10 seconds unless set).
void set_save_time_limit(int milliseconds);
int save_time_limit();

// Whether a save into a FIFO, a device or a pipe waits for its reader however long it takes, as the
// command line's tools do (a FIFO's reader too: it is opened waiting for one to come), instead of within
// the time limit, as an editor that must stay alive does (a FIFO nobody reads is refused).
void set_streams_wait(bool wait);

}  // namespace platform
