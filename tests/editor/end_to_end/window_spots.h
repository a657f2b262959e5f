// Points of the editor's window in its own coordinates, worked out in-process on the same start-up,
// for xdotool to press on the program.
#pragma once

#include <FL/Fl_Widget.H>

#include <string>

#include "document/char.h"
#include "document/network.h"
#include "document/node.h"
#include "editor/canvas/bio_network.h"

namespace e2e {

struct Spot {
  int x = 0, y = 0;
  std::string str() const { return std::to_string(x) + " " + std::to_string(y); }
};

inline Spot centre(const Fl_Widget *w) { return {w->x() + w->w() / 2, w->y() + w->h() / 2}; }

// A point of the network, as the canvas shows it.
inline Spot on_canvas(BioNetwork *c, float nx, float ny) {
  return {c->x() + static_cast<int>((c->network->x + nx) * c->zoom),
          c->y() + static_cast<int>((c->network->y + ny) * c->zoom)};
}

// Inside a node's box, halfway between its left edge and its label: a press there takes the node (and
// its pop-up menu), not its text, and is no edge case of the hit test.
inline Spot beside_label(BioNetwork *c, Node *n) {
  return on_canvas(c, n->x - (n->width() / 2 + n->label->width() / 2) / 2, n->y);
}

}  // namespace e2e
