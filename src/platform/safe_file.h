// Saving a file so that it is either the complete new content or left as it was, keeping what the name
// points to and what the file is: its links, owner, protection and attributes.
#pragma once

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace platform {

class Destination;

// Writes a file so that the target is either the complete new content or left untouched: the content
// goes to a temporary file, every write and the close are checked, and commit() puts it in place.
// Destroying an uncommitted SafeFile removes the temporary file.
//
// - The file written is the one the name opens (Destination): a symbolic link (or a chain of them)
//   stays, and the file it leads to takes the content; a link to a file not made yet makes it; a link
//   another user made in a shared folder is refused, and so is a FIFO or a regular file another user
//   made there. A folder is never replaced. Every step is taken in the folder the name led to, held
//   from the start: a name changed meanwhile cannot send the content elsewhere.
// - A new file is made as any program makes one: the umask or the folder's default access list
//   decides its protection.
// - A regular file is replaced by renaming a temporary file beside it over it, and the folder is then
//   synced. The temporary file has no name until it is complete, where the file system offers
//   unnamed files, so that a save killed midway leaves nothing behind. The new file gets the old one's
//   owner and group where this process may give them, its mode (without setuid and setgid when the
//   owner or group could not be kept), its access list or none, and its extended attributes where the
//   system allows; note() says what could not be given back. A temporary file that this user's save
//   left beside it and never finished is removed.
// - A regular file with more than one hard link keeps them: the new bytes are written into the file
//   itself under its exclusive lock (another save waits for it, within the time limit), the old bytes
//   kept in a copy beside it, the file owner's, until that write has completed.
// - A FIFO or a device is opened without waiting (a FIFO nobody reads is refused), or where streams
//   wait (set_streams_wait), a FIFO as the command line's tools open one, waiting for its reader; it
//   is written in place at commit(). The name of one of the process's own descriptors (/dev/stdout,
//   /dev/fd/N) is written into that descriptor as it was opened: at its offset, appending where it
//   appends, never by replacing the file behind it. Either waits for its reader within one time
//   limit for the whole write however little the reader takes at a time, or however long where
//   streams wait (set_streams_wait); a failed write there cannot be taken back. A broken pipe fails
//   the save without a signal.
class SafeFile {
 public:
  explicit SafeFile(const std::string &target);
  ~SafeFile();
  SafeFile(const SafeFile &) = delete;
  SafeFile &operator=(const SafeFile &) = delete;

  bool ok() const { return file_ != nullptr && !failed_; }
  // The content's stream. Every failed write through it is recorded with the system's reason.
  std::FILE *file() const { return file_; }
  // The content's descriptor, for writers that need one (gzip takes a duplicate); -1 once closed.
  int descriptor() const { return fd_; }
  // The named temporary file beside the target; empty while the content is held in an unnamed one.
  const std::string &temp_path() const { return temp_path_; }
  const std::string &target() const { return target_; }
  // The error number of the first step that failed (0 while none has).
  int error() const { return error_; }
  // Why the save failed, in words: the system's reason, said more plainly where it alone would
  // mislead (a FIFO without a reader, a folder that takes no temporary file). Empty while none.
  std::string reason() const;
  // What a save that succeeded could not give back to the file it replaced (its owner, mode, access
  // list or an attribute), with the system's reasons; empty when everything was.
  const std::string &note() const { return note_; }

  bool write(const void *data, std::size_t size);
  bool write(const std::string &text) { return write(text.data(), text.size()); }
  bool printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
  // A writer that writes through descriptor() tells a failure it met with its error number. The
  // content of a FIFO, a device or a descriptor waits in the temporary folder: its failure names that
  // folder.
  void fail(int error);

  // Flushes, syncs and closes, then puts the content in place. False (and the target untouched,
  // except for a FIFO or a device) when any write, the close or the replacement failed.
  bool commit();
  void abandon();

 private:
  struct ContentStream;
  friend struct ContentStream;
  // What the target is: nothing yet, a regular file, one with several hard links, a FIFO or a device,
  // or one of the process's descriptors.
  enum class Kind { new_file, regular, linked, stream, descriptor };

  void open_descriptor(int descriptor);
  void open_stream_content();
  int make_temporary(const std::string &prefix, std::string &name, unsigned mode);
  int give_name(int &fd, const std::string &prefix, const std::string &final_prefix, std::string &name,
                unsigned mode);
  void open_content();
  bool close_content();
  bool replace();
  bool write_into_linked();
  bool write_into_stream();
  void give_back_metadata();
  bool lock_for_rewrite(int into);
  void add_note(const std::string &what, int error);
  void fail_with(int error, const std::string &words);
  // A step failed with the system's reason alone.
  void stop(int error);

  std::string target_;
  std::string destination_;             // the path of the file the name leads to, without links, as said
  std::unique_ptr<Destination> place_;  // where the name led: its folder held
  int folder_ = -1;                     // that folder (place_ holds it)
  std::string folder_path_;             // its path, as said
  std::string temp_;                    // the temporary file's name in the folder, once it has one
  std::string temp_path_;
  std::FILE *file_ = nullptr;
  int fd_ = -1;      // the content: the temporary file
  int stream_ = -1;  // a FIFO or a device opened for writing, or a copy of the descriptor named
  Kind kind_ = Kind::new_file;
  // The target's status when the save began.
  unsigned owner_ = 0, group_ = 0, mode_ = 0;
  long long size_ = 0;
  std::timespec times_[2] = {};  // of its last access and change
  bool failed_ = false;
  bool done_ = false;
  int error_ = 0;
  std::string words_;  // a plainer reason than the system's, when there is one
  std::string note_;
};

// Why the last SafeFile of this thread failed, in its words (SafeFile::reason); empty when the last
// one made has not failed. For callers of writers that take a name and answer only whether they
// saved.
std::string last_save_failure();
// What the last SafeFile of this thread that succeeded could not give back (SafeFile::note); empty
// when it gave back everything.
std::string last_save_note();
// Forgets both, before work that may fail before any SafeFile is made.
void forget_save_failure();

// The copy of old bytes that a rewrite in place of the file a walk reached left beside it, when one
// did not finish (killed, or unable to put the old bytes back): its path, or empty when there is none.
// Only a copy of this user's or of the file owner's (to whom a save gives it) is taken, the newest of
// them; one that another user put there is not, whatever its name.
std::string kept_old_bytes(const Destination &place);
// The same for the file path leads to.
std::string kept_old_bytes(const std::string &path);

// The file path leads to exists and its protection does not let this process write it: for the
// superuser, whom no mode stops, a file without any write permission. A save asks before replacing it.
bool read_only_file(const std::string &path);

}  // namespace platform
