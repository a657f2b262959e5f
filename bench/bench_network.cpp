// Network structure operations on generated networks of 1,000 to 16,000 nodes with about two arcs
// per node: building as a reader does (ids resolved with find_id), copying, destroying, deleting
// nodes and looking up ids. Each x4 in size should cost at most x5 in time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "document/network.h"

namespace {

// Node ids 1..n; per node one reaction to another node and one catalysis arc onto a reaction arc made
// earlier, every endpoint looked up by id like the native reader does.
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
  int next = n + 1;
  for (int i = 0; i < n; ++i) {
    auto *source = static_cast<Node *>(net->find_id(i + 1));
    GraphBase *target = net->find_id((i * 7 + 1) % n + 1);
    source->add_arc(target, kArcReaction)->set_id(next++);
  }
  for (int i = 0; i < n; ++i) {
    auto *source = static_cast<Node *>(net->find_id((i * 13 + 5) % n + 1));
    GraphBase *reaction = net->find_id(n + 1 + (i * 11) % n);
    source->add_arc(reaction, kArcCatalysis)->set_id(next++);
  }
  return net;
}

void BM_Build(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto net = build(n);
    benchmark::DoNotOptimize(net.get());
    state.PauseTiming();
    net.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void BM_Copy(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  auto net = build(n);
  for (auto _ : state) {
    std::unique_ptr<Char> copy(net->clone(nullptr));
    benchmark::DoNotOptimize(copy.get());
    state.PauseTiming();
    copy.reset();
    state.ResumeTiming();
  }
  state.SetComplexityN(n);
}

void BM_Destroy(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto net = build(n);
    state.ResumeTiming();
    net.reset();
  }
  state.SetComplexityN(n);
}

// The whole cycle the issue measures: build, copy, destroy both.
void BM_BuildCopyDestroy(benchmark::State &state) {
  int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto net = build(n);
    std::unique_ptr<Char> copy(net->clone(nullptr));
    copy.reset();
    net.reset();
  }
  state.SetComplexityN(n);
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

}  // namespace

BENCHMARK(BM_Build)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Copy)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_Destroy)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_BuildCopyDestroy)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_DeleteNodes)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond)->Complexity();
BENCHMARK(BM_FindId)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMicrosecond)->Complexity();
