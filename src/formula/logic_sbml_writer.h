// The SBML Level 2 Version 4 text of an implementation: species with their logic roles and
// thresholds, reactions with kinetic types, coefficients, enzymes and inhibitors.
#pragma once

#include <string>

#include "formula/implementation.h"
#include "platform/xml_text.h"


// Builds the text into the implementation (text and textPointer); with writeFile, also saves it as
// "reseau_<index>.xml" in the working directory.
void logicSbmlWriter(Implementation &implementation, int index, bool writeFile);
