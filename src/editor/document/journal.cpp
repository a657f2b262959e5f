/*
 * Keeps undo history as a file of little-endian records written at a current point, which may lie
 * before the end after undos. Each append writes header and payload in one seek, write and flush,
 * then moves position and end together past the record. Any failure goes through fail, which cuts
 * the end back to the current point. Reads check a record's claimed size against the end before
 * handing it out, so callers can walk from one record's end to the next. Saved positions map file
 * names to offsets, and changed_between walks the records between two of them looking for anything
 * but a selection.
 */
#include "editor/document/journal.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_lock.h"
#include "platform/platform.h"

namespace {

constexpr std::uint32_t kHeaderSize = 16;
// Two 4-byte words that sit between a snapshot's header and its text.
constexpr std::uint32_t kSnapshotFields = 8;  // previous snapshot and selection block size
// Journal names tried before giving up: the folder is full of them or not writable.
constexpr int kMaxJournals = 100000;

const char kJournalPrefix[] = ".kill_stack_";
const char kJournalSuffix[] = ".dat";

// Whether name is a journal's: the prefix, a number, the suffix.
bool journal_name(const std::string &name) {
  // sizeof counts the terminating NUL, hence the minus one. The size test rejects a name with no
  // digits at all: ".kill_stack_.dat" is 12 + 4 characters and fails it.
  const std::size_t prefix = sizeof kJournalPrefix - 1, suffix = sizeof kJournalSuffix - 1;
  if (name.size() <= prefix + suffix || name.compare(0, prefix, kJournalPrefix) != 0 ||
      name.compare(name.size() - suffix, suffix, kJournalSuffix) != 0)
    return false;
  for (std::size_t i = prefix; i < name.size() - suffix; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// The float's bits are copied unchanged, so reading them back with get_f32 gives the same value.
void put_f32(std::string &out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  Journal::put_u32(out, bits);
}

// Assembles the word low byte first, whatever the host byte order.
std::uint32_t get_u32(const unsigned char *p) {
  return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16) |
         (static_cast<std::uint32_t>(p[3]) << 24);
}

float get_f32(const unsigned char *p) {
  const std::uint32_t bits = get_u32(p);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

std::string header(std::uint32_t kind, std::uint32_t length, float view_x, float view_y) {
  std::string out;
  Journal::put_u32(out, kind);
  Journal::put_u32(out, length);
  put_f32(out, view_x);
  put_f32(out, view_y);
  return out;
}

}  // namespace

void Journal::put_u32(std::string &out, std::uint32_t value) {
  // Low byte first: 0x01020304 appends 04 03 02 01.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t Journal::u32_at(const std::string &bytes, std::size_t at) {
  return get_u32(reinterpret_cast<const unsigned char *>(bytes.data() + at));
}

Journal::~Journal() { close(); }

bool Journal::open() {
  if (file_) return true;
  for (int n = 0; n < kMaxJournals; ++n) {
    const std::string name = kJournalPrefix + std::to_string(n) + kJournalSuffix;
    // Cleared so that a stale EEXIST cannot move the search on to the next name.
    errno = 0;
    if (std::FILE *file = platform::create_locked(name)) {
      file_ = file;
      path_ = name;
      return true;
    }
    // Only a name that already exists moves on to the next number; any other error ends the
    // search.
    if (errno != EEXIST) break;
  }
  return false;
}

void Journal::close() {
  if (!file_) return;
  platform::remove_and_close(file_, path_);
  file_ = nullptr;
}

void Journal::remove_abandoned() {
  for (const std::string &name :
       platform::list_folder(".", std::string(kJournalPrefix) + "*" + kJournalSuffix))
    if (journal_name(name)) platform::remove_if_unlocked(name);
}

bool Journal::fail() {
  if (file_) std::clearerr(file_);
  // A record written in part may have overwritten those beyond it.
  end_ = position_;
  forget_saved_positions_after(position_);
  return false;
}

void Journal::forget_saved_positions_after(std::uint32_t position) {
  // erase returns the following iterator. A position equal to the limit stays.
  for (auto at = saved_positions_.begin(); at != saved_positions_.end();)
    at = at->second > position ? saved_positions_.erase(at) : std::next(at);
}

bool Journal::write_at(std::uint32_t at, const std::string &bytes) {
  // The flush makes a failed write show here rather than on a later call.
  return std::fseek(file_, static_cast<long>(at), SEEK_SET) == 0 &&
         std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size() && std::fflush(file_) == 0;
}

bool Journal::append(std::uint32_t kind, float view_x, float view_y, const std::string &payload) {
  if (!open()) return fail();
  // Summed in 64 bits so it cannot wrap. The end must stay below kNoSnapshot so that no offset is
  // mistaken for "no snapshot": 0xFFFFFFF0 + 16 reaches 0x100000000 and fails.
  const std::uint64_t end = std::uint64_t{position_} + kHeaderSize + payload.size();
  if (end >= kNoSnapshot) return fail();
  if (!write_at(position_,
                header(kind, static_cast<std::uint32_t>(payload.size()), view_x, view_y) + payload))
    return fail();
  forget_saved_positions_after(position_);
  // Setting end_ to the new record's end drops whatever lay beyond it, so nothing is left to redo.
  position_ = end_ = static_cast<std::uint32_t>(end);
  return true;
}

bool Journal::append_snapshot(float view_x, float view_y, const std::string &text,
                              const std::vector<std::uint32_t> &selection) {
  if (!open()) return fail();
  // The count word plus one word per id: three ids give 16 bytes.
  const std::uint32_t block = 4 + 4 * static_cast<std::uint32_t>(selection.size());
  const std::uint64_t end = std::uint64_t{position_} + kHeaderSize + kSnapshotFields + text.size() + block;
  if (end >= kNoSnapshot) return fail();
  std::string record = header(kSnapshotKind, static_cast<std::uint32_t>(text.size()), view_x, view_y);
  // The previous snapshot's offset chains snapshots backwards for undo.
  Journal::put_u32(record, last_snapshot_);
  Journal::put_u32(record, block);
  record += text;
  Journal::put_u32(record, static_cast<std::uint32_t>(selection.size()));
  for (std::uint32_t id : selection) Journal::put_u32(record, id);
  if (!write_at(position_, record)) return fail();
  forget_saved_positions_after(position_);
  last_snapshot_ = position_;
  position_ = end_ = static_cast<std::uint32_t>(end);
  return true;
}

bool Journal::read(std::uint32_t at, Record &h) {
  unsigned char bytes[kHeaderSize + kSnapshotFields];
  // At least a whole header must lie before end_.
  if (!file_ || at >= end_ || end_ - at < kHeaderSize) return false;
  if (std::fseek(file_, static_cast<long>(at), SEEK_SET) != 0 ||
      std::fread(bytes, 1, kHeaderSize, file_) != kHeaderSize)
    return false;
  h.kind = get_u32(bytes);
  h.length = get_u32(bytes + 4);
  h.view_x = get_f32(bytes + 8);
  h.view_y = get_f32(bytes + 12);
  h.start = at;
  // In 64 bits, so a damaged length cannot wrap past the end_ check.
  std::uint64_t end = std::uint64_t{at} + kHeaderSize + h.length;
  if (h.kind == kSnapshotKind) {
    if (std::fread(bytes + kHeaderSize, 1, kSnapshotFields, file_) != kSnapshotFields) return false;
    h.previous = get_u32(bytes + kHeaderSize);
    h.block = get_u32(bytes + kHeaderSize + 4);
    end += kSnapshotFields + std::uint64_t{h.block};
  }
  // Nothing read from the file is trusted beyond the records written.
  if (end > end_) return false;
  h.end = static_cast<std::uint32_t>(end);
  return true;
}

bool Journal::read_payload(const Record &record, std::string &payload) {
  if (!file_) return false;
  // The payload follows the header, and for a snapshot also the two extra fields.
  const std::uint32_t at = record.start + kHeaderSize + (record.kind == kSnapshotKind ? kSnapshotFields : 0);
  payload.assign(record.length, '\0');
  return std::fseek(file_, static_cast<long>(at), SEEK_SET) == 0 &&
         std::fread(&payload[0], 1, payload.size(), file_) == payload.size();
}

bool Journal::read_selection(const Record &snapshot, std::string &block) {
  if (!file_ || snapshot.kind != kSnapshotKind) return false;
  block.assign(snapshot.block, '\0');
  // The selection block is the last block bytes of the snapshot record.
  return std::fseek(file_, static_cast<long>(snapshot.end - snapshot.block), SEEK_SET) == 0 &&
         std::fread(&block[0], 1, block.size(), file_) == block.size();
}

void Journal::move_to(std::uint32_t position, std::uint32_t last_snapshot) {
  // Clamped so the current point never passes what was written.
  position_ = std::min(position, end_);
  last_snapshot_ = last_snapshot;
}

void Journal::restart() {
  position_ = end_ = 0;
  last_snapshot_ = kNoSnapshot;
  saved_positions_ = {{std::string(), 0}};
}

void Journal::mark_saved(const std::string &file_name) { saved_positions_[file_name] = position_; }

bool Journal::changed_since_saved(const std::string &file_name) {
  const auto saved = saved_positions_.find(file_name);
  // A name never marked counts as changed.
  return saved == saved_positions_.end() || changed_between(saved->second, position_);
}

bool Journal::changed_between(std::uint32_t from, std::uint32_t to) {
  std::uint32_t at = std::min(from, to);
  const std::uint32_t stop = std::max(from, to);
  while (at < stop) {
    Record record;
    // A record that cannot be read counts as a change, as does any kind other than a selection.
    if (!read(at, record) || record.kind != kSelectionKind) return true;
    at = record.end;
  }
  // A record that straddles stop leaves at past it, and that also counts as a change.
  return at != stop;
}
