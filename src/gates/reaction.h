// One reaction of a metabolic model as the logic-design tools see it: the gate extraction tool makes
// these from SBML and from the kinetics file, writes them into the gate database, and the formula
// builder makes them again from that database.
#pragma once

#include <map>
#include <string>
#include <vector>

// The inline namespace keeps the name Reaction for every user while giving the record its own linker
// symbols: libSBML, which the tests link as a checker, defines a global class of the same name.
inline namespace lorvex {

struct Reaction {
  std::vector<std::string> inhibitors;
  std::vector<std::string> enzymes;
  std::vector<std::string> substrates;  // in source order
  std::vector<std::string> products;    // in source order
  std::string name;                     // the reaction's identifier
  bool reversible = false;
  // Kinetic coefficient text by species name, carried as written (units included).
  std::map<std::string, std::string> coefficients;
  std::string kineticType;  // for example "RANDOM_SEQ"; empty when the source gives none
};

}  // namespace lorvex
