// Formula text from the formula dialog: any bytes must give a tree, and small trees go through the
// whole variant generation, whose every variant must compute the same function as the formula.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "formula/form_creator.h"
#include "formula/variants.h"

namespace {

bool eval(const Operator &op, const std::vector<std::string> &vars, unsigned bits) {
  switch (op.type) {
    case kVariable:
      if (op.name == "true") return true;
      if (op.name == "false") return false;
      for (std::size_t i = 0; i < vars.size(); ++i)
        if (vars[i] == op.name) return (bits >> i) & 1u;
      return false;
    case kAnd:
      for (const auto &c : op.children)
        if (!eval(*c, vars, bits)) return false;
      return true;
    case kOr:
      for (const auto &c : op.children)
        if (eval(*c, vars, bits)) return true;
      return false;
    case kNot:
      return !eval(*op.children.at(0), vars, bits);
    case kAndNot:
      return eval(*op.children.at(0), vars, bits) && !eval(*op.children.at(1), vars, bits);
    case kOrNot:
      return eval(*op.children.at(0), vars, bits) || !eval(*op.children.at(1), vars, bits);
    default:
      std::abort();  // no other node type may reach a variant
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  FormCreator creator;
  std::unique_ptr<Operator> tree = creator.parse(text);
  if (!tree) std::abort();
  tree->canonicalText();
  if (tree->type == kGroup) {
    if (!tree->children.empty()) std::abort();
    return 0;
  }
  // Keep the variant generation small enough for many runs.
  if (creator.variables.size() > 3 || tree->nodeCount() > 8) {
    tree->simplify();
    return 0;
  }
  std::vector<std::string> vars(creator.variables.begin(), creator.variables.end());
  std::vector<bool> expected;
  for (unsigned b = 0; b < (1u << vars.size()); ++b) expected.push_back(eval(*tree, vars, b));
  VariantMap variants = formulaVariants(*tree);
  for (const auto &v : variants)
    for (unsigned b = 0; b < (1u << vars.size()); ++b)
      if (eval(*v.second, vars, b) != expected[b]) std::abort();
  return 0;
}
