// Helpers of the model import tests: an import into a string with its status message, and the
// fixtures of the simulation tests' data folder.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "read_test_support.h"
#include "simulation/model_import.h"

struct ImportOutcome {
  bool ok = false;
  std::string text;
  std::string message;
};

// Imports into a string; found receives what the import found for its canvas.
inline ImportOutcome import_text(const std::string &model, int size, ImportedModel &found) {
  StatusCapture status;
  // Bytes past the capacity must stay untouched.
  std::vector<char> buffer(static_cast<std::size_t>(size) + 64, '\x5a');
  ImportOutcome out;
  out.ok = import_reaction_text(buffer.data(), size, model.c_str(), found);
  out.message = status.message();
  for (std::size_t i = static_cast<std::size_t>(size); i < buffer.size(); ++i) {
    if (buffer[i] != '\x5a') {
      out.message = "written past the capacity";
      out.ok = false;
      return out;
    }
  }
  if (out.ok) out.text.assign(buffer.data());
  return out;
}

inline ImportOutcome import_text(const std::string &model, int size = 1 << 22) {
  ImportedModel found;
  return import_text(model, size, found);
}

// A fixture of the simulation tests' data folder (the round-trip tests read them too).
inline std::string read_fixture(const std::string &name) {
  std::ifstream in(std::string(TESTS_DIR) + "/simulation/data/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
