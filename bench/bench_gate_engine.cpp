// Circuit enumeration and gate evaluation of one run with the whole built-in library, on generated
// networks of 10, 30 and 60 reactions, at 1 to 4 reactions per gate, with both run options on as the
// editor runs them.
#include <benchmark/benchmark.h>

#include "../tests/gates/enumeration_networks.h"
#include "gates/circuit_search.h"
#include "gates/gate_evaluator.h"
#include "gates/gate_library.h"

namespace {

void searchNetwork(benchmark::State &state) {
  const auto shape = static_cast<NetworkShape>(state.range(0));
  const int reactions = static_cast<int>(state.range(1));
  const auto perGate = static_cast<std::uint32_t>(state.range(2));
  // The library is read once, outside the timed loop, so its parsing is not measured and every
  // iteration shares it.
  const GateLibraryShare library = readGateLibraryShare(libraryTextLines(builtinGateLibrary), 1, 1);
  double circuits = 0, simulations = 0, assignments = 0, gates = 0, skipped = 0;
  for (auto _ : state) {
    // The network is generated inside the loop, so its generation counts in each iteration's time
    // along with the search.
    GeneratedNetwork net = generateNetwork(shape, reactions);
    CircuitSearch search(perGate, 1, 1, nullptr);
    search.evaluator->allowFork = true;
    search.evaluator->sumMode = true;
    search.evaluator->setLibrary(library);
    search.insertElements(net.reactions, net.elementTable, nullptr);
    search.createPrimaryCircuits(nullptr);
    // These figures are overwritten on every iteration, so the counters report those of the last
    // run only.
    circuits = search.circuitCount;
    simulations = static_cast<double>(search.evaluator->simulations);
    assignments = static_cast<double>(search.evaluator->assignmentsTried);
    skipped = static_cast<double>(search.evaluator->skippedCircuits);
    // The total is reset here because the loop below adds into it; without the reset it would grow
    // across iterations.
    gates = 0;
    for (const auto &group : search.gateGroups) gates += static_cast<double>(group.second.size());
  }
  state.SetLabel(networkShapeName(shape));
  state.counters["circuits"] = circuits;
  state.counters["assignments"] = assignments;
  state.counters["simulations"] = simulations;
  state.counters["gates"] = gates;
  state.counters["skipped"] = skipped;
}

// Gives 3 shapes × 3 sizes × 4 reactions per gate, 36 argument sets, with the shape passed as its
// NetworkShape index.
void networkArgs(benchmark::internal::Benchmark *b) {
  for (int shape = 0; shape < 3; ++shape) {
    for (int reactions : {10, 30, 60}) {
      for (int perGate = 1; perGate <= 4; ++perGate) b->Args({shape, reactions, perGate});
    }
  }
}

BENCHMARK(searchNetwork)->Apply(networkArgs)->Unit(benchmark::kMillisecond);

}  // namespace
