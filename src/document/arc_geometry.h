// Arc geometry: the View menu's flags that decide whether the kinetic and stoichiometry labels of
// arcs are laid out, drawn and hit-tested. The geometry itself is Arque::compute_geometry and
// Arque::place_labels.
#pragma once

#include <cstdint>

extern std::uint8_t show_kinetics;
extern std::uint8_t show_stoichiometry;

// Head class of an arc type code: 0 substrate and product, 1 reaction-like and reversible sides,
// 2 catalysis, 3 inhibition, 4 activation, 5 influence (6 and 7 behave as 1).
class Arque;

// Arque::place_labels with the labels drawn (paint) or only laid out: the arc's handle position and its
// shown labels at their places shifted by the network origin (dx, dy).
void place_arc(Arque &arc, float dx, float dy, bool paint);

inline int arc_head_class(std::uint32_t code) { return static_cast<int>((code >> 4) & 7); }
