/*
 * Builds the text key that groups gates with equal inputs and output, and the same gate written
 * with species names.
 */
#include "gates/found_gate.h"

// Example: inputs {3, 7} and output 12 give "3+7=12". Inputs are joined in the given order, so
// equal keys need equally ordered inputs.
std::string gateKey(const std::vector<int> &inputs, int output) {
  std::string key;
  for (std::size_t k = 0; k < inputs.size(); ++k) {
    if (k) key += '+';
    key += std::to_string(inputs[k]);
  }
  key += '=';
  key += std::to_string(output);
  return key;
}

FoundGate::FoundGate(const std::vector<int> &inputs, int output, const std::string &typeName,
                     const std::set<int> &necessary, const std::set<int> &absent, const std::set<int> &fork)
    : inputs(inputs),
      output(output),
      typeName(typeName),
      necessary(necessary),
      absent(absent),
      fork(fork),
      key(gateKey(inputs, output)) {}

// codeNames is not const because operator[] inserts an empty name for an unknown code.
std::string equationText(const FoundGate &gate, std::map<int, std::string> &codeNames) {
  std::string text;
  for (std::size_t k = 0; k < gate.inputs.size(); ++k) {
    if (k) text += '+';
    text += codeNames[gate.inputs[k]];
  }
  text += '=';
  text += codeNames[gate.output];
  return text;
}
