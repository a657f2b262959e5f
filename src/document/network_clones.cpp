// Clone groups, search through the node labels, and the consumed/produced roles of species.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/flat_map.h"
#include "document/line.h"
#include "document/network.h"

namespace {
// Nodes of equal kind whose labels are equal have equal keys (equal labels have equal plain text).
// Only a hash: the candidates of a key are compared in full, so that the table stays small enough for
// the caches of a large network.
std::uint64_t clone_key(Node *node) {
  // The kind is multiplied into the high bits before the xor, so equal text under another kind
  // usually lands in another chain; a collision only costs a full comparison.
  return std::hash<std::string>()(plain_text(*node->label)) ^
         (static_cast<std::uint64_t>(node_kind(node->type)) * 0x9E3779B97F4A7C15ull);
}

bool set_shared(Node *node) {
  if (node->type & kNodeShared) return false;
  node->type |= kNodeShared;
  return true;
}

// Stable merge sort that stays within bounds whatever the comparison answers: the band order of the
// hits is not a strict ordering.
void sort_hits(std::vector<Node *> &hits) {
  // Bottom-up: each pass merges neighbouring runs of width into runs of twice that, widths 1, 2, 4
  // and so on; with 5 hits three passes run, and with 0 or 1 hits none.
  std::vector<Node *> merged(hits.size());
  for (std::size_t width = 1; width < hits.size(); width *= 2) {
    for (std::size_t left = 0; left < hits.size(); left += 2 * width) {
      std::size_t middle = std::min(left + width, hits.size()),
                  right = std::min(left + 2 * width, hits.size());
      std::size_t i = left, j = middle, k = left;
      // The right element goes first only when it compares strictly before the left one, so equal
      // positions keep their order.
      while (i < middle && j < right)
        merged[k++] = compare_node_position(hits[j], hits[i]) < 0 ? hits[j++] : hits[i++];
      while (i < middle) merged[k++] = hits[i++];
      while (j < right) merged[k++] = hits[j++];
    }
    // Every slot of merged was written in this pass, so swapping makes it the result, and the old
    // buffer is overwritten by the next pass.
    hits.swap(merged);
  }
}
}  // namespace

bool Network::detect_clones() {
  // Collects this network's nodes and, after each node whose label is a network, that network's
  // nodes, one level deep; indices into this list identify nodes below.
  std::vector<Node *> listed;
  listed.reserve(nodes_.size());
  for (Node *node : nodes_) {
    listed.push_back(node);
    if (node->label && node->label->kind() == kind_network)
      for (Node *inner : static_cast<Network *>(node->label.get())->nodes_) listed.push_back(inner);
  }
  // Each node joins the group of the first earlier node of equal kind and label; candidates are only
  // the nodes with the same key, chained in the order met, so the pairs compared stay few. Each node's
  // marks are cleared in the same walk: no pass reads them before the groups are made.
  constexpr std::uint32_t kNone = 0xFFFFFFFFu;
  struct Chain {
    std::uint32_t head = kNone, tail = kNone;
  };
  const std::size_t count = listed.size();
  FlatMap<std::uint64_t, Chain> chains;
  chains.reserve(count);
  std::vector<std::uint32_t> next(count, kNone);
  std::vector<std::vector<std::size_t>> groups;
  std::vector<int> group_of(count, -1);
  for (std::size_t j = 0; j < count; ++j) {
    Node *node = listed[j];
    node->visited = 0;
    node->set_leader(nullptr);
    // A node without a label is neither grouped nor chained, so later nodes never compare against
    // it.
    if (!node->label) continue;
    Chain &chain = chains[clone_key(node)];
    for (std::uint32_t i = chain.head; i != kNone; i = next[i])
      if (node_kind(listed[i]->type) == node_kind(node->type) &&
          listed[i]->label->equals(node->label.get())) {
        // A group is made only at the first match, so a node with no equal never gets one; its
        // first entry is the earlier node, which becomes the leader.
        if (group_of[i] < 0) {
          group_of[i] = static_cast<int>(groups.size());
          groups.push_back({i});
        }
        group_of[j] = group_of[i];
        groups[static_cast<std::size_t>(group_of[i])].push_back(j);
        break;
      }
    // Chained after its own search, so a node never compares with itself; matched nodes are
    // chained too.
    const auto at = static_cast<std::uint32_t>(j);
    if (chain.head == kNone)
      chain.head = at;
    else
      next[chain.tail] = at;
    chain.tail = at;
  }
  bool changed = false;
  for (auto &group : groups) {
    Node *leader = listed[group.front()];
    bool any_display = false, all_display = true;
    for (std::size_t i : group) {
      Node *member = listed[i];
      member->visited = 1;
      if (member != leader) member->set_leader(leader);
      if (set_shared(member)) changed = true;
      any_display = any_display || member->display;
      all_display = all_display && member->display;
    }
    // A group with mixed display is shown whole: display values 0, 1, 0 become 1, 1, 1.
    if (any_display && !all_display) {
      for (std::size_t i : group) listed[i]->display = 1;
      changed = true;
    }
  }
  // Shared flags left from an earlier detection are dropped from nodes that are in no group now.
  for (Node *node : listed)
    if ((node->type & kNodeShared) && !node->visited) {
      node->type &= ~kNodeShared;
      changed = true;
    }
  if (changed) set_layout_dirty();
  return changed;
}

// Only this node's kind is checked against kind. The leader is set only when none is set yet, and
// differing display values become 1 on both.
bool Node::match_clone(std::uint32_t kind, Node *other) {
  if (!other || other == this || node_kind(type) != kind || !label || !other->label ||
      !other->label->equals(label.get()))
    return false;
  bool changed = false;
  if (!leader_) set_leader(other);
  visited = other->visited = 1;
  if (set_shared(this)) changed = true;
  if (set_shared(other)) changed = true;
  if (display != other->display) {
    display = other->display = 1;
    changed = true;
  }
  return changed;
}

// A toggle: every highlight here is cleared, and a node that was lit gives -1; otherwise each node
// of equal kind and label, itself included, is lit with 239 and counted.
int Network::highlight_clones(Node *node) {
  if (!node || !node->label) return 0;
  bool was_highlighted = node->highlight != 255;
  for (Node *each : nodes_) each->highlight = 255;
  if (was_highlighted) return -1;
  int count = 0;
  std::uint32_t kind = node_kind(node->type);
  for (Node *each : nodes_)
    if (each->label && node_kind(each->type) == kind && node->label->equals(each->label.get())) {
      each->highlight = 239;
      ++count;
    }
  return count;
}

void Node::toggle_display() {
  display = !display;
  if (!(type & kNodeShared)) return;
  // A shared node carries the new value to its leader and to the leader's followers with the same
  // home; followers elsewhere keep theirs.
  Node *leader = group_leader();
  leader->display = display;
  for (Node *member : leader->followers_)
    if (member->home() == home()) member->display = leader->display;
}

void Node::set_user_data(const char *text) {
  // Null is stored as an empty string; a shared node passes the text on the same way
  // toggle_display passes display.
  user_data = text ? text : "";
  if (!(type & kNodeShared)) return;
  Node *leader = group_leader();
  leader->user_data = user_data;
  for (Node *member : leader->followers_)
    if (member->home() == home()) member->user_data = user_data;
}

// Not a strict order: with y values 0, 60 and 120, neighbouring pairs share a band and compare by
// x, but 0 and 120 compare by y.
int compare_node_position(const Node *a, const Node *b) {
  float dy = a->y - b->y;
  if (dy >= 70) return 1;
  if (dy <= -70) return -1;
  return static_cast<int>(a->x - b->x);
}

int Network::search(Line *pattern) {
  // Highlights and the current hit are reset even when the pattern is refused.
  current_hit = -1;
  for (Node *node : nodes_) node->highlight = 255;
  if (!pattern || pattern->count() <= 1) return 0;
  for (Node *node : hits_) node->hit_ = 0;
  hits_.clear();
  for (Node *node : nodes_)
    if (node->label && pattern->contains(node->label.get())) {
      node->hit_ = 1;
      hits_.push_back(node);
    }
  if (!hits_.empty()) {
    // Sorted into reading order, then the first hit is lit and made current.
    sort_hits(hits_);
    hits_.front()->highlight = 239;
    current_hit = 0;
  }
  return hit_count();
}

Node *Network::next_hit(bool forward) {
  int count = hit_count();
  if (count == 0 || current_hit < 0 || current_hit >= count) return nullptr;
  // No wrap-around: with 3 hits and the third current, forward gives 3, so null comes back and the
  // highlight stays where it was.
  int next = forward ? current_hit + 1 : current_hit - 1;
  if (next < 0 || next >= count) return nullptr;
  hits_[static_cast<std::size_t>(current_hit)]->highlight = 255;
  current_hit = next;
  Node *hit = hits_[static_cast<std::size_t>(next)];
  hit->highlight = 239;
  return hit;
}

void Network::clear_search() {
  current_hit = -1;
  for (Node *node : nodes_) node->highlight = 255;
}

void Network::classify_roles() {
  detect_clones();
  for (Node *node : nodes_) node->roles = 0;
  // Roles are bits, 1 consumed and 2 produced; a shared node also gives its role to its leader,
  // which so gathers the roles of the whole group.
  auto give = [](Node *node, std::uint8_t role) {
    node->roles |= role;
    if ((node->type & kNodeShared) && node->leader_) node->leader_->roles |= role;
  };
  for (Node *node : nodes_) {
    // Only border molecules count as sources here; a reaction-like arc marks its source consumed
    // and a node at its end produced.
    if ((node->type & ~kNodeShared) != (kNodeMolecule | kNodeBorder)) continue;
    for (Arque *arc : node->arcs_) {
      GraphBase *target = arc->destination();
      if (arc_reaction_like(arc->type) && target && target->kind() == kind_node)
        give(static_cast<Node *>(target), 2);
      if (arc_reaction_like(arc->type) || arc_substrate_like(arc->type))
        give(node, 1);
      else if (arc_product_like(arc->type))
        give(node, 2);
    }
  }
  for (Node *node : nodes_) {
    // A border protein catalysing a reaction arc takes role 1 when the reaction is reversible and
    // 2 when it is not.
    if ((node->type & ~kNodeShared) != (kNodeProtein | kNodeBorder)) continue;
    for (Arque *arc : node->arcs_) {
      GraphBase *target = arc->destination();
      if (arc->type != kArcCatalysis || !target || target->kind() != kind_arque) continue;
      std::uint32_t reaction = static_cast<Arque *>(target)->type;
      if (reaction == kArcReversibleReaction)
        give(node, 1);
      else if (reaction == kArcReaction)
        give(node, 2);
    }
  }
  // Followers take the gathered roles back, so every clone shows the roles of its group.
  for (Node *node : nodes_)
    if ((node->type & kNodeShared) && node->leader_) node->roles = node->leader_->roles;
}

void Network::color_by_role(std::uint32_t consumed, std::uint32_t produced, std::uint32_t both) {
  classify_roles();
  for (Node *node : nodes_) {
    if ((node->type & ~kNodeShared) != (kNodeMolecule | kNodeBorder)) continue;
    // Role 0 leaves the fill as it was.
    if (node->roles == 1)
      node->set_fill_color(consumed);
    else if (node->roles == 2)
      node->set_fill_color(produced);
    else if (node->roles == 3)
      node->set_fill_color(both);
  }
}
