// The native XML writer.
#include <string>
#include <vector>

#include "document/label_syntax.h"
#include "document/line.h"
#include "document/native_text.h"
#include "document/native_write.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "document/std_char.h"
#include "document/text_output.h"

namespace {

// Older readers skip white space before a value: a leading space is kept as a character reference,
// as the other blanks are already.
std::string keep_leading_space(const std::string &value) {
  std::string out;
  std::size_t i = 0;
  while (i < value.size()) {
    if (value[i] == ' ') {
      out += "&#32;";
      ++i;
      continue;
    }
    const char *blank = nullptr;
    for (const char *reference : {"&#9;", "&#10;", "&#13;"})
      if (value.compare(i, std::char_traits<char>::length(reference), reference) == 0) blank = reference;
    if (!blank) break;
    out += blank;
    i += std::char_traits<char>::length(blank);
  }
  return out + value.substr(i);
}

// Attribute values: markup and blanks escaped, leading spaces kept.
std::string attribute_value(const std::string &text) { return keep_leading_space(xml_escape(text, true)); }

class XmlWriter {
 public:
  XmlWriter(std::FILE *file, std::uint32_t &font, std::uint32_t &colour)
      : f_(file), font_(font), colour_(colour) {}

  void compartment(Compart &compartment, int level);
  void node(Node &node, int level);
  void arc(Arque &arc, int level);

 private:
  void attribute(const char *name, const std::string &value);
  // The tagged text of a label in the running state.
  // node_label: the value is a node's label, which the reader takes for a whole network when it
  // begins with "[N".
  void tagged_label(const char *name, Line &line, bool node_label = false);
  void label_element(const char *name, Char &label, bool node_label);
  // An arc label, read back through parse_label: its state mapping is mirrored here.
  void arc_label(const char *name, Line &line);
  void offset(const char *x_name, const char *y_name, const Char &label);
  std::string native_record(Network &net);

  std::FILE *f_;
  std::uint32_t &font_;
  std::uint32_t &colour_;
  bool convert_ = true;  // the reader's script-size flag
};

void XmlWriter::attribute(const char *name, const std::string &value) {
  std::fprintf(f_, " %s=\"", name);
  write_string(f_, attribute_value(value));
  std::fputc('"', f_);
}

std::string XmlWriter::native_record(Network &net) {
  return capture_output([&](std::FILE *file) {
    TextSink sink(file);
    write_network_record(net, sink, font_, colour_, -1, 0, 0, true);
  });
}

void XmlWriter::tagged_label(const char *name, Line &line, bool node_label) {
  std::string value;
  if (!holds_network(line)) {
    value = capture_output([&](std::FILE *file) { line.save_tagged(file, font_, colour_); });
  } else {
    // The tagged form has no place for a network: the elements go in their native form, which the
    // label reader reads the same way, networks included.
    std::string native;
    const std::uint32_t font = font_;
    for (int i = 0; i + 1 < line.count(); ++i) line.child(i)->write(native, font_, colour_, 0, 0);
    // A line that begins with a network would read back as a whole label network: a tag of the
    // running font, which changes nothing, keeps it a line.
    if (node_label && native.compare(0, 2, "[N") == 0) native.insert(0, "<" + std::to_string(font) + "F>");
    value = xml_escape(native, true);
  }
  std::fprintf(f_, " %s=\"", name);
  write_string(f_, keep_leading_space(value));
  std::fputc('"', f_);
}

void XmlWriter::label_element(const char *name, Char &label, bool node_label) {
  if (label.kind() == kind_network) {
    attribute(name, native_record(static_cast<Network &>(label)));
  } else if (label.kind() == kind_line && static_cast<Line &>(label).count() > 1) {
    tagged_label(name, static_cast<Line &>(label), node_label);
  } else if (label.kind() == kind_line) {
    // An empty value reads back as no label: an empty label is written as a tag of the running font,
    // which reads back as an empty label and leaves the running state as it was.
    std::fprintf(f_, " %s=\"&lt;%uF&gt;\"", name, font_);
  }
}

void XmlWriter::arc_label(const char *name, Line &line) {
  // parse_label starts from colour 4 where the state says 0, from the script size of the running font
  // until a label changes the font, and turns a resulting colour 4 back into 0.
  std::uint32_t colour = colour_ == 0 ? 4 : colour_;
  std::uint32_t font = convert_ ? script_font(font_) : font_;
  const std::uint32_t before = font;
  std::swap(colour, colour_);
  std::swap(font, font_);
  tagged_label(name, line);
  std::swap(colour, colour_);
  std::swap(font, font_);
  if (!convert_) {
    font_ = font;
  } else if (font != before) {
    font_ = font;
    convert_ = false;
  }
  colour_ = colour == 4 ? 0 : colour;
}

void XmlWriter::offset(const char *x_name, const char *y_name, const Char &label) {
  if (label.x == 0 && label.y == 0) return;
  std::fprintf(f_, " %s=\"%g\" %s=\"%g\"", x_name, printable(label.x), y_name, printable(label.y));
}

void XmlWriter::compartment(Compart &compartment, int level) {
  TextSink(f_).new_line(level);
  std::fprintf(f_,
               "<plexa:comp id=\"%d\" type=\"%d\" x=\"%g\" y=\"%g\" width=\"%g\" height=\"%d\" color=\"%s\"",
               compartment.id(), static_cast<int>(compartment.shape), printable(compartment.x),
               printable(compartment.y), printable(compartment.width()), compartment.height(),
               colour_text(compartment.colour).c_str());
  // Without the attribute the reader makes a default label: a compartment without one keeps an empty
  // label.
  if (compartment.label && compartment.label->kind() == kind_line)
    tagged_label("label", static_cast<Line &>(*compartment.label));
  else
    std::fputs(" label=\"\"", f_);
  const std::int32_t *g = compartment.geometry;
  std::fprintf(f_, " user_data=\"{%d:%d+%d+%d+%d}\"/>", g[3], g[4], g[0], g[1], g[2]);
}

void XmlWriter::node(Node &node, int level) {
  TextSink(f_).new_line(level);
  std::fprintf(
      f_, "<plexa:node id=\"%d\" nb_arcs=\"%d\" x=\"%g\" y=\"%g\" color=\"%s\" bg_color=\"%s\" type=\"%d\"",
      node.id(), node.arc_count(), printable(node.x), printable(node.y), colour_text(node.colour).c_str(),
      colour_text(node.bg_color).c_str(), static_cast<int>(node.type));
  if (node.label) label_element("label", *node.label, true);
  if (node.residue) label_element("residu", *node.residue, false);
  if (node.foggy) std::fputs(" foggy=\"true\"", f_);
  if (!node.selectable) std::fputs(" selectable=\"false\"", f_);
  if (node.display) std::fputs(" quennel_display=\"true\"", f_);
  if (!node.user_data.empty()) attribute("user_data", node.user_data);
  std::fputs(" />", f_);
}

void XmlWriter::arc(Arque &arc, int level) {
  TextSink(f_).new_line(level);
  const GraphBase *destination = arc.destination();
  std::fprintf(
      f_, "<plexa:arc id=\"%d\" color=\"%s\" type=\"%d\" thickness=\"%d\" src_id=\"%d\" dst_id=\"%d\"",
      arc.id(), colour_text(arc.colour).c_str(), static_cast<int>(arc.type), static_cast<int>(arc.thickness),
      arc.source() ? arc.source()->id() : 0, destination ? destination->id() : 0);
  if (arc.foggy) std::fputs(" foggy=\"true\"", f_);
  struct Slot {
    CharPtr *label;
    const char *name, *x_name, *y_name;
  };
  const Slot slots[4] = {{&arc.label, "label", "lx", "ly"},
                         {&arc.residue, "residu", "rx", "ry"},
                         {&arc.src_stoichiometry, "stoech_src", "stsx", "stsy"},
                         {&arc.dst_stoichiometry, "stoech_dest", "strx", "stry"}};
  for (const Slot &slot : slots) {
    Char *label = slot.label->get();
    if (!label || label->kind() != kind_line) continue;
    arc_label(slot.name, static_cast<Line &>(*label));
    offset(slot.x_name, slot.y_name, *label);
  }
  std::fputs(" />", f_);
}

}  // namespace

void save_xml(Network &net, std::FILE *file, std::uint32_t &font, std::uint32_t &colour, int level) {
  platform::CLocaleScope locale;
  if (level >= 0) TextSink(file).new_line(level);
  std::fprintf(file,
               "<plexa:network nb_nodes=\"%d\" nb_comp=\"%d\" align=\"%d\" x=\"%d\" y=\"%d\" version=\"%g\">",
               net.node_count(), net.comp_count(), static_cast<int>(net.align), to_i32(net.x), to_i32(net.y),
               static_cast<double>(kNativeVersion));
  // Networks in labels number on from these ids.
  WriteIds ids;
  const int child = level >= 0 ? level + 1 : 0;
  XmlWriter writer(file, font, colour);
  for (Compart *compartment : net.compartments()) {
    compartment->set_id(ids.take());
    writer.compartment(*compartment, child);
  }
  for (Node *node : net.nodes()) {
    node->set_id(ids.take());
    writer.node(*node, child);
  }
  std::vector<Arque *> arcs;
  for (Node *node : net.nodes())
    for (Arque *arc : node->arcs()) arcs.push_back(arc);
  write_arc_list(arcs, [&](Arque &arc) { writer.arc(arc, child); });
  std::fputs("\n</plexa:network>\n", file);
}
