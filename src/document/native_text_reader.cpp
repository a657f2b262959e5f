// The native text reader: network records with their compartment, node and arc records, the reading
// of whole texts, and merging a text into a network.
#include <cstring>
#include <memory>

#include "common/text_input.h"
#include "document/label_syntax.h"
#include "document/line.h"
#include "document/native_read.h"
#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "document/status.h"
#include "document/text_output.h"

namespace {

// A node that repeats an id takes the next of these, for the whole run.
std::int32_t duplicate_node_id = 10000;

bool is_separator(unsigned char c) { return (c >= 1 && c <= 32) || c >= 128; }

// A number of a record head with the separator bytes behind it.
float read_field(const char *&cursor) {
  const float value = parse_number(cursor);
  while (is_separator(static_cast<unsigned char>(*cursor))) ++cursor;
  return value;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

void skip_past(const char *&cursor, char c) {
  const char *found = std::strchr(cursor, c);
  cursor = found ? found + 1 : cursor + std::strlen(cursor);
}

void pass_over_one(const char *&cursor) {
  if (*cursor) ++cursor;
}

// A read that holds the session of the text: the outermost record opens one, nested records share it.
class SessionUse {
 public:
  SessionUse(const char *cursor, float version) {
    ReadSession *active = active_read_session();
    if (!active) {
      own_ = std::make_unique<ReadSessionScope>(cursor);
      active = &own_->session();
    }
    session_ = active;
    if (session_->depth == 0) session_->version = version;
    ++session_->depth;
  }
  ~SessionUse() { --session_->depth; }
  SessionUse(const SessionUse &) = delete;
  SessionUse &operator=(const SessionUse &) = delete;
  ReadSession &session() { return *session_; }

 private:
  std::unique_ptr<ReadSessionScope> own_;
  ReadSession *session_ = nullptr;
};

class RecordReader {
 public:
  RecordReader(Network &net, ReadSession &session, LayoutOnRead &layout, const char *&cursor,
               std::uint32_t &font, std::uint32_t &colour)
      : net_(net), s_(session), layout_(layout), cursor_(cursor), font_(font), colour_(colour) {}

  // Reads the records up to the closing "]"; false when the read stopped on an error.
  bool read_records();
  int arcs_read() const { return arcs_read_; }

 private:
  void format_error(const char *at);
  std::unique_ptr<Line> read_line();
  bool read_compartment();
  bool read_node();
  bool read_arc();
  // Reads "(x y)" into the label's offset; false (with the message) when the ")" is missing.
  bool read_offset(Char &label, const char *message, std::int32_t arc_id);

  Network &net_;
  ReadSession &s_;
  LayoutOnRead &layout_;
  const char *&cursor_;
  std::uint32_t &font_;
  std::uint32_t &colour_;
  int arcs_read_ = 0;
  Node *multi_conc_node_ = nullptr;
};

void RecordReader::format_error(const char *at) {
  std::size_t before = 10;
  if (s_.text_start && at >= s_.text_start && static_cast<std::size_t>(at - s_.text_start) < before)
    before = static_cast<std::size_t>(at - s_.text_start);
  report_damage(&s_, "%sFormat error: s-10 = '%30.30s'", file_line_prefix(&s_, at).c_str(),
                shown_excerpt(at - before, 30).c_str());
  s_.stopped = true;
}

std::unique_ptr<Line> RecordReader::read_line() {
  ++cursor_;  // "{"
  auto line = std::make_unique<Line>();
  line->parse(cursor_, font_, colour_);
  return line;
}

bool RecordReader::read_records() {
  for (;;) {
    if (s_.stopped) return false;
    const char c = *cursor_;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      ++cursor_;
    } else if (c == '#') {
      while (*cursor_ && *cursor_ != '\n') ++cursor_;
    } else if (c == '[' && cursor_[1] == 'C') {
      if (!read_compartment()) return false;
    } else if (c == '[' && cursor_[1] == 'S') {
      if (!read_node()) return false;
    } else if (c == '[' && cursor_[1] == 'A') {
      if (!read_arc()) return false;
    } else if (c == ']') {
      ++cursor_;
      return true;
    } else {
      format_error(cursor_);
      return false;
    }
  }
}

bool RecordReader::read_compartment() {
  cursor_ += 2;
  const std::int32_t id = to_i32(read_field(cursor_));
  const std::uint32_t shape = to_u32(read_field(cursor_));
  const float x = clamp_coordinate(read_field(cursor_));
  const float y = clamp_coordinate(read_field(cursor_));
  // The width as written: it grows with the label to fractions, and a whole number would change the
  // text on its next save.
  const float width = clamp_coordinate(read_field(cursor_));
  const float height = static_cast<float>(to_i32(clamp_coordinate(read_field(cursor_))));
  const std::uint32_t colour = to_u32(read_field(cursor_));
  auto compartment = std::make_unique<Compart>(&net_, shape, x, y, width, height);
  compartment->colour = colour;
  compartment->set_id(id);
  if (*cursor_ == '-') {
    ++cursor_;
    std::uint32_t font = default_font_attribute, text_colour = default_colour;
    const std::string text = "Comp" + std::to_string(id);
    const char *p = text.c_str();
    auto line = std::make_unique<Line>();
    line->parse(p, font, text_colour);
    compartment->label.reset(line.release());
  } else if (*cursor_ == '{') {
    compartment->label.reset(read_line().release());
    if (s_.stopped) return false;
  } else {
    // No label of its own: an empty one, which every writer can carry.
    std::uint32_t label_font = font_, label_colour = colour_;
    const char *empty = "";
    auto line = std::make_unique<Line>();
    line->parse(empty, label_font, label_colour);
    compartment->label.reset(line.release());
  }
  compartment->label->parent = compartment.get();
  if (*cursor_ == '{') {
    // "{%d:%d+%d+%d+%d}": the fourth and fifth geometry values come first.
    static const int order[5] = {3, 4, 0, 1, 2};
    static const char separators[5] = {':', '+', '+', '+', '}'};
    const char *p = cursor_ + 1;
    int found = 0;
    for (; found < 5; ++found) {
      const char *q = p;
      while (*q == ' ' || *q == '\t') ++q;
      const char *digits = q;
      if (*q == '-' || *q == '+') ++q;
      if (*q < '0' || *q > '9') break;
      while (*q >= '0' && *q <= '9') ++q;
      const double value = std::strtod(std::string(digits, q).c_str(), nullptr);
      compartment->geometry[order[found]] = to_i32(static_cast<float>(value));
      p = q;
      if (found < 4) {
        if (*p != separators[found]) {
          ++found;
          break;
        }
        ++p;
      }
    }
    if (found < 5) {
      report_damage(&s_, "Compartment geometry format error: '%10.10s", shown_excerpt(p, 10).c_str());
    }
    skip_past(cursor_, '}');
  }
  pass_over_one(cursor_);
  Compart *added = compartment.release();
  add_read_compartment(net_, added);
  s_.add(added);
  return true;
}

bool RecordReader::read_node() {
  cursor_ += 2;
  NodeRecord record;
  record.id = to_i32(read_field(cursor_));
  read_field(cursor_);  // the arc count, recomputed from the arcs
  record.x = clamp_coordinate(read_field(cursor_));
  record.y = clamp_coordinate(read_field(cursor_));
  record.colour = to_u32(read_field(cursor_));
  record.bg_color = to_u32(read_field(cursor_));
  record.type = to_u32(read_field(cursor_));
  // The label names the node's species; the residue names none.
  WrittenName name;
  const char *name_at = nullptr;
  for (CharPtr *slot : {&record.label, &record.residue}) {
    if (*cursor_ == '-') {
      ++cursor_;
      continue;
    }
    const char *at = cursor_;
    {
      const WrittenName::Recording recording(slot == &record.label ? &name : nullptr);
      *slot = parse_element(cursor_, font_, colour_);
    }
    if (s_.stopped) return false;
    // A label slot holds a label line or a whole network, nothing else.
    if (!*slot || ((*slot)->kind() != kind_line && (*slot)->kind() != kind_network)) {
      format_error(at);
      return false;
    }
    if (slot == &record.label) name_at = at;
  }
  if (!names_kept_apart(s_, record.label.get(), name, name_at)) return false;
  if (*cursor_ == 'F') {
    record.foggy = true;
    ++cursor_;
  }
  if (*cursor_ == '.') {
    record.selectable = false;
    ++cursor_;
  }
  if (*cursor_ == '%') {
    record.display = true;
    ++cursor_;
  }
  if (*cursor_ == ';') {
    record.multi_conc = true;
    ++cursor_;
    if (record.label) {
      s_.multi_conc_read = true;
      s_.multi_conc_species = name_text(*record.label);
    }
  }
  while (*cursor_ == '$') skip_past(cursor_, '}');
  // The writer escapes "]", the backslash, and a first character that would pass for a flag.
  bool first = true;
  while (*cursor_ && *cursor_ != ']') {
    const char next = cursor_[1];
    if (*cursor_ == '\\' && (next == ']' || next == '\\' || (first && next && std::strchr("F.%;$", next))))
      ++cursor_;
    record.user_data += *cursor_++;
    first = false;
  }
  pass_over_one(cursor_);
  if (s_.find(record.id) && s_.find(record.id)->kind() != kind_compart) {
    report_damage(&s_, "Node with duplicated: %d.", record.id);
    record.id = duplicate_node_id++;
  }
  // One multiple-concentration species per network: the last one read, which names it.
  if (record.multi_conc && multi_conc_node_) multi_conc_node_->multi_conc = 0;
  Node *node = add_read_node(net_, record);
  if (node->multi_conc) multi_conc_node_ = node;
  s_.add(node);
  layout_.node_read(*node);
  return true;
}

bool RecordReader::read_offset(Char &label, const char *message, std::int32_t arc_id) {
  if (*cursor_ != '(') return true;
  ++cursor_;
  while (is_blank(*cursor_)) ++cursor_;
  const float x = parse_number(cursor_);
  while (is_blank(*cursor_)) ++cursor_;
  const float y = parse_number(cursor_);
  while (is_blank(*cursor_)) ++cursor_;
  if (*cursor_ != ')') {
    report_damage(&s_, message, arc_id);
    skip_past(cursor_, ']');
    return false;
  }
  ++cursor_;
  label.x = clamp_coordinate(x);
  label.y = clamp_coordinate(y);
  return true;
}

bool RecordReader::read_arc() {
  cursor_ += 2;
  ++arcs_read_;
  const std::int32_t id = to_i32(read_field(cursor_));
  const std::uint32_t colour = to_u32(read_field(cursor_));
  std::uint32_t type = to_u32(read_field(cursor_));
  const int thickness = to_i32(read_field(cursor_));
  const float source_id = read_field(cursor_);
  const float destination_id = read_field(cursor_);
  GraphBase *source = s_.find(to_i32(source_id));
  if (!source) {
    report_damage(&s_, "arc(%d): unknown source node id: %g.", id, static_cast<double>(source_id));
    s_.stopped = true;
    return false;
  }
  GraphBase *destination = s_.find(to_i32(destination_id));
  if (!destination) {
    report_damage(&s_, "arc(%d): unknown destination id: %g.", id, static_cast<double>(destination_id));
    s_.stopped = true;
    return false;
  }
  if (!arc_ends_valid(source, destination)) {
    report_damage(&s_, "format error in arc #%d from %d to %d.", id, to_i32(source_id),
                  to_i32(destination_id));
    skip_past(cursor_, ']');
    return true;
  }
  if (s_.version <= 1.0f) type = convert_old_arc_type(type);
  Arque *arc = add_read_arc(s_, id, source, destination, type);
  s_.add(arc);
  if (*cursor_ == 'F') {
    arc->foggy = 1;
    ++cursor_;
  }
  struct Slot {
    CharPtr *label;
    const char *message;
    bool empty_means_none;
  };
  const Slot slots[4] = {
      {&arc->label, "format error in label offset (arc #%d).", true},
      {&arc->residue, "format error in residu offset (arc #%d).", true},
      {&arc->src_stoichiometry, "format error in src stoech offset (arc #%d).", false},
      {&arc->dst_stoichiometry, "format error in dest stoech offset (arc #%d).", false},
  };
  for (const Slot &slot : slots) {
    if (*cursor_ != '{') {
      if (slot.empty_means_none) continue;
      break;
    }
    if (slot.empty_means_none && cursor_[1] == '}') {
      cursor_ += 2;
      continue;
    }
    std::unique_ptr<Line> line = read_line();
    if (s_.stopped) return false;
    line->parent = arc;
    if (arc->foggy) line->set_foggy(true);
    Line *label = line.get();
    // "{}" stands for no kinetic label, and the writer writes an empty one so: one that reads empty
    // ("{<}") is none as well, or the network would change on its next save.
    if (!slot.empty_means_none || label->count() > 1) slot.label->reset(line.release());
    if (!read_offset(*label, slot.message, id)) {
      layout_.arc_read(*arc);
      return true;
    }
  }
  arc->colour = colour;
  arc->thickness = static_cast<std::uint8_t>(thickness);
  pass_over_one(cursor_);
  layout_.arc_read(*arc);
  return true;
}

CharPtr read_network_element(const char *&cursor, std::uint32_t &font, std::uint32_t &colour, float version) {
  return CharPtr(load_network(cursor, font, colour, version).release());
}

}  // namespace

void install_network_reader() { network_element_reader = read_network_element; }

std::unique_ptr<Network> load_network(const char *&cursor, std::uint32_t &font, std::uint32_t &colour,
                                      float version) {
  install_network_reader();
  platform::CLocaleScope locale;
  SessionUse use(cursor, version);
  ReadSession &session = use.session();
  ++session.networks;
  auto net = std::make_unique<Network>();
  net->current_hit = -1;
  net->set_layout_dirty();
  // Labels parsed for the network measure as its own elements do.
  LayoutPass pass(*net);
  if (*cursor == 'N') ++cursor;
  const int nb_nodes = to_i32(read_field(cursor));
  read_field(cursor);  // the compartment count: the table grows as records come
  net->align = to_i32(read_field(cursor));
  if ((*cursor >= '0' && *cursor <= '9') || *cursor == '-') {
    net->x = static_cast<float>(to_i32(clamp_coordinate(read_field(cursor))));
    net->y = static_cast<float>(to_i32(clamp_coordinate(read_field(cursor))));
  }
  LayoutOnRead layout(session);
  RecordReader reader(*net, session, layout, cursor, font, colour);
  const bool complete = reader.read_records();
  // The arcs of nested networks come with the outermost record: it puts every table in order. A read
  // that stopped may have dropped nodes it listed: it keeps the order read.
  if (session.depth == 1 && !session.stopped) restore_arc_order(session);
  if (session.depth == 1 && session.multi_conc_read) net->set_multi_conc_species(session.multi_conc_species);
  layout.undo(*net);
  if (!complete) return net;
  // The arcs of networks in labels come after their records, with the outermost one: the outermost
  // record lays out every network in its labels once more, innermost first.
  if (session.depth == 1 && session.networks > 1)
    lay_out_nested(*net);
  else
    lay_out_read_network(*net, layout.active());
  // Fewer nodes than announced: the text was cut short (a rewrite that never finished), so the read
  // is not whole and a plain save must not take it for the file.
  if (net->node_count() < nb_nodes)
    report_damage(&session, "Wrong number of nodes: %d in header, %d specified.", nb_nodes,
                  net->node_count());
  else if (net->node_count() != nb_nodes)
    status_message("Wrong number of nodes: %d in header, %d specified.", nb_nodes, net->node_count());
  net->next_id = net->node_count() + net->comp_count() + reader.arcs_read() + 1;
  return net;
}

namespace {

// The text with its line ends read as every reader reads them: a CR LF pair and a lone CR one line
// feed, so that a file with Windows or old Mac OS line ends reads as its twin with line feeds. A CR
// that a backslash escapes is a character of a label, as the writer wrote it. The text itself when
// it holds no CR, else storage made so.
const char *text_line_feeds(const char *text, std::string &storage) {
  if (!std::strchr(text, '\r')) return text;
  storage.clear();
  std::size_t backslashes = 0;
  for (const char *p = text; *p; ++p) {
    if (*p == '\r' && backslashes % 2 == 0) {
      storage += '\n';
      if (p[1] == '\n') ++p;
    } else {
      storage += *p;
    }
    backslashes = *p == '\\' ? backslashes + 1 : 0;
  }
  return storage.c_str();
}

}  // namespace

std::unique_ptr<Network> read_network_text(const char *text, bool *whole, std::string *reason,
                                           bool *refused) {
  install_network_reader();
  if (refused) *refused = false;
  if (whole) *whole = false;
  if (reason) reason->clear();
  if (!text) return nullptr;
  text = skip_byte_order_mark(text);
  std::string read_text;
  text = text_line_feeds(text, read_text);
  ReadSessionScope scope(text);
  std::uint32_t font = 67, colour = 0;
  const char *cursor = text;
  CharPtr element = parse_element(cursor, font, colour);
  if (whole) *whole = !scope.session().damaged;
  if (reason) *reason = scope.session().reason;
  if (refused) *refused = scope.session().refused;
  if (!element || element->kind() != kind_network || scope.session().refused) return nullptr;
  return std::unique_ptr<Network>(static_cast<Network *>(element.release()));
}

MergedElements merge_network(Network &into, const char *text, bool xml) {
  MergedElements merged;
  std::unique_ptr<Network> parsed;
  {
    const NamesReadBefore beside(into);
    parsed = xml ? load_xml(text, &merged.whole, &merged.reason)
                 : read_network_text(text, &merged.whole, &merged.reason);
  }
  if (!parsed) return merged;
  merged.parsed = true;
  parsed->set_layout_dirty();
  parsed->draw(0, 0, false);
  const float offset = static_cast<float>(to_i32(into.width() + 20));
  for (Compart *compartment : parsed->compartments()) {
    compartment->x += offset;
    merged.compartments.push_back(compartment);
  }
  for (Node *node : parsed->nodes()) {
    node->x += offset;
    merged.nodes.push_back(node);
  }
  into.set_layout_dirty();
  if (!parsed->multi_conc_species().empty()) into.set_multi_conc_species(parsed->multi_conc_species());
  into.take_elements(*parsed);
  for (Node *node : merged.nodes)
    if (node->label && node->label->parent == parsed.get()) node->label->parent = &into;
  into.draw(0, 0, false);
  return merged;
}
