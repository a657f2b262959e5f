// SBML Level 2 Version 4 of a network: compartments, species (one per clone group) and reactions with
// their modifiers, and the whole drawing as the native XML network in the model's annotation.
#pragma once

#include <cstdio>
#include <string>

#include "platform/xml_text.h"

class Network;


// Writes the document to the open file. The model id (the file's base name) is made a valid SBML
// identifier. Runs clone detection first; afterwards the elements' file ids are their SBML numbers.
void save_sbml(Network &net, std::FILE *file, const char *model_id);

// An SBML identifier made from the text: letters, digits and underscores, not starting with a digit.
std::string sbml_identifier(const std::string &text);
