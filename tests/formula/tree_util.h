// Helpers for the formula tests: building trees by hand, printing them in operand order, and
// evaluating them on every assignment of their variables.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "formula/operator.h"

namespace treeutil {

inline std::unique_ptr<Operator> V(const std::string &name) { return std::make_unique<Operator>(name); }

// Children are attached in argument order through addChild, so the operand order seen by dump and
// by the two-operand evaluations such as ANDNOT follows the order of the arguments.
inline std::unique_ptr<Operator> node(std::int32_t type, std::vector<std::unique_ptr<Operator>> kids) {
  auto n = std::make_unique<Operator>(type);
  for (auto &k : kids) n->addChild(std::move(k));
  return n;
}

// The fold expression pushes each argument in turn; a pack is used because unique_ptr cannot be
// moved out of an initializer list.
template <class... T>
std::unique_ptr<Operator> N(std::int32_t type, T... kids) {
  std::vector<std::unique_ptr<Operator>> v;
  (v.push_back(std::move(kids)), ...);
  return node(type, std::move(v));
}

template <class... T>
std::unique_ptr<Operator> And(T... kids) {
  return N(kAnd, std::move(kids)...);
}
template <class... T>
std::unique_ptr<Operator> Or(T... kids) {
  return N(kOr, std::move(kids)...);
}
inline std::unique_ptr<Operator> Not(std::unique_ptr<Operator> x) { return N(kNot, std::move(x)); }

// The tree in operand order, for example AND(OR(a,b),c); variables by name.
inline std::string dump(const Operator &op) {
  if (op.type == kVariable) return op.name;
  // Only types 0 to 10 index gateTypeNames; any other type prints as "?" instead.
  std::string s = op.type >= 0 && op.type <= 10 ? gateTypeNames[op.type] : "?";
  s += "(";
  for (std::size_t i = 0; i < op.children.size(); ++i) {
    if (i) s += ",";
    s += dump(*op.children[i]);
  }
  return s + ")";
}

inline void collectVariables(const Operator &op, std::set<std::string> &out) {
  // The names true and false are constants, so they take no bit in an assignment.
  if (op.type == kVariable && op.name != "true" && op.name != "false") out.insert(op.name);
  for (const auto &c : op.children) collectVariables(*c, out);
}

// Bit i of bits is the value of vars[i], and a name missing from vars counts as false. For vars
// {a,b} and bits 2, a is false and b is true.
inline bool eval(const Operator &op, const std::vector<std::string> &vars, std::uint32_t bits) {
  auto arg = [&](std::size_t i) { return eval(*op.children.at(i), vars, bits); };
  switch (op.type) {
    case kVariable: {
      if (op.name == "true") return true;
      if (op.name == "false") return false;
      for (std::size_t i = 0; i < vars.size(); ++i)
        if (vars[i] == op.name) return (bits >> i) & 1u;
      return false;
    }
    case kAnd:
    case kAnd3:
      // AND and AND3 take any number of children and stop at the first false one, so an AND with
      // no children is true and an OR with none is false.
      for (std::size_t i = 0; i < op.children.size(); ++i)
        if (!arg(i)) return false;
      return true;
    case kOr:
    case kOr3:
      for (std::size_t i = 0; i < op.children.size(); ++i)
        if (arg(i)) return true;
      return false;
    case kNot:
      return !arg(0);
    // The two-operand forms read their children in order: ANDNOT(a,b) is a and not b, while
    // NOTAND(a,b) is not a and b.
    case kAndNot:
      return arg(0) && !arg(1);
    case kNotAnd:
      return !arg(0) && arg(1);
    case kOrNot:
      return arg(0) || !arg(1);
    case kNotOr:
      return !arg(0) || arg(1);
    case kYes:
      return arg(0);
    // Groups and any other type have no value here, so a tree must hold no group when it is
    // evaluated.
    default:
      throw std::runtime_error("group in an evaluated tree");
  }
}

// One bit per assignment of vars (bit i of the assignment number is the value of vars[i]).
inline std::vector<bool> truthTable(const Operator &op, const std::vector<std::string> &vars) {
  std::vector<bool> t;
  // There are 1 << n assignments, so three variables give b from 0 to 7 and a table of 8 entries.
  for (std::uint32_t b = 0; b < (1u << vars.size()); ++b) t.push_back(eval(op, vars, b));
  return t;
}

}  // namespace treeutil
