/*
 * Turns networks into strings that tests compare, sets the canvas's selection and text cursor,
 * feeds keys straight to the canvas's keyboard command, and reads the journal's records back from
 * its file. name_of is the base that describe, node_named, arc_named and selection_names all build
 * on. RecordedCommands and MenuAnswer each change global state in their constructors (the menu
 * callback table, the toolkit's event dispatch and a timeout) and put it back in their
 * destructors, so each must outlive the code it watches. MenuAnswer acts from a timeout, which the
 * menu's own event loop runs.
 */
#include "keys_support.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "canvas_fixture.h"
#include "document/line.h"
#include "harness.h"

namespace keys_test {

namespace {

// %g gives the shortest form, so 12.5 reads "12.5" and 100.0 reads "100".
std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// The pack expansion makes one captureless lambda per index, each converting to a MenuCallback
// that records its own I: the recorder at index 3 pushes {3, data}.
template <std::size_t... I>
std::array<MenuCallback, sizeof...(I)> recorders(std::index_sequence<I...>) {
  return {[](Fl_Widget *, void *data) { command_calls.push_back({static_cast<int>(I), data}); }...};
}

std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

// A node whose label is a network has its inner nodes listed right after it, indented two more
// spaces for each level.
void describe_nodes(Network &net, const std::string &indent, std::vector<std::string> &lines) {
  for (Node *node : net.nodes()) {
    lines.push_back(indent + name_of(node) + " t" + std::to_string(node->type) + " bg" +
                    std::to_string(node->bg_color) + " @" + number(node->x) + "," + number(node->y) +
                    (node->selectable ? "" : " -"));
    if (node->label && node->label->kind() == kind_network)
      describe_nodes(static_cast<Network &>(*node->label), indent + "  ", lines);
  }
}

}  // namespace

// A node with no label reads "?". An arc whose destination is another arc reads like "A>(B>C)".
std::string name_of(Char *element) {
  if (!element) return "null";
  switch (element->kind()) {
    case kind_node: {
      auto *node = static_cast<Node *>(element);
      if (!node->label) return "?";
      if (node->label->kind() == kind_line) return static_cast<Line &>(*node->label).raw_text();
      if (node->label->kind() != kind_network) return plain_text(*node->label);
      std::string inner;
      for (Node *n : static_cast<Network &>(*node->label).nodes())
        inner += (inner.empty() ? "" : "|") + name_of(n);
      return "[" + inner + "]";
    }
    case kind_arque: {
      auto *arc = static_cast<Arque *>(element);
      GraphBase *to = arc->destination();
      const std::string target = to && to->kind() == kind_arque ? "(" + name_of(to) + ")" : name_of(to);
      return name_of(arc->source()) + ">" + target;
    }
    case kind_compart:
      return "C:" + (static_cast<Compart *>(element)->label
                         ? plain_text(*static_cast<Compart *>(element)->label)
                         : std::string());
    default:
      return "char";
  }
}

// Node lines come first, nested ones included; arc lines follow and are taken from the top-level
// nodes' arcs() only.
std::vector<std::string> describe(Network &net) {
  std::vector<std::string> lines;
  describe_nodes(net, "", lines);
  for (Node *node : net.nodes())
    for (Arque *arc : node->arcs())
      lines.push_back(name_of(arc) + " " + hex(arc->type) + " c" + std::to_string(arc->colour));
  return lines;
}

std::vector<std::string> selection_names(BioNetwork &canvas) {
  std::vector<std::string> names;
  for (Char *element : canvas.selection) names.push_back(name_of(element));
  return names;
}

// The old selection's flags are cleared before assign, so elements left out of the new selection
// do not stay marked as selected.
void select(BioNetwork &canvas, std::initializer_list<Char *> elements) {
  for (Char *element : canvas.selection) element->set_selected(false);
  canvas.selection.assign(elements.begin(), elements.end());
  for (Char *element : canvas.selection) element->set_selected(true);
}

Node *node_named(Network &net, const std::string &text) {
  for (Node *node : net.nodes()) {
    if (name_of(node) == text) return node;
    if (node->label && node->label->kind() == kind_network)
      if (Node *inner = node_named(static_cast<Network &>(*node->label), text)) return inner;
  }
  return nullptr;
}

Arque *arc_named(Network &net, const std::string &name) {
  for (Node *node : net.nodes())
    for (Arque *arc : node->arcs())
      if (name_of(arc) == name) return arc;
  return nullptr;
}

// The flush puts everything written so far into the file before it is read again by path. Records
// starting before from are skipped. first and second stay zero for kind 0 or for a payload under 8
// bytes.
std::vector<Record> records_since(BioNetwork &canvas, std::uint32_t from) {
  std::fflush(canvas.document().journal().file());
  std::vector<Record> records;
  for (canvas_test::JournalRecord &j :
       canvas_test::parse_journal(canvas_test::read_file(canvas.document().journal().path()), canvas.document().journal().end())) {
    if (j.offset < from) continue;
    Record r;
    r.kind = j.kind;
    r.length = j.length;
    r.payload = std::move(j.body);
    if (r.kind != 0 && r.payload.size() >= 8) {
      r.first = canvas_test::u32_at(r.payload, 0);
      r.second = canvas_test::u32_at(r.payload, 4);
    }
    records.push_back(std::move(r));
  }
  return records;
}

std::vector<Record> journal_records(BioNetwork &canvas) { return records_since(canvas, 0); }

// The label is cast to Line unchecked, so the node's label must be a line with a child at index
// at.
Line *cursor_in(BioNetwork &canvas, Node *node, int at) {
  auto *label = static_cast<Line *>(node->label.get());
  label->set_cursor(label->child(at));
  label->child(at)->set_selected(true);
  canvas.selection = {label->child(at)};
  canvas.edited_line = label;
  canvas.edit_mode = 2;
  return label;
}

int press(BioNetwork &canvas, int keysym, const std::string &text, int state) {
  // Static because Fl::e_text keeps pointing at this buffer after the call returns.
  static char typed[16];
  std::snprintf(typed, sizeof typed, "%s", text.c_str());
  Fl::e_keysym = Fl::e_original_keysym = keysym;
  Fl::e_state = state;
  Fl::e_text = typed;
  Fl::e_length = static_cast<int>(text.size());
  // What the canvas's event handler does with a key: the modifiers kept, the code from the text's
  // first byte (signed) or else the key symbol.
  canvas.modifier_state = static_cast<std::uint32_t>(state) & (FL_SHIFT | FL_CTRL);
  // Through signed char, a byte above 127 becomes negative; ctrl('c') gives "\x03", so the key is
  // 3.
  const int key = text.empty() ? keysym : static_cast<signed char>(text[0]);
  return canvas.keyboard_command(key, 0, 0);
}

// Masking keeps the low five bits: 'c' (0x63) and 'C' (0x43) both give 0x03.
std::string ctrl(char letter) { return std::string(1, static_cast<char>(letter & 0x1f)); }

std::vector<CommandCall> command_calls;

// The current callbacks are saved before the recorders overwrite them, so the destructor can put
// them back.
RecordedCommands::RecordedCommands() {
  std::copy(std::begin(menu_callbacks), std::end(menu_callbacks), saved_.begin());
  const auto record = recorders(std::make_index_sequence<kMenuCallbackCount>());
  std::copy(record.begin(), record.end(), std::begin(menu_callbacks));
  command_calls.clear();
}

RecordedCommands::~RecordedCommands() { std::copy(saved_.begin(), saved_.end(), std::begin(menu_callbacks)); }

namespace {

// The dispatch in place before MenuAnswer installed its own; null means the toolkit's Fl::handle_
// is called directly.
Fl_Event_Dispatch dispatch_before_answer = nullptr;

// The display's own pointer rests wherever the tests running beside this one left it, and crossing
// events from there would take the open menu's current item away (the editor then holds every key but
// Escape): the menu is answered from the keyboard as it came up, under the user's pointer.
int without_display_pointer(int event, Fl_Window *window) {
  // Pointer events are dropped only while some window holds the grab; all other events go through
  // unchanged.
  const bool pointer = event == FL_MOVE || event == FL_DRAG || event == FL_ENTER || event == FL_LEAVE;
  if (pointer && Fl::grab()) return 1;
  return dispatch_before_answer ? dispatch_before_answer(event, window) : Fl::handle_(event, window);
}

}  // namespace

// The old dispatch is saved before the new one is installed. A zero timeout runs act once the
// menu's event loop processes events.
MenuAnswer::MenuAnswer(int downs, std::string picture) : downs_(downs), picture_(std::move(picture)) {
  dispatch_before_answer = Fl::event_dispatch();
  Fl::event_dispatch(without_display_pointer);
  Fl::add_timeout(0.0, act, this);
}

// Removing the timeout keeps act from running on an object that is already gone.
MenuAnswer::~MenuAnswer() {
  Fl::remove_timeout(act, this);
  Fl::event_dispatch(dispatch_before_answer);
}

void MenuAnswer::act(void *data) {
  auto *self = static_cast<MenuAnswer *>(data);
  // The menu grabs the pointer and the keys while it is up.
  Fl_Window *menu = Fl::grab();
  // Retries every millisecond, up to 2000 tries; after that it stops, and answered() stays false.
  if (!menu || !menu->shown()) {
    if (++self->tries_ < 2000) Fl::add_timeout(0.001, act, self);
    return;
  }
  if (!self->picture_.empty()) gui::capture(menu).write_png(self->picture_);
  if (self->downs_ < 0) {
    gui::key(menu, FL_Escape);
  } else {
    for (int i = 0; i < self->downs_; ++i) gui::key(menu, FL_Down);
    gui::key(menu, FL_Enter);
  }
  self->answered_ = true;
}

}  // namespace keys_test
