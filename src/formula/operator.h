// A node of a boolean formula tree. Trees are copied, compared by their canonical text (operands
// sorted, so operand order does not matter) and simplified in place; the rewrite rules that turn a
// formula into its equivalent variants copy whole trees and rewrite one node of the copy.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct LibraryGate;
class Operator;

// Equivalent trees of one formula, keyed by canonical text in ascending byte order.
using VariantMap = std::map<std::string, std::unique_ptr<Operator>>;

// Type codes; 0 to 10 also index gateTypeNames.
enum OperatorType : std::int32_t {
  kVariable = -1,
  kGroup = 0,
  kAnd = 1,
  kOr = 2,
  kNot = 3,
  kAndNot = 4,
  kNotAnd = 5,
  kOrNot = 6,
  kNotOr = 7,
  kOr3 = 8,
  kAnd3 = 9,
  kYes = 10,
};

// Gate type names by type code, from "UNKNOW" (group) to "YES" (pass-through); the library files its
// gates under these names and the implementation search looks them up by a node's type.
extern const char *const gateTypeNames[11];

// Diagnostic instance counters (every construction and destruction); reset by formulaVariants.
extern std::int32_t operatorsCreated;
extern std::int32_t operatorsDestroyed;

// The most operators the builder takes nested one in another (a name alone nests none). Some of its
// walks of a tree recurse, a call or two per level, and must fit in the stack of the thread that asks,
// under the sanitizers too, where a level takes five times the stack: the deepest of them then runs
// out at about 15000 levels. The formula field's longest nested and/or formula (32767 characters,
// 8191 levels) fits.
constexpr int kMaxFormulaDepth = 8192;
// What a formula past it reports.
extern const char *const kFormulaTooDeep;
// The most operators nested one in another in the tree, found without recursion, counting no further
// than limit + 1.
int formulaDepth(const Operator &tree, int limit = kMaxFormulaDepth);

class KeyTable;

class Operator {
 public:
  struct NotTag {};

  explicit Operator(std::int32_t type);
  explicit Operator(const std::string &name);  // a variable
  explicit Operator(NotTag);                   // a NOT node
  // Takes a tree of any depth apart without recursion.
  virtual ~Operator();
  Operator(const Operator &) = delete;
  Operator &operator=(const Operator &) = delete;

  // The operands, owned, in order.
  std::vector<std::unique_ptr<Operator>> children;
  Operator *parent = nullptr;
  std::int32_t type;
  std::string name;
  // Set on a node that simplification is about to delete; canonicalText complains when it sees one.
  std::int32_t removed = 0;
  // Gates the implementation search has chosen for this node, the last one current.
  std::vector<const LibraryGate *> gateStack;
  // Position among the parent's operands, set by the implementation search.
  std::int32_t index = -1;

  // Deep copy; when this walk copies `chosen`, its copy is stored through `out`.
  std::unique_ptr<Operator> clone(const Operator *chosen, Operator **out) const;
  std::unique_ptr<Operator> clone() const { return clone(nullptr, nullptr); }

  Operator *addChild(std::unique_ptr<Operator> child);
  // Removes every occurrence of child and hands it back (the first one) to the caller.
  std::unique_ptr<Operator> removeChild(Operator *child);
  // Takes the operand at position i out of the list.
  std::unique_ptr<Operator> takeChild(std::size_t i);

  int nodeCount() const;
  int maxArity() const;
  // maxArity() >= 3, stopping at the first wide node.
  bool hasWideNode() const;
  void deleteChildren();

  bool isVariable() const { return type == kVariable; }
  bool isConstant() const { return type == kVariable && (name == "true" || name == "false"); }

  std::string canonicalText() const;
  // Simplifies the tree in place (depth at most kMaxFormulaDepth); true when it changed.
  bool simplify();

  virtual void toSumOfProducts();

  // Rewrite rules: each copies the whole tree of `root` for every rewrite it makes at `node` and
  // collects the copies in `work`; `out` holds what the closure has already finished.
  static void deMorganRule(const Operator *node, const Operator *root, const VariantMap &out,
                           VariantMap &work);
  static void distributeRule(const Operator *node, const Operator *root, const VariantMap &out,
                             VariantMap &work);
  static void factorRule(const Operator *node, const Operator *root, const VariantMap &out, VariantMap &work);
  static void foldNotRule(const Operator *node, const Operator *root, const VariantMap &out,
                          VariantMap &work);
  static void splitRule(const Operator *node, const Operator *root, const VariantMap &out, VariantMap &work);
  // An AND or OR of two operands, exactly one of them the negation of one operand.
  bool foldable() const;
  // Folds a foldable node in place into ANDNOT or ORNOT: the negated operand goes last, unnegated. A
  // fold changes nothing outside its node, so folds at different nodes may be made in any order.
  void foldNot();

 private:
  friend class KeyTable;
  bool simplifyNode(KeyTable &keys);
  bool simplifyPass(KeyTable &keys);
  bool hoistAndFlatten();
  bool absorb(KeyTable &keys);
  bool removeComplements(KeyTable &keys);
  bool foldConstants();
  void becomeConstant(const char *value);
  // Moves the operands of `from` to the end of this node's list.
  void adoptChildrenOf(Operator &from);
  void expandProducts();
  void pushNegation();

  // During simplification: the number that stands for this subtree's canonical text, or -1 when it is
  // not known (or no longer true).
  mutable std::int32_t key_ = -1;
};

void printOperatorCounters();
void checkOperatorCount(const VariantMap &a, const VariantMap &b);
