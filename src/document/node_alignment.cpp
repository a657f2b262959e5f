// Automatic placement: side reactants on a fan around their reaction, other nodes snapped onto the
// line of a linked node, and the origin re-based so that the content starts at 0.
#include <algorithm>
#include <cmath>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "document/network.h"

namespace {

const double kPi = 3.1415926536;
const double kFanAngles[5] = {45, 70, 90, 110, 130};

double radians(double degrees) { return degrees * kPi / 180; }

// Arcs of the node's own network that end on the element.
template <typename Visit>
void for_incoming(const GraphBase &element, const Network *net, Visit visit) {
  for (Arque *arc : element.incoming())
    if (arc->source() && arc->source()->home() == net) visit(arc);
}

// A bordered protein or molecule with one arc, onto a reaction, on which no arc ends: its reaction
// arc, or null.
Arque *side_reaction(const Node &node) {
  if ((node.type & ~6u) != 9 || node.arc_count() != 1) return nullptr;
  Arque *own = node.arcs().front();
  if (!own || !own->destination() || own->destination()->kind() != kind_arque) return nullptr;
  bool targeted = false;
  for_incoming(node, node.home(), [&](Arque *) { targeted = true; });
  return targeted ? nullptr : static_cast<Arque *>(own->destination());
}

// Whether another single-arc node on the same side of the reaction already stands near (tx, ty).
bool place_taken(const Node &node, const Arque &own, const Arque &reaction, double tx, double ty) {
  bool taken = false;
  for_incoming(reaction, node.home(), [&](Arque *arc) {
    const Node *other = arc->source();
    if (taken || other == &node || other->arc_count() != 1) return;
    if ((arc->type & 0x200) != (own.type & 0x200)) return;
    const double dx = other->x - (tx + 0.5), dy = other->y - (ty + 0.5);
    if (dx * dx + dy * dy < 100) taken = true;
  });
  return taken;
}

// Every arc, the reaction-like ones first, each group in the network's scan order.
void place_all_arcs(Network &net) {
  static thread_local std::vector<Arque *> others;
  others.clear();
  for (Node *node : net.nodes())
    for (Arque *arc : node->arcs()) {
      if (arc_reaction_like(arc->type))
        arc->place_labels(0, 0);
      else
        others.push_back(arc);
    }
  for (Arque *arc : others) arc->place_labels(0, 0);
}

// The side reactant's target place.
void side_target(Node &node, Arque &own, Arque &reaction, double &tx, double &ty) {
  double da = own.angle - reaction.angle;
  if (da < 0) da += 360;
  const bool modifier = (own.type & 0x20) || ((own.type & 0x10) && (own.type & 0x40));
  if (modifier) {
    const double phi = da <= 180 ? 270 : 90;
    double alpha = reaction.angle;
    if (alpha < 0) alpha += 360;
    if (alpha > 180) alpha -= 180;
    const double d = (alpha >= 130 || alpha <= 50) ? 30 : node.width() / 2 + 20;
    const double theta = radians(phi + reaction.angle);
    tx = own.x2 + d * std::cos(theta);
    ty = own.y2 + d * std::sin(theta);
    return;
  }
  const bool substrate = (own.type & 0x200) != 0;
  const double px = own.x2, py = own.y2;
  const double qx = substrate ? reaction.x1 : reaction.x2, qy = substrate ? reaction.y1 : reaction.y2;
  double r = std::sqrt((qx - px) * (qx - px) + (qy - py) * (qy - py)) / 1.5, s;
  if (r < 50) {
    r = 50;
    s = 0;
  } else if (r > 100) {
    r = 100;
    s = 20;
  } else {
    s = (r - 50) / 2.5;
  }
  double radius = r;
  for (double beta : kFanAngles) {
    const double b = beta - s;
    const double phi = substrate ? (da > 180 ? 180 - b : 180 + b) : (da > 180 ? b : -b);
    const double theta = radians(phi + reaction.angle);
    tx = px + radius * std::cos(theta);
    ty = py + radius * std::sin(theta);
    if (!place_taken(node, own, reaction, tx, ty)) return;
    radius += 25;
  }
  // Every place taken: the last one tried stays.
}

// The other end of an arc that starts or ends at the node.
void other_end(const Node &node, const Arque &arc, float &ox, float &oy) {
  if (arc.source() == &node) {
    if (arc.destination()->kind() == kind_node) {
      ox = arc.destination()->x;
      oy = arc.destination()->y;
    } else {
      ox = arc.x2;
      oy = arc.y2;
    }
  } else {
    ox = arc.source()->x;
    oy = arc.source()->y;
  }
}

}  // namespace

bool Node::align(bool relayout, bool snap) {
  Network *net = home();
  if (Arque *reaction = side_reaction(*this)) {
    Arque &own = *arcs_.front();
    double tx, ty;
    side_target(*this, own, *reaction, tx, ty);
    if ((x - tx) * (x - tx) + (y - ty) * (y - ty) >= 1.8)
      move_to(static_cast<float>(tx + 0.5), static_cast<float>(ty + 0.5));
    if (relayout && net) place_all_arcs(*net);
    return true;
  }
  if (!snap || type == 17 || type == 19) return false;

  // The arcs that start or end here in the network's order: those of earlier nodes that end here, the
  // node's own arcs, then those of later nodes.
  static thread_local std::vector<Arque *> linked;
  linked.clear();
  const std::int64_t own_order = order();  // grows with the array position
  for_incoming(*this, net, [&](Arque *arc) {
    if (arc->source() != this) linked.push_back(arc);
  });
  if (linked.size() > 1)
    std::sort(linked.begin(), linked.end(), [](const Arque *a, const Arque *b) {
      if (a->source() != b->source()) return a->source()->order() < b->source()->order();
      return a->source()->arc_position(a) < b->source()->arc_position(b);
    });
  const auto split = std::partition_point(
      linked.begin(), linked.end(), [&](const Arque *arc) { return arc->source()->order() < own_order; });

  bool changed = false;
  for (int sweep = 0; sweep < 6; ++sweep) {
    bool moved = false;
    auto look_at = [&](Arque *arc) {
      float ox, oy;
      other_end(*this, *arc, ox, oy);
      const float adx = std::fabs(ox - x), ady = std::fabs(oy - y);
      if (ady != 0 && adx >= 1 && adx <= 32) {
        x = ox;
      } else if (adx != 0 && ady >= 1 && ady <= 32) {
        y = oy;
      } else {
        return;
      }
      arc->place_labels(0, 0);
      moved = true;
    };
    for (auto at = linked.begin(); at != split; ++at) look_at(*at);
    for (Arque *arc : arcs_) look_at(arc);
    for (auto at = split; at != linked.end(); ++at) look_at(*at);
    if (!moved) break;
    changed = true;
  }
  if (changed && relayout && net) place_all_arcs(*net);
  return changed;
}

namespace {

// Re-places the arcs whose geometry can depend on the moved nodes: their own arcs and the arcs ending
// on them, then the arcs acting on any reaction-like arc re-placed, in the order of a full
// re-placement (reaction-like arcs first, each group in the network's scan order). Every other arc
// would come out as it stands: its ends did not move and its twin state is settled.
void place_arcs_of(const std::vector<Node *> &moved) {
  std::vector<Arque *> arcs;
  std::unordered_set<const Arque *> seen;
  auto take = [&](Arque *arc) {
    if (seen.insert(arc).second) arcs.push_back(arc);
  };
  for (Node *node : moved) {
    for (Arque *arc : node->arcs()) take(arc);
    for (Arque *arc : node->incoming()) take(arc);
  }
  for (std::size_t i = 0; i < arcs.size(); ++i)
    if (arc_reaction_like(arcs[i]->type))
      for (Arque *acting : arcs[i]->incoming()) take(acting);
  using Key = std::tuple<bool, std::int64_t, int, Arque *>;
  std::vector<Key> sorted;
  sorted.reserve(arcs.size());
  for (Arque *arc : arcs)
    sorted.emplace_back(!arc_reaction_like(arc->type), arc->source()->order(),
                        arc->source()->arc_position(arc), arc);
  std::sort(sorted.begin(), sorted.end());
  for (const Key &k : sorted) std::get<3>(k)->place_labels(0, 0);
}

}  // namespace

bool Network::align_all() {
  // Alignment moves nodes but changes no size: once every size it reads is measured, it runs with
  // the layout flag clear (a set flag would remeasure every label at every query), and the flag is set
  // again at the end when a node moved.
  LayoutPass pass(*this);
  const bool was_dirty = layout_dirty();
  bool settled = false;  // every arc placed since the structure last changed: twin states are final
  if (was_dirty) {
    place_all_arcs(*this);
    settled = true;
  }
  set_layout_dirty(false);
  bool any = false, moved_any = false;
  std::vector<Node *> moved;
  for (int pass = 0; pass < 5; ++pass) {
    bool answered = false;
    moved.clear();
    for (Node *node : nodes_) {
      const float x0 = node->x, y0 = node->y;
      const bool side = side_reaction(*node) != nullptr;
      const bool answer = node->align(false, true);
      answered = answered || answer;
      // A snapping node that answers true moved during its sweeps, even when it came back to where it
      // was: the arcs it re-placed on the way may show a place it left.
      if (node->x != x0 || node->y != y0 || (answer && !side)) moved.push_back(node);
      set_layout_dirty(false);
    }
    // Past a quarter of the nodes, one pass over every arc is cheaper than gathering and sorting.
    if (settled && moved.size() * 4 <= nodes_.size()) {
      place_arcs_of(moved);
    } else {
      place_all_arcs(*this);
      settled = true;
    }
    any = any || answered;
    if (!answered) break;
    // A pass that moved nothing left everything as it found it: every later pass would repeat it.
    if (moved.empty()) break;
    moved_any = true;
  }
  set_layout_dirty(was_dirty || moved_any);
  return any;
}

void Network::normalise_origin() {
  // Moving the origin changes no size.
  LayoutPass pass(*this);
  MeasurePass measuring;
  float mx = 0, my = 0, px = 100000, py = 100000;
  auto consider = [&](float left, float top) {
    mx = std::min(mx, left);
    my = std::min(my, top);
    px = std::min(px, left);
    py = std::min(py, top);
  };
  for (Node *node : nodes_)
    consider(node->x - node->width() / 2 - 5, node->y - static_cast<float>(node->height() / 2) - 5);
  for (Compart *comp : compartments_) consider(comp->x, comp->y);
  if (mx == 0 && my == 0 && px + py >= 200000) return;
  if (px > 0 && px < 100000) mx += px;
  if (py > 0 && py < 100000) my += py;
  if (mx == 0 && my == 0) return;
  for (Node *node : nodes_) {
    node->x -= mx;
    node->y -= my;
  }
  for (Compart *comp : compartments_) comp->move_to(comp->x - mx, comp->y - my);
  x += mx;
  y += my;
}
