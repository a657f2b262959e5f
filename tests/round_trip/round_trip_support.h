// Builders of the networks that the round-trip tests write.
#pragma once

#include <cstdint>
#include <memory>

#include "document/line.h"
#include "document/network.h"

namespace round_trip_test {

// A label line read from label syntax, parented to owner.
inline CharPtr label_line(const char *text, Char *owner) {
  auto line = std::make_unique<Line>();
  std::uint32_t font = 67, colour = 0;
  line->parse(text, font, colour);
  line->parent = owner;
  return CharPtr(line.release());
}

// A protein node labelled from label syntax, with its initial-concentration text (empty for none).
inline Node *species(Network &net, const char *label, const char *value = "") {
  Node *node = new Node(kNodeProtein, 7);
  node->label = label_line(label, node);
  node->user_data = value;
  node->parent = &net;
  net.add_node(node);
  return node;
}

}  // namespace round_trip_test
