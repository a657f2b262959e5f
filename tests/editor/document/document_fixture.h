// Helpers of the tests that work on networks, files and undo journals without a window: a private
// working folder (a journal lives in the working directory), a full disk, small network builders,
// status capture and the journal's records as its file lays them out. The canvas tests share them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

class Network;
class Node;

namespace document_test {

// A fresh private folder, made the working directory for the object's life; removed with its files.
class WorkFolder {
 public:
  WorkFolder();
  ~WorkFolder();
  WorkFolder(const WorkFolder &) = delete;
  WorkFolder &operator=(const WorkFolder &) = delete;
  const std::string &path() const { return path_; }
  std::string file(const std::string &name) const { return path_ + "/" + name; }
  // Names in the folder, hidden ones included, in byte order.
  std::vector<std::string> names() const;

 private:
  std::string previous_;
  std::string path_;
};

// A folder inside folder where no file can be made, whoever runs the test (root writes anywhere on
// a disk, so it gets /proc/self).
std::string unwritable_folder(const WorkFolder &folder);

// Writes that would make a file larger than bytes fail while the object lives, as on a full disk (the
// signal they would raise is ignored meanwhile).
class FullDisk {
 public:
  explicit FullDisk(std::uint64_t bytes);
  ~FullDisk();
  FullDisk(const FullDisk &) = delete;
  FullDisk &operator=(const FullDisk &) = delete;

 private:
  std::uint64_t saved_limit_ = 0;
  void (*old_handler_)(int) = nullptr;
};

// The messages that reach the status line while the object lives.
class StatusLog {
 public:
  StatusLog();
  ~StatusLog();
  const std::vector<std::string> &messages() const;
  std::string last() const;
  bool contains(const std::string &part) const;
};

using test_support::read_file;
using test_support::write_file;

// A node with a plain label in the network, laid out.
Node *add_node(Network &net, const std::string &label, std::uint32_t type, float x, float y);

// A small network: two proteins A and B linked by a reaction, a substrate S and a catalyst E on it,
// and a compartment around A.
void build_sample(Network &net);

// One record of an undo journal as the file lays it out: the 16-byte header, then the body.
struct JournalRecord {
  std::uint32_t kind = 0, length = 0;
  float view_x = 0, view_y = 0;
  std::string body;        // everything after the header
  std::size_t offset = 0;  // where the record starts in the file
};
// The little-endian u32 at the offset.
std::uint32_t u32_at(const std::string &bytes, std::size_t at);
// The whole records among the journal's bytes before end; *stop (when given) answers where reading
// stopped, which is end for a journal that is whole.
std::vector<JournalRecord> parse_journal(const std::string &bytes, std::size_t end,
                                         std::size_t *stop = nullptr);

}  // namespace document_test
