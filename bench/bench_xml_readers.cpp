// Every reader of XML in time linear in the document's size (time per x4 in size about x4), on the
// documents that once made readers of their own slow: elements nested deep in the model's annotation,
// a reaction whose annotations nest deep before its lists (the converter keeps a reaction's content
// until its end), species inside a species, and many reactions with attributes over lines and CR LF
// line ends. The SBML converter, the tags that the gate extraction and the gate session read, the
// search for an SBML file's network, and the native XML reader on the networks of growing size that
// the search finds.
#include <benchmark/benchmark.h>

#include <string>

#include "document/native_xml.h"
#include "document/network.h"
#include "document/status.h"
#include "gates/sbml_reader.h"
#include "simulation/sbml_to_reaction.h"

namespace {

void quiet(const char *) {}

std::string times(const std::string &s, std::size_t count) {
  std::string out;
  out.reserve(s.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += s;
  return out;
}

// The document of the kind given, of about the bytes given.
std::string document(int kind, std::size_t bytes) {
  const std::size_t n = bytes / 24;
  const std::string head = "<sbml>\r\n<model id=\"m\">\r\n";
  switch (kind) {
    case 0:  // nested deep in the model's annotation
      return head + "<annotation>" + times("<a>", n) + times("</a>", n) +
             "</annotation>\r\n</model>\r\n</sbml>\r\n";
    case 1:  // a reaction's annotations nested deep, then its lists
      return head + "<listOfSpecies>\r\n<species id=\"a\">\r\n</species>\r\n</listOfSpecies>\r\n" +
             "<listOfReactions>\r\n<reaction id=\"r\">" + times("<annotation>", n / 2) +
             times("</annotation>", n / 2) +
             "<listOfReactants><speciesReference species=\"a\"/></listOfReactants>"
             "<listOfProducts><speciesReference species=\"a\"/></listOfProducts>"
             "</reaction>\r\n</listOfReactions>\r\n</model>\r\n</sbml>\r\n";
    case 2:  // species inside a species
      return head + "<listOfSpecies>\r\n<species id=\"a\">" + times("<species>", n / 2) +
             times("</species>", n / 2) + "</species>\r\n</listOfSpecies>\r\n</model>\r\n</sbml>\r\n";
    default: {  // many reactions, their attributes over lines
      std::string species = "<listOfSpecies>\r\n", reactions = "<listOfReactions>\r\n";
      const std::size_t count = n / 16;
      for (std::size_t i = 0; i < count; ++i) {
        const std::string id = std::to_string(i % 1000);
        if (i < 1000) species += "<species\r\n id=\"s" + id + "\"\r\n name='S" + id + "'>\r\n</species>\r\n";
        reactions += "<reaction\r\n id=\"r" + std::to_string(i) +
                     "\">\r\n<listOfReactants><speciesReference species=\"s" + id +
                     "\"/></listOfReactants>\r\n<listOfProducts><speciesReference species=\"s" + id +
                     "\"/></listOfProducts>\r\n</reaction>\r\n";
      }
      return head + species + "</listOfSpecies>\r\n" + reactions +
             "</listOfReactions>\r\n</model>\r\n</sbml>\r\n";
    }
  }
}

void BM_Convert(benchmark::State &state) {
  const std::string text =
      document(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  ReactionModelText model;
  std::string refusal;
  for (auto _ : state) benchmark::DoNotOptimize(sbml_to_reaction_text(text, model, &refusal));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_GateTags(benchmark::State &state) {
  const std::string text =
      document(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    std::size_t tags = 0;
    benchmark::DoNotOptimize(sbmlTags(text, [&tags](const SbmlTag &) { ++tags; }));
    benchmark::DoNotOptimize(tags);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_FindNetwork(benchmark::State &state) {
  const std::string text =
      document(static_cast<int>(state.range(0)), static_cast<std::size_t>(state.range(1)));
  std::string element;
  int line = 0;
  for (auto _ : state) benchmark::DoNotOptimize(find_network_element(text, element, line));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void sizes(benchmark::internal::Benchmark *b) {
  for (int kind = 0; kind < 4; ++kind)
    for (int bytes : {20 << 10, 80 << 10, 320 << 10, 1280 << 10}) b->Args({kind, bytes});
  b->Unit(benchmark::kMicrosecond);
}

// A network element of that many nodes in a row, each but the first joined to the one before, as the
// writer writes it, in an SBML document's annotation after a comment on its line.
std::string network_sbml(int nodes) {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml xmlns:plexa=\"http://www.viridane.org/plexa\">\n"
      "<model id=\"m\">\n<annotation>\n  <!-- drawn --> <plexa:network nb_nodes=\"" +
      std::to_string(nodes) + "\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">";
  for (int i = 1; i <= nodes; ++i)
    s += "\n    <plexa:node id=\"" + std::to_string(i) + "\" nb_arcs=\"" + (i < nodes ? "1" : "0") +
         "\" x=\"" + std::to_string(40 * (i % 50)) + "\" y=\"" + std::to_string(40 * (i / 50)) +
         "\" color=\"0\" bg_color=\"7\" type=\"9\" label=\"N" + std::to_string(i) +
         "\" user_data=\"1 uM\" />";
  for (int i = 1; i < nodes; ++i)
    s += "\n    <plexa:arc id=\"" + std::to_string(nodes + i) +
         "\" color=\"0\" type=\"272\" thickness=\"2\" src_id=\"" + std::to_string(i) + "\" dst_id=\"" +
         std::to_string(i + 1) + "\" label=\"k" + std::to_string(i) + "\" />";
  return s + "\n  </plexa:network>\n</annotation>\n</model>\n</sbml>\n";
}

void BM_ReadNetworkElement(benchmark::State &state) {
  set_status_sink(quiet);
  const std::string text = network_sbml(static_cast<int>(state.range(0)));
  std::string element;
  int line = 0;
  for (auto _ : state) {
    if (!find_network_element(text, element, line)) {
      state.SkipWithError("no network found");
      break;
    }
    auto net = load_xml(element.c_str());
    benchmark::DoNotOptimize(net.get());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  set_status_sink(nullptr);
}

BENCHMARK(BM_Convert)->Apply(sizes);
BENCHMARK(BM_GateTags)->Apply(sizes);
BENCHMARK(BM_FindNetwork)->Apply(sizes);
BENCHMARK(BM_ReadNetworkElement)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
