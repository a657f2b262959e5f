// What an SBML document says about its network, read by libSBML as an independent reader: the species
// names and each reaction's reactant, product and modifier names, in a text that compares as a whole.
#pragma once

#include <string>

// One line "species: a b c" (sorted, each name once), then one line per reaction (sorted)
// "reactants > products | modifiers", names sorted; "unreadable" when libSBML cannot read the text.
std::string sbml_summary(const std::string &text);
