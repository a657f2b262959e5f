// Generated metabolic networks for measuring the circuit enumeration and gate evaluation: a chain, a
// chain whose reactions all share hub metabolites, and a chain in which one promiscuous enzyme catalyses
// four reactions spread over the network. Each comes as the reactions and element table that the SBML reader
// would give.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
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

// The network as the editor's SBML.
inline std::string editorSbml(const GeneratedNetwork &net) {
  std::map<std::string, int> species = net.elementTable;
  for (const Reaction &r : net.reactions)
    for (const std::string &e : r.enzymes) species.emplace(e, 0);
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" level=\"2\" version=\"4\">\n"
      << "<model id=\"generated\">\n<listOfSpecies>\n";
  for (const auto &s : species)
    out << "<species id=\"" << s.first << "\" name=\"" << s.first
        << "\" compartment=\"default\">\n</species>\n";
  out << "</listOfSpecies>\n<listOfReactions>\n";
  for (const Reaction &r : net.reactions) {
    out << "<reaction id=\"" << r.name << "\" reversible=\"" << (r.reversible ? "true" : "false") << "\">\n";
    out << "<listOfReactants>\n";
    for (const std::string &s : r.substrates) out << "<speciesReference species=\"" << s << "\"/>\n";
    out << "</listOfReactants>\n<listOfProducts>\n";
    for (const std::string &s : r.products) out << "<speciesReference species=\"" << s << "\"/>\n";
    out << "</listOfProducts>\n<listOfModifiers>\n";
    for (const std::string &s : r.enzymes)
      out << "<modifierSpeciesReference species=\"" << s << "\" sboTerm=\"SBO:0000460\"/>\n";
    for (const std::string &s : r.inhibitors)
      out << "<modifierSpeciesReference species=\"" << s << "\" sboTerm=\"SBO:0000020\"/>\n";
    out << "</listOfModifiers>\n</reaction>\n";
  }
  out << "</listOfReactions>\n</model>\n</sbml>\n";
  return out.str();
}

// The kinetics file in the layout the editor writes, with fixed coefficients.
inline std::string kineticsFile(const GeneratedNetwork &net) {
  std::ostringstream out;
  out << "LEGEND;Reseau Metabolique;generated\nLEGEND;Reversibilite;TypeCinetique;Nb Substrats;\n";
  for (const Reaction &r : net.reactions) {
    out << "REACBEGIN;" << (r.reversible ? 1 : 0) << ";RANDOM_SEQ;" << r.substrates.size() << ";";
    for (std::size_t k = 0; k < 4; ++k)
      out << (k < r.substrates.size() ? r.substrates[k] + ";2.5 mM;" : ";;");
    out << r.products.size() << ";";
    for (std::size_t k = 0; k < 4; ++k) out << (k < r.products.size() ? r.products[k] + ";100;" : ";;");
    out << r.inhibitors.size() << ";";
    for (const std::string &i : r.inhibitors) out << i << ";";
    for (const std::string &e : r.enzymes) out << e << ";";
    out << "\n";
  }
  return out.str();
}
