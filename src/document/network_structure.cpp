// Structure operations of a network: queries, fusing, duplicating a selection, traversal.
#include <algorithm>

#include "document/network.h"

// Only arcs stored on source are searched; the first one ending at destination is returned.
Arque *Network::find_arc(const Node *source, const GraphBase *destination) const {
  if (!source) return nullptr;
  for (Arque *arc : source->arcs_)
    if (arc->destination() == destination) return arc;
  return nullptr;
}

Node *Network::node_with_label(const Char *label) const {
  if (!label) return nullptr;
  // Fast path through the label's parent, then a scan of this network's nodes.
  Char *holder = label->parent;
  if (holder && holder->kind() == kind_node) {
    Node *node = static_cast<Node *>(holder);
    if (node->home() == this && node->label.get() == label) return node;
  }
  for (Node *node : nodes_)
    if (node->label.get() == label) return node;
  return nullptr;
}

std::vector<Arque *> Network::collect_arcs() const {
  std::vector<Arque *> arcs;
  // Arcs come grouped by source, in node order.
  for (Node *node : nodes_) arcs.insert(arcs.end(), node->arcs_.begin(), node->arcs_.end());
  return arcs;
}

// Refused when the nodes are in different networks, when an arc of one ends at the other, when one
// ends on a reaction arc with the other as its source or destination or when both end on it, or
// when an arc of one that ends on a node is itself the end of an arc of the other.
bool Network::can_fuse(Node *first, Node *second) const {
  if (!first || !second || first == second) return false;
  if (first->home() != second->home()) return false;
  auto ends_on = [](const Node *node, const GraphBase *target) {
    for (Arque *arc : node->arcs_)
      if (arc->destination() == target) return true;
    return false;
  };
  for (Arque *a : first->arcs_) {
    GraphBase *target = a->destination();
    if (target && target->kind() == kind_arque) {
      Arque *reaction = static_cast<Arque *>(target);
      if (reaction->source() == second || reaction->destination() == second || ends_on(second, reaction))
        return false;
    } else if (target == second || ends_on(second, a)) {
      return false;
    }
  }
  for (Arque *b : second->arcs_) {
    GraphBase *target = b->destination();
    if (target && target->kind() == kind_arque) {
      Arque *reaction = static_cast<Arque *>(target);
      if (reaction->source() == first || reaction->destination() == first) return false;
    } else if (target == first || ends_on(first, b)) {
      return false;
    }
  }
  return true;
}

void Network::fuse(Node *first, Node *second) {
  if (!first || !second || first == second || first->home() != this || second->home() != this) return;
  // Outgoing arcs move to first.
  for (Arque *arc : second->release_arcs()) first->append_arc(arc);
  // Incoming arcs are walked over a copy, so that redirecting them cannot disturb the walk; only
  // those starting in this network are redirected.
  std::vector<Arque *> ending(second->incoming().begin(), second->incoming().end());
  for (Arque *arc : ending)
    if (arc->source()->home() == this) arc->set_destination(first);
  // second is taken out of the arrays before it is deleted.
  remove_node(second);
  delete second;
  draw(0, 0, false);
}

void Network::duplicate_selection(Node **selection, int count) {
  if (!selection || count <= 0) return;
  std::vector<Node *> originals;
  for (int i = 0; i < count; ++i) {
    Node *node = selection[i];
    // Nodes of another network are skipped, and so is a node already copied because it appears
    // twice in the selection.
    if (!node || node->home() != this || node->scratch) continue;
    Node *copy = new Node(*node);
    copy->parent = this;
    copy->multi_conc = 0;  // still one multiple-concentration species
    copy->x = node->x + 10;
    copy->y = node->y + 10;
    add_node(copy);
    // scratch links each original to its copy until the end of this call.
    node->scratch = copy;
    originals.push_back(node);
  }
  std::vector<Arque *> copied;
  // An arc is copied only when its destination was copied too, so arcs leaving the selection are
  // dropped.
  auto copy_arcs = [&](int destination_kind) {
    for (Node *node : originals) {
      std::vector<Arque *> arcs = node->arcs_;
      for (Arque *arc : arcs) {
        GraphBase *target = arc->destination();
        if (!target || !target->scratch || target->scratch->kind() != destination_kind) continue;
        Arque *copy = node->scratch->add_arc(target->scratch, arc->type);
        copy->colour = arc->colour;
        if (arc->label) copy->label.reset(arc->label->clone(copy));
        if (arc->residue) copy->residue.reset(arc->residue->clone(copy));
        arc->scratch = copy;
        copied.push_back(arc);
      }
    }
  };
  // Arcs ending on nodes go first and set their scratch, so that an arc ending on one of them
  // finds its copy in the second pass.
  copy_arcs(kind_node);
  copy_arcs(kind_arque);
  for (Arque *arc : copied) arc->scratch = nullptr;
  // The caller's selection is rewritten in place to the copies; skipped entries stay as they were.
  for (int i = 0; i < count; ++i) {
    Node *node = selection[i];
    if (node && node->scratch && node->scratch->kind() == kind_node)
      selection[i] = static_cast<Node *>(node->scratch);
  }
  for (Node *node : originals) node->scratch = nullptr;
  draw(0, 0, false);
}

void Network::translate(float dx, float dy) {
  // Only nodes move; compartments keep their position.
  for (Node *node : nodes_) {
    node->x += dx;
    node->y += dy;
  }
  set_layout_dirty();
}

void Network::set_traversal_flags(std::uint8_t flag) {
  for (Node *node : nodes_) node->visited = flag;
}

void Network::set_multi_conc_species(const std::string &name) {
  if (name.size() > kMultiConcSpeciesMax)
    multi_conc_species_.clear();
  else
    multi_conc_species_ = name;
}

void Network::clear_multi_conc() {
  for (Node *node : nodes_) node->multi_conc = 0;
}

void Network::flag_reachable(Node *start) {
  if (!start) return;
  // The recursive walk of the written form, with an explicit stack so that long pathways cannot
  // exhaust the call stack; the flags it leaves are the same.
  std::vector<Node *> pending{start};
  std::vector<Arque *> reactions;
  auto follow = [&](GraphBase *element) {
    if (!element) return;
    if (element->kind() == kind_node) {
      pending.push_back(static_cast<Node *>(element));
      return;
    }
    if (element->kind() != kind_arque) return;
    reactions.push_back(static_cast<Arque *>(element));
    // A reaction arc leads to its source and its destination; a destination that is itself an arc
    // is expanded in turn, each arc only once.
    while (!reactions.empty()) {
      Arque *reaction = reactions.back();
      reactions.pop_back();
      if (reaction->visited) continue;
      reaction->visited = 1;
      pending.push_back(reaction->source());
      GraphBase *end = reaction->destination();
      if (end && end->kind() == kind_node)
        pending.push_back(static_cast<Node *>(end));
      else if (end && end->kind() == kind_arque)
        reactions.push_back(static_cast<Arque *>(end));
    }
  };
  while (!pending.empty()) {
    Node *node = pending.back();
    pending.pop_back();
    if (!node) continue;
    node->visited = 1;
    for (Arque *arc : node->arcs_) {
      // Product arcs are not followed, and each arc is followed at most once, which ends the walk
      // even when a node is pushed more than once.
      if (arc->visited || arc->type == kArcProduct) continue;
      arc->visited = 1;
      GraphBase *target = arc->destination();
      if (!target) continue;
      if (target->kind() == kind_arque) {
        if (!static_cast<Arque *>(target)->visited) follow(target);
      } else if (target->kind() == kind_node && !static_cast<Node *>(target)->visited) {
        follow(target);
      }
    }
  }
}

void Network::flag_pathway(Node *node) {
  // All marks are cleared first, so only the walks below set them.
  for (Node *each : nodes_) {
    each->visited = 0;
    for (Arque *arc : each->arcs_) arc->visited = 0;
  }
  flag_reachable(node);
  // A node that was not reached but has an arc ending on a reached arc is walked from as well; the
  // scan is one pass, and what those walks reach is seen by the nodes after them.
  for (Node *each : nodes_) {
    if (each->visited) continue;
    for (Arque *arc : each->arcs_) {
      GraphBase *target = arc->destination();
      if (target && target->kind() == kind_arque && static_cast<Arque *>(target)->visited) {
        flag_reachable(each);
        break;
      }
    }
  }
}
