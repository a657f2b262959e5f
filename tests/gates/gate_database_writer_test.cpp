/*
 * Tests the gate database writer and the statistics report on runs built by hand. handMadeRun sets
 * up the reactions, element table and circuit search that a run holds after analysis, and addGate
 * puts found gates with their equation rows into the search's groups. Each test then calls
 * writeGatesCsv, printGates, printStatistics or writeStatisticsCsv on a GateExtractor. It compares
 * the written text, the console output and the status line with fixed strings, covering how
 * kinetics rows are matched to reactions and how names the database cannot hold are refused.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "common/message_names.h"
#include "common/status_line.h"
#include "gates/gate_extractor.h"
#include "gates_test_util.h"

namespace {

// A run of these reactions as the driver leaves it after analysis; gates go into its groups by hand.
std::unique_ptr<ExtractorRun> handMadeRun(std::vector<Reaction> reactions,
                                          std::map<std::string, int> elementTable) {
  auto run = std::make_unique<ExtractorRun>(2, 1, "model.xml", "run", "builtin", 3, false, false, true, true);
  run->reactions = std::move(reactions);
  run->elementTable = std::move(elementTable);
  run->search = std::make_unique<CircuitSearch>(3, 2, 1, nullptr);
  // Elements must be inserted before any gate is added, because addGate takes its equations from
  // search.rows() by index and the element codes listed above the first test come from this
  // insertion.
  run->search->insertElements(run->reactions, run->elementTable, nullptr);
  return run;
}

// r1 is reversible, r2 has two enzymes, r3 has none and is coded by its own name, and r4 has D as
// inhibitor; the table numbers the four species, which get codes after the enzyme codes.
std::unique_ptr<ExtractorRun> handMadeRun() {
  return handMadeRun(
      {
          reaction("r1", {"A"}, {"B"}, {"E"}, {}, true),
          reaction("r2", {"B", "C"}, {"D"}, {"F", "G"}, {}, false),
          reaction("r3", {"D"}, {"A"}, {}, {}, false),
          reaction("r4", {"B", "C"}, {"A"}, {"E"}, {"D"}, false),
      },
      {{"A", 0}, {"B", 1}, {"C", 2}, {"D", 3}});
}

void addGate(CircuitSearch &search, std::vector<int> inputs, int output, const char *type,
             std::set<int> necessary, std::set<int> absent, std::vector<int> rows) {
  FoundGate *gate = search.addFoundGate(
      std::make_unique<FoundGate>(inputs, output, type, necessary, absent, std::set<int>{}));
  // Row ids index rows() directly, so each must name a row the search built; the cast only
  // converts the int id to the vector's index type.
  for (int id : rows) gate->equations.insert(search.rows()[static_cast<std::size_t>(id)].get());
  // The gate is grouped under its own key; the first test expects groups written in key order and
  // gates within a group in the order they were added.
  search.gateGroups[gate->key].insert(gate);
}

}  // namespace

// Codes: E 0, E_R 1, F 2, G 3, r3 4, A 5, B 6, C 7, D 8. Rows: 0 r1 by E, 1 r1 backwards by E_R,
// 2 r2 by F, 3 r2 by G, 4 r3 by itself, 5 r4 by E, 6 r4 inhibited by D.
TEST(GateDatabaseWriter, LinesReactionsAndKinetics) {
  ScratchDir dir;
  // Each kinetics row carries substrate, product and enzyme lists with concentrations, and the
  // writer attaches it to the reaction whose lists match, as the comment on each row shows.
  writeFile(dir.file("k.csv"),
            "LEGEND;Reseau Metabolique;model.xml\n"
            "REACBEGIN;1;T1;1;A;1 mM;;;;;;;1;B;10;;;;;;;0;E;\n"
            "REACBEGIN;1;T2;1;A;2 mM;;;;;;;1;B;20;;;;;;;0;E;\n"           // the later row of equal lists wins
            "REACBEGIN;0;T3;2;C;3 mM;B;4 mM;;;;;1;D;30;;;;;;;0;F;\n"      // r2 has two catalysts: no match
            "REACBEGIN;0;T4;2;C;5 mM;B;6 mM;;;;;1;A;40;;;;;;;1;D;E;\n");  // a permutation of r4's lists
  GateExtractor extractor(2, 3, "model.xml", dir.file("db"), "builtin", dir.file("k.csv"), true, true);
  // Both runs hold the same model, so gates found in different runs end up in one database; the
  // NOT gate is put into the second run.
  extractor.runs.push_back(handMadeRun());
  extractor.runs.push_back(handMadeRun());
  CircuitSearch &first = *extractor.runs[0]->search;
  addGate(first, {6}, 5, "YES", {}, {8}, {1});        // only the backward row of r1
  addGate(first, {6, 7}, 5, "AND", {8}, {}, {2, 4});  // a two-catalyst reaction and one without catalyst
  addGate(first, {6, 7}, 5, "OR", {}, {6}, {5});
  addGate(*extractor.runs[1]->search, {8}, 5, "NOT", {6, 7}, {}, {6});

  testing::internal::CaptureStdout();
  EXPECT_TRUE(extractor.writeGatesCsv(dir.file("k.csv")));
  // A successful write with every kinetics row read prints nothing.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // r1 takes T2 with 2 mM and 20 because the later of its two matching rows wins; r4 lists B then
  // C with their own concentrations although the file gave C first.
  const std::string r1 = "REACBEGIN;r1;1;T2;SUBS;1;A;2 mM;PROD;1;B;20;ENZY;1;E;INHI;0;REACEND;";
  const std::string r2 = "REACBEGIN;r2;0;;SUBS;2;B;;C;;PROD;1;D;;ENZY;2;F;G;INHI;0;REACEND;";
  const std::string r3 = "REACBEGIN;r3;0;;SUBS;1;D;;PROD;1;A;;ENZY;1;r3;INHI;0;REACEND;";
  const std::string r4 = "REACBEGIN;r4;0;T4;SUBS;2;B;6 mM;C;5 mM;PROD;1;A;40;ENZY;1;E;INHI;1;D;REACEND;";
  EXPECT_EQ(readFile(dir.file("db_gates.csv")),
            "metabolism;model.xml\n"
            // Group 6+7=5 sorts before 6=5 (byte order of the keys); within it, creation order.
            "E/S;2;B;C;1;A;AND;ENZ;2;F;r3;ELNEC;1;D;ELABS;0;REACTIONS;2;" +
                r2 + r3 + "\n" + "E/S;2;B;C;1;A;OR;ENZ;1;E;ELNEC;0;ELABS;1;B;REACTIONS;2;" + r1 + r4 + "\n" +
                // The backward enzyme stands for E, which brings r1 and also r4.
                "E/S;1;B;1;A;YES;ENZ;1;E;ELNEC;0;ELABS;1;D;REACTIONS;2;" + r1 + r4 + "\n" +
                "E/S;1;D;1;A;NOT;ENZ;1;E;ELNEC;2;B;C;ELABS;0;REACTIONS;2;" + r1 + r4 + "\n");
}

TEST(GateDatabaseWriter, WithoutKineticsOrGates) {
  ScratchDir dir;
  // An empty kinetics path makes the reader print its open failure, yet the write still succeeds
  // and leaves a header-only database.
  GateExtractor extractor(1, 3, "m.xml", dir.file("db"), "builtin", "", true, true);
  extractor.runs.push_back(handMadeRun());
  testing::internal::CaptureStdout();
  EXPECT_TRUE(extractor.writeGatesCsv(""));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "CSVCineticReader: Impossible d'ouvrir le fichier en lecture.\n");
  EXPECT_EQ(readFile(dir.file("db_gates.csv")), "metabolism;m.xml\n");

  // Row 0 is r1 catalysed by E, so both reactions that E catalyses are written, with empty
  // kinetics fields.
  addGate(*extractor.runs[0]->search, {6}, 5, "YES", {}, {}, {0});
  testing::internal::CaptureStdout();
  EXPECT_TRUE(extractor.writeGatesCsv(""));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(readFile(dir.file("db_gates.csv")),
            "metabolism;m.xml\nE/S;1;B;1;A;YES;ENZ;1;E;ELNEC;0;ELABS;0;REACTIONS;2;"
            "REACBEGIN;r1;1;;SUBS;1;A;;PROD;1;B;;ENZY;1;E;INHI;0;REACEND;"
            "REACBEGIN;r4;0;;SUBS;2;B;;C;;PROD;1;A;;ENZY;1;E;INHI;1;D;REACEND;\n");

  // The output folder does not exist, so opening the database fails and writeGatesCsv returns
  // false.
  GateExtractor nowhere(1, 3, "m.xml", dir.file("missing/db"), "builtin", "", true, true);
  nowhere.runs.push_back(handMadeRun());
  testing::internal::CaptureStdout();
  EXPECT_FALSE(nowhere.writeGatesCsv(""));
  testing::internal::GetCapturedStdout();
}

// A name that a field or a record of the database cannot hold is never written, whatever gave it to
// the run: the writer says why on the status line and leaves no file.
TEST(GateDatabaseWriter, NameTheDatabaseCannotHoldIsRefused) {
  ScratchDir dir;
  GateExtractor extractor(1, 3, "m.xml", dir.file("db"), "builtin", "", true, true);
  // The species name holds a line end, which one record line cannot carry.
  extractor.runs.push_back(
      handMadeRun({reaction("r1", {"A\nB"}, {"P"}, {"E"}, {}, false)}, {{"A\nB", 0}, {"P", 1}}));
  CircuitSearch &search = *extractor.runs[0]->search;
  addGate(search, {search.elementCodes.at("A\nB")}, search.elementCodes.at("P"), "YES", {}, {}, {0});
  // A do-nothing sink keeps the message off the console while status_text still returns it for the
  // check below; the sink is reset to nullptr before the assertions.
  set_status_sink([](const char *) {});
  testing::internal::CaptureStdout();
  EXPECT_FALSE(extractor.writeGatesCsv(""));
  testing::internal::GetCapturedStdout();
  const std::string shown = status_text();
  set_status_sink(nullptr);
  EXPECT_FALSE(fileExists(dir.file("db_gates.csv")));
  // The quoted name shows the line end as a space.
  EXPECT_EQ(plain_message(shown),
            "Cannot write the gate database " + dir.file("db_gates.csv") + ": 'A B': line end in name");
}

TEST(StatisticsReport, FittedColumns) {
  struct Case {
    std::string text, ten, twenty;
  };
  // Each expected string keeps at most width-1 characters, right-aligns them in width characters
  // and adds one trailing space: "Nb Enzymes" at width 10 becomes a space, "Nb Enzyme" and a
  // space, 11 characters in all.
  const Case cases[] = {
      {"Nb Enzymes", " Nb Enzyme ", "          Nb Enzymes "},
      {"12", "        12 ", "                  12 "},
      {"NAND Total", " NAND Tota ", "          NAND Total "},
      {"OR Total", "  OR Total ", "            OR Total "},
      {"OR Entree", " OR Entree ", "           OR Entree "},
      {"", "           ", "                     "},
      {"A component name longer", " A compone ", " A component name lo "},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(fitColumn10(c.text), c.ten);
    EXPECT_EQ(fitColumn20(c.text), c.twenty);
    EXPECT_EQ(fitColumn(c.text, 10), c.ten);
    EXPECT_EQ(fitColumn(c.text, 20), c.twenty);
  }
  // A width of 100 pads as a width of 47 would, giving 46 spaces, the character and a space; a
  // width of 0 drops the text and leaves two spaces.
  EXPECT_EQ(fitColumn("x", 100), std::string(46, ' ') + "x ");
  EXPECT_EQ(fitColumn("abc", 0), "  ");
}

TEST(StatisticsReport, NoGateFound) {
  ScratchDir dir;
  GateExtractor extractor(1, 3, "m.xml", dir.file("st"), "builtin", "", true, true);
  extractor.runs.push_back(handMadeRun());
  std::ostringstream list;
  // With no gate, printGates still writes its line of 46 dashes and the list heading.
  extractor.printGates(list);
  EXPECT_EQ(list.str(), "\n\n\n" + std::string(46, '-') + "\n\n\n\nListe portes : ");
  EXPECT_EQ(extractor.totalGates, 0);
  std::ostringstream tables;
  extractor.printStatistics(tables);
  const std::string text = tables.str();
  EXPECT_NE(text.find("Nombre d'enzymes par type de portes \n Nb Enzyme \n\n\n\nNombre de portes"),
            std::string::npos)
      << "without gates K is 0 and the table has its heading row only (no library share was loaded)";
  EXPECT_NE(text.find("                E_R \n"), std::string::npos);
  EXPECT_TRUE(extractor.writeStatisticsCsv());
  const std::string csv = readFile(dir.file("st.csv"));
  // Enzyme names, including the backward E_R and the self-coded r3, and component names are listed
  // one per line in name order.
  EXPECT_NE(csv.find("Nom Enzyme;\nE;\nE_R;\nF;\nG;\nr3;\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("Nom Composant;\nA;\nB;\nC;\nD;\n"), std::string::npos) << csv;
  // The statistics CSV names the text report as the base path plus .txt.
  EXPECT_NE(csv.find("Fichier de sortie;" + dir.file("st") + ".txt\n"), std::string::npos);
}
