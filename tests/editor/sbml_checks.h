// What libSBML, as an independent reader, says about the SBML the editor writes. Only this file pair
// sees libSBML's headers: their classes (Reaction among them) live in the global namespace.
#pragma once

#include <string>
#include <vector>

// One line "species: a b c" (sorted, each name once), then one line per reaction (sorted)
// "reactants > products | modifiers", names sorted; "unreadable" when libSBML cannot read the text.
std::string sbml_summary(const std::string &text);

// libSBML's errors in the file, but for the two editor attributes; empty when there is none.
std::vector<std::string> sbml_errors(const std::string &path);
