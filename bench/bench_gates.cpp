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

std::string editorSbml(const GeneratedNetwork &net) {
  std::map<std::string, int> species = net.elementTable;
  for (const Reaction &r : net.reactions)
    for (const std::string &e : r.enzymes) species.emplace(e, 0);
  std::ostringstream out;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" level=\"2\" version=\"4\">\n"
      << "<model id=\"generated\">\n<listOfSpecies>\n";
  for (const auto &s : species)
    out << "<species id=\"" << s.first << "\" name=\"" << s.first
        << "\" compartment=\"default\">\n</species>\n";
  out << "</listOfSpecies>\n<listOfReactions>\n";
  for (const Reaction &r : net.reactions) {
    out << "<reaction id=\"" << r.name << "\" reversible=\"" << (r.reversible ? "true" : "false") << "\">\n";
    out << "<listOfReactants>\n";
    for (const std::string &s : r.substrates) out << "<speciesReference species=\"" << s << "\"/>\n";
    out << "</listOfReactants>\n<listOfProducts>\n";
    for (const std::string &s : r.products) out << "<speciesReference species=\"" << s << "\"/>\n";
    out << "</listOfProducts>\n<listOfModifiers>\n";
    for (const std::string &s : r.enzymes)
      out << "<modifierSpeciesReference species=\"" << s << "\" sboTerm=\"SBO:0000460\"/>\n";
    for (const std::string &s : r.inhibitors)
      out << "<modifierSpeciesReference species=\"" << s << "\" sboTerm=\"SBO:0000020\"/>\n";
    out << "</listOfModifiers>\n</reaction>\n";
  }
  out << "</listOfReactions>\n</model>\n</sbml>\n";
  return out.str();
}

// The kinetics file in the layout the editor writes, with fixed coefficients.
std::string kineticsFile(const GeneratedNetwork &net) {
  std::ostringstream out;
  out << "LEGEND;Reseau Metabolique;generated\nLEGEND;Reversibilite;TypeCinetique;Nb Substrats;\n";
  for (const Reaction &r : net.reactions) {
    out << "REACBEGIN;" << (r.reversible ? 1 : 0) << ";RANDOM_SEQ;" << r.substrates.size() << ";";
    for (std::size_t k = 0; k < 4; ++k)
      out << (k < r.substrates.size() ? r.substrates[k] + ";2.5 mM;" : ";;");
    out << r.products.size() << ";";
    for (std::size_t k = 0; k < 4; ++k) out << (k < r.products.size() ? r.products[k] + ";100;" : ";;");
    out << r.inhibitors.size() << ";";
    for (const std::string &i : r.inhibitors) out << i << ";";
    for (const std::string &e : r.enzymes) out << e << ";";
    out << "\n";
  }
  return out.str();
}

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
