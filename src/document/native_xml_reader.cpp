// The native XML reader: the elements of the network as the XML parser reads them, each attribute
// converted as the writer's template wrote it.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/sbml_element.h"
#include "common/text_input.h"
#include "common/xml_parser.h"
#include "document/label_syntax.h"
#include "document/line.h"
#include "document/native_read.h"
#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "document/scan_fields.h"
#include "document/status.h"
#include "document/text_output.h"

namespace {

// The attribute's value converted as its template in the writer reads it ("%d", "%g"); the value
// given stays when the element has no such attribute or its value does not begin with a number.
template <typename T>
T attribute_number(const XmlStart &element, const char *name, const char *conversion, T value) {
  if (const std::string *text = element.attribute(name)) {
    const char *p = text->c_str();
    scan_fields(&p, conversion, &value);
  }
  return value;
}

int attribute_int(const XmlStart &element, const char *name, int value = 0) {
  return attribute_number(element, name, "%d", value);
}

float attribute_float(const XmlStart &element, const char *name, float value = 0) {
  return attribute_number(element, name, "%g", value);
}

// A flag attribute: true when its value begins with 't'.
bool attribute_flag(const XmlStart &element, const char *name, bool absent) {
  const std::string *value = element.attribute(name);
  return value ? !value->empty() && (*value)[0] == 't' : absent;
}

std::uint32_t colour_value(const std::string *text) {
  if (!text) return 0;
  const char *p = text->c_str();
  return to_u32(parse_number(p));
}

// A label read from an attribute value. The value is a text of its own: a network record in it is
// read with ids and error context of its own.
CharPtr line_label(const std::string &text, std::uint32_t &font, std::uint32_t &colour) {
  ReadSessionScope scope(text.c_str());
  auto line = std::make_unique<Line>();
  const char *p = text.c_str();
  line->parse(p, font, colour);
  return CharPtr(line.release());
}

// Text among the elements that holds none of the network's: blanks, and the '/' and '>' that a
// template of the writer may leave.
bool passed_over(const XmlText &text) {
  return !text.cdata && text.chars.find_first_not_of(" \t\n\r/>") == std::string::npos;
}

// The network element and its children, from the parser's events: the network's start tag gives its
// header, each compartment, node and arc element among its children one element of it; elements of
// none of these kinds are passed over with what they hold.
class NetworkElements : public XmlHandler {
 public:
  NetworkElements(Network &net, ReadSession &session, LayoutOnRead &layout, const XmlDocument &document)
      : net_(net), s_(session), layout_(layout), text_(document.text().c_str()) {}

  void start(const XmlStart &element) override;
  void end(const XmlEnd &element) override;
  void text(const XmlText &text) override;
  // A fault of the parser: the read stops there as at any other format error.
  void fault(std::size_t offset) { format_error(offset); }

  float version = 1.0f;
  int nb_nodes = 0;
  int arcs_read = 0;
  // The network's end tag was read.
  bool complete = false;

 private:
  // Each false when the read stops: a network in a label stopped, as it stops a native text, or the
  // names of the read are refused.
  bool compartment(const XmlStart &element);
  bool node(const XmlStart &element);
  bool arc(const XmlStart &element);
  void header(const XmlStart &element);
  // What stands at the offset of the text is no part of the network: reported with its line, and the
  // read stops.
  void format_error(std::size_t offset);

  Network &net_;
  ReadSession &s_;
  LayoutOnRead &layout_;
  const char *text_;
  std::uint32_t font_ = 67;
  std::uint32_t colour_ = 0;
  bool convert_ = true;
  // Elements open, the network's included.
  int depth_ = 0;
};

void NetworkElements::format_error(std::size_t offset) {
  const char *at = text_ + offset;
  report_damage(&s_, "%sFormat error: s = '%10.10s'.", file_line_prefix(&s_, at).c_str(),
                shown_excerpt(at, 10).c_str());
  stop();
}

void NetworkElements::start(const XmlStart &element) {
  ++depth_;
  bool read = true;
  if (depth_ == 1) {
    if (!plexa_element(element.name, "network")) return format_error(element.offset);
    header(element);
  } else if (depth_ == 2 && plexa_element(element.name, "comp")) {
    read = compartment(element);
  } else if (depth_ == 2 && plexa_element(element.name, "node")) {
    read = node(element);
  } else if (depth_ == 2 && plexa_element(element.name, "arc")) {
    read = arc(element);
  }
  if (!read) stop();
}

void NetworkElements::end(const XmlEnd &) {
  if (--depth_ > 0) return;
  complete = true;
  stop();
}

void NetworkElements::text(const XmlText &text) {
  if (!passed_over(text)) format_error(text.offset);
}

void NetworkElements::header(const XmlStart &element) {
  nb_nodes = attribute_int(element, "nb_nodes");
  net_.align = attribute_int(element, "align", net_.align);
  net_.x = clamp_coordinate(static_cast<float>(attribute_int(element, "x")));
  net_.y = clamp_coordinate(static_cast<float>(attribute_int(element, "y")));
  version = attribute_float(element, "version", version);
  if (version < kNativeVersion)
    status_message("Old file version (%g), you are advised to save this network.",
                   static_cast<double>(version));
}

bool NetworkElements::compartment(const XmlStart &element) {
  const int id = attribute_int(element, "id");
  // The width as written, fractions included, as the native text reader reads it.
  auto compartment = std::make_unique<Compart>(
      &net_, static_cast<std::uint32_t>(attribute_int(element, "type", kCompartRectangle)),
      clamp_coordinate(attribute_float(element, "x")), clamp_coordinate(attribute_float(element, "y")),
      clamp_coordinate(attribute_float(element, "width")),
      clamp_coordinate(static_cast<float>(attribute_int(element, "height"))));
  compartment->colour = colour_value(element.attribute("color"));
  compartment->set_id(id);
  if (const std::string *label = element.attribute("label")) {
    compartment->label = line_label(*label, font_, colour_);
  } else {
    std::uint32_t font = default_font_attribute, text_colour = default_colour;
    compartment->label = line_label("Comp" + std::to_string(id), font, text_colour);
  }
  if (s_.stopped) return false;
  compartment->label->parent = compartment.get();
  int g[5] = {80, 40, 0, 0, 0};
  if (const std::string *geometry = element.attribute("user_data")) {
    const char *p = geometry->c_str();
    scan_fields(&p, "{%d:%d+%d+%d+%d}", &g[0], &g[1], &g[2], &g[3], &g[4]);
  }
  compartment->geometry[3] = g[0];
  compartment->geometry[4] = g[1];
  compartment->geometry[0] = g[2];
  compartment->geometry[1] = g[3];
  compartment->geometry[2] = g[4];
  Compart *added = compartment.release();
  add_read_compartment(net_, added);
  s_.add(added);
  return true;
}

bool NetworkElements::node(const XmlStart &element) {
  NodeRecord record;
  record.id = attribute_int(element, "id");
  record.x = clamp_coordinate(attribute_float(element, "x"));
  record.y = clamp_coordinate(attribute_float(element, "y"));
  record.colour = colour_value(element.attribute("color"));
  record.bg_color = colour_value(element.attribute("bg_color"));
  record.type = static_cast<std::uint32_t>(attribute_int(element, "type"));
  WrittenName name;
  const std::string *label = element.attribute("label");
  if (label && !label->empty()) {
    if (label->rfind("[N", 0) == 0) {
      // A whole network: its own text, read as native text with its own ids.
      ReadSessionScope scope(label->c_str());
      const char *p = label->c_str() + 1;
      record.label = CharPtr(load_network(p, font_, colour_, kNativeVersion).release());
    } else {
      const WrittenName::Recording recording(&name);
      record.label = line_label(*label, font_, colour_);
    }
  }
  // An attribute's text is no text of the file's: a refusal names the line of its element.
  if (!names_kept_apart(s_, record.label.get(), name, text_ + element.offset)) return false;
  const std::string *residue = element.attribute("residu");
  if (residue && !residue->empty()) record.residue = line_label(*residue, font_, colour_);
  if (s_.stopped) return false;
  record.foggy = attribute_flag(element, "foggy", false);
  record.selectable = attribute_flag(element, "selectable", true);
  record.display = attribute_flag(element, "quennel_display", false);
  if (const std::string *data = element.attribute("user_data")) record.user_data = *data;
  Node *added = add_read_node(net_, record);
  s_.add(added);
  layout_.node_read(*added);
  return true;
}

bool NetworkElements::arc(const XmlStart &element) {
  ++arcs_read;
  const int id = attribute_int(element, "id");
  const int source_id = attribute_int(element, "src_id"), destination_id = attribute_int(element, "dst_id");
  GraphBase *source = s_.find(source_id);
  if (!source) {
    report_damage(&s_, "arc(%d): unknown source node id: %g.", id, static_cast<double>(source_id));
    return false;
  }
  GraphBase *destination = s_.find(destination_id);
  if (!destination) {
    report_damage(&s_, "arc(%d): unknown destination id: %g.", id, static_cast<double>(destination_id));
    return false;
  }
  if (!arc_ends_valid(source, destination)) {
    report_damage(&s_, "format error in arc #%d from %d to %d.", id, source_id, destination_id);
    return true;
  }
  std::uint32_t code = static_cast<std::uint32_t>(attribute_int(element, "type"));
  if (version <= 1.0f) code = convert_old_arc_type(code);
  Arque *arc = add_read_arc(s_, id, source, destination, code);
  arc->colour = colour_value(element.attribute("color"));
  arc->thickness = static_cast<std::uint8_t>(attribute_int(element, "thickness", 2));
  s_.add(arc);
  arc->foggy = attribute_flag(element, "foggy", false);
  struct Slot {
    CharPtr *label;
    const char *name, *x_name, *y_name;
  };
  const Slot slots[4] = {{&arc->label, "label", "lx", "ly"},
                         {&arc->residue, "residu", "rx", "ry"},
                         {&arc->src_stoichiometry, "stoech_src", "stsx", "stsy"},
                         {&arc->dst_stoichiometry, "stoech_dest", "strx", "stry"}};
  for (const Slot &slot : slots) {
    const std::string *value = element.attribute(slot.name);
    if (!value) continue;
    CharPtr label;
    {
      ReadSessionScope scope(value->c_str());
      label.reset(parse_label(value->c_str(), colour_, font_, convert_));
    }
    if (s_.stopped) return false;
    label->parent = arc;
    if (arc->foggy) label->set_foggy(true);
    // Both coordinates, or the offset stays (0, 0).
    if (element.attribute(slot.x_name) && element.attribute(slot.y_name)) {
      label->x = clamp_coordinate(attribute_float(element, slot.x_name));
      label->y = clamp_coordinate(attribute_float(element, slot.y_name));
    }
    *slot.label = std::move(label);
  }
  layout_.arc_read(*arc);
  return true;
}

}  // namespace

std::unique_ptr<Network> load_xml(const char *text, bool *whole, std::string *reason, bool *refused) {
  if (refused) *refused = false;
  if (whole) *whole = false;
  if (reason) reason->clear();
  if (!text) return nullptr;
  text = skip_byte_order_mark(text);
  // A network element cut out of an SBML file is read in that file's namespaces, which it declares;
  // one on its own as the writer writes it, in the plexa namespace.
  XmlDocument document(text, sbml_bindings());
  install_network_reader();
  platform::CLocaleScope locale;
  ReadSessionScope scope(document.text().c_str());
  auto net = std::make_unique<Network>();
  net->current_hit = -1;
  net->set_layout_dirty();
  // Labels parsed for the network measure as its own elements do.
  LayoutPass pass(*net);
  LayoutOnRead layout(scope.session(), LayoutOnRead::OwnSession{});
  NetworkElements reader(*net, scope.session(), layout, document);
  if (!document.read(reader))
    reader.fault(document.error().offset);
  else if (!reader.stopped())
    // A text that holds no network element, or ends before its end tag, is cut short.
    reader.fault(document.text().size());
  if (reason) *reason = scope.session().reason;
  if (refused) *refused = scope.session().refused;
  if (scope.session().refused) return nullptr;
  restore_arc_order(scope.session());
  layout.undo(*net);
  if (!reader.complete) return net;
  lay_out_read_network(*net, layout.active());
  // Fewer nodes than announced: cut short, as the native text reader judges it.
  if (net->node_count() < reader.nb_nodes)
    report_damage(&scope.session(), "Wrong number of nodes.");
  else if (net->node_count() != reader.nb_nodes)
    status_message("Wrong number of nodes.");
  if (whole) *whole = !scope.session().damaged;
  if (reason) *reason = scope.session().reason;
  net->next_id = net->node_count() + net->comp_count() + reader.arcs_read + 1;
  // Shared nodes are drawn taller: when clones changed, the layout follows them.
  if (net->detect_clones()) lay_out_read_network(*net);
  return net;
}

namespace {

// The first element of the plexa namespace named "network" in an annotation, wherever it stands
// there, and the namespaces bound where it stands: the text cut out of the document reads as it read
// there.
class NetworkSearch : public XmlHandler {
 public:
  explicit NetworkSearch(const std::string &text) : text_(text) {}

  void declared(const std::string &prefix, const std::string &uri) override {
    bound_.emplace_back(prefix, uri);
    here_.push_back(prefix);
  }
  void undeclared(const std::string &prefix) override {
    for (auto it = bound_.rbegin(); it != bound_.rend(); ++it)
      if (it->first == prefix) {
        bound_.erase(std::next(it).base());
        break;
      }
  }
  void start(const XmlStart &element) override {
    ++depth_;
    if (found_ == 0 && annotations_ > 0 && plexa_element(element.name, "network")) {
      found_ = depth_;
      line = element.line;
      begin_ = element.offset;
      // The declarations in scope that the element does not make itself, the latest of each prefix.
      std::vector<std::string> done = here_;
      for (auto it = bound_.rbegin(); it != bound_.rend(); ++it) {
        if (std::find(done.begin(), done.end(), it->first) != done.end()) continue;
        done.push_back(it->first);
        declarations_ += namespace_declaration(it->first, it->second);
      }
      name_size_ = element.name.written().size();
    }
    annotations_ += sbml_element(element.name, "annotation");
    here_.clear();
  }
  void end(const XmlEnd &element) override {
    here_.clear();
    annotations_ -= sbml_element(element.name, "annotation");
    if (depth_-- != found_ || end_ != 0) return;
    end_ = element.offset + element.size;
  }

  // The element's text, its start tag declaring what it read in; false when there is none.
  bool element(std::string &out) const {
    if (end_ == 0) return false;
    out = text_.substr(begin_, end_ - begin_);
    out.insert(1 + name_size_, declarations_);
    return true;
  }

  int line = 0;

 private:
  const std::string &text_;
  std::vector<std::pair<std::string, std::string>> bound_;
  std::vector<std::string> here_;
  int depth_ = 0;
  int found_ = 0;
  int annotations_ = 0;
  std::size_t begin_ = 0, end_ = 0, name_size_ = 0;
  std::string declarations_;
};

}  // namespace

bool find_network_element(std::string_view document, std::string &element, int &line) {
  XmlDocument parsed(document, sbml_bindings());
  NetworkSearch search(parsed.text());
  // A document that is not well-formed holds no network to open: its refusal is the converter's.
  if (!parsed.read(search) || !search.element(element)) return false;
  line = search.line;
  return true;
}
