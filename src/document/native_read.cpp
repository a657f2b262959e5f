#include "document/native_read.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <vector>

#include "common/label_characters.h"
#include "document/line.h"
#include "document/network.h"
#include "document/status.h"
#include "document/std_char.h"

namespace {
thread_local ReadSession *active_session = nullptr;

// Sets the layout flag of the item's tree for a scope and gives back the value it had.
class LayoutFlag {
 public:
  LayoutFlag(Char &item, bool value) : top_(*item.layout_top()), saved_(top_.layout_dirty()) {
    top_.set_layout_dirty(value);
  }
  ~LayoutFlag() { top_.set_layout_dirty(saved_); }
  LayoutFlag(const LayoutFlag &) = delete;
  LayoutFlag &operator=(const LayoutFlag &) = delete;

 private:
  Char &top_;
  bool saved_;
};
}  // namespace

void ReadSession::add(GraphBase *element) {
  const std::int32_t id = element->id();
  const bool dense = id >= 0 && static_cast<std::size_t>(id) < 4 * (count_ + 1024);
  if (dense) {
    if (static_cast<std::size_t>(id) < dense_.size() && dense_[static_cast<std::size_t>(id)]) return;
    if (sparse_.count(id)) return;
    if (static_cast<std::size_t>(id) >= dense_.size())
      dense_.resize(std::max(static_cast<std::size_t>(id) + 1, dense_.size() * 2), nullptr);
    dense_[static_cast<std::size_t>(id)] = element;
  } else {
    if (static_cast<std::size_t>(id) < dense_.size() && dense_[static_cast<std::size_t>(id)]) return;
    sparse_.emplace(id, element);
  }
  ++count_;
}

void ReadSession::add(Compart *compartment) { compartments.emplace(compartment->id(), compartment); }

GraphBase *ReadSession::find(std::int32_t id) const {
  if (id >= 0 && static_cast<std::size_t>(id) < dense_.size() && dense_[static_cast<std::size_t>(id)])
    return dense_[static_cast<std::size_t>(id)];
  auto found = sparse_.find(id);
  if (found != sparse_.end()) return found->second;
  auto compartment = compartments.find(id);
  return compartment != compartments.end() ? compartment->second : nullptr;
}

ReadSession *active_read_session() { return active_session; }

void report_damage(ReadSession *session, const char *format, ...) {
  // A refusal is the last word: nothing read after it is said or kept.
  if (session && session->refused) return;
  char text[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  status_message("%s", text);
  if (!session) return;
  session->damaged = true;
  session->reason = text;
}

namespace {

// Calls visit on each network that stands in the label item, through its lines and their scripts (not
// on the networks those hold: visit goes on to them).
template <class Visit>
void for_each_network_in(Char *item, const Visit &visit) {
  if (!item) return;
  switch (item->kind()) {
    case kind_network:
      visit(*static_cast<Network *>(item));
      break;
    case kind_line: {
      const Line *line = static_cast<const Line *>(item);
      for (int i = 0; i + 1 < line->count(); ++i) for_each_network_in(line->child(i), visit);
      break;
    }
    case kind_std_char: {
      const StdChar *c = static_cast<const StdChar *>(item);
      for_each_network_in(c->subscript.get(), visit);
      for_each_network_in(c->superscript.get(), visit);
      break;
    }
    default:
      break;
  }
}

thread_local int lines_unknown = 0;
thread_local int cut_from_line = 1;
thread_local NodeNames *node_names = nullptr;
thread_local const Network *names_before = nullptr;
}  // namespace

// The names of the nodes read so far. Names that leave characters out are rare: until one comes, the
// labels are only listed, and their texts are made and looked up only from then on. A label listed
// belongs to a record still being read until its network takes the node (or to the network the text
// is read beside, which the read leaves alone); a record is dropped only when the read stops, and a
// stopped read looks at no name again.
class NodeNames {
 public:
  // False, with the reason, when the label is written otherwise than an earlier one of the same text.
  bool add(Char &label, const WrittenName &written, std::string &reason);
  // The names of the nodes of a network, at any depth, as read before any of the text, each written
  // as its label holds it.
  void add_network(const Network &net);

 private:
  struct First {
    Char *label;
    std::vector<WrittenName::LeftOut> left_out;
  };
  std::vector<Char *> listed_;
  std::unordered_map<std::string, First> by_text_;
  bool keyed_ = false;
};

bool NodeNames::add(Char &label, const WrittenName &written, std::string &reason) {
  if (!keyed_) {
    if (written.left_out().empty()) {
      listed_.push_back(&label);
      return true;
    }
    keyed_ = true;
    for (Char *earlier : listed_) by_text_.emplace(name_text(*earlier), First{earlier, {}});
    listed_ = std::vector<Char *>();
  }
  const std::string text = name_text(label);
  const auto entry = by_text_.emplace(text, First{&label, written.left_out()});
  const First &first = entry.first->second;
  if (entry.second || first.left_out == written.left_out()) return true;
  reason = merged_names_reason(written_name_text(*first.label, first.left_out),
                               written_name_text(label, written.left_out()));
  return false;
}

void NodeNames::add_network(const Network &net) {
  for (const Node *node : net.nodes()) {
    if (node->label && node->label->kind() == kind_line) listed_.push_back(node->label.get());
    for_each_network_in(node->label.get(), [this](const Network &inner) { add_network(inner); });
  }
}

bool names_kept_apart(ReadSession &session, Char *label, const WrittenName &written, const char *at) {
  // A read that stopped may have dropped nodes whose labels are listed: nothing looks at them again.
  if (session.stopped || session.refused) return false;
  if (!label || label->kind() != kind_line || !node_names) return true;
  std::string reason;
  if (node_names->add(*label, written, reason)) return true;
  reason = file_line_prefix(&session, at) + reason;
  status_message("%s", reason.c_str());
  session.damaged = true;
  session.refused = true;
  session.stopped = true;
  session.reason = reason;
  return false;
}

int file_line(const ReadSession *session, const char *at) {
  if (!session || !session->outermost || !session->text_start || !at || TextLinesUnknown::active()) return 0;
  int line = cut_from_line;
  for (const char *p = session->text_start; p; ++p) {
    if (p == at) return line;
    if (!*p) break;
    if (*p == '\n') ++line;
  }
  return 0;
}

std::string file_line_prefix(const ReadSession *session, const char *at) {
  const int line = file_line(session, at);
  return line > 0 ? std::to_string(line) + ": " : std::string();
}

TextLinesUnknown::TextLinesUnknown(bool applies) : applies_(applies) { lines_unknown += applies_; }

TextLinesUnknown::~TextLinesUnknown() { lines_unknown -= applies_; }

bool TextLinesUnknown::active() { return lines_unknown > 0; }

TextCutFromLine::TextCutFromLine(int line) : previous_(cut_from_line) { cut_from_line = line; }

TextCutFromLine::~TextCutFromLine() { cut_from_line = previous_; }

ReadSessionScope::ReadSessionScope(const char *start) : previous_(active_session) {
  session_.text_start = start;
  session_.outermost = !previous_;
  active_session = &session_;
  if (session_.outermost) {
    names_ = std::make_unique<NodeNames>();
    node_names = names_.get();
    if (names_before) names_->add_network(*names_before);
  }
}

NamesReadBefore::NamesReadBefore(const Network &net) : previous_(names_before) { names_before = &net; }

NamesReadBefore::~NamesReadBefore() { names_before = previous_; }

ReadSessionScope::~ReadSessionScope() {
  if (previous_ && session_.damaged && !previous_->refused) {
    previous_->damaged = true;
    // A character left out again is damage without words of its own: the words said before stand.
    if (!session_.reason.empty()) previous_->reason = session_.reason;
    previous_->refused = session_.refused;
    // What holds this text stops where it stopped, as one text read whole would.
    previous_->stopped = previous_->stopped || session_.stopped;
  }
  if (names_) node_names = nullptr;
  active_session = previous_;
}

float clamp_coordinate(float value) {
  constexpr float kLimit = 1e9f;
  if (!(value > -kLimit)) return value != value ? 0 : -kLimit;
  return value < kLimit ? value : kLimit;
}

std::uint32_t convert_old_arc_type(std::uint32_t type) {
  switch (type) {
    case 0x400:
    case 0x410:
      return kArcSubstrate;
    case 0x201:
      return kArcProduct;
    case 0x211:
      return kArcReversibleProduct;
    case 0x411:
      return kArcReversibleSubstrate;
    default:
      return type;
  }
}

Node *add_read_node(Network &net, NodeRecord &record) {
  auto node = std::make_unique<Node>(record.type, record.bg_color);
  node->set_id(record.id);
  node->colour = record.colour;
  node->x = record.x;
  node->y = record.y;
  node->selectable = record.selectable ? 1 : 0;
  node->display = record.display ? 1 : 0;
  node->multi_conc = record.multi_conc ? 1 : 0;
  node->highlight = 255;
  node->user_data = std::move(record.user_data);
  node->parent = &net;
  if (record.label)
    record.label->parent = record.label->kind() == kind_network ? static_cast<Char *>(&net) : node.get();
  if (record.residue) record.residue->parent = node.get();
  node->label = std::move(record.label);
  node->residue = std::move(record.residue);
  if (record.foggy) {
    // Only the node and its labels: its arcs are read later with their own flags.
    node->foggy = 1;
    if (node->label) node->label->set_foggy(true);
    if (node->residue) node->residue->set_foggy(true);
  }
  Node *added = node.release();
  net.add_node(added);
  {
    // Every compartment read so far has its label's width already (add_read_compartment): measuring
    // each label again for every node made a read grow with nodes times compartments.
    LayoutFlag cached(net, false);
    net.assign_compartment(added);
  }
  return added;
}

void add_read_compartment(Network &net, Compart *compartment) {
  net.append_compartment(compartment);
  // Widened to its label once, as the layout would widen it: from here its width is its cache's.
  LayoutFlag measuring(net, true);
  compartment->width();
}

bool arc_ends_valid(const GraphBase *source, const GraphBase *destination) {
  if (!source || !destination || source->kind() != kind_node) return false;
  const Network *home = static_cast<const Node *>(source)->owner();
  if (destination->kind() == kind_node) return static_cast<const Node *>(destination)->owner() == home;
  if (destination->kind() != kind_arque) return false;
  const Arque *arc = static_cast<const Arque *>(destination);
  return arc_reaction_like(arc->type) && arc->source() && arc->source()->owner() == home;
}

Arque *add_read_arc(ReadSession &session, std::int32_t id, GraphBase *source, GraphBase *destination,
                    std::uint32_t type) {
  Node *from = static_cast<Node *>(source);
  if (!from->arcs().empty() && from->arcs().back()->id() > id && session.disordered_nodes.insert(from).second)
    session.disordered.push_back(from);
  Arque *arc = new Arque(from, destination, type);
  arc->set_id(id);
  from->append_arc(arc);
  return arc;
}

void restore_arc_order(ReadSession &session) {
  for (Node *node : session.disordered) node->sort_arcs_by_id();
  session.disordered.clear();
  session.disordered_nodes.clear();
}

bool LayoutOnRead::active() {
  if (active_ && session_.networks > 1) active_ = false;
  return active_;
}

void LayoutOnRead::node_read(Node &node) {
  if (!active()) return;
  LayoutFlag measuring(node, true);
  LayoutPass pass(node);
  node.draw(0, 0, false);
}

void LayoutOnRead::arc_read(Arque &arc) {
  if (!active()) return;
  // The pass places reaction-like arcs before the others: one onto an arc may meet it unplaced.
  const GraphBase *destination = arc.destination();
  if (arc_reaction_like(arc.type) && destination && destination->kind() == kind_arque) {
    active_ = false;
    return;
  }
  {
    // Both ends are laid out: their sizes come from the caches, as in the pass.
    LayoutFlag cached(arc, false);
    LayoutPass pass(arc);
    arc.place_labels(0, 0);
  }
  placed_ = true;
  if (arc.parallel != 0) active_ = false;
}

namespace {

// What placing an arc reads of other arcs goes back to how a new arc has it: twin side and anchors.
void forget_arc_places(Network &net) {
  for (Node *node : net.nodes())
    for (Arque *arc : node->arcs()) {
      arc->parallel = 0;
      arc->x = arc->y = arc->start_x = arc->start_y = arc->end_y = 0;
      arc->end_x = -1;
    }
}

}  // namespace

void LayoutOnRead::undo(Network &net) {
  if (!placed_ || active()) return;
  forget_arc_places(net);
  placed_ = false;
}

void lay_out_read_network(Network &net, bool elements_laid_out) {
  LayoutFlag measuring(net, true);
  LayoutPass pass(net);
  if (net.align == 0 || net.align == 1) net.height();
  // A compartment is at least as wide as its label, which only a measure with the flag set applies:
  // the arcs below measure with it clear, and a network in their labels would take its width from a
  // compartment not widened yet.
  for (Compart *compartment : net.compartments()) compartment->width();
  if (elements_laid_out) return;
  for (Node *node : net.nodes()) node->draw(0, 0, false);
  // Every node is measured now: the arcs read the sizes of their ends from the caches instead of
  // measuring both labels again for each arc, which walked the whole network's labels once more.
  // One walk of the arc tables sorts the arcs: walking them twice missed the caches twice.
  std::vector<Arque *> order, others;
  for (Node *node : net.nodes())
    for (Arque *arc : node->arcs()) (arc_reaction_like(arc->type) ? order : others).push_back(arc);
  order.insert(order.end(), others.begin(), others.end());
  LayoutFlag cached(net, false);
  for (Arque *arc : order) arc->place_labels(0, 0);
}

namespace {
void lay_out_labels(Char *item) { for_each_network_in(item, lay_out_nested); }
}  // namespace

void lay_out_nested(Network &net) {
  for (Compart *compartment : net.compartments()) lay_out_labels(compartment->label.get());
  for (Node *node : net.nodes()) {
    lay_out_labels(node->label.get());
    lay_out_labels(node->residue.get());
    for (Arque *arc : node->arcs())
      for (CharPtr *slot : {&arc->label, &arc->residue, &arc->src_stoichiometry, &arc->dst_stoichiometry})
        lay_out_labels(slot->get());
  }
  // A network in a label was laid out at the end of its record, before the arcs that the outermost
  // record gives it afterwards: all of them are placed anew, as a text that gives them all at once
  // would place them.
  forget_arc_places(net);
  lay_out_read_network(net);
  for (Compart *compartment : net.compartments())
    if (compartment->label) compartment->label->draw(0, 0, false);
}
