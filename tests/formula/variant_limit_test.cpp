// The bound on equivalent forms: the closure sizes worked out from a tree's shape against the
// closures actually built, the exact point where a formula is refused, and wide formulas run in a
// child process under a memory limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formula/form_creator.h"
#include "formula/formula_builder.h"
#include "formula/variant_count.h"
#include "formula/variants.h"
#include "tree_util.h"

using treeutil::N;
using treeutil::Not;
using treeutil::V;

namespace {

constexpr std::size_t kUnbounded = std::size_t{1} << 40;

// Formulas with runs of one operator (wide nodes), nested and negated groups.
std::string wideFormula(std::mt19937 &rng, int depth) {
  static const char *names[] = {"a", "b", "c", "d", "e", "f"};
  const int operands = 1 + static_cast<int>(rng() % 4);
  const char op = rng() % 2 ? '.' : '+';
  std::string text;
  for (int i = 0; i < operands; ++i) {
    if (i) text += op;
    if (rng() % 4 == 0) text += '!';
    if (depth > 0 && rng() % 3 == 0)
      text += "(" + wideFormula(rng, depth - 1) + ")";
    else
      text += names[rng() % 6];
  }
  return text;
}

std::vector<std::string> sampleFormulas() {
  std::vector<std::string> formulas = {"a.b.c",     "a+b+c+d",    "(a+b+c).d.e",    "a.(b+c+d).(e+f+!a)",
                                       "a.b.c.d.e", "!(a.b.c)+d", "a.!b+c.!d+e.!f", "(a.!b)+(c.!d)+(e.!f)"};
  std::mt19937 rng(2026);
  for (int i = 0; i < 150; ++i) formulas.push_back(wideFormula(rng, 2));
  return formulas;
}

// The trees whose closures formulaVariants builds: the expansion trees and the simplified formula.
VariantMap expansionTrees(const std::string &formula) {
  FormCreator creator;
  std::unique_ptr<Operator> tree = creator.parse(formula);
  tree->simplify();
  VariantMap trees;
  EXPECT_TRUE(expandVariants(tree->clone(), trees, kUnbounded)) << formula;
  trees[tree->canonicalText()] = tree->clone();
  return trees;
}

}  // namespace

// A closure given exactly the predicted number of forms finishes and hands out the predicted trees;
// given one form less it gives up.
TEST(ClosureSize, PredictionsMatchTheClosuresBuilt) {
  const std::uint64_t cap = 5000;
  std::vector<std::unique_ptr<Operator>> trees;
  for (const std::string &formula : sampleFormulas())
    for (auto &e : expansionTrees(formula)) trees.push_back(std::move(e.second));
  // The parser never leaves a group, but a split treats a wide group like any wide node.
  trees.push_back(N(kGroup, V("a"), V("b"), N(kGroup, V("c"), Not(V("d")), V("e"))));
  trees.push_back(N(kGroup, N(kGroup, V("a"), V("b"), V("c")), N(kGroup, V("a"), V("b"), V("d")), V("e")));
  int wideChecked = 0, foldChecked = 0;
  for (const auto &tree : trees) {
    const Operator &t = *tree;
    const std::string text = t.canonicalText();
    using Closure = bool (*)(std::unique_ptr<Operator>, VariantMap &, std::size_t, const GiveUp *);
    const struct {
      ClosureSize size;
      Closure run;
      const char *name;
    } closures[] = {{splitClosureSize(t, cap), &splitVariants, "split"},
                    {foldClosureSize(t, cap), &foldVariants, "fold"}};
    for (const auto &c : closures) {
      if (c.size.forms >= cap) continue;
      VariantMap out;
      ASSERT_TRUE(c.run(t.clone(), out, c.size.forms, nullptr)) << c.name << " " << text;
      EXPECT_EQ(out.size(), c.size.kept) << c.name << " " << text;
      if (c.size.forms == 0) continue;  // never built
      VariantMap less;
      EXPECT_FALSE(c.run(t.clone(), less, c.size.forms - 1, nullptr)) << c.name << " " << text;
      EXPECT_TRUE(less.empty());
      (c.run == &splitVariants ? wideChecked : foldChecked) += c.size.kept > 0;
    }
  }
  EXPECT_GT(wideChecked, 200);
  EXPECT_GT(foldChecked, 200);
}

TEST(ClosureSize, WideNodesSaturateWithoutEnumeration) {
  // k operands give k!/2 chains; twenty operands would give about 1.2e18.
  struct Case {
    int width;
    std::uint64_t forms, kept;
  };
  const Case cases[] = {{2, 1, 0},         {3, 4, 3},           {4, 17, 12},
                        {8, 28961, 20160}, {9, 100001, 100001}, {20, 100001, 100001}};
  for (const Case &c : cases) {
    std::string formula = "x0";
    for (int i = 1; i < c.width; ++i) formula += ".x" + std::to_string(i);
    FormCreator creator;
    std::unique_ptr<Operator> tree = creator.parse(formula);
    const ClosureSize size = splitClosureSize(*tree, 100001);
    EXPECT_EQ(size.forms, c.forms) << formula;
    EXPECT_EQ(size.kept, c.kept) << formula;
  }
  // Two wide nodes, one inside the other: every chain of the inner one in every chain of the outer.
  FormCreator creator;
  std::unique_ptr<Operator> nested = creator.parse("(a+b+c+d).e.f");
  EXPECT_EQ(splitClosureSize(*nested, 1000).kept, 12u * 3u);
  // Folds: one closure form per subset of the foldable nodes.
  std::unique_ptr<Operator> folds = creator.parse("a.!b+c.!d+e.!f");
  EXPECT_EQ(foldClosureSize(*folds, 1000).forms, 8u);
  EXPECT_EQ(foldClosureSize(*folds, 5).forms, 5u);
}

// Refused exactly when the variants or one of the closures would pass the limit, and otherwise
// answered with the same variants as without a limit.
TEST(FormulaVariants, RefusedExactlyPastTheLimit) {
  int checked = 0;
  for (const std::string &formula : sampleFormulas()) {
    FormCreator creator;
    std::unique_ptr<Operator> tree = creator.parse(formula);
    const char *why = "";
    const VariantMap all = formulaVariants(*tree, &why, kUnbounded);
    EXPECT_EQ(why, nullptr);
    if (all.size() > 5000) continue;

    VariantMap expanded;
    ASSERT_TRUE(expandVariants(tree->clone(), expanded, kUnbounded));
    std::uint64_t needed = std::max<std::uint64_t>(all.size(), expanded.size());
    for (const auto &e : expansionTrees(formula)) {
      needed = std::max(needed, splitClosureSize(*e.second, kUnbounded).forms);
      needed = std::max(needed, foldClosureSize(*e.second, kUnbounded).forms);
    }
    const VariantMap bounded = formulaVariants(*tree, &why, needed);
    EXPECT_EQ(why, nullptr) << formula << " " << needed;
    ASSERT_EQ(bounded.size(), all.size()) << formula;
    EXPECT_TRUE(std::equal(bounded.begin(), bounded.end(), all.begin(), [](const auto &x, const auto &y) {
      return x.first == y.first;
    })) << formula;

    const VariantMap refused = formulaVariants(*tree, &why, needed - 1);
    EXPECT_EQ(why, kFormulaTooComplex) << formula << " " << needed;
    EXPECT_TRUE(refused.empty()) << formula;
    ++checked;
  }
  EXPECT_GT(checked, 100);

  FormCreator creator;
  std::unique_ptr<Operator> abc = creator.parse("a.b.c");
  const char *why = "";
  EXPECT_EQ(formulaVariants(*abc, &why, 17).size(), 17u);
  EXPECT_EQ(why, nullptr);
  EXPECT_TRUE(formulaVariants(*abc, &why, 16).empty());
  EXPECT_EQ(why, kFormulaTooComplex);
  EXPECT_STREQ(kFormulaTooComplex, "formula too complex: more than 100000 equivalent forms");
}

// The operators of the variants are judged before any is built, never below what they hold: a formula
// whose variants would hold more than the bound is refused, whatever their number.
TEST(FormulaVariants, RefusedWhenItsVariantsWouldHoldMoreOperatorsThanTheBound) {
  ASSERT_STREQ(kFormulaTooLarge,
               "formula too complex: its equivalent forms would hold more than 2000000 "
               "operators");
  int checked = 0;
  double widest = 0;
  for (const std::string &formula : sampleFormulas()) {
    FormCreator creator;
    std::unique_ptr<Operator> tree = creator.parse(formula);
    const char *why = "";
    const VariantMap all = formulaVariants(*tree, &why, kUnbounded, kUnbounded);
    ASSERT_EQ(why, nullptr) << formula;
    if (all.empty() || all.size() > 5000) continue;
    std::uint64_t held = 0;
    for (const auto &v : all) held += static_cast<std::uint64_t>(v.second->nodeCount());

    std::unique_ptr<Operator> again = creator.parse(formula);
    EXPECT_TRUE(formulaVariants(*again, &why, kUnbounded, held - 1).empty()) << formula;
    EXPECT_EQ(why, kFormulaTooLarge) << formula << " " << held;
    // Nor far above it: the bound refuses what would hold too much, not much less.
    std::uint64_t judged = held;
    while (judged < 4 * held) {
      std::unique_ptr<Operator> t = creator.parse(formula);
      if (formulaVariants(*t, &why, kUnbounded, judged).size() == all.size()) break;
      judged += held / 8 + 1;
    }
    EXPECT_LT(judged, 4 * held) << formula;
    widest = std::max(widest, static_cast<double>(judged) / static_cast<double>(held));
    ++checked;
  }
  EXPECT_GT(checked, 100);
  std::printf("the bound judges the variants' operators at most %.2f times what they hold\n", widest);
}

namespace {

// The canonical text of a tree once nested ANDs and ORs of the same type are merged, which undoes
// every split.
void flatOperands(const Operator &op, std::int32_t type, std::vector<std::string> &texts);

std::string flatText(const Operator &op) {
  if (op.type == kVariable) return op.name;
  if (op.type == kNot) return "!" + flatText(*op.children.at(0));
  std::vector<std::string> texts;
  flatOperands(op, op.type, texts);
  std::sort(texts.begin(), texts.end());
  std::string text = "( ";
  for (std::size_t i = 0; i < texts.size(); ++i)
    text += (i ? (op.type == kAnd ? " . " : " + ") : "") + texts[i];
  return text + " )";
}

void flatOperands(const Operator &op, std::int32_t type, std::vector<std::string> &texts) {
  for (const auto &c : op.children) {
    if (c->type == type)
      flatOperands(*c, type, texts);
    else
      texts.push_back(flatText(*c));
  }
}

// The variants of an AND or OR of n names as the rewrite rules define them: the formula, one De Morgan
// form per pair of names, and every two-operand split of each.
bool writtenVariantsOfWideNode(const VariantMap &variants, int n, char op) {
  const std::string sep = op == '.' ? " . " : " + ", dualSep = op == '.' ? " + " : " . ";
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i) names.push_back("x" + std::to_string(i));
  std::sort(names.begin(), names.end());
  auto join = [&](const std::vector<std::string> &parts) {
    std::vector<std::string> sorted = parts;
    std::sort(sorted.begin(), sorted.end());
    std::string text = "( ";
    for (std::size_t i = 0; i < sorted.size(); ++i) text += (i ? sep : "") + sorted[i];
    return text + " )";
  };
  std::set<std::string> sources = {join(names)};
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) {
      std::vector<std::string> parts = {"!( !" + names[i] + dualSep + "!" + names[j] + " )"};
      for (int k = 0; k < n; ++k)
        if (k != i && k != j) parts.push_back(names[k]);
      sources.insert(join(parts));
    }
  std::uint64_t chains = 1, fewerChains = 1;
  for (int k = 3; k <= n; ++k) chains *= k;
  for (int k = 3; k <= n - 1; ++k) fewerChains *= k;
  const std::uint64_t pairs = static_cast<std::uint64_t>(n) * (n - 1) / 2;
  if (variants.size() != 1 + pairs + chains + pairs * fewerChains) return false;
  for (const auto &v : variants)
    if (!sources.count(flatText(*v.second))) return false;
  return true;
}

struct ChildOutcome {
  bool ran = false;
  std::size_t variants = 0;
  bool tooComplex = false;
  bool written = false;  // the variants are the written ones
  std::string refusal;
  double seconds = 0;
  long peakKb = 0;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimitWorks = false;  // the sanitizer reserves terabytes of address space
#else
constexpr bool kAddressLimitWorks = true;
#endif

// Runs the formula's variants, and for a refused formula a whole request without a gate database, in a
// child process whose address space is capped at 1 GB, so that a runaway formula fails there and not
// here.
ChildOutcome runInChild(const std::string &formula, int wideNames, char wideOp) {
  int fds[2];
  ChildOutcome outcome;
  if (pipe(fds) != 0) return outcome;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (kAddressLimitWorks) {
      const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
      setrlimit(RLIMIT_AS, &limit);
    }
    FormCreator creator;
    std::unique_ptr<Operator> tree = creator.parse(formula);
    const char *why = nullptr;
    // What the editor waits for: the variants, or the refusal.
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    VariantMap variants = formulaVariants(*tree, &why);
    const bool tooComplex = why != nullptr;
    clock_gettime(CLOCK_MONOTONIC, &t1);
    const bool written = wideNames > 0 && writtenVariantsOfWideNode(variants, wideNames, wideOp);
    const std::size_t count = variants.size();
    variants.clear();
    // The whole request says why it was refused; a formula within the bound is not asked twice.
    std::string refusal;
    if (tooComplex) {
      const int quiet = open("/dev/null", O_WRONLY);  // for the missing database's message
      if (quiet >= 0) dup2(quiet, 1);
      ImplementationSet *set = buildImplementations("/nonexistent/base", formula.c_str(), "out");
      refusal = implementationRefusal(set);
      freeImplementations(set);
    }
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    std::ostringstream report;
    report << count << ' ' << tooComplex << ' ' << written << ' '
           << (t1.tv_sec - t0.tv_sec) + (t1.tv_nsec - t0.tv_nsec) * 1e-9 << ' ' << usage.ru_maxrss << ' '
           << refusal;
    const std::string text = report.str();
    const ssize_t wrote = write(fds[1], text.data(), text.size());
    _exit(wrote == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  close(fds[1]);
  std::string text;
  char buffer[512];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return outcome;
  std::istringstream in(text);
  in >> outcome.variants >> outcome.tooComplex >> outcome.written >> outcome.seconds >> outcome.peakKb;
  std::getline(in >> std::ws, outcome.refusal);
  outcome.ran = true;
  return outcome;
}

std::string wide(int n, const char *op) {
  std::string text = "x0";
  for (int i = 1; i < n; ++i) text += op + ("x" + std::to_string(i));
  return text;
}

// a+(b.(a+(b.( ... c)))) of about `length` characters, with `folds` of its levels, evenly spaced, an OR
// or AND of a negated name: 2^folds variants, each as long as the formula.
std::string foldable(std::size_t length, int folds) {
  const std::size_t levels = (length - 1 - static_cast<std::size_t>(folds)) / 4;
  const std::size_t step = levels / static_cast<std::size_t>(folds);
  std::string f;
  for (std::size_t i = 0; i < levels; ++i) {
    if (i % step == step / 2 && i / step < static_cast<std::size_t>(folds)) f += '!';
    f += i % 2 ? "b.(" : "a+(";
  }
  return f + "c" + std::string(levels, ')');
}

std::string alternating(int n, bool negated, bool grouped) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    const std::string name = (negated && i % 2 ? "!x" : "x") + std::to_string(i);
    if (grouped)
      text += i % 2 ? "." + name + ")" : (i ? "+(" : "(") + name;
    else
      text += (i ? (i % 2 ? "+" : ".") : "") + name;
  }
  return text;
}

}  // namespace

// Wide ANDs and ORs and alternating formulas of twenty names: the written variants or the refusal,
// with at most 1 GB of address space. The time of the variants is printed; the benchmark measures it.
TEST(FormulaVariants, WideFormulasUnderAMemoryLimit) {
  struct Case {
    std::string formula;
    int wideNames;  // an AND or OR of this many names, whose variants are known; 0 otherwise
    char op;
    std::size_t variants;  // 0: refused
    const char *refusal = kFormulaTooComplex;
  };
  const Case cases[] = {
      {wide(8, "."), 8, '.', 90749},
      {wide(8, "+"), 8, '+', 90749},
      {wide(9, "."), 0, 0, 0},
      {wide(9, "+"), 0, 0, 0},
      {wide(10, "."), 0, 0, 0},
      {wide(10, "+"), 0, 0, 0},
      {wide(20, "."), 0, 0, 0},
      {wide(20, "+"), 0, 0, 0},
      // Read left to right, alternating operators nest two-operand nodes: nothing to split.
      {alternating(20, false, false), 0, 0, 1},
      {alternating(20, true, false), 0, 0, 1024},  // every second name negated: ten folds
      {alternating(20, false, true), 0, 0, 0},     // an OR of ten products
      // Long formulas whose negations fold: each variant is as long as the formula.
      {foldable(15000, 4), 0, 0, 16},
      {foldable(15000, 10), 0, 0, 0, kFormulaTooLarge},
      {foldable(32767, 16), 0, 0, 0, kFormulaTooLarge},  // the formula field's longest
  };
  for (const Case &c : cases) {
    const ChildOutcome out = runInChild(c.formula, c.wideNames, c.op);
    ASSERT_TRUE(out.ran) << c.formula << ": the child failed";
    EXPECT_EQ(out.variants, c.variants) << c.formula;
    EXPECT_EQ(out.tooComplex, c.variants == 0) << c.formula;
    EXPECT_EQ(out.refusal, c.variants == 0 ? c.refusal : "") << c.formula;
    if (c.wideNames) {
      EXPECT_TRUE(out.written) << c.formula;
    }
    if (kAddressLimitWorks) {
      EXPECT_LT(out.peakKb, 1L << 20) << c.formula;
    }
    std::printf("%-60s %6zu variants %8.3f s %7ld KB\n", c.formula.substr(0, 60).c_str(), out.variants,
                out.seconds, out.peakKb);
  }
}
