// Saving a network to a file in one of its formats. The file is replaced atomically: the text goes to
// a temporary file beside it, and only a complete write replaces the old file. False (the old file
// untouched) when anything failed; the caller reports it.
#pragma once

#include <cstdint>
#include <string>

class Network;

bool save_native_file(Network &net, const std::string &path);
bool save_sbml_file(Network &net, const std::string &path, const std::string &model_id);
bool save_ssa_file(Network &net, const std::string &path, std::uint32_t duration, const char *multi_conc_name);
