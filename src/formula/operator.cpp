#include "formula/operator.h"

#include <algorithm>
#include <cstdio>
#include <set>

const char *const gateTypeNames[11] = {"UNKNOW", "AND",   "OR",  "NOT",  "ANDNOT", "NOTAND",
                                       "ORNOT",  "NOTOR", "OR3", "AND3", "YES"};

std::int32_t operatorsCreated = 0;
std::int32_t operatorsDestroyed = 0;

Operator::Operator(std::int32_t t) : type(t) { ++operatorsCreated; }

Operator::Operator(const std::string &n) : type(kVariable), name(n) { ++operatorsCreated; }

Operator::Operator(NotTag) : type(kNot) { ++operatorsCreated; }

Operator::~Operator() { ++operatorsDestroyed; }

std::unique_ptr<Operator> Operator::clone(const Operator *chosen, Operator **out) const {
  auto copy = std::make_unique<Operator>(type);
  copy->name = name;
  if (this == chosen && out) *out = copy.get();
  copy->children.reserve(children.size());
  for (const auto &c : children) copy->addChild(c->clone(chosen, out));
  return copy;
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

std::string Operator::canonicalText() const {
  if (removed == 1) std::puts("BUGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG");
  if (type == kVariable) return name;
  std::vector<std::string> texts;
  texts.reserve(children.size());
  for (const auto &c : children) texts.push_back(c->canonicalText());
  std::sort(texts.begin(), texts.end());
  std::string out;
  if (type == kNot) {
    for (const auto &t : texts) {
      out += '!';
      out += t;
    }
    return out;
  }
  const char *separator = "";
  switch (type) {
    case kGroup:
      separator = " ? ";
      break;
    case kAnd:
      separator = " . ";
      break;
    case kOr:
      separator = " + ";
      break;
    case kAndNot:
    case kNotAnd:
      separator = " !.! ";
      break;
    case kOrNot:
    case kNotOr:
      separator = " !+! ";
      break;
    case kOr3:
      separator = " 3+3 ";
      break;
    case kAnd3:
      separator = " 3.3 ";
      break;
    default:
      break;
  }
  out = type == kGroup ? "?( " : "( ";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i) out += separator;
    out += texts[i];
  }
  out += " )";
  return out;
}

// ---------------------------------------------------------------------------------------------------
// Simplification

bool Operator::simplify() {
  bool changed = false;
  while (simplifyPass()) changed = true;
  return changed;
}

bool Operator::simplifyPass() {
  // Operands appended by flattening or hoisting are flattened too before absorption runs: absorption
  // is sound only when no operand has the node's own type (c+(x+(c+d)) would lose d).
  bool changed = false;
  while (hoistAndFlatten()) changed = true;
  changed |= absorb();
  changed |= removeComplements();
  changed |= foldConstants();
  for (auto &c : children) changed |= c->simplify();
  return changed;
}

static bool isAndOr(std::int32_t t) { return t == kAnd || t == kOr; }

bool Operator::hoistAndFlatten() {
  bool changed = false;
  std::vector<Operator *> snapshot;
  for (const auto &c : children) snapshot.push_back(c.get());
  for (Operator *c : snapshot) {
    auto pos = std::find_if(children.begin(), children.end(),
                            [c](const std::unique_ptr<Operator> &p) { return p.get() == c; });
    if (pos == children.end()) continue;
    std::size_t i = static_cast<std::size_t>(pos - children.begin());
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
      adoptChildrenOf(*gone);
      changed = true;
    }
  }
  return changed;
}

namespace {

// What absorption compares of one operand: its own text for a variable or a NOT, else the texts of
// its own operands. Computed once per step; nothing changes before the step ends.
struct AbsorptionView {
  bool single = false;  // variable or NOT
  std::string text;
  std::set<std::string> operandTexts;
};

AbsorptionView absorptionView(const Operator &c) {
  AbsorptionView v;
  v.single = c.type == kVariable || c.type == kNot;
  if (v.single) {
    v.text = c.canonicalText();
  } else {
    for (const auto &g : c.children) v.operandTexts.insert(g->canonicalText());
  }
  return v;
}

// S(c) of the absorption step.
const std::set<std::string> &coverSet(const AbsorptionView &c, std::set<std::string> &scratch) {
  if (!c.single) return c.operandTexts;
  scratch.clear();
  scratch.insert(c.text);
  return scratch;
}

bool coveredBy(const AbsorptionView &d, const std::set<std::string> &s) {
  if (d.single) return s.count(d.text) > 0;
  for (const auto &t : d.operandTexts)
    if (!s.count(t)) return false;
  return true;
}

}  // namespace

bool Operator::absorb() {
  const std::size_t n = children.size();
  if (n < 2) return false;
  std::vector<AbsorptionView> views;
  views.reserve(n);
  for (const auto &c : children) views.push_back(absorptionView(*c));
  std::vector<bool> gone(n, false);
  bool changed = false;
  std::set<std::string> scratch;
  for (std::size_t i = 0; i < n; ++i) {
    const std::set<std::string> &s = coverSet(views[i], scratch);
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

bool Operator::removeComplements() {
  const std::size_t n = children.size();
  if (n < 2) return false;
  std::vector<std::string> texts(n), complements(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Operator &c = *children[i];
    texts[i] = c.canonicalText();
    // A one-operand NOT's text is "!" followed by its operand's text.
    complements[i] = (c.type == kNot && c.children.size() == 1) ? texts[i].substr(1) : "!" + texts[i];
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
