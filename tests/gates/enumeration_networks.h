// Generated metabolic networks for measuring the circuit enumeration and gate evaluation: a chain, a
// chain whose reactions all share hub metabolites, and a chain in which one promiscuous enzyme catalyses
// four reactions spread over the network. Each comes as the reactions and element table that the SBML reader
// would give.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gates/reaction.h"

struct GeneratedNetwork {
  std::vector<Reaction> reactions;
  std::map<std::string, int> elementTable;  // substrates, products and inhibitors, numbered in name order
};

enum class NetworkShape { Chain, Hubs, Promiscuous };

inline const char *networkShapeName(NetworkShape shape) {
  switch (shape) {
    case NetworkShape::Chain:
      return "chain";
    case NetworkShape::Hubs:
      return "hubs";
    case NetworkShape::Promiscuous:
      return "promiscuous";
  }
  return "";
}

inline std::string numbered(const char *prefix, int k) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%03d", prefix, k);
  return text;
}

// reactionCount reactions M_i + X_i -> M_i+1:
// - Chain: X_i is a co-substrate of its own, every fourth reaction is inhibited by a species of its own;
// - Hubs: X_i alternates between ATP (giving ADP) and NADH (giving NAD), so every reaction meets half of
//   the others through a shared metabolite;
// - Promiscuous: as Chain, but four reactions spread over the chain (from the third one on, a quarter of
//   the chain apart) are catalysed by the one enzyme PROM.
inline GeneratedNetwork generateNetwork(NetworkShape shape, int reactionCount) {
  GeneratedNetwork net;
  for (int i = 0; i < reactionCount; ++i) {
    Reaction r;
    r.name = numbered("R", i);
    r.reversible = false;
    r.substrates.push_back(numbered("M", i));
    r.products.push_back(numbered("M", i + 1));
    if (shape == NetworkShape::Hubs) {
      r.substrates.push_back(i % 2 ? "NADH" : "ATP");
      r.products.push_back(i % 2 ? "NAD" : "ADP");
    } else {
      r.substrates.push_back(numbered("X", i));
      if (i % 4 == 3) r.inhibitors.push_back(numbered("J", i));
    }
    const int spacing = reactionCount / 4 > 0 ? reactionCount / 4 : 1;
    const bool promiscuous =
        shape == NetworkShape::Promiscuous && i >= 2 && (i - 2) % spacing == 0 && (i - 2) / spacing < 4;
    r.enzymes.push_back(promiscuous ? std::string("PROM") : numbered("E", i));
    for (const auto *list : {&r.substrates, &r.products, &r.inhibitors}) {
      for (const std::string &name : *list) net.elementTable[name] = 0;
    }
    net.reactions.push_back(r);
  }
  int k = 0;
  for (auto &entry : net.elementTable) entry.second = k++;
  return net;
}
