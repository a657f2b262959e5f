// Importing generated models of growing size: reading, layout, placement and native text. The
// graph is built through an index of first substrates and the walks visit each reaction a bounded
// number of times, so the time per reaction stays nearly flat from 100 to 4,000 reactions.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "document/status.h"
#include "simulation/model_import.h"
#include "simulation/sbml_to_reaction.h"

namespace {

void quiet(const char *) {}

// Chains that branch from produced species and converge into them, new chains every 100
// reactions whose source a later reaction shares (a grouping reaction), shared enzymes with
// inhibitors, mass-action steps and initial values: the mix of a metabolic model.
std::string generated_model(int reactions) {
  std::mt19937 rng(7);
  // One enzyme per 20 reactions, and one inhibition per enzyme.
  const unsigned enzymes = static_cast<unsigned>(reactions / 20 + 1);
  std::vector<int> produced;
  int species = 0, head = species++, source = head;
  auto name = [](int i) { return "S" + std::to_string(i); };
  std::string text;
  for (int r = 0; r < reactions; ++r) {
    int s = head;
    if (r % 100 == 0) {
      s = source = species++;
    } else if (r % 100 == 50) {
      s = source;
    } else if (r % 5 == 0 && !produced.empty()) {
      s = produced[rng() % produced.size()];
    }
    int p = rng() % 4 == 0 && produced.size() > 10 ? produced[rng() % produced.size()] : species++;
    if (rng() % 6 == 0) {
      text += name(s) + " + " + name(produced.empty() ? s : produced[rng() % produced.size()]) + " -> " +
              name(p) + " | 0.01;\n";
    } else {
      text +=
          "E" + std::to_string(rng() % enzymes) + " : " + name(s) + " -> " + name(p) + " | 0.5 mM - 10;\n";
    }
    produced.push_back(p);
    head = p;
  }
  for (int i = 0; i < reactions / 20; ++i)
    text += "E" + std::to_string(rng() % enzymes) + " : " + name(produced[rng() % produced.size()]) +
            " | 0.1 mM;\n";
  for (int i = 0; i < reactions / 10; ++i)
    text += "[" + name(produced[rng() % produced.size()]) + "] = 1 mM, 2 mM, 3 mM;\n";
  text += "duration = 100;\n";
  return text;
}

std::string generated_sbml(int reactions) {
  // Ids and names share the 2048 slots of the converter's table.
  const int species = reactions < 1000 ? reactions : 1000;
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml level=\"2\" version=\"4\">\n<model id=\"m\">\n"
      "<listOfCompartments>\n<compartment id=\"default\" size=\"1\">\n</compartment>\n</listOfCompartments>\n"
      "<listOfSpecies>\n";
  for (int i = 0; i < species; ++i)
    s += "<species id=\"s" + std::to_string(i) + "\" name=\"N" + std::to_string(i) +
         "\" compartment=\"default\">\n</species>\n";
  s += "</listOfSpecies>\n<listOfReactions>\n";
  for (int r = 0; r < reactions; ++r) {
    s += "<reaction id=\"re" + std::to_string(r) +
         "\" reversible=\"false\">\n<listOfReactants>\n"
         "<speciesReference species=\"s" +
         std::to_string(r % species) +
         "\" mainsubstract=\"true\">\n"
         "</speciesReference>\n</listOfReactants>\n<listOfProducts>\n<speciesReference species=\"s" +
         std::to_string((r + 1) % species) +
         "\" mainproduct=\"true\">\n</speciesReference>\n</listOfProducts>\n"
         "<listOfModifiers>\n<modifierSpeciesReference species=\"s" +
         std::to_string((r * 7) % species) +
         "\" sboTerm=\"SBO:0000460\"/>\n</listOfModifiers>\n</reaction>\n";
  }
  return s + "</listOfReactions>\n</model>\n</sbml>\n";
}

// The editor's buffer for a model file: 800 bytes per line plus 8000.
int editor_buffer_size(const std::string &model) {
  int lines = 1;
  for (char c : model) lines += c == '\n';
  return 800 * lines + 8000;
}

}  // namespace

static void BM_ImportModel(benchmark::State &state) {
  set_status_sink(quiet);
  const std::string model = generated_model(static_cast<int>(state.range(0)));
  std::vector<char> out(static_cast<std::size_t>(editor_buffer_size(model)));
  ImportedModel found;
  for (auto _ : state) {
    if (!import_reaction_text(out.data(), static_cast<int>(out.size()), model.c_str(), found)) {
      state.SkipWithError("import failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  set_status_sink(nullptr);
}
BENCHMARK(BM_ImportModel)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

static void BM_SbmlToReactionText(benchmark::State &state) {
  const std::string sbml = generated_sbml(static_cast<int>(state.range(0)));
  std::vector<char> out(sbml.size() + 4096);
  for (auto _ : state) {
    if (!sbml_to_reaction_text(out.data(), static_cast<std::uint32_t>(out.size()), sbml.c_str())) {
      state.SkipWithError("conversion failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SbmlToReactionText)->Arg(100)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
