// The document of one tab apart from its view: the network, the file it names, the modified state and
// the undo journal that holds its history, with opening, saving, undo and redo. It needs no display;
// the canvas that shows it keeps what is about the view (pointer, selection, scroll bars, zoom) and
// hands the selection over where the journal records it.
//
// The operations are spread over files by concern:
//   network_document.cpp   construction, the modified state, the name at each point of the journal
//   document_journal.cpp   what the journal records, undo and redo (journal.h: its file)
//   document_files.cpp     reading and writing files, and the network from text
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editor/document/journal.h"
#include "platform/file_identity.h"
#include "simulation/model_import.h"

class Char;
class GraphBase;
class Network;

// The view a journal record was written from, as far as the journal keeps it: the network's origin
// (the scroll offset) and the selected elements. The journal's writers take the canvas's selection;
// undo and redo, and a change the journal refused, hand both back for the canvas to apply.
struct JournalView {
  float x = 0, y = 0;
  std::vector<Char *> selection;
  // What was replaced: element pointers into it that the canvas holds are stale.
  enum class Replaced { nothing, labels, network };
  Replaced replaced = Replaced::nothing;
  // A change the journal could not record was taken back.
  bool refused = false;
};

class NetworkDocument {
 public:
  // An empty network at (8, 8), no file, and a journal of its own (not open while it cannot be
  // created: every change is then refused).
  NetworkDocument();
  ~NetworkDocument();
  NetworkDocument(const NetworkDocument &) = delete;
  NetworkDocument &operator=(const NetworkDocument &) = delete;

  // --- What the document holds ---
  // Never null; a load, undo or redo replaces it.
  Network *network() const { return network_.get(); }
  // The name follows loads and Save as: undo and redo between two loads never change it, and Save as
  // renames every point since the last load; undo and redo that cross a load give that load's name.
  const std::string &file_name() const { return file_name_; }
  // Names a file without reading or writing it (where the first plain save writes), as Save as would.
  void set_file_name(const std::string &path);
  // Simulation length in seconds: the last imported model's, or as last set.
  std::uint32_t duration() const { return duration_; }
  // What the document's imports found, handed to each import in turn.
  const ImportedModel &imported_model() const { return imported_model_; }
  Journal &journal() { return journal_; }
  const Journal &journal() const { return journal_; }

  // --- The modified state ---
  bool modified() const { return modified_ != 0; }
  // The network differs from its file: the flag, then whoever listens.
  void mark_modified();
  // Told of the flag whenever it is set or worked out again.
  std::function<void(bool modified)> modified_listener;

  // --- Files (document_files.cpp) ---
  // Reads the file by its extension (a reaction model, SBML, else native text), lays it out as its
  // format asks and journals the load; false when it cannot be read, with the document as it was. A
  // load that the journal cannot record is given back: false, and journal_refused() tells it.
  bool open(const std::string &path, bool use_annotation);
  // The status line's words for an open or insert of path that failed: "<verb> <path>", or "<verb>
  // '<file>': <reason>" when it found one, the file's own name and the names in the reason shortened
  // from their middle where the status line needs it.
  std::string load_failure(const char *verb, const std::string &path) const;
  // Why the last open, insert or load_sbml_text failed or read its text only in part, in the words of
  // the reader, importer or converter that found it, its names whole; empty when the text was read
  // whole, or when the failure found no reason.
  std::string read_reason() const;
  // The last open or insert read its file only in part: the network holds what was read.
  bool read_in_part() const { return read_in_part_; }
  // Adds the network of a file to the right of this one and journals it with the selection given;
  // false when nothing was added (journal_refused() tells a change the journal could not record).
  // A file read only in part adds what was read.
  bool insert(const std::string &path, JournalView &view);
  // The status line's words for an insert of path that read it only in part.
  std::string partial_insert(const std::string &path) const;
  // Writes the file in the format its name asks for; false (reported on the status line, with the
  // reason) when it could not. SBML shares clones first, journalled with the selection given. A
  // reaction model that leaves reactions or species out leaves the document modified: the file holds
  // less than the network.
  bool save(const std::string &path, JournalView &view);
  // The format a save writes, from the file's own name (after its last "/"), never a folder's: the
  // text from its last "." beginning with ".xml" is SBML, with ".ssa" a reaction model; anything
  // else, or no ".", native text.
  enum class SaveFormat { native, sbml, reaction_model };
  static SaveFormat save_format(const std::string &path);
  // The file the document names was read with errors or held no network: a plain save would replace
  // it with less than it holds.
  bool read_incompletely() const;
  // The file at path is not the one the document last read from or wrote to it (another editor or
  // program wrote it, or put another file there): a plain save there would lose what it holds now.
  // False when there is none.
  bool changed_on_disk(const std::string &path) const;
  // The document's file is the one path leads to, whatever path leads to it.
  bool shows_file(const std::string &path) const;
  // How a text was read: whole, with errors reported (what was read is loaded), or holding no network
  // or refused by the reader (an empty one is loaded).
  enum class TextRead { whole, damaged, no_network };
  // Replaces the network by the one the native (or, with xml, native XML) text holds; not journalled.
  // reason, when given, receives the reader's words for a text not read whole.
  TextRead load_text(const char *text, bool xml, std::string *reason = nullptr);
  // Replaces the network by the one given, as load_text does with a text: not journalled.
  void take_network(std::unique_ptr<Network> network);
  // Loads an SBML document held in memory under the name given, journalled as a load; false as open.
  bool load_sbml_text(const char *sbml, const std::string &shown_name);
  // The network's native text and a line feed.
  void write_network_text(std::FILE *file) const;
  // The last open, insert or load_sbml_text failed because the journal could not record it.
  bool journal_refused() const { return journal_refused_; }

  // --- Journal (document_journal.cpp) ---
  // Each writer records the change with the view given, and answers false when the record could not
  // be written: the change is then taken back (the network rebuilt as the journal last recorded it,
  // with the origin and the name it has) and view holds what the canvas is to show.
  bool record_snapshot(JournalView &view);
  bool record_selection(JournalView &view);
  // A move of the selected elements; a selection holding a compartment is recorded as a snapshot,
  // since its drag may have resized it.
  bool record_move(std::int32_t dx, std::int32_t dy, JournalView &view);
  // Kind 3 (type) or 4 (colour) for one element.
  bool record_value(std::uint32_t kind, GraphBase *element, std::uint32_t value, JournalView &view);
  bool record_labels(GraphBase *element, JournalView &view);
  // A new duration is a change like any other: journalled as a snapshot (the duration goes with each
  // snapshot), so that undo gives the old one back and the modified flag follows. The same duration
  // changes nothing.
  bool set_duration(std::uint32_t seconds, JournalView &view);
  // Undo and redo take the canvas's selection in view and hand back the view of the point they reach;
  // false when there was nothing to do.
  bool undo(JournalView &view);
  bool redo(JournalView &view);
  bool can_undo() const { return journal_.can_undo(); }
  bool can_redo() const { return journal_.can_redo(); }

 private:
  // What a load replaces, kept until the journal has recorded the load (document_files.cpp).
  struct Kept;
  Kept keep_for_load();
  // Puts back what the load replaced; answers false.
  bool give_back(Kept &kept);
  // Makes a network read from text the document's, as load_text does (an empty one for none).
  TextRead take_read(std::unique_ptr<Network> loaded, bool whole);

  // Journal records (document_journal.cpp).
  bool write_record(std::uint32_t kind, const std::string &payload, JournalView &view);
  // A snapshot without the refusal: false (the journal as it was) when it could not be written.
  bool write_snapshot(const std::vector<Char *> &selection);
  bool refuse_change(JournalView &view);
  bool replay_record(std::uint32_t kind, const std::string &payload, JournalView &view);
  bool replay_at(const Journal::Record &record, JournalView &view);
  void replay_selection(const std::string &payload, JournalView &view);
  void replay_labels(const std::string &payload, JournalView &view);
  // Rebuilds the network from a snapshot.
  bool load_snapshot(const Journal::Record &snapshot, JournalView &view);
  // The view the record was written from, and what the repaint after it did to the origin.
  void settle_after(const Journal::Record &record);
  // Rebuilds the network at the journal's current point: from the last snapshot, or an empty network
  // without one, replaying the records up to it.
  bool rebuild_from_journal(JournalView &view);
  // The network is unmodified while the records between its file name's last load or save and the
  // journal's current point change nothing but the selection.
  void update_modified_from_journal();
  void mark_saved();
  void record_journal_ids();
  std::uint32_t journal_id(GraphBase *element) const;
  // Replaces the network by a new empty one at (8, 8).
  void reset_network();
  void tell_modified();
  // The name at a point of the journal: that of the last load recorded before it, or the document's
  // first name before any.
  std::string &name_at(std::uint32_t position);
  // A record written at position drops the loads recorded there and beyond.
  void forget_loads_from(std::uint32_t position);
  // The name after undo or redo moved the journal's point.
  void follow_name();

  std::unique_ptr<Network> network_;
  Journal journal_;
  std::string file_name_;  // empty: none
  // The duration at each snapshot, by its offset: the native text has no place for it.
  std::unordered_map<std::uint32_t, std::uint32_t> snapshot_durations_;
  // The name of each load, by the offset of the snapshot that recorded it, and the name before the
  // first.
  std::map<std::uint32_t, std::string> load_names_;
  std::string first_name_;
  std::uint8_t modified_ = 0;
  std::uint32_t duration_ = 0;
  ImportedModel imported_model_;
  std::string read_reason_;
  bool read_in_part_ = false;
  bool journal_refused_ = false;
  // Each element's id in the last snapshot written or read: other writers (saving, copying) number
  // the elements too, and the delta records must name them as the snapshot did.
  std::unordered_map<const GraphBase *, std::int32_t> journal_ids_;
  // Files read with errors or without a network, until the document saves to them.
  std::unordered_set<std::string> incomplete_files_;
  // The file the document last read from or wrote to each path.
  std::unordered_map<std::string, platform::FileIdentity> files_;
};
