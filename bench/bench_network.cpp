// Network structure operations on generated networks of 1,000 to 16,000 nodes with about two arcs
// per node: building as a reader does (ids resolved with find_id), copying, destroying, deleting
// nodes and looking up ids. Each x4 in size should cost at most x5 in time per network.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "document/network.h"

namespace {

// Node ids 1..n; per node one reaction to another node and one catalysis arc onto a reaction arc,
// every endpoint looked up by id like the native reader does. As in a drawn or read pathway, most
// arcs join nodes made close together; one arc in 16 reaches anywhere in the network.
std::unique_ptr<Network> build(int n) {
  auto net = std::make_unique<Network>();
  for (int i = 0; i < n; ++i) {
    Node *node = new Node(i % 3 ? 9 : 13, 7);
    node->x = float((i * 37) % 2000);
    node->y = float((i * 53) % 2000);
    node->set_id(i + 1);
    node->parent = net.get();
    net->add_node(node);
  }
  auto near = [n](int i, int far_seed) {
    return i % 16 == 0 ? static_cast<int>((static_cast<long long>(i) * far_seed + 1) % n)
                       : (i + 1 + i % 5) % n;
  };
  int next = n + 1;
  for (int i = 0; i < n; ++i) {
    auto *source = static_cast<Node *>(net->find_id(i + 1));
    GraphBase *target = net->find_id(near(i, 7919) + 1);
    source->add_arc(target, kArcReaction)->set_id(next++);
  }
  for (int i = 0; i < n; ++i) {
    auto *source = static_cast<Node *>(net->find_id((i + 3) % n + 1));
    GraphBase *reaction = net->find_id(n + 1 + near(i + 8, 104729));
    source->add_arc(reaction, kArcCatalysis)->set_id(next++);
  }
  return net;
}

// Every iteration handles 16,000 nodes in all: one network of 16,000 nodes, 4 of 4,000 or 16 of
// 1,000. With the same amount of memory touched at every size, the time per network shows how the
// operations scale rather than how much of the work fits in the processor's caches.
constexpr int kNodesPerIteration = 16000;

int batch_of(int n) { return n < kNodesPerIteration ? kNodesPerIteration / n : 1; }

void report(benchmark::State &state, int n) {
  state.SetComplexityN(n);
  state.counters["per_network"] = benchmark::Counter(
      batch_of(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Build(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Network>> nets(static_cast<std::size_t>(batch_of(n)));
  for (auto _ : state) {
    for (auto &net : nets) net = build(n);
    state.PauseTiming();
    for (auto &net : nets) net.reset();
    state.ResumeTiming();
  }
  report(state, n);
}

void BM_Copy(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Network>> nets(static_cast<std::size_t>(batch_of(n)));
  for (auto &net : nets) net = build(n);
  std::vector<std::unique_ptr<Char>> copies(nets.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < nets.size(); ++i) copies[i].reset(nets[i]->clone(nullptr));
    state.PauseTiming();
    for (auto &copy : copies) copy.reset();
    state.ResumeTiming();
  }
  report(state, n);
}

void BM_Destroy(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Network>> nets(static_cast<std::size_t>(batch_of(n)));
  for (auto _ : state) {
    state.PauseTiming();
    for (auto &net : nets) net = build(n);
    state.ResumeTiming();
    for (auto &net : nets) net.reset();
  }
  report(state, n);
}

// The whole cycle: build, copy, destroy both.
void BM_BuildCopyDestroy(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Network>> nets(static_cast<std::size_t>(batch_of(n)));
  std::vector<std::unique_ptr<Char>> copies(nets.size());
  for (auto _ : state) {
    for (auto &net : nets) net = build(n);
    for (std::size_t i = 0; i < nets.size(); ++i) copies[i].reset(nets[i]->clone(nullptr));
    for (auto &copy : copies) copy.reset();
    for (auto &net : nets) net.reset();
  }
  report(state, n);
}

// Deleting 100 nodes one by one, each with its arcs and the arcs that end on it.
void BM_DeleteNodes(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  std::mt19937 rng(7);
  for (auto _ : state) {
    state.PauseTiming();
    auto net = build(n);
    std::vector<Node *> victims;
    for (int i = 0; i < 100; ++i) {
      Node *node = net->nodes()[rng() % net->nodes().size()];
      if (std::find(victims.begin(), victims.end(), node) == victims.end()) victims.push_back(node);
    }
    state.ResumeTiming();
    for (Node *node : victims) node->remove();
    state.PauseTiming();
    net.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

// 1,000 id lookups, the index already built.
void BM_FindId(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  auto net = build(n);
  std::mt19937 rng(11);
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i)
      benchmark::DoNotOptimize(net->find_id(static_cast<int>(rng() % (3u * n)) + 1));
  state.SetComplexityN(n);
}

double fastest(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

void three_sizes(benchmark::internal::Benchmark *b) {
  b->Arg(1000)->Arg(4000)->Arg(16000)->Complexity()->ComputeStatistics("min", fastest);
}

}  // namespace

// Run with --benchmark_repetitions=N: the fastest repetition ("_min") is the least disturbed by other
// work on the machine.
BENCHMARK(BM_Build)->Apply(three_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Copy)->Apply(three_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Destroy)->Apply(three_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildCopyDestroy)->Apply(three_sizes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteNodes)->Apply(three_sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindId)->Apply(three_sizes)->Unit(benchmark::kMicrosecond);
