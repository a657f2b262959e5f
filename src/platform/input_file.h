// A file the program reads and may remove once it is done with it (the viewer's "-d").
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace platform {

class Destination;

// The file a name opens for reading, held from the start with the folder it was found in. It may be
// removed afterwards only when it is the file the user named: a regular file under that very name in
// its folder, not reached through a link that the name itself is, and not a file this process had
// open already as one of its descriptors, standard input among them. So no name of a descriptor or
// of standard input is ever removed, whatever its spelling: /dev/stdin, /dev/fd/N, /proc/self/fd/N, a
// link to one of them, or the file's own name given as well as its content on standard input. The
// removal takes the name away only while it still names the file that was read, checked and removed as
// one step: the name is moved to a private one in the same folder, and only there checked and removed.
class InputFile {
 public:
  // Walks the name and opens the file for reading (a FIFO waits for its writer, as any reader's open
  // does).
  explicit InputFile(const std::string &name);
  ~InputFile();
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;

  // The file opened for reading, now the caller's to close; -1 when it could not be opened (then
  // error() says why), or when it was taken already.
  int take();
  int error() const { return error_; }
  // Whether remove() may take its name away.
  bool removable() const { return removable_; }
  // Removes the file's name when it may and the name still leads to the file read; true when it did.
  bool remove();
  // Why the file was not or may not be removed, in words; empty when it was, or when the name is a
  // descriptor's or standard input's and so names no file of its own.
  const std::string &why_kept() const { return why_kept_; }

 private:
  std::unique_ptr<Destination> place_;
  int fd_ = -1;
  int error_ = 0;
  bool removable_ = false;
  std::string why_kept_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
};

// For tests: the moments of a removal, where a test changes the folder as another program could
// meanwhile, or makes the step's own call fail.
enum class RemoveStep {
  take_away,  // the name is about to move to the private name given
  check,      // the private name given is about to be checked
  remove,     // checked: the private name given is about to be removed
  give_back,  // the private name given is about to take the name back
};
// Answers the error number with which the step's call is to fail, or 0 to make it.
using RemoveSeam = int (*)(RemoveStep step, const std::string &private_name);
// Null takes the seam away. Set it while no removal runs.
void set_remove_seam(RemoveSeam seam);

}  // namespace platform
