// Reader of the kinetics file that the editor writes before an extraction.
#pragma once

#include <string>
#include <vector>

#include "gates/reaction.h"

// Appends one record per accepted "REACBEGIN" row of the file, in file order.
void CSVCineticReader(const std::string &path, std::vector<Reaction> &rows);
