// The native text writers: the records of Network, Compart, Node and Arque in their file form (save)
// and buffer form (write), the selection writer and the whole-file writer.
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "document/line.h"
#include "document/native_text.h"
#include "document/native_write.h"
#include "document/network.h"
#include "document/std_char.h"
#include "document/text_output.h"

namespace {

thread_local WriteSession *current_write_session = nullptr;
thread_local WriteIds *active_ids = nullptr;

// How one record is written: into a file at a nesting level, or into a buffer with a shift.
struct RecordForm {
  TextSink &out;
  std::uint32_t &font;
  std::uint32_t &colour;
  int level;
  float dx, dy;
};

bool file_form(const RecordForm &form) { return form.out.file() != nullptr; }

void write_label(const RecordForm &form, Char &label) {
  if (file_form(form))
    label.save(form.out.file(), form.font, form.colour, form.level);
  else
    label.write(*form.out.text(), form.font, form.colour, form.dx, form.dy);
}

// A line's own offset from its default place, written only when it is not (0, 0).
void write_offset(TextSink &out, const Char &label) {
  if (label.x != 0 || label.y != 0) out.format("(%g %g)", printable(label.x), printable(label.y));
}

// The user data runs up to the record's "]": that bracket and the backslash are escaped, and so is a
// first character that the reader would take for a flag.
void write_user_data(TextSink &out, const std::string &data) {
  std::string escaped;
  escaped.reserve(data.size() + 2);
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == ']' || c == '\\' || (i == 0 && (c == 'F' || c == '.' || c == '%' || c == ';' || c == '$')))
      escaped += '\\';
    escaped += c;
  }
  out.put(escaped);
}

void write_compartment_record(Compart &compartment, const RecordForm &form) {
  if (file_form(form)) form.out.new_line(form.level);
  const float dx = file_form(form) ? 0 : form.dx, dy = file_form(form) ? 0 : form.dy;
  form.out.format("[C%d %u %g %g %g %d %s", compartment.id(), compartment.shape,
                  printable(compartment.x + dx), printable(compartment.y + dy),
                  printable(compartment.width()), compartment.height(),
                  colour_text(compartment.colour).c_str());
  // "-" would read back as a default label: a compartment without one keeps an empty label.
  if (compartment.label)
    write_label(form, *compartment.label);
  else
    form.out.put("{}");
  const std::int32_t *g = compartment.geometry;
  form.out.format("{%d:%d+%d+%d+%d}]", g[3], g[4], g[0], g[1], g[2]);
}

void write_node_record(Node &node, const RecordForm &form) {
  if (file_form(form)) {
    if (form.level >= 0) form.out.new_line(form.level);
  } else {
    form.out.put('\n');
  }
  const float dx = file_form(form) ? 0 : form.dx, dy = file_form(form) ? 0 : form.dy;
  // Codes are read back through an unsigned conversion: written unsigned, any code reads back as written.
  form.out.format("[S%d %d %g %g %s %s %u", node.id(), node.arc_count(), printable(node.x + dx),
                  printable(node.y + dy), colour_text(node.colour).c_str(),
                  colour_text(node.bg_color).c_str(), node.type);
  for (CharPtr *slot : {&node.label, &node.residue}) {
    if (*slot)
      write_label(form, **slot);
    else
      form.out.put('-');
  }
  if (node.foggy) form.out.put('F');
  if (!node.selectable) form.out.put('.');
  if (node.display) form.out.put('%');
  if (node.multi_conc || (current_write_session && current_write_session->marks_multi_conc(node))) {
    node.multi_conc = 1;
    form.out.put(';');
  }
  write_user_data(form.out, node.user_data);
  form.out.put(']');
}

void write_arc_record(Arque &arc, const RecordForm &form) {
  if (file_form(form)) {
    if (form.level >= 0) form.out.new_line(form.level);
  } else {
    form.out.put('\n');
  }
  const GraphBase *destination = arc.destination();
  form.out.format("[A%d %s %u %d %d %d", arc.id(), colour_text(arc.colour).c_str(), arc.type,
                  static_cast<int>(arc.thickness), arc.source() ? arc.source()->id() : 0,
                  destination ? destination->id() : 0);
  if (arc.foggy) form.out.put('F');
  // "{}" stands for no label here: an empty label is written so, without its offset.
  for (CharPtr *slot : {&arc.label, &arc.residue}) {
    const bool empty = !*slot || ((*slot)->kind() == kind_line && static_cast<Line &>(**slot).count() <= 1);
    if (!empty) {
      write_label(form, **slot);
      write_offset(form.out, **slot);
    } else {
      form.out.put("{}");
    }
  }
  // A destination stoichiometry alone would read back as the source one: the source slot stays
  // visible as an empty label.
  if (arc.src_stoichiometry) {
    write_label(form, *arc.src_stoichiometry);
    write_offset(form.out, *arc.src_stoichiometry);
  } else if (arc.dst_stoichiometry) {
    form.out.put("{}");
  }
  if (arc.dst_stoichiometry) {
    write_label(form, *arc.dst_stoichiometry);
    write_offset(form.out, *arc.dst_stoichiometry);
  }
  form.out.put(']');
}

}  // namespace

bool WriteSession::marks_multi_conc(Node &node) {
  if (!node.label || node.label->kind() != kind_line) return false;
  const Network *net = node.owner();
  if (!net) return false;
  const Char *top = node.layout_top();
  if (top->kind() != kind_network) return false;
  const std::string &name = static_cast<const Network *>(top)->multi_conc_species();
  if (name.empty()) return false;
  auto open = multi_conc_open.find(net);
  if (open == multi_conc_open.end()) {
    bool any = false;
    for (const Node *other : net->nodes()) any = any || other->multi_conc;
    open = multi_conc_open.emplace(net, !any).first;
  }
  if (!open->second || name_text(*node.label) != name) return false;
  open->second = false;
  return true;
}

bool holds_network(Char &item) {
  switch (item.kind()) {
    case kind_network:
      return true;
    case kind_line: {
      Line &line = static_cast<Line &>(item);
      for (int i = 0; i + 1 < line.count(); ++i)
        if (holds_network(*line.child(i))) return true;
      return false;
    }
    case kind_std_char: {
      StdChar &c = static_cast<StdChar &>(item);
      return (c.subscript && holds_network(*c.subscript)) || (c.superscript && holds_network(*c.superscript));
    }
    default:
      return false;
  }
}

WriteSession *active_write_session() { return current_write_session; }

WriteSessionScope::WriteSessionScope() : previous_(current_write_session) { current_write_session = &session_; }

WriteSessionScope::~WriteSessionScope() { current_write_session = previous_; }

WriteIds::WriteIds() : previous_(active_ids) { active_ids = this; }

WriteIds::~WriteIds() { active_ids = previous_; }

WriteIds *active_write_ids() { return active_ids; }

void write_arc_list(std::vector<Arque *> &arcs, const std::function<void(Arque &)> &write_one) {
  std::size_t done = 0;
  while (done < arcs.size()) {
    // Labels written below may hold networks, whose arcs join the list: they follow as a batch of
    // their own.
    const std::size_t end = arcs.size();
    std::vector<Arque *> batch(arcs.begin() + static_cast<std::ptrdiff_t>(done),
                               arcs.begin() + static_cast<std::ptrdiff_t>(end));
    // Numbered in list order; scratch marks the arcs not written yet.
    for (Arque *arc : batch) {
      arc->set_id(active_ids->take());
      arc->scratch = arc;
    }
    // An arc is written once the arc it ends on is, so that the reader knows every destination when
    // it meets an arc: in list order those that end on nodes or on arcs written before, then the
    // others as their destinations come.
    std::vector<Arque *> pending = std::move(batch);
    for (;;) {
      std::vector<Arque *> later;
      for (Arque *arc : pending) {
        const GraphBase *destination = arc->destination();
        if (destination && destination->scratch && destination != arc) {
          later.push_back(arc);
          continue;
        }
        write_one(*arc);
        arc->scratch = nullptr;
      }
      if (later.empty()) break;
      if (later.size() == pending.size()) {
        for (Arque *arc : later) {
          write_one(*arc);
          arc->scratch = nullptr;
        }
        break;
      }
      pending.swap(later);
    }
    done = end;
  }
}

void write_network_record(Network &net, TextSink &out, std::uint32_t &font, std::uint32_t &colour, int level,
                          float dx, float dy, bool outermost) {
  platform::CLocaleScope locale;
  std::unique_ptr<WriteSessionScope> own;
  if (outermost || !current_write_session) own = std::make_unique<WriteSessionScope>();
  WriteSession &session = *current_write_session;
  std::unique_ptr<WriteIds> own_ids;
  if (!active_ids) own_ids = std::make_unique<WriteIds>();
  WriteIds &ids = *active_ids;
  const bool in_file = out.file() != nullptr;
  int inner = level;
  if (in_file && level > 0) {
    out.new_line(level);
    inner = level + 1;
  }
  if (!in_file && net.parent) dx = dy = 0;
  out.format("[N%d %d %d %d %d", net.node_count(), net.comp_count(), static_cast<int>(net.align),
             to_i32(net.x), to_i32(net.y));
  RecordForm form{out, font, colour, inner, dx, dy};
  for (Compart *compartment : net.compartments()) {
    compartment->set_id(ids.take());
    write_compartment_record(*compartment, form);
  }
  for (Node *node : net.nodes()) {
    node->set_id(ids.take());
    write_node_record(*node, form);
  }
  for (Node *node : net.nodes())
    for (Arque *arc : node->arcs()) session.arcs.push_back(arc);
  if (own) write_arc_list(session.arcs, [&form](Arque &arc) { write_arc_record(arc, form); });
  out.put(']');
}

void Network::save(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state, int level) {
  TextSink out(file);
  write_network_record(*this, out, font_state, colour_state, level, 0, 0, active_write_session() == nullptr);
}

void Network::write(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state, float dx,
                    float dy) {
  TextSink sink(out);
  write_network_record(*this, sink, font_state, colour_state, 0, dx, dy, active_write_session() == nullptr);
}

void Compart::save(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state, int level) {
  platform::CLocaleScope locale;
  TextSink out(file);
  write_compartment_record(*this, RecordForm{out, font_state, colour_state, level, 0, 0});
}

void Compart::write(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state, float dx,
                    float dy) {
  platform::CLocaleScope locale;
  TextSink sink(out);
  write_compartment_record(*this, RecordForm{sink, font_state, colour_state, 0, dx, dy});
}

void Node::save(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state, int level) {
  platform::CLocaleScope locale;
  TextSink out(file);
  write_node_record(*this, RecordForm{out, font_state, colour_state, level, 0, 0});
}

void Node::write(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state, float dx,
                 float dy) {
  platform::CLocaleScope locale;
  TextSink sink(out);
  write_node_record(*this, RecordForm{sink, font_state, colour_state, 0, dx, dy});
}

void Arque::save(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state, int level) {
  platform::CLocaleScope locale;
  TextSink out(file);
  write_arc_record(*this, RecordForm{out, font_state, colour_state, level, 0, 0});
}

void Arque::write(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state, float dx,
                  float dy) {
  platform::CLocaleScope locale;
  TextSink sink(out);
  write_arc_record(*this, RecordForm{sink, font_state, colour_state, 0, dx, dy});
}

void write_selection(std::string &out, Network &net, Node *const *nodes, int count, std::uint32_t &font,
                     std::uint32_t &colour) {
  platform::CLocaleScope locale;
  // Networks in the labels of the selection put their arcs in this session; they are written after the
  // nodes, as a whole network writes them, so that a pasted label network keeps its arcs.
  WriteSessionScope scope;
  WriteIds ids;
  std::vector<Node *> selected;
  for (int i = 0; i < count; ++i)
    if (nodes[i]) selected.push_back(nodes[i]);
  for (Node *node : selected) node->scratch = node;
  std::vector<Arque *> arcs;
  for (bool onto_arcs : {false, true})
    for (Node *node : selected)
      for (Arque *arc : node->arcs()) {
        GraphBase *destination = arc->destination();
        if (!destination || !destination->scratch || arc->scratch) continue;
        if ((destination->kind() == kind_arque) != onto_arcs) continue;
        arc->scratch = arc;
        arcs.push_back(arc);
      }
  int min_x = 100000, min_y = 100000;
  for (Node *node : selected) {
    min_x = std::min(min_x, to_i32(node->x));
    min_y = std::min(min_y, to_i32(node->y));
  }
  const float dx = static_cast<float>(20 - min_x), dy = static_cast<float>(20 - min_y);
  TextSink sink(out);
  sink.format("[N%d 0 %d 0 0", static_cast<int>(selected.size()), static_cast<int>(net.align));
  RecordForm form{sink, font, colour, 0, dx, dy};
  for (Node *node : selected) {
    node->set_id(ids.take());
    write_node_record(*node, form);
    node->scratch = nullptr;
  }
  write_arc_list(scope.session().arcs, [&form](Arque &arc) { write_arc_record(arc, form); });
  for (Arque *arc : arcs) {
    arc->set_id(ids.take());
    write_arc_record(*arc, form);
    arc->scratch = nullptr;
  }
  sink.put(']');
}

void save_network_text(std::FILE *file, Network &net) {
  platform::CLocaleScope locale;
  std::fprintf(file, "# Plexa: %g\n", static_cast<double>(kNativeVersion));
  WriteIds ids;
  std::uint32_t font = 67, colour = 0;
  net.save(file, font, colour, 0);
  std::fputc('\n', file);
}
