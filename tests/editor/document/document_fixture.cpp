/*
 * Helpers for document tests: a temporary working folder, a file-size limit that makes writes fail
 * like a full disk, a capture of status messages, builders for a sample network, and a reader that
 * splits journal bytes into records. WorkFolder, FullDisk and StatusLog each change process-wide
 * state in their constructor and put it back in their destructor, so their lifetime bounds the
 * change.
 */
#include "document_fixture.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>

#include "document/network.h"
#include "document/network_fixtures.h"
#include "document/node.h"
#include "document/status.h"
#include "platform/platform.h"

namespace document_test {

WorkFolder::WorkFolder() {
  char buffer[4096];
  // If getcwd fails previous_ stays empty and the destructor does not change folder back.
  if (getcwd(buffer, sizeof buffer)) previous_ = buffer;
  path_ = platform::private_temp_folder("/tmp/viridane-canvas-");
  if (path_.empty() || chdir(path_.c_str()) != 0) throw std::runtime_error("no work folder");
}

WorkFolder::~WorkFolder() {
  if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::perror("chdir");
  // Only names that list_folder returns for "*" are removed; std::remove deletes the folder only
  // once it is empty.
  for (const std::string &name : names()) platform::remove_file(path_ + "/" + name);
  std::remove(path_.c_str());
}

std::vector<std::string> WorkFolder::names() const { return platform::list_folder(path_, "*"); }

std::string unwritable_folder(const WorkFolder &folder) {
  // Root ignores permission bits, so a 0555 folder would still be writable for it.
  if (geteuid() == 0) return "/proc/self";
  const std::string locked = folder.file("locked");
  EXPECT_EQ(mkdir(locked.c_str(), 0555), 0) << locked;
  return locked;
}

FullDisk::FullDisk(std::uint64_t bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  saved_limit_ = limit.rlim_cur;
  // Ignoring SIGXFSZ makes a write past the limit fail instead of ending the process.
  old_handler_ = signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered; the hard limit is left as it was.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  setrlimit(RLIMIT_FSIZE, &limit);
}

FullDisk::~FullDisk() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(saved_limit_);
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, old_handler_);
}

namespace {
std::vector<std::string> &log_messages() {
  static std::vector<std::string> messages;
  return messages;
}
void log_sink(const char *text) {
  // Null messages are dropped.
  if (text) log_messages().push_back(text);
}
}  // namespace

StatusLog::StatusLog() {
  log_messages().clear();
  set_status_sink(log_sink);
}
StatusLog::~StatusLog() { set_status_sink(nullptr); }
const std::vector<std::string> &StatusLog::messages() const { return log_messages(); }
std::string StatusLog::last() const { return log_messages().empty() ? std::string() : log_messages().back(); }
bool StatusLog::contains(const std::string &part) const {
  for (const std::string &m : log_messages())
    if (m.find(part) != std::string::npos) return true;
  return false;
}

Node *add_node(Network &net, const std::string &label, std::uint32_t type, float x, float y) {
  Node *node = network_test::add_plain_node(net, label.c_str(), type, x, y);
  net.set_layout_dirty();
  node->draw(0, 0, false);
  return node;
}

void build_sample(Network &net) {
  Node *a = add_node(net, "A", kNodeProtein | kNodeBorder, 60, 60);
  Node *b = add_node(net, "B", kNodeProtein | kNodeBorder, 260, 60);
  Node *s = add_node(net, "S", kNodeMolecule | kNodeBorder, 160, 150);
  Node *e = add_node(net, "E", kNodeProtein | kNodeBorder, 160, 20);
  Arque *reaction = a->add_arc(b, kArcReaction);
  s->add_arc(reaction, kArcSubstrate);
  e->add_arc(reaction, kArcCatalysis);
  net.add_compartment(8, 10, 10, 110, 110);
  for (Node *node : net.nodes()) net.assign_compartment(node);
  net.set_layout_dirty();
  net.draw(0, 0, false);
}

std::uint32_t u32_at(const std::string &bytes, std::size_t at) {
  std::uint32_t v = 0;
  // Little-endian: bytes 01 00 00 00 give 1. The four bytes from at are not range-checked.
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return v;
}

std::vector<JournalRecord> parse_journal(const std::string &bytes, std::size_t end, std::size_t *stop) {
  std::vector<JournalRecord> records;
  std::size_t at = 0;
  // A record is started only when its 16-byte head fits before both end and the data's size.
  while (at + 16 <= end && at + 16 <= bytes.size()) {
    JournalRecord r;
    r.offset = at;
    r.kind = u32_at(bytes, at);
    r.length = u32_at(bytes, at + 4);
    const std::uint32_t vx = u32_at(bytes, at + 8), vy = u32_at(bytes, at + 12);
    std::memcpy(&r.view_x, &vx, 4);
    std::memcpy(&r.view_y, &vy, 4);
    std::size_t size = 16 + static_cast<std::size_t>(r.length);
    // A snapshot carries its network text after its own 8-byte head.
    if (r.kind == 0) {
      if (at + 24 > bytes.size()) break;
      // A snapshot adds 8 bytes plus the count at offset 20: length 4 and count 10 give 16 + 4 + 8
      // + 10 = 38 bytes.
      size += 8 + static_cast<std::size_t>(u32_at(bytes, at + 20));
    }
    // A record running past the data stops parsing; *stop then gives its offset.
    if (at + size > bytes.size()) break;
    r.body = bytes.substr(at + 16, size - 16);
    records.push_back(std::move(r));
    at += size;
  }
  if (stop) *stop = at;
  return records;
}

}  // namespace document_test
