// What the canvas writes to its undo journal (snapshots holding the whole network as native text, and
// small delta records between them) and how it reads them back. Undo reloads the last snapshot before
// the current point and replays what follows it; redo applies the next record.
#include <stdio.h>

#include <algorithm>
#include <cstdlib>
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

namespace {

constexpr std::uint32_t kSelectionKind = Journal::kSelectionKind;
constexpr std::uint32_t kMoveKind = 2;
constexpr std::uint32_t kTypeKind = 3;
constexpr std::uint32_t kColourKind = 4;
constexpr std::uint32_t kLabelsKind = 5;

const char kRefused[] = "The undo journal cannot be written: the change is refused.";
const char kNoName[] = "::::";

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

void BioNetwork::remove_abandoned_journals() { Journal::remove_abandoned(); }

void BioNetwork::report_refusal() {
  if (alert_callback)
    alert_callback(this, kRefused);
  else
    status_message("%s", kRefused);
}

bool BioNetwork::refuse_change() {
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
  if (!journal.append(kind, network->x, network->y, payload)) return refuse_change();
  if (kind >= kMoveKind) mark_modified();
  return true;
}

bool BioNetwork::journal_snapshot() { return write_snapshot() || refuse_change(); }

bool BioNetwork::write_snapshot() {
  std::vector<std::uint32_t> selected;
  std::string text;
  {
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *f = open_memstream(&buffer, &size);
    if (!f) return false;
    std::fprintf(f, "#%s\n#modified = %d\n", escape_name(file_name).c_str(), modified ? 1 : 0);
    // The write numbers the elements from 1: the selection block names them by those ids.
    std::uint32_t font = 67, colour = 0;
    network->save(f, font, colour, 0);
    std::fputc('\n', f);
    const bool written = std::fclose(f) == 0;
    if (written) text.assign(buffer, size);
    std::free(buffer);
    if (!written) return false;
  }
  for (Char *element : selection)
    if (element->kind() == kind_node || element->kind() == kind_arque || element->kind() == kind_compart)
      selected.push_back(static_cast<std::uint32_t>(static_cast<GraphBase *>(element)->id()));
  if (!journal.append_snapshot(network->x, network->y, text, selected)) return false;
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
  Journal::put_u32(payload, static_cast<std::uint32_t>(ids.size()));
  for (std::uint32_t id : ids) Journal::put_u32(payload, id);
  return write_record(kSelectionKind, payload);
}

bool BioNetwork::journal_move(std::int32_t dx, std::int32_t dy) {
  for (Char *element : selection)
    if (element->kind() == kind_compart) return journal_snapshot();
  std::string payload;
  Journal::put_u32(payload, static_cast<std::uint32_t>(dx));
  Journal::put_u32(payload, static_cast<std::uint32_t>(dy));
  return write_record(kMoveKind, payload);
}

bool BioNetwork::journal_value(std::uint32_t kind, GraphBase *element, std::uint32_t value) {
  if ((kind != kTypeKind && kind != kColourKind) || !element) return false;
  std::string payload;
  Journal::put_u32(payload, journal_id(element));
  Journal::put_u32(payload, value);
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
  Journal::put_u32(payload, journal_id(element));
  std::uint32_t font = 67, colour = 0;
  for (Char *label : slots) write_label_slot(payload, label, font, colour);
  return write_record(kLabelsKind, payload);
}

// --- Reading ---

bool BioNetwork::load_snapshot(const Journal::Record &snapshot, bool restore_name) {
  std::string text;
  if (snapshot.kind != Journal::kSnapshotKind || !journal.read_payload(snapshot, text)) return false;
  // The network goes back under the name of the file it came from, so that a save never writes it
  // over another. The modified line is not read: the flag follows from the journal position.
  if (restore_name && text.size() > 1 && text[0] == '#') {
    const std::size_t end = text.find('\n');
    file_name = unescape_name(text.substr(1, end == std::string::npos ? std::string::npos : end - 1));
  }
  // The two lines are comments to the reader.
  load_text(text.c_str(), false);
  std::string block;
  if (!journal.read_selection(snapshot, block)) block.clear();
  replay_selection(block);
  return true;
}

void BioNetwork::settle_after(const Journal::Record &record) {
  network->x = record.view_x;
  network->y = record.view_y;
  // What the repaint after the record did: the network's top-left element back at its origin.
  network->normalise_origin();
}

bool BioNetwork::replay_at(const Journal::Record &record) {
  std::string payload;
  return journal.read_payload(record, payload) && replay_record(record.kind, payload);
}

bool BioNetwork::rebuild_from_journal() {
  std::uint32_t at = 0;
  if (journal.last_snapshot() == Journal::kNoSnapshot) {
    reset_network();
  } else {
    Journal::Record snapshot;
    if (!journal.read(journal.last_snapshot(), snapshot) || !load_snapshot(snapshot, false)) return false;
    settle_after(snapshot);
    at = snapshot.end;
  }
  while (at < journal.position()) {
    Journal::Record record;
    if (!journal.read(at, record) || record.end > journal.position()) break;
    if (!replay_at(record)) break;
    settle_after(record);
    at = record.end;
  }
  edited_line = nullptr;
  return true;
}

void BioNetwork::mark_modified() {
  modified = 1;
  if (modified_callback) modified_callback(this, 1);
}

void BioNetwork::update_modified_from_journal() {
  // Unmodified only at the very state last read from or written to the file the network names.
  modified = journal.changed_since_saved(file_name) ? 1 : 0;
  if (modified_callback) modified_callback(this, modified);
}

void BioNetwork::mark_saved() {
  journal.mark_saved(file_name);
  modified = 0;
  if (modified_callback) modified_callback(this, 0);
}

void BioNetwork::undo() {
  if (!journal.can_undo() || !journal.is_open()) return;
  Journal::Record snapshot;
  if (!journal.read(journal.last_snapshot(), snapshot) || snapshot.kind != Journal::kSnapshotKind) return;
  network->set_layout_dirty();
  std::uint32_t at;
  if (journal.position() == snapshot.end) {
    // The record to undo is this snapshot: rebuild from the one before it, or from nothing.
    const std::uint32_t previous = snapshot.previous;
    if (previous == Journal::kNoSnapshot) {
      // Before the first snapshot the canvas was empty and had no file.
      journal.move_to(journal.position(), Journal::kNoSnapshot);
      reset_network();
      file_name.clear();
      at = 0;
    } else {
      if (!journal.read(previous, snapshot) || !load_snapshot(snapshot, true)) return;
      journal.move_to(journal.position(), previous);
      settle_after(snapshot);
      at = snapshot.end;
    }
  } else {
    if (!load_snapshot(snapshot, true)) return;
    settle_after(snapshot);
    at = snapshot.end;
  }
  while (at < journal.position()) {
    Journal::Record record;
    if (!journal.read(at, record)) break;
    if (record.end == journal.position()) {
      // The view where the undone record was written.
      network->x = record.view_x;
      network->y = record.view_y;
      journal.move_to(record.start, journal.last_snapshot());
      break;
    }
    if (!replay_at(record)) break;
    settle_after(record);
    at = record.end;
  }
  update_modified_from_journal();
}

void BioNetwork::redo() {
  if (!journal.can_redo() || !journal.is_open()) return;
  Journal::Record record;
  if (!journal.read(journal.position(), record)) return;
  network->set_layout_dirty();
  std::uint32_t last = journal.last_snapshot();
  if (record.kind == Journal::kSnapshotKind) {
    if (!load_snapshot(record, true)) return;
    last = record.start;
  } else {
    if (!replay_at(record)) return;
  }
  edited_line = nullptr;
  journal.move_to(record.end, last);
  settle_after(record);
  update_modified_from_journal();
}

bool BioNetwork::replay_record(std::uint32_t kind, const std::string &payload) {
  switch (kind) {
    case kSelectionKind:
      replay_selection(payload);
      return true;
    case kMoveKind: {
      if (payload.size() != 8) return false;
      const float dx = static_cast<float>(static_cast<std::int32_t>(Journal::u32_at(payload, 0)));
      const float dy = static_cast<float>(static_cast<std::int32_t>(Journal::u32_at(payload, 4)));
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
      if (payload.size() != 8) return false;
      const std::uint32_t value = Journal::u32_at(payload, 4);
      if (GraphBase *element = network->find_id(static_cast<std::int32_t>(Journal::u32_at(payload, 0)))) {
        if (kind == kTypeKind)
          element->set_type(value);
        else
          element->set_fill_color(value);
      }
      network->set_layout_dirty();
      break;
    }
    case kLabelsKind:
      replay_labels(payload);
      break;
    default:
      return false;
  }
  mark_modified();
  return true;
}

void BioNetwork::replay_selection(const std::string &payload) {
  for (Char *element : selection) element->set_selected(false);
  selection.clear();
  if (payload.size() >= 4) {
    const std::uint32_t count =
        std::min(Journal::u32_at(payload, 0), static_cast<std::uint32_t>((payload.size() - 4) / 4));
    for (std::uint32_t i = 0; i < count; ++i) {
      GraphBase *element = network->find_id(static_cast<std::int32_t>(Journal::u32_at(payload, 4 + 4 * i)));
      if (!element || std::find(selection.begin(), selection.end(), element) != selection.end()) continue;
      selection.push_back(element);
      element->set_selected(true);
    }
  }
  report_selection_count();
}

void BioNetwork::replay_labels(const std::string &payload) {
  if (payload.size() < 4) return;
  const std::uint32_t id = Journal::u32_at(payload, 0);
  const std::string text = payload.substr(4);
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
