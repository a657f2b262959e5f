/*
 * A shown canvas for pointer tests: the network that build fills is saved to start.net and opened
 * from there, and the canvas callbacks push what they receive into the fixture's public vectors.
 * Network coordinates become window points through the view origin and zoom. Events go through the
 * harness while the manual clock is on, and the journal is read back from the work folder.
 */
#include "pointer_fixture.h"

#include <FL/Fl.H>

#include <cmath>
#include <stdexcept>

#include "document/line.h"
#include "document/network_file.h"
#include "harness.h"
#include "widgets/timers.h"

namespace pointer_test {

namespace {

// The callbacks are captureless lambdas, so they reach the fixture through the canvas's user data;
// this holds only after the constructor has set it.
PointerCanvas &owner(BioNetwork *c) { return *static_cast<PointerCanvas *>(c->user_data()); }

}  // namespace

PointerCanvas::PointerCanvas(const std::function<void(Network &)> &build, int w, int h) : win_(w, h) {
  if (!gui::open_display()) throw std::runtime_error("no display");
  // Turned on before the file is opened and off again in the destructor.
  set_manual_clock(true);
  {
    // The source network lives only in this block; the canvas works on what it reads back from
    // start.net, with the origin (8, 8) set here.
    Network source;
    source.x = source.y = 8;
    build(source);
    if (!save_native_file(source, folder_.file("start.net"))) throw std::runtime_error("cannot save");
  }
  BioNetwork &c = canvas();
  // Set before the callbacks and before open_file, which may already call them.
  c.user_data(this);
  c.alert_callback = [](BioNetwork *c, const char *message) { owner(c).alerts.push_back(message); };
  c.mouse_help_callback = [](BioNetwork *c, const char **captions, int state) {
    PointerCanvas &o = owner(c);
    // Without captions only the state is kept in help_codes; otherwise exactly twelve entries are
    // copied, so captions must hold at least twelve.
    if (!captions) {
      o.help_codes.push_back(state);
      return;
    }
    o.captions.assign(captions, captions + 12);
    o.caption_state = state;
    ++o.caption_calls;
  };
  c.concentration_callback = [](BioNetwork *c, Node *node) { owner(c).concentration_nodes.push_back(node); };
  c.selection_callback = [](BioNetwork *c, int count) { owner(c).selection_counts.push_back(count); };
  if (!c.open_file(folder_.file("start.net").c_str())) throw std::runtime_error("cannot open");
  win_.show();
  // Laid out and drawn once so that the first event hits elements with their real sizes.
  settle();
}

PointerCanvas::~PointerCanvas() {
  set_manual_clock(false);
}

Fl_Window *PointerCanvas::window() { return &win_.window(); }

// Linear search that skips nodes whose label is not a Line; the first match wins and null is
// answered when none matches.
Node *PointerCanvas::node(const std::string &text) {
  for (Node *n : net().nodes())
    if (n->label && n->label->kind() == kind_line && static_cast<Line &>(*n->label).raw_text() == text)
      return n;
  return nullptr;
}

Arque *PointerCanvas::arc(const std::string &from, const std::string &to) {
  Node *source = node(from);
  Node *target = node(to);
  if (!source || !target) return nullptr;
  return net().find_arc(source, target);
}

// The first reaction-like arc in the node's arc order, or null.
Arque *PointerCanvas::reaction_of(const std::string &source) {
  Node *n = node(source);
  if (!n) return nullptr;
  for (Arque *a : n->arcs())
    if (arc_reaction_like(a->type)) return a;
  return nullptr;
}

// Adds the view origin and then scales: with origin 8, x = 100 and zoom 1.5, (8 + 100) * 1.5 =
// 162.
Point PointerCanvas::at_network(float x, float y) {
  const float z = canvas().zoom;
  return {static_cast<int>(std::lround((net().x + x) * z)), static_cast<int>(std::lround((net().y + y) * z))};
}

// Inside the node's hit box but left of its label, which a press on the centre would reach.
Point PointerCanvas::at(Node *node) { return at_network(node->x - node->width() / 2 - 2, node->y); }

Point PointerCanvas::at(Arque *arc) { return at_network((arc->x1 + arc->x2) / 2, (arc->y1 + arc->y2) / 2); }

// With preceding widths 6 and 7 and a character 8 wide at index 2, x = label.x + 13 + 4.
void char_point(Line *label, int index, float &x, float &y) {
  // The character's box in network coordinates: up through the parents, adding each origin.
  Char *c = label->child(index);
  x = label->x;
  y = label->y;
  for (int i = 0; i < index; ++i) x += label->child(i)->width();
  x += c->width() / 2;
  y -= static_cast<float>(c->ascent()) / 3;
  Char *owner_element = label->parent;
  if (owner_element && owner_element->kind() == kind_node) {
    Node *n = static_cast<Node *>(owner_element);
    // A node's label is placed from the node's top-left corner; other lines under a node get no
    // such offset.
    if (label == n->label.get()) {
      x += n->x - n->width() / 2;
      y += n->y - static_cast<float>(n->height() / 2);
    }
  } else if (owner_element && owner_element->kind() == kind_arque) {
    Arque *a = static_cast<Arque *>(owner_element);
    // The label and the source stoichiometry use the label offset; any other line on an arc uses
    // the residue offset.
    const bool first = label == a->label.get() || label == a->src_stoichiometry.get();
    x += first ? a->label_x : a->residue_x;
    y += first ? a->label_y : a->residue_y;
  }
}

Point PointerCanvas::at_char(Line *label, int index) {
  float x, y;
  char_point(label, index, x, y);
  return at_network(x, y);
}

void PointerCanvas::hover(Point p, int state) {
  // The first motion into the canvas is its enter event.
  gui::move(window(), p.x, p.y, state);
  gui::move(window(), p.x, p.y, state);
}

void PointerCanvas::click(Point p, int button, int state) {
  gui::click(window(), p.x, p.y, button, state);
  gui::run_time(1.0);
}

void PointerCanvas::press(Point p, int button, int state) { gui::press(window(), p.x, p.y, button, state); }
void PointerCanvas::drag(Point p, int button, int state) { gui::drag(window(), p.x, p.y, button, state); }
void PointerCanvas::release(Point p, int button, int state) {
  gui::release(window(), p.x, p.y, button, state);
}

void PointerCanvas::settle() { canvas_test::repaint(canvas()); }

std::string PointerCanvas::text() { return canvas_test::content_text(canvas()); }

// Only records up to the journal's current position are parsed from its file in the work folder.
std::vector<JournalRecord> PointerCanvas::records() {
  return canvas_test::parse_journal(canvas_test::read_file(folder_.file(canvas().document().journal().path())),
                                    canvas().document().journal().position());
}

int PointerCanvas::records_of_kind(std::uint32_t kind) {
  int n = 0;
  for (const JournalRecord &r : records()) n += r.kind == kind ? 1 : 0;
  return n;
}

// Each step is an integer interpolation: from (0, 0) to (10, 5) in 5 steps drags through (2, 1),
// (4, 2), (6, 3), (8, 4) and (10, 5), then releases at the end and runs a second of clock.
void drag_steps(PointerCanvas &pc, Point from, Point to, int button, int steps) {
  pc.press(from, button);
  for (int i = 1; i <= steps; ++i)
    pc.drag({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps}, button);
  pc.release(to, button);
  gui::run_time(1.0);
}

// In selection order; a node without a Line label reads "?", and any kind other than node, arc or
// compartment reads "char".
std::vector<std::string> selection_labels(BioNetwork &canvas) {
  std::vector<std::string> names;
  for (Char *element : canvas.selection) {
    if (element->kind() == kind_node) {
      Node *n = static_cast<Node *>(element);
      names.push_back(n->label && n->label->kind() == kind_line ? static_cast<Line &>(*n->label).raw_text()
                                                                : std::string("?"));
    } else if (element->kind() == kind_arque) {
      names.push_back("arc");
    } else if (element->kind() == kind_compart) {
      names.push_back("comp");
    } else {
      names.push_back("char");
    }
  }
  return names;
}

namespace {

// S's arc ends on the reaction arc r itself; the layout is marked dirty and the network drawn once
// before it goes back to the constructor for saving.
void chain_sample(Network &net, bool with_q) {
  Node *x = canvas_test::add_node(net, "X", kNodeProtein | kNodeBorder, 60, 100);
  Node *y = canvas_test::add_node(net, "Y", kNodeProtein | kNodeBorder, 300, 100);
  Node *s = canvas_test::add_node(net, "S", kNodeMolecule | kNodeBorder, 180, 230);
  canvas_test::add_node(net, "Z", kNodeProtein | kNodeBorder, 300, 320);
  if (with_q) canvas_test::add_node(net, "Q", kNodeProtein | kNodeBorder, 480, 320);
  Node *w = canvas_test::add_node(net, "W", kNodeMolecule | kNodeBorder, 520, 100);
  Node *a = canvas_test::add_node(net, "A", kNodeMolecule | kNodeBorder, 100, 360);
  Node *b = canvas_test::add_node(net, "B", kNodeMolecule | kNodeBorder, 80, 420);
  Arque *r = x->add_arc(y, kArcReaction);
  r->show_kinetics(false);
  s->add_arc(r, kArcSubstrate);
  y->add_arc(w, kArcReaction);
  a->add_arc(b, kArcReaction);
  net.set_layout_dirty();
  net.draw(0, 0, false);
}

}  // namespace

void edit_sample(Network &net) { chain_sample(net, false); }
// Differs from edit_sample only by Q at (480, 320).
void refusal_sample(Network &net) { chain_sample(net, true); }

}  // namespace pointer_test
