/*
 * Turns a laid-out model into native network text. write_native_network runs the placement, sorts
 * the reactions by component and hands each one the layout did not add to a NativeNetworkWriter.
 * The writer appends node and arc records to one string and draws ids from the shared
 * LayoutPlacement. An end node shared by reactions of one component is written once. The text is
 * built in memory and copied into the caller's buffer only when header, body and terminator all
 * fit.
 */
#include "simulation/import_writer.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "common/concentration_range.h"
#include "common/label_characters.h"
#include "common/text_input.h"
#include "simulation/layout_placement.h"
#include "simulation/model_import.h"

namespace {

// Room that must remain before a reaction is written; with 2048 bytes or fewer left the writer
// stops with kImportOutputFull.
constexpr std::ptrdiff_t kReactionReserve = 2048;

enum NodeType { kMoleculeNode = 13, kProteinNode = 9 };
enum ArcType {
  kReactionArc = 272,
  kCatalysisArc = 32,
  kInhibitionArc = 48,
  kSubstrateArc = 512,
  kProductArc = 1025
};

const char *role_colour(const ModelSpecies *s) {
  static const char *const colours[4] = {"#7fffbf", "#ffb67f", "#bf91bf", "#ffff00"};
  // Roles 0 to 3 index the table; any larger role takes the last entry.
  return s->role < 4 ? colours[s->role] : colours[3];
}

void append_latin1(std::string &out, unsigned char code) {
  // A code of 0x80 or more becomes two UTF-8 bytes: 0xE9 gives 0xC3 then 0xA9 (0xE9 - 64), and
  // 0xA0 gives 0xC2 then 0xA0.
  out += static_cast<char>(code < 0xC0 ? 0xC2 : 0xC3);
  out += static_cast<char>(code < 0xC0 ? code : code - 64);
}

void append_format(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void append_format(std::string &out, const char *format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // The 256-byte buffer cuts a longer result to 255 characters; an empty result or a formatting
  // error appends nothing.
  if (n > 0) out.append(buffer, static_cast<std::size_t>(n) < sizeof buffer ? n : sizeof buffer - 1);
}

// A concentration in mM: 1 mM and above in mM, below in uM.
std::string concentration_text(float millimolar) {
  std::string out;
  if (millimolar >= 1.0f)
    append_format(out, "%g mM", static_cast<double>(millimolar));
  else
    append_format(out, "%g uM", static_cast<double>(millimolar) * 1000.0);
  return out;
}

// The initial-concentration text of a node: the first value (0 when there is none), then the range
// form for an ascending series of equal steps, else the further values one by one.
std::string value_text(const ModelSpecies &s) {
  const std::vector<float> &v = s.initial_values;
  std::string out = concentration_text(v.empty() ? 0.0f : v[0]);
  if (v.size() < 2) return out;
  const float step = v[1] - v[0];
  // A descending series would need a negative step, which no reader of the language accepts.
  bool range = v.size() >= 3 && step > 0.0f;
  // Steps are compared exactly: {1, 2, 3} qualifies, and two values never form a range.
  for (std::size_t i = 2; range && i < v.size(); ++i) range = v[i] - v[i - 1] == step;
  if (range) {
    const std::string last = concentration_text(v.back()), step_text = concentration_text(step);
    // The range form is kept only when range_value_count, given the same three texts, counts as
    // many values as the series holds. For example, {1, 2, 3} becomes "1 mM -> 3 mM : 1 mM".
    if (range_value_count(out.c_str(), last.c_str(), step_text.c_str()) == v.size())
      return out + " -> " + last + " : " + step_text;
  }
  for (std::size_t i = 1; i < v.size(); ++i) out += ", " + concentration_text(v[i]);
  return out;
}

std::string constant_label(float millimolar) {
  // Zero, negative and NaN values fail this test and give no label.
  if (!(millimolar > 0.0f)) return std::string();
  return "<66F><4C>" + concentration_text(millimolar) + "<67F><0C>";
}

// A Kcat (a mass-action rate) written as 0 is shown as 0; none is no label.
std::string turnover_label(float kcat, bool written) {
  // A rate of 0 gets a label only when constants_written is set.
  if (!written && !(kcat > 0.0f)) return std::string();
  std::string out;
  append_format(out, "<66F><4C>%g<67F><0C>", static_cast<double>(kcat));
  return out;
}

// Owns the text being built and a flag for each end node id already written in the current
// component. Ids for enzyme, inhibitor, extra substrate and product nodes and for every arc come
// from the placement, which also counts the nodes.
class NativeNetworkWriter {
 public:
  explicit NativeNetworkWriter(LayoutPlacement &placement)
      : placement_(placement), written_(placement.id_count() + 1, 0) {}

  std::string &text() { return text_; }

  // A new component: its end nodes are written anew.
  void clear_written() {
    // Only the ids set since the last clear are reset, so clearing costs as much as the component
    // used.
    for (std::uint32_t id : written_ids_) written_[id] = 0;
    written_ids_.clear();
  }

  void write_reaction_nodes(LayoutReaction &r) {
    // Moves the placement's leftmost x to 60: with leftmost_x -340 the shift is -400, and x 0
    // becomes 400. The shifted values are stored back into x1 and x2.
    const std::int64_t shift = placement_.leftmost_x() - 60;
    r.x1 -= shift;
    r.x2 -= shift;
    const ModelReaction &m = *r.model;
    const DirectionOffsets &o = direction_offsets[r.direction];
    // The enzyme hangs at the direction's offset from the arc's midpoint, and each inhibitor at
    // the mirrored point.
    const std::int64_t mid_x = (r.x1 + r.x2) / 2;
    const std::int64_t mid_y = (r.y1 + r.y2) / 2;

    // The first substrate and first product are the shared start and end nodes, written only at
    // their first appearance in the component.
    if (first_time(r.start_node))
      write_species_node(1, role_colour(r.first_substrate()), r.start_node, r.x1, r.y1, kMoleculeNode,
                         *r.first_substrate());
    if (first_time(r.end_node))
      write_species_node(0, role_colour(r.first_product()), r.end_node, r.x2, r.y2, kMoleculeNode,
                         *r.first_product());
    // A mass-action reaction has no enzyme: no enzyme node and no catalysis arc; its rate constant
    // stands as the reaction arc's second label.
    std::uint32_t enzyme_node = 0;
    if (m.enzyme) {
      enzyme_node = placement_.new_id();
      placement_.add_nodes(1);
      write_species_node(1, "247", enzyme_node, mid_x + o.enzyme_dx, mid_y + o.enzyme_dy, kProteinNode,
                         *m.enzyme);
    }
    const std::uint32_t reaction_arc = placement_.new_id();
    // The first label is the first Km; there is none when no Km is given or it is not positive.
    write_arc_km_kcat(reaction_arc, r.start_node, r.end_node, kReactionArc, 0,
                      m.michaelis.empty() ? 0.0f : m.michaelis[0],
                      turnover_label(m.turnover, m.constants_written));
    if (m.enzyme) {
      // The id is taken before write_arc_km, which numbers the arc from the placement's id count.
      placement_.new_id();
      write_arc_km(enzyme_node, reaction_arc, kCatalysisArc, 0, 0.0f);
    }
    for (std::size_t i = 0; i < r.inhibitors.size(); ++i) {
      const std::uint32_t node = placement_.new_id();
      placement_.add_nodes(1);
      write_species_node(1, role_colour(r.inhibitors[i]), node, mid_x - o.enzyme_dx, mid_y - o.enzyme_dy,
                         kMoleculeNode, *r.inhibitors[i]);
      placement_.new_id();
      write_arc_km(node, reaction_arc, kInhibitionArc, 89, r.inhibition_constants[i]);
    }
    // Further substrates stack beside the start point one substrate_dy_step per index (k = 1 one
    // step, k = 2 two), each arc labelled with the Km of that index if there is one.
    for (std::size_t k = 1; k < m.substrates.size(); ++k) {
      const std::uint32_t node = placement_.new_id();
      placement_.add_nodes(1);
      write_species_node(1, role_colour(m.substrates[k]), node, r.x1 + o.substrate_dx,
                         r.y1 + static_cast<std::int64_t>(k) * o.substrate_dy_step, kMoleculeNode,
                         *m.substrates[k]);
      placement_.new_id();
      write_arc_km(node, reaction_arc, kSubstrateArc, 0, k < m.michaelis.size() ? m.michaelis[k] : 0.0f);
    }
    for (std::size_t k = 1; k < m.products.size(); ++k) {
      const std::uint32_t node = placement_.new_id();
      placement_.add_nodes(1);
      write_species_node(1, role_colour(m.products[k]), node, r.x2 + o.product_dx,
                         r.y2 + static_cast<std::int64_t>(k) * o.product_dy_step, kMoleculeNode,
                         *m.products[k]);
      placement_.new_id();
      write_arc_km(node, reaction_arc, kProductArc, 0, 0.0f);
    }
  }

 private:
  // True the first time an end node id comes up in the current component.
  bool first_time(std::uint32_t id) {
    if (id >= written_.size()) written_.resize(id + 1, 0);
    if (written_[id]) return false;
    written_[id] = 1;
    written_ids_.push_back(id);
    return true;
  }

  void write_species_node(int arcs, const char *background, std::uint32_t id, std::int64_t x, std::int64_t y,
                          int type, const ModelSpecies &s) {
    // A node record holds the id, the caller's arcs value, the position, the background, the type,
    // the label text and, after "-", the initial values, with '%' first when display is set.
    append_format(text_, "[S%" PRIu32 " %d %" PRId64 " %" PRId64 " 0 %s %d{", id, arcs, x, y, background,
                  type);
    text_ += native_label_text(s.name);
    text_ += "}-";
    if (s.display) text_ += '%';
    text_ += value_text(s);
    text_ += "]\n";
  }

  void write_arc(std::uint32_t id, std::uint32_t source, std::uint32_t destination, int type, int colour,
                 const std::string &label, const std::string &second) {
    append_format(text_, "[A%" PRIu32 " %d %d 2 %" PRIu32 " %" PRIu32 "{", id, colour, type, source,
                  destination);
    text_ += label;
    text_ += "}{";
    text_ += second;
    text_ += "}{}{}]\n";
  }

  void write_arc_km_kcat(std::uint32_t id, std::uint32_t source, std::uint32_t destination, int type,
                         int colour, float constant, const std::string &turnover) {
    write_arc(id, source, destination, type, colour, constant_label(constant), turnover);
  }

  // The arc takes the last id given.
  void write_arc_km(std::uint32_t source, std::uint32_t destination, int type, int colour, float constant) {
    write_arc(placement_.id_count(), source, destination, type, colour, constant_label(constant),
              std::string());
  }

  LayoutPlacement &placement_;
  std::string text_;
  std::vector<std::uint8_t> written_;
  std::vector<std::uint32_t> written_ids_;
};

}  // namespace

std::string stored_name_text(const std::string &stored_name) {
  std::string text;
  text.reserve(stored_name.size());
  for (std::size_t i = 0; i < stored_name.size(); ++i) {
    // The reader puts a backslash before every bracket of a quoted name, and only there.
    if (stored_name[i] == '\\' && i + 1 < stored_name.size() &&
        (stored_name[i + 1] == '[' || stored_name[i + 1] == ']'))
      ++i;
    text += stored_name[i];
  }
  return text;
}

std::string name_label_text(const std::string &stored_name) {
  const std::string text = stored_name_text(stored_name);
  std::string out;
  out.reserve(text.size());
  // Each step reads one label character and skips its length. Symbols are copied byte for byte,
  // held codes from 0x80 up are re-encoded as UTF-8, other held codes are one byte, and anything
  // else is dropped.
  for (std::size_t i = 0; i < text.size();) {
    const LabelCharacter c = label_character(text.c_str() + i);
    if (c.symbol)
      out.append(text, i, c.length);
    else if (c.held && c.code >= 0x80)
      append_latin1(out, c.code);
    else if (c.held)
      out += static_cast<char>(c.code);
    i += c.length;
  }
  return out;
}

std::string native_label_text(const std::string &stored_name) {
  return model_name_label_text(stored_name_text(stored_name));
}

bool write_native_network(ModelLayout &layout, char *out, char *end) {
  LayoutPlacement placement(layout);
  placement.place();
  std::vector<LayoutReaction *> &list = layout.reactions();
  // Sorting by component, then by sequence, keeps each component's reactions adjacent, as the
  // per-component clearing of written end nodes needs.
  merge_sort_pointers(list, ModelLayout::compare_reactions_by_component);

  // A null buffer, or an end not past out, gives no capacity, so writing fails.
  const std::ptrdiff_t capacity = out && end > out ? end - out : 0;
  NativeNetworkWriter writer(placement);
  std::string &body = writer.text();
  for (std::size_t i = 0; i < list.size(); ++i) {
    LayoutReaction &r = *list[i];
    // This clear also runs for grouping reactions before they are skipped.
    if (i == 0 || r.component != list[i - 1]->component) writer.clear_written();
    if (ModelLayout::added_by_layout(r)) continue;
    if (capacity - static_cast<std::ptrdiff_t>(body.size()) <= kReactionReserve) {
      import_fail(kImportOutputFull);
      return false;
    }
    writer.write_reaction_nodes(r);
  }
  body += "]\n";
  // Each grouping reaction was given a start node that is never written.
  placement.add_nodes(-static_cast<std::int64_t>(layout.added_reactions()));

  std::string header;
  append_format(header, "# Plexa: %g\n[N%d 0 2 10 10\n", 1.2, static_cast<int>(placement.node_count()));
  // The reserve before each reaction does not bound one reaction's records (long names, many
  // inhibitors), so the whole text is measured before anything reaches the caller's buffer.
  if (static_cast<std::ptrdiff_t>(header.size() + body.size()) >= capacity) {
    import_fail(kImportOutputFull);
    return false;
  }
  std::memcpy(out, header.data(), header.size());
  std::memcpy(out + header.size(), body.data(), body.size());
  out[header.size() + body.size()] = '\0';
  return true;
}
