// The undo journal: a private file of records (snapshots holding the whole network as native text,
// and small delta records between them). Undo reloads the last snapshot before the current point and
// replays what follows it; redo applies the next record.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "document/label_syntax.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/native_write.h"
#include "document/network.h"
#include "document/status.h"
#include "document/text_output.h"
#include "editor/canvas/bio_network.h"
#include "platform/c_locale.h"
#include "platform/file_lock.h"
#include "platform/platform.h"

namespace {

constexpr std::uint32_t kSnapshotKind = 0;
constexpr std::uint32_t kSelectionKind = 1;
constexpr std::uint32_t kMoveKind = 2;
constexpr std::uint32_t kTypeKind = 3;
constexpr std::uint32_t kColourKind = 4;
constexpr std::uint32_t kLabelsKind = 5;
constexpr std::uint32_t kHeaderSize = 16;
constexpr std::uint32_t kSnapshotFields = 8;  // previous snapshot and selection block size
// Journal names tried before giving up: the folder is full of them or not writable.
constexpr int kMaxJournals = 100000;

const char kRefused[] = "The undo journal cannot be written: the change is refused.";
const char kJournalPrefix[] = ".kill_stack_";
const char kJournalSuffix[] = ".dat";
const char kNoName[] = "::::";

// Whether name is a journal's: the prefix, a number, the suffix.
bool journal_name(const std::string &name) {
  const std::size_t prefix = sizeof kJournalPrefix - 1, suffix = sizeof kJournalSuffix - 1;
  if (name.size() <= prefix + suffix || name.compare(0, prefix, kJournalPrefix) != 0 ||
      name.compare(name.size() - suffix, suffix, kJournalSuffix) != 0)
    return false;
  for (std::size_t i = prefix; i < name.size() - suffix; ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// The file name on the snapshot's comment line: a line break would end the comment, so line breaks and
// the backslash that marks them are escaped, as is a name that would read as none.
std::string escape_name(const std::string &name) {
  if (name.empty()) return kNoName;
  std::string out = name == kNoName ? "\\" : "";
  for (char c : name) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

std::string unescape_name(const std::string &line) {
  if (line == kNoName) return std::string();
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\\' && i + 1 < line.size()) {
      c = line[++i];
      if (c == 'n')
        c = '\n';
      else if (c == 'r')
        c = '\r';
    }
    out += c;
  }
  return out;
}

void put_u32(std::string &out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void put_f32(std::string &out, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, 4);
  put_u32(out, bits);
}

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

bool read_u32(std::FILE *file, std::uint32_t &value) {
  unsigned char bytes[4];
  if (std::fread(bytes, 1, 4, file) != 4) return false;
  value = get_u32(bytes);
  return true;
}

std::string header(std::uint32_t kind, std::uint32_t length, float view_x, float view_y) {
  std::string out;
  put_u32(out, kind);
  put_u32(out, length);
  put_f32(out, view_x);
  put_f32(out, view_y);
  return out;
}

// Every graph element of the network, nested networks in node labels included (the ones that
// find_id reaches).
template <typename Visit>
void for_each_element(Network &net, Visit visit) {
  for (Compart *compartment : net.compartments()) visit(compartment);
  for (Node *node : net.nodes()) {
    visit(node);
    for (Arque *arc : node->arcs()) visit(arc);
    if (node->label && node->label->kind() == kind_network)
      for_each_element(static_cast<Network &>(*node->label), visit);
  }
}

// A coordinate as the native text writes it and reads it back.
float as_written(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", printable(value));
  const char *cursor = text;
  return parse_number(cursor);
}

bool empty_line(Char &label) { return label.kind() == kind_line && static_cast<Line &>(label).count() <= 1; }

// A label slot of a labels record: native label text in braces and its offset, "{}" when absent. An
// empty line is written with a font tag that changes nothing, so that it does not read as absent.
void write_label_slot(std::string &out, Char *label, std::uint32_t &font, std::uint32_t &colour) {
  if (!label) {
    out += "{}";
    return;
  }
  if (empty_line(*label))
    out += "{<" + std::to_string(font) + "F>}";
  else
    label->write(out, font, colour, 0, 0);
  if (label->x != 0 || label->y != 0) {
    char offset[80];
    std::snprintf(offset, sizeof offset, "(%g %g)", printable(label->x), printable(label->y));
    out += offset;
  }
}

void read_label_offset(const char *&cursor, Char &label) {
  if (*cursor != '(') return;
  ++cursor;
  const float x = parse_number(cursor);
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  const float y = parse_number(cursor);
  while (*cursor == ' ' || *cursor == '\t') ++cursor;
  if (*cursor == ')') ++cursor;
  label.x = x;
  label.y = y;
}

}  // namespace

// --- Writing ---

bool BioNetwork::open_journal() {
  if (journal_file) return true;
  for (int n = 0; n < kMaxJournals; ++n) {
    const std::string name = kJournalPrefix + std::to_string(n) + kJournalSuffix;
    errno = 0;
    // Locked while this canvas lives: a later start-up removes only the journals nobody holds.
    if (std::FILE *file = platform::create_locked(name)) {
      journal_file = file;
      journal_path = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  return false;
}

void BioNetwork::close_journal() {
  if (!journal_file) return;
  platform::remove_and_close(journal_file, journal_path);
  journal_file = nullptr;
}

void BioNetwork::remove_abandoned_journals() {
  for (const std::string &name :
       platform::list_folder(".", std::string(kJournalPrefix) + "*" + kJournalSuffix))
    if (journal_name(name)) platform::remove_if_unlocked(name);
}

void BioNetwork::forget_failed_record() {
  if (journal_file) std::clearerr(journal_file);
  // A record written in part may have overwritten those beyond it.
  journal_end = journal_position;
  forget_saved_positions_after(journal_position);
}

void BioNetwork::forget_saved_positions_after(std::uint32_t position) {
  for (auto at = saved_positions_.begin(); at != saved_positions_.end();)
    at = at->second > position ? saved_positions_.erase(at) : std::next(at);
}

void BioNetwork::report_refusal() {
  if (alert_callback)
    alert_callback(this, kRefused);
  else
    status_message("%s", kRefused);
}

bool BioNetwork::refuse_change() {
  forget_failed_record();
  // Taken back before anything is shown: the message's own event loop repaints the canvas, and the
  // repaint settles the origin of whatever network it finds.
  const float view_x = network->x, view_y = network->y;
  const std::string name = file_name;
  if (rebuild_from_journal()) {
    network->x = view_x;
    network->y = view_y;
  }
  file_name = name;
  update_modified_from_journal();
  redraw();
  report_refusal();
  return false;
}

bool BioNetwork::write_record(std::uint32_t kind, const std::string &payload) {
  if (!open_journal()) return refuse_change();
  const std::uint64_t end = std::uint64_t{journal_position} + kHeaderSize + payload.size();
  if (end >= kNoSnapshot) return refuse_change();
  const std::string record =
      header(kind, static_cast<std::uint32_t>(payload.size()), network->x, network->y) + payload;
  if (std::fseek(journal_file, static_cast<long>(journal_position), SEEK_SET) != 0 ||
      std::fwrite(record.data(), 1, record.size(), journal_file) != record.size() ||
      std::fflush(journal_file) != 0)
    return refuse_change();
  forget_saved_positions_after(journal_position);
  journal_position = journal_end = static_cast<std::uint32_t>(end);
  if (kind >= kMoveKind) mark_modified();
  return true;
}

bool BioNetwork::journal_snapshot() { return write_snapshot() || refuse_change(); }

bool BioNetwork::write_snapshot() {
  if (!open_journal()) return false;
  std::FILE *f = journal_file;
  const std::uint32_t start = journal_position;
  std::vector<GraphBase *> selected;
  for (Char *element : selection)
    if (element->kind() == kind_node || element->kind() == kind_arque || element->kind() == kind_compart)
      selected.push_back(static_cast<GraphBase *>(element));
  const std::uint32_t block = 4 + 4 * static_cast<std::uint32_t>(selected.size());
  std::string head = header(kSnapshotKind, 0, network->x, network->y);
  put_u32(head, last_snapshot);
  put_u32(head, block);
  auto failed = [this] {
    forget_failed_record();
    return false;
  };
  if (std::fseek(f, static_cast<long>(start), SEEK_SET) != 0 ||
      std::fwrite(head.data(), 1, head.size(), f) != head.size())
    return failed();
  std::fprintf(f, "#%s\n#modified = %d\n", escape_name(file_name).c_str(), modified ? 1 : 0);
  // The write numbers the elements from 1: the selection block below names them by those ids.
  std::uint32_t font = 67, colour = 0;
  network->save(f, font, colour, 0);
  std::fputc('\n', f);
  if (std::fflush(f) != 0 || std::ferror(f)) return failed();
  const long end_text = std::ftell(f);
  const std::uint64_t end = static_cast<std::uint64_t>(end_text) + block;
  if (end_text < 0 || end >= kNoSnapshot) return failed();
  std::string length;
  put_u32(length, static_cast<std::uint32_t>(end_text - start - kHeaderSize - kSnapshotFields));
  std::string ids;
  put_u32(ids, static_cast<std::uint32_t>(selected.size()));
  for (GraphBase *element : selected) put_u32(ids, static_cast<std::uint32_t>(element->id()));
  if (std::fseek(f, static_cast<long>(start + 4), SEEK_SET) != 0 ||
      std::fwrite(length.data(), 1, 4, f) != 4 || std::fseek(f, end_text, SEEK_SET) != 0 ||
      std::fwrite(ids.data(), 1, ids.size(), f) != ids.size() || std::fflush(f) != 0)
    return failed();
  forget_saved_positions_after(start);
  last_snapshot = start;
  journal_position = journal_end = static_cast<std::uint32_t>(end);
  record_journal_ids();
  // The positions as the text gives them back: the records that follow replay onto a reload of
  // this text, and must find the very numbers the network holds now.
  platform::CLocaleScope locale;
  for_each_element(*network, [](GraphBase *element) {
    if (element->kind() == kind_arque) return;
    element->x = as_written(element->x);
    element->y = as_written(element->y);
  });
  return true;
}

void BioNetwork::record_journal_ids() {
  journal_ids_.clear();
  for_each_element(*network, [this](GraphBase *element) { journal_ids_.emplace(element, element->id()); });
}

std::uint32_t BioNetwork::journal_id(GraphBase *element) const {
  auto found = journal_ids_.find(element);
  return static_cast<std::uint32_t>(found != journal_ids_.end() ? found->second : element->id());
}

bool BioNetwork::journal_selection() {
  std::string payload;
  std::vector<std::uint32_t> ids;
  for (Char *element : selection)
    if (element->kind() == kind_node || element->kind() == kind_arque || element->kind() == kind_compart)
      ids.push_back(journal_id(static_cast<GraphBase *>(element)));
  put_u32(payload, static_cast<std::uint32_t>(ids.size()));
  for (std::uint32_t id : ids) put_u32(payload, id);
  return write_record(kSelectionKind, payload);
}

bool BioNetwork::journal_move(std::int32_t dx, std::int32_t dy) {
  for (Char *element : selection)
    if (element->kind() == kind_compart) return journal_snapshot();
  std::string payload;
  put_u32(payload, static_cast<std::uint32_t>(dx));
  put_u32(payload, static_cast<std::uint32_t>(dy));
  return write_record(kMoveKind, payload);
}

bool BioNetwork::journal_value(std::uint32_t kind, GraphBase *element, std::uint32_t value) {
  if ((kind != kTypeKind && kind != kColourKind) || !element) return false;
  std::string payload;
  put_u32(payload, journal_id(element));
  put_u32(payload, value);
  return write_record(kind, payload);
}

bool BioNetwork::journal_labels(GraphBase *element) {
  if (!element) return false;
  std::vector<Char *> slots = {element->label.get(), element->residue.get()};
  if (element->kind() == kind_arque) {
    auto *arc = static_cast<Arque *>(element);
    slots.push_back(arc->src_stoichiometry.get());
    slots.push_back(arc->dst_stoichiometry.get());
  }
  // Writing a network renumbers its elements, which later records name by their snapshot ids: a
  // label holding one is recorded as a snapshot.
  for (Char *label : slots)
    if (label && (label->kind() == kind_network || holds_network(*label))) return journal_snapshot();
  platform::CLocaleScope locale;
  std::string payload;
  put_u32(payload, journal_id(element));
  std::uint32_t font = 67, colour = 0;
  for (Char *label : slots) write_label_slot(payload, label, font, colour);
  return write_record(kLabelsKind, payload);
}

// --- Reading ---

bool BioNetwork::read_record_header(std::uint32_t at, RecordHeader &h) {
  unsigned char bytes[kHeaderSize + kSnapshotFields];
  if (!journal_file || at >= journal_end || journal_end - at < kHeaderSize) return false;
  if (std::fseek(journal_file, static_cast<long>(at), SEEK_SET) != 0 ||
      std::fread(bytes, 1, kHeaderSize, journal_file) != kHeaderSize)
    return false;
  h.kind = get_u32(bytes);
  h.length = get_u32(bytes + 4);
  h.view_x = get_f32(bytes + 8);
  h.view_y = get_f32(bytes + 12);
  h.start = at;
  std::uint64_t end = std::uint64_t{at} + kHeaderSize + h.length;
  if (h.kind == kSnapshotKind) {
    if (std::fread(bytes + kHeaderSize, 1, kSnapshotFields, journal_file) != kSnapshotFields) return false;
    h.previous = get_u32(bytes + kHeaderSize);
    h.block = get_u32(bytes + kHeaderSize + 4);
    end += kSnapshotFields + std::uint64_t{h.block};
  }
  // Nothing read from the file is trusted beyond the records written.
  if (end > journal_end) return false;
  h.end = static_cast<std::uint32_t>(end);
  return true;
}

bool BioNetwork::load_snapshot(const RecordHeader &snapshot, bool restore_name) {
  if (snapshot.kind != kSnapshotKind) return false;
  std::string text(snapshot.length, '\0');
  if (std::fseek(journal_file, static_cast<long>(snapshot.start + kHeaderSize + kSnapshotFields), SEEK_SET) !=
          0 ||
      std::fread(&text[0], 1, text.size(), journal_file) != text.size())
    return false;
  // The network goes back under the name of the file it came from, so that a save never writes it
  // over another. The modified line is not read: the flag follows from the journal position.
  if (restore_name && text.size() > 1 && text[0] == '#') {
    const std::size_t end = text.find('\n');
    file_name = unescape_name(text.substr(1, end == std::string::npos ? std::string::npos : end - 1));
  }
  // The two lines are comments to the reader.
  load_text(text.c_str(), false);
  replay_selection(snapshot.block);
  return true;
}

void BioNetwork::settle_after(const RecordHeader &record) {
  network->x = record.view_x;
  network->y = record.view_y;
  // What the repaint after the record did: the network's top-left element back at its origin.
  network->normalise_origin();
}

bool BioNetwork::rebuild_from_journal() {
  std::uint32_t at = 0;
  if (last_snapshot == kNoSnapshot) {
    reset_network();
  } else {
    RecordHeader snapshot;
    if (!read_record_header(last_snapshot, snapshot) || !load_snapshot(snapshot, false)) return false;
    settle_after(snapshot);
    at = snapshot.end;
  }
  while (at < journal_position) {
    RecordHeader record;
    if (!read_record_header(at, record) || record.end > journal_position) break;
    std::fseek(journal_file, static_cast<long>(record.start + kHeaderSize), SEEK_SET);
    if (!replay_record(record.kind, record.length)) break;
    settle_after(record);
    at = record.end;
  }
  edited_line = nullptr;
  return true;
}

bool BioNetwork::content_changed_between(std::uint32_t from, std::uint32_t to) {
  std::uint32_t at = std::min(from, to);
  const std::uint32_t stop = std::max(from, to);
  while (at < stop) {
    RecordHeader record;
    if (!read_record_header(at, record) || record.kind != kSelectionKind) return true;
    at = record.end;
  }
  return at != stop;
}

void BioNetwork::mark_modified() {
  modified = 1;
  if (modified_callback) modified_callback(this, 1);
}

void BioNetwork::update_modified_from_journal() {
  // Unmodified only at the very state last read from or written to the file the network names.
  const auto saved = saved_positions_.find(file_name);
  modified =
      saved == saved_positions_.end() || content_changed_between(saved->second, journal_position) ? 1 : 0;
  if (modified_callback) modified_callback(this, modified);
}

void BioNetwork::mark_saved() {
  saved_positions_[file_name] = journal_position;
  modified = 0;
  if (modified_callback) modified_callback(this, 0);
}

void BioNetwork::undo() {
  if (last_snapshot == kNoSnapshot || !journal_file) return;
  RecordHeader snapshot;
  if (!read_record_header(last_snapshot, snapshot) || snapshot.kind != kSnapshotKind) return;
  network->set_layout_dirty();
  std::uint32_t at;
  if (journal_position == snapshot.end) {
    // The record to undo is this snapshot: rebuild from the one before it, or from nothing.
    const std::uint32_t previous = snapshot.previous;
    if (previous == kNoSnapshot) {
      // Before the first snapshot the canvas was empty and had no file.
      last_snapshot = kNoSnapshot;
      reset_network();
      file_name.clear();
      at = 0;
    } else {
      if (!read_record_header(previous, snapshot) || !load_snapshot(snapshot, true)) return;
      last_snapshot = previous;
      settle_after(snapshot);
      at = snapshot.end;
    }
  } else {
    if (!load_snapshot(snapshot, true)) return;
    settle_after(snapshot);
    at = snapshot.end;
  }
  while (at < journal_position) {
    RecordHeader record;
    if (!read_record_header(at, record)) break;
    if (record.end == journal_position) {
      // The view where the undone record was written.
      network->x = record.view_x;
      network->y = record.view_y;
      journal_position = record.start;
      break;
    }
    std::fseek(journal_file, static_cast<long>(record.start + kHeaderSize), SEEK_SET);
    if (!replay_record(record.kind, record.length)) break;
    settle_after(record);
    at = record.end;
  }
  update_modified_from_journal();
}

void BioNetwork::redo() {
  if (journal_position >= journal_end || !journal_file) return;
  RecordHeader record;
  if (!read_record_header(journal_position, record)) return;
  network->set_layout_dirty();
  if (record.kind == kSnapshotKind) {
    if (!load_snapshot(record, true)) return;
    last_snapshot = record.start;
  } else {
    std::fseek(journal_file, static_cast<long>(record.start + kHeaderSize), SEEK_SET);
    if (!replay_record(record.kind, record.length)) return;
  }
  edited_line = nullptr;
  journal_position = record.end;
  settle_after(record);
  update_modified_from_journal();
}

bool BioNetwork::replay_record(std::uint32_t kind, std::uint32_t length) {
  std::uint32_t a = 0, b = 0;
  switch (kind) {
    case kSelectionKind:
      replay_selection(length);
      return true;
    case kMoveKind: {
      if (length != 8 || !read_u32(journal_file, a) || !read_u32(journal_file, b)) return false;
      const float dx = static_cast<float>(static_cast<std::int32_t>(a));
      const float dy = static_cast<float>(static_cast<std::int32_t>(b));
      for (Char *element : selection) element->move_to(element->x + dx, element->y + dy);
      // The release after a drag puts the moved nodes in the compartments they now stand in.
      for (Char *element : selection)
        if (element->kind() == kind_node)
          if (Network *home = static_cast<Node *>(element)->home())
            home->assign_compartment(static_cast<Node *>(element));
      network->set_layout_dirty();
      network->draw(0, 0, false);
      break;
    }
    case kTypeKind:
    case kColourKind: {
      if (length != 8 || !read_u32(journal_file, a) || !read_u32(journal_file, b)) return false;
      if (GraphBase *element = network->find_id(static_cast<std::int32_t>(a))) {
        if (kind == kTypeKind)
          element->set_type(b);
        else
          element->set_fill_color(b);
      }
      network->set_layout_dirty();
      break;
    }
    case kLabelsKind:
      replay_labels(length);
      break;
    default:
      return false;
  }
  mark_modified();
  return true;
}

void BioNetwork::replay_selection(std::uint32_t length) {
  for (Char *element : selection) element->set_selected(false);
  selection.clear();
  std::uint32_t count = 0;
  if (length >= 4 && read_u32(journal_file, count)) {
    count = std::min(count, (length - 4) / 4);
    for (std::uint32_t i = 0; i < count; ++i) {
      std::uint32_t id;
      if (!read_u32(journal_file, id)) break;
      GraphBase *element = network->find_id(static_cast<std::int32_t>(id));
      if (!element || std::find(selection.begin(), selection.end(), element) != selection.end()) continue;
      selection.push_back(element);
      element->set_selected(true);
    }
  }
  report_selection_count();
}

void BioNetwork::replay_labels(std::uint32_t length) {
  std::uint32_t id;
  if (length < 4 || !read_u32(journal_file, id)) return;
  std::string text(length - 4, '\0');
  if (std::fread(&text[0], 1, text.size(), journal_file) != text.size()) return;
  GraphBase *element = network->find_id(static_cast<std::int32_t>(id));
  if (!element) return;
  // The labels about to go may hold the text cursor or the framed field.
  forget_element_pointers();
  selection.erase(std::remove_if(selection.begin(), selection.end(),
                                 [](Char *c) {
                                   const int k = c->kind();
                                   return k != kind_node && k != kind_arque && k != kind_compart;
                                 }),
                  selection.end());
  if (edit_mode == 2) edit_mode = 0;
  install_network_reader();
  platform::CLocaleScope locale;
  const char *cursor = text.c_str();
  std::uint32_t font = 67, colour = 0;
  auto read_line_slot = [&](CharPtr &slot) -> bool {
    slot.reset();
    if (cursor[0] == '{' && cursor[1] == '}') {
      cursor += 2;
      return true;
    }
    if (*cursor != '{') return false;
    ++cursor;
    auto line = std::make_unique<Line>();
    line->parse(cursor, font, colour);
    line->parent = element;
    if (element->foggy) line->set_foggy(true);
    read_label_offset(cursor, *line);
    slot = CharPtr(line.release());
    return true;
  };
  // The first label may be a whole network (a node's complex): one label element.
  CharPtr label;
  if (cursor[0] == '{' && cursor[1] == '}') {
    cursor += 2;
  } else {
    label = parse_element(cursor, font, colour);
    if (label) {
      if (element->foggy) label->set_foggy(true);
      read_label_offset(cursor, *label);
    }
  }
  if (element->kind() == kind_node) {
    auto *node = static_cast<Node *>(element);
    if (label && label->kind() == kind_network) label->parent = node->home();
    node->set_label_element(std::move(label));
  } else {
    if (label) label->parent = element;
    element->label = std::move(label);
  }
  if (read_line_slot(element->residue) && element->kind() == kind_arque) {
    auto *arc = static_cast<Arque *>(element);
    if (read_line_slot(arc->src_stoichiometry)) read_line_slot(arc->dst_stoichiometry);
  }
  network->set_layout_dirty();
  network->draw(0, 0, false);
}
