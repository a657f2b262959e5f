// Every reader of XML on hostile nesting, in time linear in the document's size (time per x4 in size
// about x4): elements nested deep in an annotation and end tags of names none has, annotations in a
// reaction left open, species inside a species, and CR line ends. The converter, the tags that the gate
// extraction and the gate session read, and the search for an SBML file's network.
#include <benchmark/benchmark.h>

#include <string>

#include "document/native_xml.h"
#include "gates/sbml_reader.h"
#include "simulation/sbml_to_reaction.h"

namespace {

// The document of the kind given, of about the bytes given.
std::string hostile(int kind, std::size_t bytes) {
  const std::size_t n = bytes / 24;
  auto times = [](const std::string &s, std::size_t count) {
    std::string out;
    out.reserve(s.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += s;
    return out;
  };
  const std::string head = "<sbml>\r\n<model id=\"m\">\r\n";
  switch (kind) {
    case 0:  // nested in the model's annotation, end tags of names none has
      return head + "<annotation>" + times("<a>", n) + times("</b>", n) + times("</a>", n) +
             "</annotation>\r\n</model>\r\n</sbml>\r\n";
    case 1:  // a reaction's annotations, nested and closed, then left open
      return head + "<listOfReactions>\r\n<reaction id=\"r\">" + times("<annotation>", n) +
             times("</annotation>", n) + "<listOfReactants/>" + times("<annotation>", n) +
             "</reaction>\r\n</listOfReactions>\r\n</model>\r\n</sbml>\r\n";
    default:  // species inside a species
      return head + "<listOfSpecies>\r\n<species id=\"a\">" + times("<species>", n) + times("</species>", n) +
             "</species>\r\n</listOfSpecies>\r\n</model>\r\n</sbml>\r\n";
  }
}

void BM_ConvertHostileNesting(benchmark::State &state) {
  const std::string text =
      hostile(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  ReactionModelText model;
  std::string refusal;
  for (auto _ : state) benchmark::DoNotOptimize(sbml_to_reaction_text(text.c_str(), model, &refusal));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_GateTagsHostileNesting(benchmark::State &state) {
  const std::string text =
      hostile(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    std::size_t tags = 0;
    sbmlTags(text, [&tags](const SbmlTag &) { ++tags; });
    benchmark::DoNotOptimize(tags);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_FindNetworkHostileNesting(benchmark::State &state) {
  const std::string text =
      hostile(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  std::string element;
  int line = 0;
  for (auto _ : state) benchmark::DoNotOptimize(find_network_element(text, element, line));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void sizes(benchmark::internal::Benchmark *b) {
  for (int kind = 0; kind < 3; ++kind)
    for (int bytes : {16 << 10, 64 << 10, 256 << 10, 1 << 20}) b->Args({kind, bytes});
  b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_ConvertHostileNesting)->Apply(sizes);
BENCHMARK(BM_GateTagsHostileNesting)->Apply(sizes);
BENCHMARK(BM_FindNetworkHostileNesting)->Apply(sizes);

}  // namespace
