// The editor's reaction-model writer and the simulator's reader must agree: a concentration list the
// writer turns into a range gives the simulator the same initial values, in the same order, as the
// list itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

#include "document/line.h"
#include "document/network.h"
#include "document/ssa_writer.h"
#include "round_trip_support.h"
#include "simulation/read_test_support.h"
#include "simulation/sim_model.h"
#include "simulation/sim_test_util.h"

using namespace round_trip_test;

namespace {

std::string written_statement(const char *values) {
  return written([values](std::FILE *file) { save_initial_concentration(file, "A", values); });
}

const char *kReaction = "\"E\" : \"A\" -> \"P\" | 1 mM - 1 ;\n";

const SimSpecies &species_a(const SimModel &model) {
  for (const SimSpecies &species : model.species)
    if (species.name == "A") return species;
  ADD_FAILURE() << "no species A";
  return model.species.front();
}

}  // namespace

TEST(WriterToSimulator, DisplayedSpeciesAreTheReactingOnes) {
  Network net;
  Node *enzyme = species(net, "E");
  Node *accented = species(net, "\xc3\xa9 x");
  Node *scripted = species(net, "B^{2}_{n}");
  Arque *reaction = accented->add_arc(scripted, kArcReaction);
  enzyme->add_arc(reaction, kArcCatalysis);
  reaction->label = label_line("0.1 mM", reaction);
  reaction->residue = label_line("100", reaction);
  accented->display = scripted->display = 1;
  accented->user_data = "2 uM";
  const std::string text = written([&net](std::FILE *file) { save_ssa(net, file, 10, ""); });

  SimModel model;
  StatusCapture status;
  ASSERT_TRUE(sim_parse_text(text, model)) << text << status.message();
  // The display list names the species of the reaction, and none of its own.
  std::string displayed;
  for (const SimSpecies &s : model.species)
    if (s.display) displayed += "[" + s.name + "]";
  EXPECT_EQ(displayed, "[\xe9\\ x][B_{n}^{2}]") << text;
}

// The model that Start simulation and Save as write keeps a Greek letter (the Symbol face's "a") and
// the Latin letter it is stored as two species for the simulator itself.
TEST(WriterToSimulator, GreekAndLatinLettersAreTwoSpeciesForTheSimulator) {
  Network net;
  Node *enzyme = species(net, "E", "1 uM");
  Node *alpha = species(net, "\xce\xb1", "1 mM");
  Node *latin = species(net, "a", "0.5 mM");
  Node *product = species(net, "P");
  Arque *reaction = alpha->add_arc(product, kArcReaction);
  enzyme->add_arc(reaction, kArcCatalysis);
  reaction->label = label_line("0.1 mM", reaction);
  reaction->residue = label_line("100", reaction);
  alpha->display = latin->display = product->display = 1;

  ScratchFolder folder;
  write_file(folder.path() + "/m.ssa",
             written([&net](std::FILE *file) { save_ssa(net, file, 3, "", true); }));
  const std::string command =
      "cd '" + folder.path() + "' && '" + VIRIDANE_BINARY + "' -a m.ssa -d -o out.gz 2>&1";
  FILE *run = popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string said;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, run)) > 0;) said.append(buffer, n);
  const int status = pclose(run);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;

  const ResultsData r = parse_results(read_gz(folder.path() + "/out.gz"));
  ASSERT_TRUE(r.ok);
  ASSERT_EQ(r.names, (std::vector<std::string>{"\xce\xb1", "a", "P"}));
  ASSERT_EQ(r.points, 3u);
  // The enzyme takes alpha to P and leaves a alone.
  EXPECT_EQ(r.at(0, 0, 0), 602252u);
  EXPECT_LT(r.at(0, 0, 2), 602252u);
  EXPECT_GT(r.at(0, 2, 2), 0u);
  for (unsigned t = 0; t < r.points; ++t) EXPECT_EQ(r.at(0, 1, t), 301126u) << t;
}

TEST(WriterToSimulator, ConcentrationSeriesReadAsTheirList) {
  const char *lists[] = {
      "1 uM, 2 uM, 3 uM",
      "0.5 mM, 1 mM, 1.5 mM",
      "100 uM, 0.4 mM, 0.7 mM",
      "100 uM, 0.2 mM, 0.3 mM",
      "1 uM, 5 uM, 9 uM",
      "1 uM, 65 uM, 129 uM",
      "0.1 uM, 0.2 uM, 0.3 uM",
      "10 uM, 20 uM, 30 uM, 40 uM, 50 uM, 60 uM, 70 uM",
      "500 uM, 501 uM, 502 uM",
      "499 uM, 500 uM, 501 uM",
      "500 uM, 400 uM, 300 uM",
      "3 mM, 2 mM, 1 mM",
      "2 uM, 2 uM, 2 uM",
      "1 uM, 2 uM, 4 uM",
      "1 uM,2 uM,3 uM,4 uM,5 uM,6 uM,7 uM,8 uM,9 uM,10 uM,11 uM,12 uM,13 uM,14 uM,15 uM,16 uM",
  };
  for (const char *list : lists) {
    const std::string statement = written_statement(list);
    SimModel from_writer, from_list;
    {
      StatusCapture status;
      ASSERT_TRUE(sim_parse_text(std::string(kReaction) + statement, from_writer))
          << statement << status.message();
    }
    ASSERT_TRUE(sim_parse_text(std::string(kReaction) + "[\"A\"] = " + list + ";\n", from_list)) << list;
    const SimSpecies &a = species_a(from_writer), &expected = species_a(from_list);
    ASSERT_EQ(a.count, expected.count) << statement;
    for (std::uint32_t i = 0; i < a.count; ++i) {
      // A range adds its step in floating point: a molecule either way is the same concentration.
      EXPECT_NEAR(static_cast<double>(a.copies[i]), static_cast<double>(expected.copies[i]), 1.0)
          << statement << " value " << i;
    }
  }
}
