// The formula builder: variant generation of formulas with 2 to 8 variables (time and number of
// variants), whole requests (buildImplementations: library, variants, search, texts) for formulas of
// 2 to 5 variables over the gate databases of the generated networks of the gate engine benchmark and
// ANDs of 6 to 8 names over those of 60 reactions; a user's requests on the hubs networks (sums and
// products of their shared metabolites, whose pass-through chains the search once walked for minutes),
// and ANDs and ORs of 2 to 8 names over every generated database (target: each within 2 s); and
// the bound on equivalent forms: how soon a formula past it is refused, and the whole request for the
// largest formula within it; long formulas, nested as deep as the formula field lets them be, and one
// past the bound on depth; long formulas with many negations that fold into ANDNOT and ORNOT (time and
// the heap's peak during the request); requests the search once took tens of seconds over, each to be
// answered or stopped at the bound of gate choices within 2 s of CPU, and every AND and OR of 2 to 8
// names of each generated database into every species its gates produce (the worst CPU time, and the
// longest requests first).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/gates/enumeration_networks.h"
#include "formula/form_creator.h"
#include "formula/formula_builder.h"
#include "formula/growner.h"
#include "formula/logic_sbml_writer.h"
#include "formula/variants.h"
#include "gates/gate_extractor.h"
#include "platform/platform.h"

namespace {

// While a benchmark counts: the bytes operator new has handed out less those given back, and the most
// that has been since counting began. Counting only during the requests that report it keeps the other
// benchmarks' figures as they are.
std::atomic<bool> counting{false};
std::atomic<long long> heapInUse{0};
std::atomic<long long> heapPeak{0};

void *counted(std::size_t size) {
  void *p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  if (counting.load(std::memory_order_relaxed)) {
    const long long now = heapInUse += static_cast<long long>(malloc_usable_size(p));
    for (long long peak = heapPeak; now > peak && !heapPeak.compare_exchange_weak(peak, now);) {
    }
  }
  return p;
}

void uncounted(void *p) {
  if (!p) return;
  if (counting.load(std::memory_order_relaxed)) heapInUse -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void *operator new(std::size_t size) { return counted(size); }
void *operator new[](std::size_t size) { return counted(size); }
void operator delete(void *p) noexcept { uncounted(p); }
void operator delete[](void *p) noexcept { uncounted(p); }
void operator delete(void *p, std::size_t) noexcept { uncounted(p); }
void operator delete[](void *p, std::size_t) noexcept { uncounted(p); }

namespace {

// Family 0: x0.x1...xn (one wide AND). Family 1: alternating AND and OR with every second variable
// negated, read left to right into a deep tree. Family 2: a sum of two-variable products.
std::string formula(int family, int n) {
  std::string f;
  for (int i = 0; i < n; ++i) {
    const std::string v = "x" + std::to_string(i);
    switch (family) {
      case 0:
        f += (i ? "." : "") + v;
        break;
      case 1:
        f += (i ? (i % 2 ? "+" : ".") : "") + (i % 2 ? "!" + v : v);
        break;
      default:
        f += i == 0 ? "(" : (i % 2 ? "." : ")+(");
        f += i % 4 == 3 ? "!" + v : v;
        if (i == n - 1) f += ")";
    }
  }
  return f;
}

void BM_FormulaVariants(benchmark::State &state) {
  const int family = static_cast<int>(state.range(0));
  const int n = static_cast<int>(state.range(1));
  const std::string text = formula(family, n);
  std::size_t count = 0;
  for (auto _ : state) {
    FormCreator creator;
    std::unique_ptr<Operator> tree = creator.parse(text);
    VariantMap variants = formulaVariants(*tree);
    count = variants.size();
    benchmark::DoNotOptimize(count);
  }
  state.SetLabel(text);
  state.counters["variants"] = static_cast<double>(count);
}

}  // namespace

BENCHMARK(BM_FormulaVariants)->ArgsProduct({{0, 1, 2}, {2, 3, 4, 5, 6, 7, 8}})->Unit(benchmark::kMillisecond);

namespace {

// One gate database per network, extracted once as the editor does (8 runs, 3 reactions per gate).
class Databases {
 public:
  ~Databases() {
    for (const std::string &path : files_) platform::remove_file(path);
    if (!folder_.empty()) std::remove(folder_.c_str());
  }
  std::string base(NetworkShape shape, int reactions) {
    const std::string name = std::string(networkShapeName(shape)) + std::to_string(reactions);
    if (folder_.empty()) folder_ = platform::private_temp_folder("/tmp/bench_formula");
    const std::string base = folder_ + "/" + name;
    if (!done_.count(name)) {
      const GeneratedNetwork net = generateNetwork(shape, reactions);
      std::ofstream(base + ".xml", std::ios::binary) << editorSbml(net);
      std::ofstream(base + "_kinetics.csv", std::ios::binary) << kineticsFile(net);
      buildGateDatabase((base + ".xml").c_str(), base.c_str(), 8, 3, (base + "_kinetics.csv").c_str(), false,
                        nullptr, true, true);
      files_.insert(files_.end(), {base + ".xml", base + "_kinetics.csv", base + "_gates.csv"});
      done_[name] = true;
    }
    return base;
  }

 private:
  std::string folder_;
  std::vector<std::string> files_;
  std::map<std::string, bool> done_;
};

Databases databases;

// A formula of n variables along the network and the species it leads to.
std::pair<std::string, std::string> request(NetworkShape shape, int n) {
  std::string f = "M000";
  if (shape == NetworkShape::Hubs) {
    static const char *const hubs[] = {"ATP", "NADH", "ADP", "NAD"};
    for (int i = 0; i < n - 1; ++i) f += std::string(".") + hubs[i];
    return {f, numbered("M", n > 2 ? 2 : 1)};
  }
  for (int i = 0; i < n - 1; ++i) f += "." + numbered("X", i);
  return {f, numbered("M", n - 1)};
}

// The first n of the network's inputs, joined by op ("." for AND, "+" for OR).
std::string inputsJoined(NetworkShape shape, int n, const char *op) {
  std::string formula;
  for (int i = 0; i < n; ++i) {
    std::string name;
    if (shape == NetworkShape::Hubs)
      name = i == 0 ? "ATP" : i == 1 ? "NADH" : numbered("M", i - 2);
    else
      name = i == 0 ? "M000" : numbered("X", i - 1);
    formula += (i ? op : "") + name;
  }
  return formula;
}

void BM_BuildImplementations(benchmark::State &state) {
  const auto shape = static_cast<NetworkShape>(state.range(0));
  const int reactions = static_cast<int>(state.range(1));
  const int n = static_cast<int>(state.range(2));
  const std::string base = databases.base(shape, reactions);
  const auto request_ = request(shape, n);
  const std::string &formula = request_.first, &output = request_.second;
  int count = 0;
  for (auto _ : state) {
    ImplementationSet *set = buildImplementations(base.c_str(), formula.c_str(), output.c_str());
    count = implementationCount(set);
    for (int k = 0; k < count; ++k) benchmark::DoNotOptimize(implementationNetwork(set, k));
    freeImplementations(set);
  }
  state.SetLabel(std::string(networkShapeName(shape)) + " " + output + " = " + formula);
  state.counters["implementations"] = count;
}

}  // namespace

BENCHMARK(BM_BuildImplementations)
    ->ArgsProduct({{0, 1, 2}, {10, 30, 60}, {2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond);

// ANDs of 6 to 8 names along a network of 60 reactions (chain or promiscuous): thousands to tens of
// thousands of equivalent trees, each searched.
BENCHMARK(BM_BuildImplementations)->ArgsProduct({{0, 2}, {60}, {6, 7}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildImplementations)->ArgsProduct({{0}, {60}, {8}})->Iterations(1)->Unit(benchmark::kMillisecond);

namespace {

std::string wideFormula(int n, const char *op) {
  std::string f = "x0";
  for (int i = 1; i < n; ++i) f += op + ("x" + std::to_string(i));
  return f;
}

// An OR of n/2 two-name products.
std::string sumOfProducts(int n) {
  std::string f;
  for (int i = 0; i + 1 < n; i += 2)
    f += (i ? "+(x" : "(x") + std::to_string(i) + ".x" + std::to_string(i + 1) + ")";
  return f;
}

// One request as the editor makes it, released once answered: whether the formula was refused, and
// how many implementations were found.
bool refusedRequest(const std::string &base, const std::string &formula, const char *output,
                    int *implementations = nullptr) {
  ImplementationSet *set = buildImplementations(base.c_str(), formula.c_str(), output);
  const bool refused = *implementationRefusal(set) != 0;
  if (implementations) *implementations = implementationCount(set);
  freeImplementations(set);
  return refused;
}

// Formulas past the bound, as the editor asks for them: the set comes back refused. Kind 0 is an AND
// of n names, 1 an OR, 2 a sum of products.
void BM_FormulaRefusal(benchmark::State &state) {
  const int n = static_cast<int>(state.range(1));
  const std::string formula =
      state.range(0) == 2 ? sumOfProducts(n) : wideFormula(n, state.range(0) ? "+" : ".");
  const std::string base = databases.base(NetworkShape::Chain, 10);
  bool refused = false;
  for (auto _ : state) {
    refused = refusedRequest(base, formula, "M001");
  }
  state.SetLabel(formula.size() > 40 ? formula.substr(0, 37) + "..." : formula);
  state.counters["refused"] = refused;
}

// The largest formula within the bound: an AND of eight names, 90749 variants, searched over a gate
// database whose gates never produce its output, so that the figure is the variants' own cost.
void BM_LargestFormulaWithinTheBound(benchmark::State &state) {
  const std::string formula = wideFormula(8, state.range(0) ? "+" : ".");
  const std::string base = databases.base(NetworkShape::Chain, 10);
  std::size_t variants = 0;
  {
    FormCreator creator;
    std::unique_ptr<Operator> tree = creator.parse(formula);
    variants = formulaVariants(*tree).size();
  }
  bool refused = true;
  for (auto _ : state) {
    refused = refusedRequest(base, formula, "none");
  }
  state.SetLabel(formula);
  state.counters["variants"] = static_cast<double>(variants);
  state.counters["refused"] = refused;
}

}  // namespace

BENCHMARK(BM_FormulaRefusal)
    ->ArgsProduct({{0, 1}, {9, 10, 20}})
    ->Args({2, 20})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargestFormulaWithinTheBound)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

namespace {

// a+(b.(a+(b.( ... c)))): and/or terms nested to the formula's length.
std::string nestedFormula(std::size_t length) {
  const std::size_t levels = (length - 1) / 4;
  std::string f;
  for (std::size_t i = 0; i < levels; ++i) f += i % 2 ? "b.(" : "a+(";
  f += "c";
  f.append(levels, ')');
  return f;
}

// ((((a+c).b)+c).b ... ): the same terms nested the other way, every parenthesis closed in turn.
std::string leftNestedFormula(std::size_t length) {
  const std::size_t levels = (length - 1) / 4;
  std::string f(levels, '(');
  f += "a";
  for (std::size_t i = 0; i < levels; ++i) f += i % 2 ? ".b)" : "+c)";
  return f;
}

// Long formulas as the formula field holds them (up to 32767 characters), asked for as the editor
// asks: kind 0 nested to the right, kind 1 to the left, of the given length; kind 2 a chain of
// negations past the bound on depth (an operand of an AND), which is refused.
void BM_LongFormula(benchmark::State &state) {
  const auto length = static_cast<std::size_t>(state.range(1));
  const std::string formula = state.range(0) == 0   ? nestedFormula(length)
                              : state.range(0) == 1 ? leftNestedFormula(length)
                                                    : std::string(length - 3, '!') + "a.b";
  const std::string base = databases.base(NetworkShape::Chain, 10);
  bool refused = false;
  for (auto _ : state) {
    refused = refusedRequest(base, formula, "M001");
  }
  state.SetLabel(std::to_string(formula.size()) + " characters");
  state.counters["refused"] = refused;
}

}  // namespace

BENCHMARK(BM_LongFormula)
    ->ArgsProduct({{0}, {4096, 16384, 32767}})
    ->Args({1, 29121})
    ->Args({1, 32767})
    ->Args({2, 70003})
    ->Unit(benchmark::kMillisecond);

namespace {

// a+(b.(a+(b.( ... c)))) of about `length` characters whose names at `folds` levels, evenly spaced, are
// negated: each such level is an AND or OR of a negation and another operand, which folds into an
// ANDNOT or ORNOT, so the formula has 2^folds equivalent forms.
std::string foldableFormula(std::size_t length, int folds) {
  const std::size_t levels = (length - 1 - static_cast<std::size_t>(folds)) / 4;
  const std::size_t step = folds ? levels / static_cast<std::size_t>(folds) : 0;
  std::string f;
  for (std::size_t i = 0; i < levels; ++i) {
    if (folds && i % step == step / 2 && i / step < static_cast<std::size_t>(folds)) f += '!';
    f += i % 2 ? "b.(" : "a+(";
  }
  f += "c";
  f.append(levels, ')');
  return f;
}

// Long formulas of 15 and 30 kB with 4 to 16 foldable negations, asked for as the editor asks: those
// whose variants would hold too many operators are refused before any is built. The heap's peak during
// one request is counted beside the time.
void BM_LongFormulaFolds(benchmark::State &state) {
  const std::string formula =
      foldableFormula(static_cast<std::size_t>(state.range(0)), static_cast<int>(state.range(1)));
  const std::string base = databases.base(NetworkShape::Chain, 10);
  bool refused = false;
  int count = 0;
  long long peak = 0;
  for (auto _ : state) {
    heapInUse = 0;
    heapPeak = 0;
    counting = true;
    refused = refusedRequest(base, formula, "M001", &count);
    counting = false;
    peak = heapPeak;
  }
  state.SetLabel(std::to_string(formula.size()) + " characters");
  state.counters["refused"] = refused;
  state.counters["implementations"] = count;
  state.counters["peak MB"] = static_cast<double>(peak) / 1e6;
}

}  // namespace

BENCHMARK(BM_LongFormulaFolds)
    ->ArgsProduct({{15000, 30000}, {4, 8, 10, 12, 14, 16}})
    ->Unit(benchmark::kMillisecond);

namespace {

// Requests a user makes on the gate database of the hubs network: sums and products of its shared
// metabolites and the first species of its chain, into NAD or ADP.
struct HubsRequest {
  const char *formula, *output;
};
const HubsRequest hubsRequests[] = {
    {"ATP+NADH", "NAD"},
    {"ATP+NADH", "ADP"},
    {"ATP+M000", "NAD"},
    {"ATP+NADH+M000", "NAD"},
    {"ATP+NADH+M000+M001+M002", "NAD"},
    {"ATP+NADH+M000+M001+M002+M003+M004+M005", "NAD"},
    {"ATP.NADH.M000.M001.M002.M003.M004.M005", "NAD"},
    {"ATP.NADH", "NAD"},
    {"ATP.M000", "ADP"},
    {"NADH", "NAD"},
    {"ATP", "ADP"},
};

// One request of the table, as the editor makes it, on the hubs database of 10, 30 or 60 reactions.
void BM_HubsRequest(benchmark::State &state) {
  const HubsRequest &r = hubsRequests[state.range(0)];
  const std::string base = databases.base(NetworkShape::Hubs, static_cast<int>(state.range(1)));
  int count = 0;
  for (auto _ : state) {
    refusedRequest(base, r.formula, r.output, &count);
  }
  state.SetLabel(std::string("hubs") + std::to_string(state.range(1)) + " " + r.output + " = " + r.formula);
  state.counters["implementations"] = count;
}

// ANDs and ORs of 2 to 8 names over every generated database: the hubs network's two shared
// co-substrates and the first species of its chain into NAD, or the first species of a chain and the
// co-substrates along it into the species they lead to.
void BM_WideRequest(benchmark::State &state) {
  const auto shape = static_cast<NetworkShape>(state.range(0));
  const int reactions = static_cast<int>(state.range(1));
  const int n = static_cast<int>(state.range(2));
  const char *op = state.range(3) ? "+" : ".";
  const std::string base = databases.base(shape, reactions);
  const std::string formula = inputsJoined(shape, n, op);
  const std::string output = shape == NetworkShape::Hubs ? "NAD" : numbered("M", n - 1);
  int count = 0;
  for (auto _ : state) {
    refusedRequest(base, formula, output.c_str(), &count);
  }
  state.SetLabel(std::string(networkShapeName(shape)) + std::to_string(reactions) + " " + output + " = " +
                 formula);
  state.counters["implementations"] = count;
}

}  // namespace

BENCHMARK(BM_HubsRequest)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {10, 30, 60}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideRequest)
    ->ArgsProduct({{0, 1, 2}, {10, 30, 60}, {2, 3, 4, 5, 6, 7, 8}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

namespace {

// Requests that once ran for tens of seconds, the bound's promise notwithstanding: sums of chain species
// on the hubs networks, whose pass-through chains the look-ahead judged gate by gate, and single species
// whose chains into a shared metabolite number in the millions.
struct SlowRequest {
  int reactions;
  const char *formula, *output;
};
const SlowRequest slowRequests[] = {
    {30, "M006+M004+M001+M002+M000", "M030"},
    {30, "M006+M016+M004+M018+M010+M002+M014+M020", "M030"},
    {30, "M006+M004+M008", "M029"},
    {60, "M011+M035+M059", "NAD"},
    {60, "M003+M023+M057", "NAD"},
    {60, "M004+M030+M036", "ADP"},
    {30, "M006", "ADP"},
    {30, "M007", "ADP"},
};

// Runs a request's work as the editor does, on a thread of its own. Its heap then holds what requests
// leave, not what the databases' generation on the benchmark's own thread left behind: a heap cut up by
// that generation costs the variants' millions of small blocks, and the search after them, up to twice
// their CPU.
template <typename Work>
void onItsOwnThread(Work work) {
  std::thread worker(work);
  worker.join();
}

// One of them as the editor asks, on the hubs database: CPU time per request (target: within 2 s),
// whether it stopped at its bound, and what it found.
void BM_SlowRequest(benchmark::State &state) {
  const SlowRequest &r = slowRequests[state.range(0)];
  const std::string base = databases.base(NetworkShape::Hubs, r.reactions);
  int count = 0;
  bool stopped = false;
  for (auto _ : state) onItsOwnThread([&] { stopped = refusedRequest(base, r.formula, r.output, &count); });
  state.SetLabel(std::string("hubs") + std::to_string(r.reactions) + " " + r.output + " = " + r.formula);
  state.counters["implementations"] = count;
  state.counters["stopped"] = stopped;
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Timed {
  double cpu;
  std::string what;
  bool stopped;
};

// Every AND and OR of 2 to 8 names of one generated database (its first species and co-substrates, as
// BM_WideRequest names them) into every species a gate of the database produces. A request's CPU time
// is the sum of its parts as the editor's request makes them, on a thread of its own: the database's
// read, the formula's variants and their release (each made once per formula and shared by its
// outputs), and the search with the texts of what it found. Reports the worst, and prints the longest
// requests first.
void BM_EveryWideRequest(benchmark::State &state) {
  const auto shape = static_cast<NetworkShape>(state.range(0));
  const int reactions = static_cast<int>(state.range(1));
  const std::string base = databases.base(shape, reactions);
  std::vector<Timed> timed;
  for (auto _ : state)
    onItsOwnThread([&] {
      timed.clear();
      double start = threadCpuSeconds();
      Lib_v1 library;
      library.load(base + "_gates.csv");
      const double load = threadCpuSeconds() - start;
      std::set<std::string> outputs;
      for (std::size_t i = 0; i < library.gateCount(); ++i) outputs.insert(library.gateAt(i).output());
      for (int n = 2; n <= 8; ++n)
        for (const char *op : {".", "+"}) {
          const std::string formula = inputsJoined(shape, n, op);
          start = threadCpuSeconds();
          FormCreator creator;
          std::unique_ptr<Operator> tree = creator.parse(formula);
          VariantMap variants = formulaVariants(*tree);
          const double made = threadCpuSeconds() - start;
          const std::size_t first = timed.size();
          for (const std::string &output : outputs) {
            start = threadCpuSeconds();
            Growner growner;
            growner.inputs = creator.variables;
            std::vector<std::unique_ptr<Implementation>> found = growner.search(library, variants, output);
            for (std::size_t i = 0; i < found.size(); ++i)
              logicSbmlWriter(*found[i], static_cast<int>(i), false);
            found.clear();
            timed.push_back({load + made + threadCpuSeconds() - start, output + " = " + formula,
                             growner.end() == Growner::End::Stopped});
          }
          start = threadCpuSeconds();
          variants.clear();
          const double released = threadCpuSeconds() - start;
          for (std::size_t i = first; i < timed.size(); ++i) timed[i].cpu += released;
        }
    });
  std::sort(timed.begin(), timed.end(), [](const Timed &a, const Timed &b) { return a.cpu > b.cpu; });
  const std::string database = std::string(networkShapeName(shape)) + std::to_string(reactions);
  std::size_t stopped = 0;
  for (const Timed &t : timed) stopped += t.stopped;
  for (std::size_t i = 0; i < timed.size() && i < 5; ++i)
    std::fprintf(stderr, "%s %s: %.3f s CPU%s\n", database.c_str(), timed[i].what.c_str(), timed[i].cpu,
                 timed[i].stopped ? ", stopped at the bound" : "");
  state.SetLabel(database + (timed.empty() ? "" : " worst: " + timed[0].what));
  state.counters["requests"] = static_cast<double>(timed.size());
  state.counters["stopped"] = static_cast<double>(stopped);
  state.counters["worst CPU s"] = timed.empty() ? 0 : timed[0].cpu;
}

}  // namespace

BENCHMARK(BM_SlowRequest)->DenseRange(0, 7)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryWideRequest)
    ->ArgsProduct({{0, 1, 2}, {10, 30, 60}})
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kSecond);
