// The whole gate extraction as the editor runs it (8 runs, built-in library, both run options on, a
// kinetics file), from the SBML file of each generated network of the engine benchmark to its gate
// database.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../tests/gates/enumeration_networks.h"
#include "gates/gate_extractor.h"
#include "platform/platform.h"

namespace {

void writeText(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

void wholeExtraction(benchmark::State &state) {
  const auto shape = static_cast<NetworkShape>(state.range(0));
  const int reactions = static_cast<int>(state.range(1));
  const auto perGate = static_cast<unsigned>(state.range(2));
  const GeneratedNetwork net = generateNetwork(shape, reactions);
  const std::string folder = platform::private_temp_folder("/tmp/bench_gates");
  const std::string model = folder + "/net.xml", kinetics = folder + "/kinetics.csv", base = folder + "/net";
  writeText(model, editorSbml(net));
  writeText(kinetics, kineticsFile(net));
  bool ok = true;
  for (auto _ : state)
    ok = buildGateDatabase(model.c_str(), base.c_str(), 8, perGate, kinetics.c_str(), false, nullptr, true,
                           true) &&
         ok;
  std::ifstream database(base + "_gates.csv");
  std::string line;
  double lines = -1;
  while (std::getline(database, line)) ++lines;
  state.SetLabel(std::string(networkShapeName(shape)) + (ok ? "" : " FAILED"));
  state.counters["gate_lines"] = lines;
  state.counters["database_kB"] =
      static_cast<double>(platform::file_status(base + "_gates.csv").size) / 1024.0;
  for (const std::string &path : {model, kinetics, base + "_gates.csv"}) platform::remove_file(path);
  std::remove(folder.c_str());
}

// Up to the editor's default of 3 reactions per gate everywhere; 4 only up to 30 reactions, since the
// hub network of 60 reactions takes many minutes at 4.
void networkArgs(benchmark::internal::Benchmark *b) {
  for (int shape = 0; shape < 3; ++shape)
    for (int reactions : {10, 30, 60})
      for (int perGate = 1; perGate <= (reactions <= 30 ? 4 : 3); ++perGate)
        b->Args({shape, reactions, perGate});
}

BENCHMARK(wholeExtraction)->Apply(networkArgs)->Unit(benchmark::kMillisecond);

}  // namespace
