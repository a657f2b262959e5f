// What the document writes to its undo journal (snapshots holding the whole network as native text,
// and small delta records between them) and how it reads them back. Undo reloads the last snapshot
// before the current point and replays what follows it; redo applies the next record.
#include <stdio.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "document/arque.h"
#include "document/compart.h"
#include "document/label_syntax.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/native_write.h"
#include "document/network.h"
#include "document/node.h"
#include "document/text_output.h"
#include "editor/document/network_document.h"
#include "platform/c_locale.h"

namespace {

constexpr std::uint32_t kSelectionKind = Journal::kSelectionKind;
constexpr std::uint32_t kMoveKind = 2;
constexpr std::uint32_t kTypeKind = 3;
constexpr std::uint32_t kColourKind = 4;
constexpr std::uint32_t kLabelsKind = 5;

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

bool journalled_kind(const Char *element) {
  const int k = element->kind();
  return k == kind_node || k == kind_arque || k == kind_compart;
}

void replaced_at_least(JournalView &view, JournalView::Replaced what) {
  if (static_cast<int>(what) > static_cast<int>(view.replaced)) view.replaced = what;
}

}  // namespace

// --- Writing ---

bool NetworkDocument::refuse_change(JournalView &view) {
  // The network as the journal holds it, with the origin and the name it has now.
  const float view_x = network_->x, view_y = network_->y;
  const std::string name = file_name_;
  if (rebuild_from_journal(view)) {
    network_->x = view_x;
    network_->y = view_y;
  }
  file_name_ = name;
  view.x = network_->x;
  view.y = network_->y;
  view.refused = true;
  update_modified_from_journal();
  return false;
}

bool NetworkDocument::write_record(std::uint32_t kind, const std::string &payload, JournalView &view) {
  forget_loads_from(journal_.position());
  if (!journal_.append(kind, network_->x, network_->y, payload)) return refuse_change(view);
  if (kind >= kMoveKind) mark_modified();
  return true;
}

bool NetworkDocument::record_snapshot(JournalView &view) {
  return write_snapshot(view.selection) || refuse_change(view);
}

bool NetworkDocument::write_snapshot(const std::vector<Char *> &selection) {
  std::vector<std::uint32_t> selected;
  std::string text;
  {
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *f = open_memstream(&buffer, &size);
    if (!f) return false;
    std::fprintf(f, "#%s\n#modified = %d\n", escape_name(file_name_).c_str(), modified_ ? 1 : 0);
    // The write numbers the elements from 1: the selection block names them by those ids.
    std::uint32_t font = 67, colour = 0;
    network_->save(f, font, colour, 0);
    std::fputc('\n', f);
    const bool written = std::fclose(f) == 0;
    if (written) text.assign(buffer, size);
    std::free(buffer);
    if (!written) return false;
  }
  for (Char *element : selection)
    if (journalled_kind(element))
      selected.push_back(static_cast<std::uint32_t>(static_cast<GraphBase *>(element)->id()));
  forget_loads_from(journal_.position());
  if (!journal_.append_snapshot(network_->x, network_->y, text, selected)) return false;
  snapshot_durations_[journal_.last_snapshot()] = duration_;
  record_journal_ids();
  // The positions as the text gives them back: the records that follow replay onto a reload of
  // this text, and must find the very numbers the network holds now.
  platform::CLocaleScope locale;
  for_each_element(*network_, [](GraphBase *element) {
    if (element->kind() == kind_arque) return;
    element->x = as_written(element->x);
    element->y = as_written(element->y);
  });
  return true;
}

void NetworkDocument::record_journal_ids() {
  journal_ids_.clear();
  for_each_element(*network_, [this](GraphBase *element) { journal_ids_.emplace(element, element->id()); });
}

std::uint32_t NetworkDocument::journal_id(GraphBase *element) const {
  auto found = journal_ids_.find(element);
  return static_cast<std::uint32_t>(found != journal_ids_.end() ? found->second : element->id());
}

bool NetworkDocument::set_duration(std::uint32_t seconds, JournalView &view) {
  if (seconds == duration_) return true;
  duration_ = seconds;
  mark_modified();
  return record_snapshot(view);
}

bool NetworkDocument::record_selection(JournalView &view) {
  std::string payload;
  std::vector<std::uint32_t> ids;
  for (Char *element : view.selection)
    if (journalled_kind(element)) ids.push_back(journal_id(static_cast<GraphBase *>(element)));
  Journal::put_u32(payload, static_cast<std::uint32_t>(ids.size()));
  for (std::uint32_t id : ids) Journal::put_u32(payload, id);
  return write_record(kSelectionKind, payload, view);
}

bool NetworkDocument::record_move(std::int32_t dx, std::int32_t dy, JournalView &view) {
  for (Char *element : view.selection)
    if (element->kind() == kind_compart) return record_snapshot(view);
  std::string payload;
  Journal::put_u32(payload, static_cast<std::uint32_t>(dx));
  Journal::put_u32(payload, static_cast<std::uint32_t>(dy));
  return write_record(kMoveKind, payload, view);
}

bool NetworkDocument::record_value(std::uint32_t kind, GraphBase *element, std::uint32_t value,
                                   JournalView &view) {
  if ((kind != kTypeKind && kind != kColourKind) || !element) return false;
  std::string payload;
  Journal::put_u32(payload, journal_id(element));
  Journal::put_u32(payload, value);
  return write_record(kind, payload, view);
}

bool NetworkDocument::record_labels(GraphBase *element, JournalView &view) {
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
    if (label && (label->kind() == kind_network || holds_network(*label))) return record_snapshot(view);
  platform::CLocaleScope locale;
  std::string payload;
  Journal::put_u32(payload, journal_id(element));
  std::uint32_t font = 67, colour = 0;
  for (Char *label : slots) write_label_slot(payload, label, font, colour);
  return write_record(kLabelsKind, payload, view);
}

// --- Reading ---

bool NetworkDocument::load_snapshot(const Journal::Record &snapshot, JournalView &view) {
  std::string text;
  if (snapshot.kind != Journal::kSnapshotKind || !journal_.read_payload(snapshot, text)) return false;
  // The two comment lines are not read: the name follows from the loads recorded, the modified flag
  // from the journal position. The selected elements and the duration go with the network.
  const auto duration = snapshot_durations_.find(snapshot.start);
  if (duration != snapshot_durations_.end()) duration_ = duration->second;
  view.selection.clear();
  replaced_at_least(view, JournalView::Replaced::network);
  load_text(text.c_str(), false);
  std::string block;
  if (!journal_.read_selection(snapshot, block)) block.clear();
  replay_selection(block, view);
  return true;
}

void NetworkDocument::settle_after(const Journal::Record &record) {
  network_->x = record.view_x;
  network_->y = record.view_y;
  // What the repaint after the record did: the network's top-left element back at its origin.
  network_->normalise_origin();
}

bool NetworkDocument::replay_at(const Journal::Record &record, JournalView &view) {
  std::string payload;
  return journal_.read_payload(record, payload) && replay_record(record.kind, payload, view);
}

bool NetworkDocument::rebuild_from_journal(JournalView &view) {
  std::uint32_t at = 0;
  if (journal_.last_snapshot() == Journal::kNoSnapshot) {
    view.selection.clear();
    replaced_at_least(view, JournalView::Replaced::network);
    reset_network();
    duration_ = 0;
  } else {
    Journal::Record snapshot;
    if (!journal_.read(journal_.last_snapshot(), snapshot) || !load_snapshot(snapshot, view)) return false;
    settle_after(snapshot);
    at = snapshot.end;
  }
  while (at < journal_.position()) {
    Journal::Record record;
    if (!journal_.read(at, record) || record.end > journal_.position()) break;
    if (!replay_at(record, view)) break;
    settle_after(record);
    at = record.end;
  }
  return true;
}

bool NetworkDocument::undo(JournalView &view) {
  if (!journal_.can_undo() || !journal_.is_open()) return false;
  Journal::Record snapshot;
  if (!journal_.read(journal_.last_snapshot(), snapshot) || snapshot.kind != Journal::kSnapshotKind)
    return false;
  network_->set_layout_dirty();
  std::uint32_t at;
  if (journal_.position() == snapshot.end) {
    // The record to undo is this snapshot: rebuild from the one before it, or from nothing.
    const std::uint32_t previous = snapshot.previous;
    if (previous == Journal::kNoSnapshot) {
      // Before the first snapshot the document was empty.
      journal_.move_to(journal_.position(), Journal::kNoSnapshot);
      view.selection.clear();
      replaced_at_least(view, JournalView::Replaced::network);
      reset_network();
      duration_ = 0;
      at = 0;
    } else {
      if (!journal_.read(previous, snapshot) || !load_snapshot(snapshot, view)) return false;
      journal_.move_to(journal_.position(), previous);
      settle_after(snapshot);
      at = snapshot.end;
    }
  } else {
    if (!load_snapshot(snapshot, view)) return false;
    settle_after(snapshot);
    at = snapshot.end;
  }
  while (at < journal_.position()) {
    Journal::Record record;
    if (!journal_.read(at, record)) break;
    if (record.end == journal_.position()) {
      // The view where the undone record was written.
      network_->x = record.view_x;
      network_->y = record.view_y;
      journal_.move_to(record.start, journal_.last_snapshot());
      break;
    }
    if (!replay_at(record, view)) break;
    settle_after(record);
    at = record.end;
  }
  view.x = network_->x;
  view.y = network_->y;
  follow_name();
  update_modified_from_journal();
  return true;
}

bool NetworkDocument::redo(JournalView &view) {
  if (!journal_.can_redo() || !journal_.is_open()) return false;
  Journal::Record record;
  if (!journal_.read(journal_.position(), record)) return false;
  network_->set_layout_dirty();
  std::uint32_t last = journal_.last_snapshot();
  if (record.kind == Journal::kSnapshotKind) {
    if (!load_snapshot(record, view)) return false;
    last = record.start;
  } else {
    if (!replay_at(record, view)) return false;
  }
  journal_.move_to(record.end, last);
  settle_after(record);
  view.x = network_->x;
  view.y = network_->y;
  follow_name();
  update_modified_from_journal();
  return true;
}

bool NetworkDocument::replay_record(std::uint32_t kind, const std::string &payload, JournalView &view) {
  switch (kind) {
    case kSelectionKind:
      replay_selection(payload, view);
      return true;
    case kMoveKind: {
      if (payload.size() != 8) return false;
      const float dx = static_cast<float>(static_cast<std::int32_t>(Journal::u32_at(payload, 0)));
      const float dy = static_cast<float>(static_cast<std::int32_t>(Journal::u32_at(payload, 4)));
      for (Char *element : view.selection) element->move_to(element->x + dx, element->y + dy);
      // The release after a drag puts the moved nodes in the compartments they now stand in.
      for (Char *element : view.selection)
        if (element->kind() == kind_node)
          if (Network *home = static_cast<Node *>(element)->home())
            home->assign_compartment(static_cast<Node *>(element));
      network_->set_layout_dirty();
      network_->draw(0, 0, false);
      break;
    }
    case kTypeKind:
    case kColourKind: {
      if (payload.size() != 8) return false;
      const std::uint32_t value = Journal::u32_at(payload, 4);
      if (GraphBase *element = network_->find_id(static_cast<std::int32_t>(Journal::u32_at(payload, 0)))) {
        if (kind == kTypeKind)
          element->set_type(value);
        else
          element->set_fill_color(value);
      }
      network_->set_layout_dirty();
      break;
    }
    case kLabelsKind:
      replay_labels(payload, view);
      break;
    default:
      return false;
  }
  mark_modified();
  return true;
}

void NetworkDocument::replay_selection(const std::string &payload, JournalView &view) {
  for (Char *element : view.selection) element->set_selected(false);
  view.selection.clear();
  if (payload.size() < 4) return;
  const std::uint32_t count =
      std::min(Journal::u32_at(payload, 0), static_cast<std::uint32_t>((payload.size() - 4) / 4));
  for (std::uint32_t i = 0; i < count; ++i) {
    GraphBase *element = network_->find_id(static_cast<std::int32_t>(Journal::u32_at(payload, 4 + 4 * i)));
    if (!element || std::find(view.selection.begin(), view.selection.end(), element) != view.selection.end())
      continue;
    view.selection.push_back(element);
    element->set_selected(true);
  }
}

void NetworkDocument::replay_labels(const std::string &payload, JournalView &view) {
  if (payload.size() < 4) return;
  const std::uint32_t id = Journal::u32_at(payload, 0);
  const std::string text = payload.substr(4);
  GraphBase *element = network_->find_id(static_cast<std::int32_t>(id));
  if (!element) return;
  // The labels about to go may hold the text cursor or the framed field, and selected characters.
  replaced_at_least(view, JournalView::Replaced::labels);
  view.selection.erase(std::remove_if(view.selection.begin(), view.selection.end(),
                                      [](Char *c) { return !journalled_kind(c); }),
                       view.selection.end());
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
  network_->set_layout_dirty();
  network_->draw(0, 0, false);
}
