// The undo journal's file: records one after another from offset 0, each a header (kind, payload
// length, the view origin it was written from) and its payload. A snapshot (kind 0) adds the offset of
// the snapshot before it and the size of a selection block that follows its text. Positions are file
// offsets; the current point may stand before the end after undos, and a record written there drops
// what lay beyond. What the records mean is the canvas's business.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

class Journal {
 public:
  static constexpr std::uint32_t kNoSnapshot = 0xFFFFFFFF;
  static constexpr std::uint32_t kSnapshotKind = 0;
  static constexpr std::uint32_t kSelectionKind = 1;

  struct Record {
    std::uint32_t kind = 0, length = 0;  // length of the payload (of a snapshot: its text)
    float view_x = 0, view_y = 0;
    std::uint32_t previous = 0, block = 0;  // snapshots only
    std::uint32_t start = 0, end = 0;       // file offsets of the whole record
  };

  // Little-endian 32-bit words, the byte order of the file's headers and of record payloads.
  static void put_u32(std::string &out, std::uint32_t value);
  static std::uint32_t u32_at(const std::string &bytes, std::size_t at);

  Journal() = default;
  // Deletes the file.
  ~Journal();
  Journal(const Journal &) = delete;
  Journal &operator=(const Journal &) = delete;

  // Creates the first unused journal name in the working directory, locked while the journal lives so
  // that a later start-up removes only the journals nobody holds; false when none could be made.
  bool open();
  // Deletes the file, then lets go of it.
  void close();
  bool is_open() const { return file_ != nullptr; }
  const std::string &path() const { return path_; }
  // The open file, null when not open; a caller may reopen it in place (the tests make it read-only).
  std::FILE *file() { return file_; }
  // Deletes the journals in the working directory that nobody holds: those of editors that ended
  // without closing them.
  static void remove_abandoned();

  std::uint32_t position() const { return position_; }
  std::uint32_t end() const { return end_; }
  std::uint32_t last_snapshot() const { return last_snapshot_; }
  bool can_undo() const { return last_snapshot_ != kNoSnapshot; }
  bool can_redo() const { return position_ < end_; }

  // Write a record at the current point, which then follows it; the file is created first if it is
  // not yet. False when it could not be written whole: the journal then ends at the current point.
  bool append(std::uint32_t kind, float view_x, float view_y, const std::string &payload);
  // A snapshot holding text and the selection block (a count, then the ids).
  bool append_snapshot(float view_x, float view_y, const std::string &text,
                       const std::vector<std::uint32_t> &selection);

  // The record starting at offset at, checked against the end of what was written.
  bool read(std::uint32_t at, Record &record);
  // The payload of a record (a snapshot's text), and a snapshot's selection block, which reads as the
  // payload of a selection record.
  bool read_payload(const Record &record, std::string &payload);
  bool read_selection(const Record &snapshot, std::string &block);

  // Moves the current point (an undo or a redo) to position, with the snapshot that governs it.
  void move_to(std::uint32_t position, std::uint32_t last_snapshot);
  // Forgets every record: the file stays, and is written over from its start.
  void restart();

  // The current point is where the file name was last loaded or saved.
  void mark_saved(const std::string &file_name);
  // No point holds what file_name holds now (it was written with less than the network).
  void forget_saved(const std::string &file_name) { saved_positions_.erase(file_name); }
  // Whether anything but the selection changed between the point where file_name was last loaded or
  // saved and the current point; true when it never was.
  bool changed_since_saved(const std::string &file_name);

 private:
  bool changed_between(std::uint32_t from, std::uint32_t to);
  // A record that could not be written: the journal ends where it stood before it.
  bool fail();
  void forget_saved_positions_after(std::uint32_t position);
  bool write_at(std::uint32_t at, const std::string &bytes);

  std::FILE *file_ = nullptr;
  std::string path_;
  std::uint32_t position_ = 0;
  std::uint32_t end_ = 0;
  std::uint32_t last_snapshot_ = kNoSnapshot;
  // Journal position of the last load or save of each file name ("" for the empty canvas it starts
  // as). A position that writing after an undo made unreachable goes.
  std::unordered_map<std::string, std::uint32_t> saved_positions_ = {{std::string(), 0}};
};
