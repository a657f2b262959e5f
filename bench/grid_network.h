// The generated network of the geometry and canvas benchmarks: cells of five nodes on a square grid.
#pragma once

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "document/network.h"

namespace grid_detail {
inline Node *add(Network &net, const std::string &label, std::uint32_t type, float x, float y) {
  Node *node = new Node(type, 7);
  node->set_label(label.c_str());
  node->x = x;
  node->y = y;
  node->parent = &net;
  net.add_node(node);
  return node;
}
}  // namespace grid_detail

// Cells of five nodes on a square grid, 260 units apart: a reaction A -> B with a substrate S, a
// product P and a catalyst E, and B activating the next cell's A. Positions are jittered so that the
// alignment has nodes to snap and side reactants to place. About one arc per node.
inline std::unique_ptr<Network> generate_grid_network(int nodes) {
  using grid_detail::add;
  auto net = std::make_unique<Network>();
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> jitter(-20, 20);
  const int cells = nodes / 5;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(cells))));
  Node *previous = nullptr;
  for (int c = 0; c < cells; ++c) {
    const float ox = static_cast<float>(c % side) * 260, oy = static_cast<float>(c / side) * 260;
    const std::string n = std::to_string(c);
    Node *a =
        add(*net, "A" + n, kNodeProtein | kNodeBorder, ox + 20 + jitter(random), oy + 100 + jitter(random));
    Node *b =
        add(*net, "B" + n, kNodeProtein | kNodeBorder, ox + 220 + jitter(random), oy + 100 + jitter(random));
    Arque *r = a->add_arc(b, kArcReaction);
    add(*net, "S" + n, kNodeMolecule | kNodeBorder, ox + 80 + jitter(random), oy + 180 + jitter(random))
        ->add_arc(r, kArcSubstrate);
    add(*net, "P" + n, kNodeMolecule | kNodeBorder, ox + 160 + jitter(random), oy + 180 + jitter(random))
        ->add_arc(r, kArcProduct);
    add(*net, "E" + n, kNodeProtein | kNodeBorder, ox + 120 + jitter(random), oy + 30 + jitter(random))
        ->add_arc(r, kArcCatalysis);
    if (previous) previous->add_arc(a, kArcActivation);
    previous = b;
  }
  net->view[2] = net->view[3] = 1 << 30;
  net->set_layout_dirty();
  net->draw(0, 0, false);
  net->set_layout_dirty(false);  // as the canvas leaves it after a repaint
  return net;
}
