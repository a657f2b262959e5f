// The native XML reader: a template matcher over the written element layout.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "common/text_input.h"
#include "common/xml_markup.h"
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

bool starts_with(const char *text, const char *prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The template ` name="<conversion>"` of an optional attribute, made on the stack: one is tried for
// every optional attribute of every element read. Names are the reader's own.
struct AttributeFormat {
  char text[48];
  AttributeFormat(const char *name, const char *conversion) {
    const std::size_t m = std::strlen(conversion), n = std::min(std::strlen(name), sizeof text - m - 5);
    char *p = text;
    *p++ = ' ';
    std::memcpy(p, name, n);
    p += n;
    *p++ = '=';
    *p++ = '"';
    std::memcpy(p, conversion, m);
    p += m;
    *p++ = '"';
    *p = 0;
  }
};

// An optional attribute ` name="value"`; the cursor stays where it was when the name does not match.
bool try_attribute(const char *&cursor, const char *name, std::string &value) {
  const AttributeFormat format(name, "%[^\"]s");
  const char *p = cursor;
  std::string raw;
  if (scan_fields(&p, format.text, &raw) == 0) return false;
  cursor = p;
  value = xml_unescape(raw);
  return true;
}

bool try_number(const char *&cursor, const char *name, float &value) {
  const AttributeFormat format(name, "%g");
  const char *p = cursor;
  float read = 0;
  if (scan_fields(&p, format.text, &read) == 0) return false;
  cursor = p;
  value = read;
  return true;
}

// Moves the cursor past the '>' that ends the tag whose '<' is at element, outside quotes, read from
// the tag's start: a template that stopped at a value it could not read left the cursor inside
// quotes. At a '<' outside quotes, which begins the next markup of a tag never ended, or at the text's
// end, the cursor stops there and the answer is false. What follows the tag on its line is the next
// markup's, as XML reads it.
bool pass_tag(const char *element, const char *&cursor) {
  char quote = 0;
  const char *p = element + 1;
  for (; *p; ++p) {
    if (quote) {
      if (*p == quote) quote = 0;
    } else if (*p == '"' || *p == '\'') {
      quote = *p;
    } else if (*p == '<') {
      cursor = p;
      return false;
    } else if (*p == '>') {
      cursor = p + 1;
      return true;
    }
  }
  cursor = p;
  return false;
}

// A tag's name begins with a letter, '_' or ':' (or a character beyond ASCII); an end tag's after
// its '/'.
bool begins_name(const char *p) {
  if (*p == '/') ++p;
  const unsigned char c = static_cast<unsigned char>(*p);
  return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80;
}

// Skips a comment, a processing instruction or an element that is none of ours, up to its end, as XML
// reads them: nothing in a comment or an instruction is content, whatever it holds. False, the cursor
// left where it was, for a CDATA section, which is text, for a comment or an instruction never
// closed, for a '<' that begins no tag, and for a tag never ended. The text ends at end.
bool skip_markup(const char *&cursor, const char *end) {
  const XmlMarkup kind = xml_markup_at(cursor, end);
  if (kind == XmlMarkup::cdata) return false;
  if (kind == XmlMarkup::comment || kind == XmlMarkup::instruction) {
    const char *after = xml_markup_end(cursor, end, kind);
    if (!after) return false;
    cursor = after;
    return true;
  }
  if (kind == XmlMarkup::tag && !begins_name(cursor + 1)) return false;
  const char *p = cursor;
  if (!pass_tag(cursor, p)) return false;
  cursor = p;
  return true;
}

std::uint32_t colour_value(const std::string &text) {
  const char *p = text.c_str();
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

class XmlReader {
 public:
  XmlReader(Network &net, ReadSession &session, LayoutOnRead &layout)
      : net_(net), s_(session), layout_(layout) {}
  // Reads the elements up to the closing tag; false when the read stopped on an error.
  bool read(const char *&cursor);

  float version = 1.0f;
  int arcs_read = 0;

 private:
  // Each false when the read stops: a network in a label stopped, as it stops a native text, or the
  // names of the read are refused.
  bool compartment(const char *&cursor);
  bool node(const char *&cursor);
  bool arc(const char *&cursor);
  // What stands at "at" is no element of the network: reported with its line.
  void format_error(const char *at);

  Network &net_;
  ReadSession &s_;
  LayoutOnRead &layout_;
  std::uint32_t font_ = 67;
  std::uint32_t colour_ = 0;
  bool convert_ = true;
};

void XmlReader::format_error(const char *at) {
  report_damage(&s_, "%sFormat error: s = '%10.10s'.", file_line_prefix(&s_, at).c_str(),
                shown_excerpt(at, 10).c_str());
}

bool XmlReader::read(const char *&cursor) {
  const char *const end = cursor + std::strlen(cursor);
  for (;;) {
    const char c = *cursor;
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '/' || c == '>') {
      ++cursor;
    } else if (c == '<') {
      if (starts_with(cursor, "</plexa:network>")) {
        cursor += std::strlen("</plexa:network>");
        return true;
      }
      if (starts_with(cursor, "<plexa:comp ")) {
        if (!compartment(cursor)) return false;
      } else if (starts_with(cursor, "<plexa:node ")) {
        if (!node(cursor)) return false;
      } else if (starts_with(cursor, "<plexa:arc ")) {
        if (!arc(cursor)) return false;
      } else if (!skip_markup(cursor, end)) {
        format_error(cursor);
        return false;
      }
    } else {
      format_error(cursor);
      return false;
    }
  }
}

bool XmlReader::compartment(const char *&cursor) {
  const char *element = cursor;
  int id = 0, type = kCompartRectangle, height = 0;
  float x = 0, y = 0, width = 0;
  std::string colour;
  scan_fields(
      &cursor,
      "<plexa:comp id=\"%d\" type=\"%d\" x=\"%g\" y=\"%g\" width=\"%g\" height=\"%d\" color=\"%[^\"]s\"", &id,
      &type, &x, &y, &width, &height, &colour);
  // The width as written, fractions included, as the native text reader reads it.
  auto compartment = std::make_unique<Compart>(
      &net_, static_cast<std::uint32_t>(type), clamp_coordinate(x), clamp_coordinate(y),
      clamp_coordinate(width), clamp_coordinate(static_cast<float>(height)));
  compartment->colour = colour_value(colour);
  compartment->set_id(id);
  std::string label;
  if (try_attribute(cursor, "label", label)) {
    compartment->label = line_label(label, font_, colour_);
  } else {
    std::uint32_t font = default_font_attribute, text_colour = default_colour;
    compartment->label = line_label("Comp" + std::to_string(id), font, text_colour);
  }
  if (s_.stopped) return false;
  compartment->label->parent = compartment.get();
  int g[5] = {80, 40, 0, 0, 0};
  scan_fields(&cursor, " user_data=\"{%d:%d+%d+%d+%d}\"", &g[0], &g[1], &g[2], &g[3], &g[4]);
  compartment->geometry[3] = g[0];
  compartment->geometry[4] = g[1];
  compartment->geometry[0] = g[2];
  compartment->geometry[1] = g[3];
  compartment->geometry[2] = g[4];
  pass_tag(element, cursor);
  Compart *added = compartment.release();
  add_read_compartment(net_, added);
  s_.add(added);
  return true;
}

bool XmlReader::node(const char *&cursor) {
  const char *element = cursor;
  NodeRecord record;
  int id = 0, arcs = 0, type = 0;
  std::string colour, bg_color;
  scan_fields(&cursor,
              "<plexa:node id=\"%d\" nb_arcs=\"%d\" x=\"%g\" y=\"%g\" color=\"%[^\"]s\" bg_color=\"%[^\"]s\" "
              "type=\"%d\"",
              &id, &arcs, &record.x, &record.y, &colour, &bg_color, &type);
  record.id = id;
  record.x = clamp_coordinate(record.x);
  record.y = clamp_coordinate(record.y);
  record.colour = colour_value(colour);
  record.bg_color = colour_value(bg_color);
  record.type = static_cast<std::uint32_t>(type);
  std::string value;
  WrittenName name;
  if (try_attribute(cursor, "label", value) && !value.empty()) {
    if (starts_with(value.c_str(), "[N")) {
      // A whole network: its own text, read as native text with its own ids.
      ReadSessionScope scope(value.c_str());
      const char *p = value.c_str() + 1;
      record.label = CharPtr(load_network(p, font_, colour_, kNativeVersion).release());
    } else {
      const WrittenName::Recording recording(&name);
      record.label = line_label(value, font_, colour_);
    }
  }
  // An attribute's text is no text of the file's: a refusal names the line of its element.
  if (!names_kept_apart(s_, record.label.get(), name, element)) return false;
  if (try_attribute(cursor, "residu", value) && !value.empty())
    record.residue = line_label(value, font_, colour_);
  if (s_.stopped) return false;
  if (try_attribute(cursor, "foggy", value)) record.foggy = !value.empty() && value[0] == 't';
  if (try_attribute(cursor, "selectable", value)) record.selectable = !value.empty() && value[0] == 't';
  if (try_attribute(cursor, "quennel_display", value)) record.display = !value.empty() && value[0] == 't';
  int ignored = 0;
  const char *p = cursor;
  if (scan_fields(&p, " treshold1=\"%d\"", &ignored) > 0) cursor = p;
  p = cursor;
  if (scan_fields(&p, " treshold2=\"%d\"", &ignored) > 0) cursor = p;
  if (try_attribute(cursor, "user_data", value)) record.user_data = value;
  pass_tag(element, cursor);
  Node *added = add_read_node(net_, record);
  s_.add(added);
  layout_.node_read(*added);
  return true;
}

bool XmlReader::arc(const char *&cursor) {
  const char *element = cursor;
  ++arcs_read;
  int id = 0, type = 0, thickness = 2, source_id = 0, destination_id = 0;
  std::string colour;
  scan_fields(
      &cursor,
      "<plexa:arc id=\"%d\" color=\"%[^\"]s\" type=\"%d\" thickness=\"%d\" src_id=\"%d\" dst_id=\"%d\"", &id,
      &colour, &type, &thickness, &source_id, &destination_id);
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
    pass_tag(element, cursor);
    return true;
  }
  std::uint32_t code = static_cast<std::uint32_t>(type);
  if (version <= 1.0f) code = convert_old_arc_type(code);
  Arque *arc = add_read_arc(s_, id, source, destination, code);
  arc->colour = colour_value(colour);
  arc->thickness = static_cast<std::uint8_t>(thickness);
  s_.add(arc);
  std::string value;
  if (try_attribute(cursor, "foggy", value)) arc->foggy = !value.empty() && value[0] == 't';
  struct Slot {
    CharPtr *label;
    const char *name, *x_name, *y_name;
  };
  const Slot slots[4] = {{&arc->label, "label", "lx", "ly"},
                         {&arc->residue, "residu", "rx", "ry"},
                         {&arc->src_stoichiometry, "stoech_src", "stsx", "stsy"},
                         {&arc->dst_stoichiometry, "stoech_dest", "strx", "stry"}};
  for (const Slot &slot : slots) {
    if (!try_attribute(cursor, slot.name, value)) continue;
    CharPtr label;
    {
      ReadSessionScope scope(value.c_str());
      label.reset(parse_label(value.c_str(), colour_, font_, convert_));
    }
    if (s_.stopped) return false;
    label->parent = arc;
    if (arc->foggy) label->set_foggy(true);
    float x = 0, y = 0;
    if (try_number(cursor, slot.x_name, x) && try_number(cursor, slot.y_name, y)) {
      label->x = clamp_coordinate(x);
      label->y = clamp_coordinate(y);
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
  // Line ends as XML reads them, before anything else: lines are counted after them.
  std::string read_text;
  text = xml_line_feeds(text, read_text).data();
  install_network_reader();
  platform::CLocaleScope locale;
  ReadSessionScope scope(text);
  auto net = std::make_unique<Network>();
  net->current_hit = -1;
  net->set_layout_dirty();
  // Labels parsed for the network measure as its own elements do.
  LayoutPass pass(*net);
  LayoutOnRead layout(scope.session(), LayoutOnRead::OwnSession{});
  XmlReader reader(*net, scope.session(), layout);
  int nb_nodes = 0, nb_comp = 0, align = net->align, x = 0, y = 0;
  const char *cursor = text;
  while (*cursor == ' ' || *cursor == '\t' || *cursor == '\n' || *cursor == '\r') ++cursor;
  scan_fields(&cursor,
              "<plexa:network nb_nodes=\"%d\" nb_comp=\"%d\" align=\"%d\" x=\"%d\" y=\"%d\" version=\"%g\">",
              &nb_nodes, &nb_comp, &align, &x, &y, &reader.version);
  net->align = align;
  net->x = clamp_coordinate(static_cast<float>(x));
  net->y = clamp_coordinate(static_cast<float>(y));
  if (reader.version < kNativeVersion)
    status_message("Old file version (%g), you are advised to save this network.",
                   static_cast<double>(reader.version));
  const bool complete = reader.read(cursor);
  if (reason) *reason = scope.session().reason;
  if (refused) *refused = scope.session().refused;
  if (scope.session().refused) return nullptr;
  restore_arc_order(scope.session());
  layout.undo(*net);
  if (!complete) return net;
  lay_out_read_network(*net, layout.active());
  // Fewer nodes than announced: cut short, as the native text reader judges it.
  if (net->node_count() < nb_nodes)
    report_damage(&scope.session(), "Wrong number of nodes.");
  else if (net->node_count() != nb_nodes)
    status_message("Wrong number of nodes.");
  if (whole) *whole = !scope.session().damaged;
  if (reason) *reason = scope.session().reason;
  net->next_id = net->node_count() + net->comp_count() + reader.arcs_read + 1;
  // Shared nodes are drawn taller: when clones changed, the layout follows them.
  if (net->detect_clones()) lay_out_read_network(*net);
  return net;
}

bool find_network_element(std::string_view document, std::string &element, int &line) {
  static constexpr std::string_view kOpen = "<plexa:network", kClose = "</plexa:network";
  std::string read_text;
  document = xml_line_feeds(document, read_text);
  const char *const first = document.data(), *const last = first + document.size();
  std::size_t open = std::string_view::npos;
  int lines = 1, open_line = 0;
  for (std::size_t i = 0; i < document.size(); ++i) {
    if (document[i] == '<') {
      const char *p = first + i;
      const XmlMarkup kind = xml_markup_at(p, last);
      if (kind == XmlMarkup::tag || kind == XmlMarkup::declaration) continue;
      const char *after = xml_markup_end(p, last, kind);
      // Never closed: the rest of the document is in it.
      if (!after) return false;
      lines += static_cast<int>(std::count(p, after, '\n'));
      i = static_cast<std::size_t>(after - first) - 1;
      continue;
    }
    if (document[i] != '\n') continue;
    ++lines;
    const std::string_view next = document.substr(i + 1);
    if (open == std::string_view::npos) {
      if (next.compare(0, kOpen.size(), kOpen) == 0) {
        open = i + 1;
        open_line = lines;
      }
    } else if (next.compare(0, kClose.size(), kClose) == 0) {
      const std::size_t end = std::min(document.size(), i + 1 + kClose.size() + 1);
      element = std::string(document.substr(open, end - open));
      line = open_line;
      return true;
    }
  }
  return false;
}
