// Reading and writing generated networks of 1,000, 4,000 and 16,000 nodes in every format, and the
// native formats up to 64,000 nodes, on networks with one hub species and on networks with a
// compartment for every 500 nodes. Each reader and writer must scale linearly (time per x4 in size at
// most x5; the native formats x4.5, hubs included); the native text reader reports its throughput.
// The SBML converter refuses a document of nothing but "<" in time linear in its size, 16 kB to 1 MB.
// Compare sizes by the "min" of repetitions run with --benchmark_enable_random_interleaving=true: a
// virtual machine can change speed for minutes at a time, so that sizes measured minutes apart, or
// medians over both speeds, compare two machines.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/line.h"
#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "document/sbml_writer.h"
#include "document/ssa_writer.h"
#include "document/status.h"
#include "simulation/sbml_to_reaction.h"

namespace {

void quiet(const char *) {}

CharPtr label_line(const std::string &text, Char *owner, std::uint32_t font, std::uint32_t colour) {
  auto line = std::make_unique<Line>();
  const char *p = text.c_str();
  line->parse(p, font, colour);
  line->parent = owner;
  return CharPtr(line.release());
}

// Chains of reactions with catalysts, side substrates and inhibitions (about two arcs per node),
// kinetic labels, initial concentrations and four compartments (networks have few), or with
// compartments that grow with the network.
std::unique_ptr<Network> generate(int count, int compartments = 4) {
  auto net = std::make_unique<Network>();
  for (int c = 0; c < compartments; ++c) {
    Compart *compartment =
        net->add_compartment(c % 2 ? kCompartEllipse : kCompartRectangle, static_cast<float>(c * 1000), 0,
                             900, static_cast<float>(count * 3));
    compartment->label = label_line("C" + std::to_string(c), compartment, 67, 0);
  }
  std::vector<Node *> nodes;
  for (int i = 0; i < count; ++i) {
    Node *node = new Node(i % 5 == 0 ? kNodeProtein | kNodeBorder : kNodeMolecule | kNodeBorder, 7);
    node->label = label_line("S" + std::to_string(i) + (i % 7 == 0 ? "_{p}" : ""), node, 67, 0);
    node->x = static_cast<float>((i / 10) % compartments * 1000 + (i % 10) * 80 + 40);
    node->y = static_cast<float>((i / 40) * 90 + 40.5);
    if (i % 3 == 0) node->user_data = std::to_string(i % 100) + " uM";
    node->parent = net.get();
    net->add_node(node);
    nodes.push_back(node);
  }
  for (Node *node : nodes) net->assign_compartment(node);
  for (int i = 0; i + 1 < count; i += 2) {
    Arque *reaction =
        nodes[static_cast<std::size_t>(i)]->add_arc(nodes[static_cast<std::size_t>(i + 1)], kArcReaction);
    reaction->label = label_line("K_{m}", reaction, 66, 4);
    reaction->residue = label_line("0.5", reaction, 66, 4);
    if (i + 2 < count)
      nodes[static_cast<std::size_t>(i + 2)]->add_arc(reaction, i % 4 == 0 ? kArcCatalysis : kArcSubstrate);
    if (i >= 3) nodes[static_cast<std::size_t>(i - 3)]->add_arc(reaction, kArcInhibition);
  }
  net->set_layout_dirty();
  net->draw(0, 0, false);
  return net;
}

std::string capture(const std::function<void(std::FILE *)> &writer) {
  char *data = nullptr;
  std::size_t size = 0;
  std::FILE *f = open_memstream(&data, &size);
  writer(f);
  std::fclose(f);
  std::string out(data, size);
  std::free(data);
  return out;
}

// Writers write to /dev/null, as they would to a file; the size of what they write is measured once.
std::size_t to_null(const std::function<void(std::FILE *)> &writer) {
  static std::FILE *null_file = std::fopen("/dev/null", "w");
  writer(null_file);
  std::fflush(null_file);
  return 0;
}

std::string text_of(Network &net) {
  return capture([&net](std::FILE *f) { save_network_text(f, net); });
}

std::string xml_of(Network &net) {
  return capture([&net](std::FILE *f) {
    std::uint32_t font = 67, colour = 0;
    save_xml(net, f, font, colour, -1);
  });
}

// Each iteration starts with cold caches, as one load or save of a file does: otherwise a small
// network stays in the caches between iterations and a large one does not.
std::vector<char> &cache_sweep() {
  static std::vector<char> sweep(256u << 20, 1);
  return sweep;
}

void flush_caches(benchmark::State &state) {
  std::vector<char> &sweep = cache_sweep();
  state.PauseTiming();
  long sum = 0;
  for (std::size_t i = 0; i < sweep.size(); i += 64) sum += ++sweep[i];
  benchmark::DoNotOptimize(sum);
  state.ResumeTiming();
}

// Each benchmark starts from a consolidated heap, as a fresh process would: the small blocks that
// earlier benchmarks freed would otherwise scatter the network it builds over the whole heap, and its
// timings would depend on which benchmarks ran before it. Freed memory then stays with the process:
// on this kind of virtual machine the first touch of a fresh page costs tens of microseconds, as
// much as reading a node, and varies tenfold with the load of the host, so that a network read into
// fresh pages measured the machine rather than the reader. Each reader runs once untimed first, so
// that the heap has the size the timed reads need.
void set_up() {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest it takes
  // Made before any timing: its first touch of 256 MB would count in the first iteration.
  cache_sweep();
  malloc_trim(0);
  set_status_sink(quiet);
  install_network_reader();
}

void time_text_read(benchmark::State &state, Network &net) {
  const std::string text = text_of(net);
  read_network_text(text.c_str()).reset();
  for (auto _ : state) {
    flush_caches(state);
    auto back = read_network_text(text.c_str());
    benchmark::DoNotOptimize(back.get());
    state.PauseTiming();
    back.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void BM_NativeTextRead(benchmark::State &state) {
  set_up();
  time_text_read(state, *generate(static_cast<int>(state.range(0))));
}

// One compartment for every 500 nodes: each node read is placed in the compartments read before it.
int compartments_for(std::int64_t nodes) { return static_cast<int>(nodes / 500 + 1); }

void BM_NativeTextReadCompartments(benchmark::State &state) {
  set_up();
  const int nodes = static_cast<int>(state.range(0));
  time_text_read(state, *generate(nodes, compartments_for(nodes)));
}

// One catalyst acting on every reaction, half of them written before it and half after: its arcs onto
// the later reactions are written after theirs, so the reader must put its arcs back in order.
std::unique_ptr<Network> generate_hub(int reactions) {
  auto net = std::make_unique<Network>();
  std::vector<Node *> nodes;
  auto add = [&](int i) {
    Node *node = new Node(kNodeMolecule | kNodeBorder, 7);
    node->label = label_line("S" + std::to_string(i), node, 67, 0);
    node->x = static_cast<float>((i % 100) * 80);
    node->y = static_cast<float>((i / 100) * 90);
    node->parent = net.get();
    net->add_node(node);
    nodes.push_back(node);
    return node;
  };
  for (int i = 0; i < reactions; ++i) add(i);
  Node *hub = add(reactions);
  for (int i = 0; i < reactions; ++i) add(reactions + 1 + i);
  std::vector<Arque *> made;
  for (int i = 0; i + 1 < reactions; i += 2) {
    const std::size_t before = static_cast<std::size_t>(i),
                      after = static_cast<std::size_t>(reactions + 1 + i);
    made.push_back(nodes[before]->add_arc(nodes[before + 1], kArcReaction));
    made.push_back(nodes[after]->add_arc(nodes[after + 1], kArcReaction));
  }
  for (Arque *reaction : made) hub->add_arc(reaction, kArcCatalysis);
  net->set_layout_dirty();
  net->draw(0, 0, false);
  return net;
}

void BM_NativeTextReadHub(benchmark::State &state) {
  set_up();
  time_text_read(state, *generate_hub(static_cast<int>(state.range(0))));
}

void time_text_write(benchmark::State &state, Network &net) {
  const std::size_t size = text_of(net).size();
  for (auto _ : state) {
    flush_caches(state);
    to_null([&](std::FILE *f) { save_network_text(f, net); });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

void BM_NativeTextWrite(benchmark::State &state) {
  set_up();
  time_text_write(state, *generate(static_cast<int>(state.range(0))));
}

// Freeing a network with a hub, as an undo or a closed tab does: linear like its reading.
void BM_FreeHubNetwork(benchmark::State &state) {
  set_up();
  for (auto _ : state) {
    state.PauseTiming();
    auto net = generate_hub(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    net.reset();
  }
}

void BM_NativeTextWriteHub(benchmark::State &state) {
  set_up();
  time_text_write(state, *generate_hub(static_cast<int>(state.range(0))));
}

void time_xml_write(benchmark::State &state, Network &net) {
  const std::size_t size = xml_of(net).size();
  for (auto _ : state) {
    flush_caches(state);
    to_null([&](std::FILE *f) {
      std::uint32_t font = 67, colour = 0;
      save_xml(net, f, font, colour, -1);
    });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

void time_xml_read(benchmark::State &state, Network &net) {
  const std::string text = xml_of(net);
  load_xml(text.c_str()).reset();
  for (auto _ : state) {
    flush_caches(state);
    auto back = load_xml(text.c_str());
    benchmark::DoNotOptimize(back.get());
    state.PauseTiming();
    back.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

void BM_NativeXmlWriteHub(benchmark::State &state) {
  set_up();
  time_xml_write(state, *generate_hub(static_cast<int>(state.range(0))));
}

void BM_NativeXmlReadHub(benchmark::State &state) {
  set_up();
  time_xml_read(state, *generate_hub(static_cast<int>(state.range(0))));
}

void BM_NativeXmlWrite(benchmark::State &state) {
  set_up();
  time_xml_write(state, *generate(static_cast<int>(state.range(0))));
}

void BM_NativeXmlRead(benchmark::State &state) {
  set_up();
  time_xml_read(state, *generate(static_cast<int>(state.range(0))));
}

void BM_NativeXmlReadCompartments(benchmark::State &state) {
  set_up();
  const int nodes = static_cast<int>(state.range(0));
  time_xml_read(state, *generate(nodes, compartments_for(nodes)));
}

// A document of nothing but "<": every scan of the converter stops at each of them.
void BM_SbmlRunOfOpen(benchmark::State &state) {
  set_up();
  const std::string text(static_cast<std::size_t>(state.range(0)), '<');
  ReactionModelText model;
  std::string refusal;
  for (auto _ : state) {
    benchmark::DoNotOptimize(sbml_to_reaction_text(text.c_str(), model, &refusal));
    if (refusal != "line 1: no <model>") state.SkipWithError(refusal.c_str());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void BM_SbmlWrite(benchmark::State &state) {
  set_up();
  auto net = generate(static_cast<int>(state.range(0)));
  const std::size_t size = capture([&](std::FILE *f) { save_sbml(*net, f, "bench"); }).size();
  for (auto _ : state) {
    flush_caches(state);
    to_null([&](std::FILE *f) { save_sbml(*net, f, "bench"); });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

void BM_SsaWrite(benchmark::State &state) {
  set_up();
  auto net = generate(static_cast<int>(state.range(0)));
  const std::size_t size = capture([&](std::FILE *f) { save_ssa(*net, f, 100, ""); }).size();
  for (auto _ : state) {
    flush_caches(state);
    to_null([&](std::FILE *f) { save_ssa(*net, f, 100, ""); });
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
}

// The fastest repetition: the other statistics mix both speeds of such a machine.
double fastest(const std::vector<double> &values) { return *std::min_element(values.begin(), values.end()); }

}  // namespace

#define FORMAT_BENCHMARK(name) \
  BENCHMARK(name)->ComputeStatistics("min", fastest)->Unit(benchmark::kMillisecond)

FORMAT_BENCHMARK(BM_NativeTextWrite)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000);
FORMAT_BENCHMARK(BM_NativeTextRead)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000);
FORMAT_BENCHMARK(BM_NativeTextReadHub)->Arg(4000)->Arg(16000)->Arg(64000);
FORMAT_BENCHMARK(BM_FreeHubNetwork)->Arg(4000)->Arg(16000)->Arg(64000);
FORMAT_BENCHMARK(BM_NativeTextWriteHub)->Arg(4000)->Arg(16000)->Arg(64000);
FORMAT_BENCHMARK(BM_NativeXmlWrite)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000);
FORMAT_BENCHMARK(BM_NativeXmlRead)->Arg(1000)->Arg(4000)->Arg(16000)->Arg(64000);
FORMAT_BENCHMARK(BM_NativeXmlReadHub)->Arg(4000)->Arg(16000)->Arg(64000);
FORMAT_BENCHMARK(BM_NativeTextReadCompartments)->Arg(4000)->Arg(16000)->Arg(64000);
FORMAT_BENCHMARK(BM_NativeXmlReadCompartments)->Arg(4000)->Arg(16000)->Arg(64000);
FORMAT_BENCHMARK(BM_SbmlRunOfOpen)->Arg(16 << 10)->Arg(64 << 10)->Arg(256 << 10)->Arg(1 << 20);
FORMAT_BENCHMARK(BM_NativeXmlWriteHub)->Arg(4000)->Arg(16000)->Arg(64000);
FORMAT_BENCHMARK(BM_SbmlWrite)->Arg(1000)->Arg(4000)->Arg(16000);
FORMAT_BENCHMARK(BM_SsaWrite)->Arg(1000)->Arg(4000)->Arg(16000);
