// Helpers of the pointer tests: a shown canvas holding a network loaded from a file (so that the
// journal starts with its snapshot), the callbacks recorded, window points of elements, presses on
// the editor's manual clock, and the journal's records.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/network.h"
#include "editor/canvas/bio_network.h"

namespace pointer_test {

struct Point {
  int x = 0;
  int y = 0;
};

using canvas_test::JournalRecord;

// In network coordinates, the point of a label's i-th character that a click on it aims at: its
// middle across, a third of its ascent above the baseline. The label is a node's or an arc's.
void char_point(Line *label, int index, float &x, float &y);

class PointerCanvas {
 public:
  // The network that build fills is saved and opened in the canvas; the window is then shown.
  explicit PointerCanvas(const std::function<void(Network &)> &build, int w = 640, int h = 480);
  ~PointerCanvas();
  PointerCanvas(const PointerCanvas &) = delete;
  PointerCanvas &operator=(const PointerCanvas &) = delete;

  BioNetwork &canvas() { return win_.canvas(); }
  Fl_Window *window();
  Network &net() { return *canvas().network; }

  // The node whose label reads text (in the canvas's network), and the arc from one to the other
  // (a node's label, or "*" + a node's label for the arc that leaves that node onto a reaction).
  Node *node(const std::string &text);
  Arque *arc(const std::string &from, const std::string &to);
  Arque *reaction_of(const std::string &source);

  // Window points: a node (beside its label), an arc's middle, a point of a label's i-th character.
  Point at(Node *node);
  Point at(Arque *arc);
  Point at_char(Line *label, int index);
  Point at_network(float x, float y);  // network coordinates

  // Pointer events on the canvas. Each single click leaves a second on the clock behind it, so that
  // the next press starts a click of its own.
  void hover(Point p, int state = 0);
  void click(Point p, int button = 1, int state = 0);
  void press(Point p, int button = 1, int state = 0);
  void drag(Point p, int button = 1, int state = 0);
  void release(Point p, int button = 1, int state = 0);
  void select(Node *node) { click(at(node)); }

  // Lays the network out and draws it, as the event loop would between events.
  void settle();

  std::string text();  // the network's content (its native text without the view origin)
  std::vector<JournalRecord> records();
  int records_of_kind(std::uint32_t kind);

  std::vector<std::string> alerts;
  std::vector<std::string> captions;  // the last twelve captions sent, "" for none
  int caption_state = -1;
  int caption_calls = 0;
  std::vector<int> help_codes;  // state codes sent without captions
  std::vector<Node *> concentration_nodes;
  std::vector<int> selection_counts;

 private:
  canvas_test::WorkFolder folder_;
  canvas_test::CanvasWindow win_;
};

// The selection as the labels (or "arc", "comp") of its elements.
std::vector<std::string> selection_labels(BioNetwork &canvas);

// A drag in small steps, as a hand makes it.
void drag_steps(PointerCanvas &pc, Point from, Point to, int button = 1, int steps = 5);

// X -> Y with a side substrate S and kinetic labels; Y -> W; a free protein Z; A -> B, with A 20
// units right of B (the snapping distance) and 60 above.
void edit_sample(Network &net);
// The same with a second free protein Q, which may merge with Z.
void refusal_sample(Network &net);

}  // namespace pointer_test
