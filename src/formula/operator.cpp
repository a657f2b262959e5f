#include "formula/operator.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <unordered_map>
#include <utility>

const char *const gateTypeNames[11] = {"UNKNOW", "AND",   "OR",  "NOT",  "ANDNOT", "NOTAND",
                                       "ORNOT",  "NOTOR", "OR3", "AND3", "YES"};

std::int32_t operatorsCreated = 0;
std::int32_t operatorsDestroyed = 0;

Operator::Operator(std::int32_t t) : type(t) { ++operatorsCreated; }

Operator::Operator(const std::string &n) : type(kVariable), name(n) { ++operatorsCreated; }

Operator::Operator(NotTag) : type(kNot) { ++operatorsCreated; }

const char *const kFormulaTooDeep = "formula too deep: more than 8192 nested operators";

namespace {

// Walks of a tree recurse while it is this shallow, as most formulas are, and go on without
// recursion below: one frame per level would not fit a deep tree in the stack.
constexpr int kRecursionDepth = 64;

// The operands still to be destroyed by the outermost destructor running on this thread, and whether
// one runs. The list keeps its room from one tree to the next.
thread_local std::vector<std::unique_ptr<Operator>> doomed;
thread_local bool destroying = false;

}  // namespace

Operator::~Operator() {
  ++operatorsDestroyed;
  if (children.empty()) return;
  if (destroying) {
    // Inside a tree being destroyed: the outermost destructor takes the operands over.
    for (auto &c : children) doomed.push_back(std::move(c));
    return;
  }
  // Each operand hands its own operands over as it goes, so that none is left to destroy in turn.
  destroying = true;
  const std::size_t base = doomed.size();
  for (auto &c : children) doomed.push_back(std::move(c));
  while (doomed.size() > base) {
    std::unique_ptr<Operator> next = std::move(doomed.back());
    doomed.pop_back();
    next.reset();
  }
  destroying = false;
}

int formulaDepth(const Operator &tree, int limit) {
  int deepest = 0;
  // Each node with the number of operators above it.
  std::vector<std::pair<const Operator *, int>> pending{{&tree, 0}};
  while (!pending.empty() && deepest <= limit) {
    const auto [node, above] = pending.back();
    pending.pop_back();
    if (node->children.empty()) continue;
    deepest = std::max(deepest, above + 1);
    for (const auto &c : node->children) pending.emplace_back(c.get(), above + 1);
  }
  return deepest;
}

namespace {

std::unique_ptr<Operator> copyOf(const Operator &from, const Operator *chosen, Operator **out) {
  auto copy = std::make_unique<Operator>(from.type);
  copy->name = from.name;
  if (&from == chosen && out) *out = copy.get();
  copy->children.reserve(from.children.size());
  return copy;
}

std::unique_ptr<Operator> deepCopy(const Operator &tree, const Operator *chosen, Operator **out) {
  std::unique_ptr<Operator> root = copyOf(tree, chosen, out);
  std::vector<std::pair<const Operator *, Operator *>> pending{{&tree, root.get()}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    for (const auto &c : from->children) to->addChild(copyOf(*c, chosen, out));
    for (std::size_t i = 0; i < from->children.size(); ++i)
      pending.emplace_back(from->children[i].get(), to->children[i].get());
  }
  return root;
}

std::unique_ptr<Operator> copyAt(const Operator &from, const Operator *chosen, Operator **out, int depth) {
  if (depth >= kRecursionDepth) return deepCopy(from, chosen, out);
  std::unique_ptr<Operator> copy = copyOf(from, chosen, out);
  for (const auto &c : from.children) copy->addChild(copyAt(*c, chosen, out, depth + 1));
  return copy;
}

}  // namespace

std::unique_ptr<Operator> Operator::clone(const Operator *chosen, Operator **out) const {
  return copyAt(*this, chosen, out, 0);
}

Operator *Operator::addChild(std::unique_ptr<Operator> child) {
  child->parent = this;
  children.push_back(std::move(child));
  return children.back().get();
}

std::unique_ptr<Operator> Operator::removeChild(Operator *child) {
  std::unique_ptr<Operator> kept;
  for (auto it = children.begin(); it != children.end();) {
    if (it->get() == child) {
      if (!kept) kept = std::move(*it);
      it = children.erase(it);
    } else {
      ++it;
    }
  }
  if (kept) kept->parent = nullptr;
  return kept;
}

std::unique_ptr<Operator> Operator::takeChild(std::size_t i) {
  std::unique_ptr<Operator> c = std::move(children[i]);
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
  c->parent = nullptr;
  return c;
}

int Operator::nodeCount() const {
  int n = 1;
  for (const auto &c : children) n += c->nodeCount();
  return n;
}

int Operator::maxArity() const {
  int m = static_cast<int>(children.size());
  for (const auto &c : children) m = std::max(m, c->maxArity());
  return m;
}

bool Operator::hasWideNode() const {
  if (children.size() >= 3) return true;
  for (const auto &c : children)
    if (c->hasWideNode()) return true;
  return false;
}

void Operator::deleteChildren() { children.clear(); }

void Operator::adoptChildrenOf(Operator &from) {
  for (auto &g : from.children) {
    g->parent = this;
    children.push_back(std::move(g));
  }
  from.children.clear();
}

// ---------------------------------------------------------------------------------------------------
// Canonical text

namespace {

const char *separatorOf(std::int32_t type) {
  switch (type) {
    case kGroup:
      return " ? ";
    case kAnd:
      return " . ";
    case kOr:
      return " + ";
    case kAndNot:
    case kNotAnd:
      return " !.! ";
    case kOrNot:
    case kNotOr:
      return " !+! ";
    case kOr3:
      return " 3+3 ";
    case kAnd3:
      return " 3.3 ";
    default:
      return "";
  }
}

// The text of a node of that type whose operands' texts are given in ascending order, written to out.
void composeSorted(std::int32_t type, const std::string *const *texts, std::size_t n, std::string &out) {
  const std::string_view separator = separatorOf(type);
  std::size_t size = 4 + (n ? n - 1 : 0) * separator.size();
  for (std::size_t i = 0; i < n; ++i) size += texts[i]->size() + 1;
  out.clear();
  out.reserve(size);
  if (type == kNot) {
    for (std::size_t i = 0; i < n; ++i) {
      out += '!';
      out += *texts[i];
    }
    return;
  }
  out += type == kGroup ? "?( " : "( ";
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += separator;
    out += *texts[i];
  }
  out += " )";
}

// The text of a node of that type whose operands' texts are given, in any order.
std::string composedText(std::int32_t type, std::vector<std::string> texts) {
  std::sort(texts.begin(), texts.end());
  std::vector<const std::string *> sorted;
  for (const std::string &t : texts) sorted.push_back(&t);
  std::string out;
  composeSorted(type, sorted.data(), sorted.size(), out);
  return out;
}

// The text made from its operands' texts, or false when the tree is deeper than the walks recurse.
bool shallowText(const Operator &node, int depth, std::string &text) {
  if (node.removed == 1) std::puts("BUGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG");
  if (depth >= kRecursionDepth) return false;
  if (node.type == kVariable) {
    text = node.name;
    return true;
  }
  // Most nodes have one or two operands: their texts need no list of their own.
  if (node.children.size() <= 2) {
    std::string a, b;
    const std::size_t n = node.children.size();
    if (n > 0 && !shallowText(*node.children[0], depth + 1, a)) return false;
    if (n > 1 && !shallowText(*node.children[1], depth + 1, b)) return false;
    const std::string *sorted[2] = {&a, &b};
    if (n == 2 && b < a) std::swap(sorted[0], sorted[1]);
    composeSorted(node.type, sorted, n, text);
    return true;
  }
  std::vector<std::string> texts(node.children.size());
  for (std::size_t i = 0; i < node.children.size(); ++i)
    if (!shallowText(*node.children[i], depth + 1, texts[i])) return false;
  text = composedText(node.type, std::move(texts));
  return true;
}

// The operands of every node of a tree in the order of their texts.
using SortedOperands = std::unordered_map<const Operator *, std::vector<const Operator *>>;

// The canonical text of a subtree piece by piece (a name, "!", an opening, a separator, a closing),
// its operands in the order given, on a stack of its own. Two texts are compared, and one is written,
// without any text of a subtree below being made: making them would cost as much at every level as the
// whole text below it.
class TextPieces {
 public:
  TextPieces(const Operator &root, const SortedOperands &sorted) : sorted_(sorted) {
    pending_.push_back({&root, 0, 0});
  }

  // The next piece, or false at the end of the text.
  bool next(std::string_view &piece) {
    while (!pending_.empty()) {
      Pending &top = pending_.back();
      const Operator *node = top.node;
      if (node->type == kVariable) {
        pending_.pop_back();
        piece = node->name;
        return true;
      }
      const std::vector<const Operator *> &operands = sorted_.at(node);
      if (node->type == kNot) {
        // "!" before each operand's text.
        if (top.operand >= operands.size()) {
          pending_.pop_back();
          continue;
        }
        if (top.stage == 0) {
          top.stage = 1;
          piece = "!";
          return true;
        }
        top.stage = 0;
        const Operator *c = operands[top.operand++];
        pending_.push_back({c, 0, 0});
        continue;
      }
      // "( ", the operands' texts with the separator between them, " )".
      switch (top.stage) {
        case 0:
          top.stage = 1;
          piece = node->type == kGroup ? "?( " : "( ";
          return true;
        case 1:
          if (top.operand >= operands.size()) {
            top.stage = 3;
            piece = " )";
            return true;
          }
          top.stage = 2;
          if (top.operand > 0) {
            piece = separatorOf(node->type);
            return true;
          }
          continue;
        case 2: {
          top.stage = 1;
          const Operator *c = operands[top.operand++];
          pending_.push_back({c, 0, 0});
          continue;
        }
        default:
          pending_.pop_back();
          continue;
      }
    }
    return false;
  }

 private:
  struct Pending {
    const Operator *node;
    std::size_t operand;
    int stage;
  };
  const SortedOperands &sorted_;
  std::vector<Pending> pending_;
};

// Whether a's text comes before b's in ascending byte order, read only as far as they agree.
bool textBefore(const Operator &a, const Operator &b, const SortedOperands &sorted) {
  TextPieces pa(a, sorted), pb(b, sorted);
  std::string_view x, y;
  for (;;) {
    while (x.empty() && pa.next(x)) {
    }
    while (y.empty() && pb.next(y)) {
    }
    if (x.empty() || y.empty()) return x.empty() && !y.empty();
    const std::size_t n = std::min(x.size(), y.size());
    const int c = std::char_traits<char>::compare(x.data(), y.data(), n);
    if (c != 0) return c < 0;
    x.remove_prefix(n);
    y.remove_prefix(n);
  }
}

}  // namespace

std::string Operator::canonicalText() const {
  std::string text;
  if (shallowText(*this, 0, text)) return text;
  // A deep tree: every node's operands in the order of their texts, operands before their node.
  SortedOperands sorted;
  std::vector<std::pair<const Operator *, bool>> pending{{this, false}};
  while (!pending.empty()) {
    const auto [node, operandsDone] = pending.back();
    pending.pop_back();
    if (node->removed == 1) std::puts("BUGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG");
    if (node->type == kVariable) continue;
    if (!operandsDone) {
      pending.emplace_back(node, true);
      for (const auto &c : node->children) pending.emplace_back(c.get(), false);
      continue;
    }
    std::vector<const Operator *> operands;
    operands.reserve(node->children.size());
    for (const auto &c : node->children) operands.push_back(c.get());
    std::sort(operands.begin(), operands.end(),
              [&sorted](const Operator *a, const Operator *b) { return textBefore(*a, *b, sorted); });
    sorted.emplace(node, std::move(operands));
  }
  text.clear();
  TextPieces pieces(*this, sorted);
  for (std::string_view piece; pieces.next(piece);) text += piece;
  return text;
}

// ---------------------------------------------------------------------------------------------------
// Simplification

// Numbers that stand for the canonical texts of subtrees, worked out from the numbers of their operands
// rather than from their texts, which would make every step cost as much as the text of the whole
// subtree below it. Two subtrees get one number when they have the same type (of those that write one
// separator, either), name and operands in any order.
class KeyTable {
 public:
  explicit KeyTable(Operator &root) : root_(&root) {
    // Numbers left by an earlier simplification belong to another table.
    std::vector<Operator *> pending{&root};
    while (!pending.empty()) {
      Operator *node = pending.back();
      pending.pop_back();
      node->key_ = -1;
      for (auto &c : node->children) pending.push_back(c.get());
    }
  }

  std::int32_t key(const Operator &node) {
    if (node.key_ >= 0) return node.key_;
    // Operands first, without recursion.
    std::vector<std::pair<const Operator *, std::size_t>> pending{{&node, 0}};
    while (!pending.empty()) {
      const Operator *at = pending.back().first;
      const std::size_t next = pending.back().second;
      if (next < at->children.size()) {
        ++pending.back().second;
        const Operator *c = at->children[next].get();
        if (c->key_ < 0) pending.emplace_back(c, 0);
        continue;
      }
      at->key_ = compose(*at);
      pending.pop_back();
    }
    return node.key_;
  }

  // The number of "!" followed by the node's text.
  std::int32_t complement(const Operator &node) {
    if (node.type == kNot && node.children.size() == 1) return key(*node.children[0]);
    return intern({kNot, key(node)});
  }

  // The node's own text has changed, and with it the texts of the subtrees above it.
  void invalidate(const Operator *node) {
    for (; node && node->key_ >= 0; node = node->parent) {
      node->key_ = -1;
      if (node == root_) break;
    }
  }

 private:
  struct Hash {
    std::size_t operator()(const std::vector<std::int32_t> &v) const {
      std::uint64_t h = 1469598103934665603ull;
      for (std::int32_t x : v) h = (h ^ static_cast<std::uint32_t>(x)) * 1099511628211ull;
      return static_cast<std::size_t>(h);
    }
  };

  // Operands' numbers already known.
  std::int32_t compose(const Operator &node) {
    if (node.type == kVariable) {
      auto found = names_.emplace(node.name, next_);
      if (found.second) ++next_;
      return found.first->second;
    }
    std::int32_t type = node.type;
    if (type == kNotAnd) type = kAndNot;
    if (type == kNotOr) type = kOrNot;
    std::vector<std::int32_t> parts;
    parts.reserve(node.children.size() + 1);
    parts.push_back(type);
    for (const auto &c : node.children) parts.push_back(c->key_);
    std::sort(parts.begin() + 1, parts.end());
    return intern(std::move(parts));
  }

  std::int32_t intern(std::vector<std::int32_t> parts) {
    auto found = composites_.emplace(std::move(parts), next_);
    if (found.second) ++next_;
    return found.first->second;
  }

  Operator *root_;
  std::unordered_map<std::string, std::int32_t> names_;
  std::unordered_map<std::vector<std::int32_t>, std::int32_t, Hash> composites_;
  std::int32_t next_ = 0;
};

bool Operator::simplify() {
  KeyTable keys(*this);
  return simplifyNode(keys);
}

bool Operator::simplifyNode(KeyTable &keys) {
  bool changed = false;
  while (simplifyPass(keys)) changed = true;
  return changed;
}

bool Operator::simplifyPass(KeyTable &keys) {
  // Operands appended by flattening or hoisting are flattened too before absorption runs: absorption
  // is sound only when no operand has the node's own type (c+(x+(c+d)) would lose d).
  bool changed = false;
  while (hoistAndFlatten()) changed = true;
  changed |= absorb(keys);
  changed |= removeComplements(keys);
  changed |= foldConstants();
  if (changed) keys.invalidate(this);
  for (auto &c : children) changed |= c->simplifyNode(keys);
  return changed;
}

static bool isAndOr(std::int32_t t) { return t == kAnd || t == kOr; }

bool Operator::hoistAndFlatten() {
  bool changed = false;
  std::vector<Operator *> snapshot;
  for (const auto &c : children) snapshot.push_back(c.get());
  // Operands of the snapshot leave the list only where they are met, and what a flattening brings goes
  // to its end: an operand still listed stands as many places before its own in the snapshot as
  // operands before it have left.
  std::size_t taken = 0;
  for (std::size_t j = 0; j < snapshot.size(); ++j) {
    Operator *c = snapshot[j];
    std::size_t i = j - taken;
    if (i >= children.size() || children[i].get() != c) {
      auto pos = std::find_if(children.begin(), children.end(),
                              [c](const std::unique_ptr<Operator> &p) { return p.get() == c; });
      if (pos == children.end()) continue;
      i = static_cast<std::size_t>(pos - children.begin());
    }
    if (isAndOr(type) && children.size() == 1) {
      // The single operand takes this node's place.
      std::unique_ptr<Operator> gone = takeChild(i);
      adoptChildrenOf(*gone);
      type = gone->type;
      name = gone->name;
      gone->removed = 1;
      changed = true;
    } else if (c->type == kNot && type == kNot && c->children.size() == 1) {
      // !!g: this node becomes g.
      std::unique_ptr<Operator> inner = takeChild(i);
      std::unique_ptr<Operator> g = inner->takeChild(0);
      adoptChildrenOf(*g);
      type = g->type;
      name = g->name;
      changed = true;
    } else if (isAndOr(type) && c->type == type) {
      std::unique_ptr<Operator> gone = takeChild(i);
      ++taken;
      adoptChildrenOf(*gone);
      changed = true;
    }
  }
  return changed;
}

namespace {

// What absorption compares of one operand: its own text for a variable or a NOT, else the texts of
// its own operands, each by its number. Computed once per step; nothing changes before the step ends.
struct AbsorptionView {
  bool single = false;  // variable or NOT
  std::int32_t text = -1;
  std::vector<std::int32_t> operandTexts;  // ascending, each once
};

// S(c) of the absorption step, ascending.
const std::vector<std::int32_t> &coverSet(const AbsorptionView &c, std::vector<std::int32_t> &scratch) {
  if (!c.single) return c.operandTexts;
  scratch.assign(1, c.text);
  return scratch;
}

bool coveredBy(const AbsorptionView &d, const std::vector<std::int32_t> &s) {
  if (d.single) return std::binary_search(s.begin(), s.end(), d.text);
  return std::includes(s.begin(), s.end(), d.operandTexts.begin(), d.operandTexts.end());
}

}  // namespace

bool Operator::absorb(KeyTable &keys) {
  const std::size_t n = children.size();
  if (n < 2) return false;
  std::vector<AbsorptionView> views(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Operator &c = *children[i];
    AbsorptionView &v = views[i];
    v.single = c.type == kVariable || c.type == kNot;
    if (v.single) {
      v.text = keys.key(c);
    } else {
      for (const auto &g : c.children) v.operandTexts.push_back(keys.key(*g));
      std::sort(v.operandTexts.begin(), v.operandTexts.end());
      v.operandTexts.erase(std::unique(v.operandTexts.begin(), v.operandTexts.end()), v.operandTexts.end());
    }
  }
  std::vector<bool> gone(n, false);
  bool changed = false;
  std::vector<std::int32_t> scratch;
  for (std::size_t i = 0; i < n; ++i) {
    const std::vector<std::int32_t> &s = coverSet(views[i], scratch);
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i || gone[j]) continue;
      if (coveredBy(views[j], s)) {
        gone[i] = true;
        changed = true;
        break;
      }
    }
  }
  if (changed) {
    std::vector<std::unique_ptr<Operator>> kept;
    for (std::size_t i = 0; i < n; ++i)
      if (!gone[i]) kept.push_back(std::move(children[i]));
    children = std::move(kept);
  }
  return changed;
}

bool Operator::removeComplements(KeyTable &keys) {
  const std::size_t n = children.size();
  if (n < 2) return false;
  std::vector<std::int32_t> texts(n), complements(n);
  for (std::size_t i = 0; i < n; ++i) {
    texts[i] = keys.key(*children[i]);
    complements[i] = keys.complement(*children[i]);
  }
  std::vector<bool> gone(n, false);
  bool changed = false;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      if (j != i && complements[i] == texts[j]) {
        gone[i] = true;
        changed = true;
        break;
      }
  if (!changed) return false;
  std::vector<std::unique_ptr<Operator>> kept;
  for (std::size_t i = 0; i < n; ++i)
    if (!gone[i]) kept.push_back(std::move(children[i]));
  children = std::move(kept);
  if (type == kOr) addChild(std::make_unique<Operator>(std::string("true")));
  if (type == kAnd) addChild(std::make_unique<Operator>(std::string("false")));
  return true;
}

bool Operator::foldConstants() {
  if (type != kAnd && type != kOr && type != kNot) return false;
  bool changed = false;
  const char *become = nullptr;
  std::vector<std::unique_ptr<Operator>> kept;
  for (auto &c : children) {
    if (!c->isConstant()) {
      kept.push_back(std::move(c));
      continue;
    }
    const bool isTrue = c->name == "true";
    changed = true;
    if (type == kOr) {
      if (isTrue)
        become = "true";
      else
        continue;  // false in an OR: dropped
    } else if (type == kAnd) {
      if (!isTrue)
        become = "false";
      else
        continue;  // true in an AND: dropped
    } else {
      become = isTrue ? "false" : "true";
    }
    kept.push_back(std::move(c));
  }
  children = std::move(kept);
  if (become) becomeConstant(become);
  return changed;
}

void Operator::becomeConstant(const char *value) {
  deleteChildren();
  type = kVariable;
  name = value;
}

// ---------------------------------------------------------------------------------------------------
// Sum of products

void Operator::pushNegation() {
  if (type == kNot && children.size() == 1) {
    Operator &g = *children[0];
    if (g.type == kNot && g.children.size() == 1) {
      std::unique_ptr<Operator> inner = takeChild(0);
      std::unique_ptr<Operator> x = inner->takeChild(0);
      adoptChildrenOf(*x);
      type = x->type;
      name = x->name;
      pushNegation();
      return;
    }
    if (isAndOr(g.type)) {
      std::unique_ptr<Operator> inner = takeChild(0);
      type = inner->type == kAnd ? kOr : kAnd;
      for (auto &x : inner->children) {
        auto neg = std::make_unique<Operator>(NotTag{});
        neg->addChild(std::move(x));
        addChild(std::move(neg));
      }
      inner->children.clear();
    }
  }
  for (auto &c : children) c->pushNegation();
}

void Operator::expandProducts() {
  for (auto &c : children) c->expandProducts();
  if (type == kAnd) {
    // Flatten nested ANDs, then multiply out the ORs among the operands.
    std::vector<std::unique_ptr<Operator>> factors;
    for (auto &c : children) {
      if (c->type == kAnd) {
        for (auto &g : c->children) factors.push_back(std::move(g));
        c->children.clear();
      } else {
        factors.push_back(std::move(c));
      }
    }
    children.clear();
    std::vector<std::vector<const Operator *>> products(1);
    for (const auto &f : factors) {
      std::vector<std::vector<const Operator *>> next;
      if (f->type == kOr && !f->children.empty()) {
        for (const auto &p : products)
          for (const auto &alt : f->children) {
            next.push_back(p);
            next.back().push_back(alt.get());
          }
      } else {
        for (const auto &p : products) {
          next.push_back(p);
          next.back().push_back(f.get());
        }
      }
      products = std::move(next);
    }
    if (products.size() == 1) {
      for (const Operator *x : products[0]) addChild(x->clone());
      return;
    }
    type = kOr;
    for (const auto &p : products) {
      auto term = std::make_unique<Operator>(kAnd);
      for (const Operator *x : p) {
        if (x->type == kAnd) {
          for (const auto &g : x->children) term->addChild(g->clone());
        } else {
          term->addChild(x->clone());
        }
      }
      addChild(std::move(term));
    }
  } else if (type == kOr) {
    std::vector<std::unique_ptr<Operator>> terms;
    for (auto &c : children) {
      if (c->type == kOr) {
        for (auto &g : c->children) terms.push_back(std::move(g));
        c->children.clear();
      } else {
        terms.push_back(std::move(c));
      }
    }
    children.clear();
    for (auto &t : terms) addChild(std::move(t));
  }
}

void Operator::toSumOfProducts() {
  pushNegation();
  expandProducts();
  simplify();
}

// ---------------------------------------------------------------------------------------------------
// Diagnostics

void printOperatorCounters() {
  std::printf("M Nb Created   : %d\n", operatorsCreated);
  std::printf("M Nb Destroyed : %d\n", operatorsDestroyed);
  std::printf("M Restant : %d\n", operatorsCreated - operatorsDestroyed);
}

void checkOperatorCount(const VariantMap &a, const VariantMap &b) {
  std::int64_t accounted = operatorsDestroyed;
  for (const auto &e : a) accounted += e.second->nodeCount();
  for (const auto &e : b) accounted += e.second->nodeCount();
  std::printf("Nb Created   : %d\n", operatorsCreated);
  std::printf("Nb Destroyed : %d\n", operatorsDestroyed);
  std::printf("Nb Acomted : %lld\n", static_cast<long long>(accounted));
  if (accounted != operatorsCreated) std::puts("BUGGGGGGGGGGGGGGGGGGGGGGG");
}
