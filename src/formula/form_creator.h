// Reads a boolean formula typed by the user: names, '+' for OR, '.' for AND, '!' for NOT and
// parentheses, strictly from left to right without precedence. Names are runs of ASCII letters and
// digits, or any text between quote characters.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "formula/operator.h"

class FormCreator {
 public:
  FormCreator() = default;
  virtual ~FormCreator() = default;

  // Never fails: malformed text still gives a tree, and a text without any name gives an empty group
  // (a node of type kGroup without operands).
  std::unique_ptr<Operator> parse(const std::string &text);

  // Every variable name parse has created, constants included.
  std::set<std::string> variables;
};
