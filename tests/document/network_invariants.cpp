/*
 * Checks a network's structure and returns a text report that is empty when nothing is wrong.
 * collect first gathers every compartment, node and arc, descending into label networks, so that
 * arcs crossing between levels can be judged alive. check then walks the compartment array and the
 * node array, checking each node's arcs, and recurses into label networks with a longer location
 * prefix. Each failure adds one line to out, and only the top level checks id lookup.
 */
#include "network_invariants.h"

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "document/network.h"

namespace network_test {
namespace {

// Holds the report, the problem count and the set of live elements through one check_network call.
struct Checker {
  std::ostringstream out;
  int problems = 0;
  std::set<const GraphBase *> alive;  // every element of the network and of its label networks

  // Every problem is counted, but only the first 12 are written, so a badly broken network does
  // not flood the test output.
  void fail(const std::string &what) {
    if (++problems <= 12) out << what << "\n";
  }

  // collect must run before check. An arc's destination can sit in any level, and check tests it
  // against the complete alive set.
  void collect(Network &net) {
    for (Compart *c : net.compartments()) alive.insert(c);
    for (Node *n : net.nodes()) {
      alive.insert(n);
      for (Arque *a : n->arcs()) alive.insert(a);
      if (n->label && n->label->kind() == kind_network) collect(*static_cast<Network *>(n->label.get()));
    }
  }

  // A label that is itself a network is left out here; the recursion in check covers it.
  void label_parent(const CharPtr &label, const Char *owner, const std::string &what) {
    if (label && label->kind() != kind_network && label->parent != owner) fail(what + ": label parent wrong");
  }

  // where is empty at the top level and grows by node position and "label network: " for each
  // nested level. The empty prefix also decides whether the id check runs.
  void check(Network &net, const std::string &where) {
    int multi = 0;
    const auto &comps = net.compartments();
    for (std::size_t i = 0; i < comps.size(); ++i) {
      Compart *c = comps[i];
      if (!c) {
        fail(where + "null compartment");
        continue;
      }
      if (c->network() != &net || c->home() != &net) fail(where + "compartment network wrong");
      if (c->removed) fail(where + "removed compartment in array");
      if (!net.contains(c)) fail(where + "compartment not contained");
      label_parent(c->label, c, where + "compartment");
      for (Node *m : c->members())
        if (m->compartment() != c) fail(where + "member list wrong");
    }
    const auto &nodes = net.nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      Node *n = nodes[i];
      if (!n) {
        fail(where + "null node");
        continue;
      }
      std::string at = where + "node " + std::to_string(i) + ": ";
      // A node's stored index must equal its position in the array.
      if (n->index() != static_cast<int>(i)) fail(at + "index wrong");
      if (n->owner() != &net || n->home() != &net) fail(at + "owner wrong");
      if (n->removed) fail(at + "removed node in array");
      if (!net.contains(n)) fail(at + "not contained");
      if (n->multi_conc) ++multi;
      label_parent(n->label, n, at);
      label_parent(n->residue, n, at + "residue");
      if (n->compartment() && std::find(comps.begin(), comps.end(), n->compartment()) == comps.end())
        fail(at + "compartment not in the network");
      if (n->leader()) {
        if (!alive.count(n->leader())) fail(at + "leader not alive");
        const auto &f = n->leader()->followers();
        if (std::find(f.begin(), f.end(), n) == f.end()) fail(at + "not among its leader's followers");
      }
      for (Node *f : n->followers())
        if (f->leader() != n) fail(at + "follower with another leader");
      for (std::size_t k = 0; k < n->arcs().size(); ++k) {
        Arque *a = n->arcs()[k];
        std::string arc_at = at + "arc " + std::to_string(k) + ": ";
        if (!a) {
          fail(arc_at + "null");
          continue;
        }
        if (a->source() != n || a->parent != n) fail(arc_at + "source or parent wrong");
        // The source must also report the same position for the arc.
        if (n->arc_position(a) != static_cast<int>(k)) fail(arc_at + "position wrong");
        if (!a->linked() || a->removed) fail(arc_at + "not linked");
        if (!net.contains(a)) fail(arc_at + "not contained");
        GraphBase *d = a->destination();
        // The destination may be in another level, so it is looked up in alive, not in this
        // network.
        if (!d || !alive.count(d)) {
          fail(arc_at + "destination not alive");
        } else {
          // An arc may point at another arc only if that arc's type is reaction-like.
          if (d->kind() == kind_arque && !arc_reaction_like(static_cast<Arque *>(d)->type))
            fail(arc_at + "destination arc not reaction-like");
          const auto &in = d->incoming();
          if (std::find(in.begin(), in.end(), a) == in.end())
            fail(arc_at + "missing from destination's list");
        }
        for (Arque *acting : a->incoming())
          if (acting->destination() != a || !acting->linked()) fail(arc_at + "incoming list wrong");
        label_parent(a->label, a, arc_at);
        label_parent(a->residue, a, arc_at + "residue");
        label_parent(a->src_stoichiometry, a, arc_at + "stoichiometry");
        label_parent(a->dst_stoichiometry, a, arc_at + "stoichiometry");
      }
      for (Arque *in : n->incoming())
        if (in->destination() != n || !in->linked() || !alive.count(in)) fail(at + "incoming list wrong");
      if (n->label && n->label->kind() == kind_network)
        check(*static_cast<Network *>(n->label.get()), at + "label network: ");
    }
    if (multi > 1) fail(where + "more than one multi_conc node");
    if (net.drag_node && std::find(nodes.begin(), nodes.end(), net.drag_node) == nodes.end())
      fail(where + "drag node not in the network");
    for (Node *h : net.hits())
      if (std::find(nodes.begin(), nodes.end(), h) == nodes.end()) fail(where + "hit not in the network");
    // A current_hit of -1 means no hit is selected; anything else must index the hit list.
    if (net.current_hit < -1 || net.current_hit >= net.hit_count()) fail(where + "current hit out of range");
    // Ids carried by exactly one element of this level and by none of the label networks resolve to it.
    if (where.empty()) {
      // alive spans every level, so a count of 1 means the id is unique across the whole tree. Ids
      // that several elements share are skipped, since find_id can return only one element.
      std::map<int, int> all;
      for (const GraphBase *e : alive) ++all[e->id()];
      for (const GraphBase *e : alive)
        if (all[e->id()] == 1 && net.find_id(e->id()) != e)
          fail("find_id wrong for id " + std::to_string(e->id()));
    }
  }
};

}  // namespace

// Collects live elements before checking, then returns the report.
std::string check_network(Network &net) {
  Checker checker;
  checker.collect(net);
  checker.check(net, "");
  return checker.out.str();
}

}  // namespace network_test
