/*
 * Tests buildGateDatabase and GateExtractor end to end on SBML models. The extract helper runs a
 * whole extraction with stdout captured, and small helpers normalise results so they can be
 * compared with golden files or between runs. Generated models probe the limit of 240 enzyme codes
 * and circuits too large to search. Other cases check which messages reach the console or the
 * status line on stderr, that a failed extraction leaves an earlier database untouched, and what
 * the per-run logs and the reaction matrix look like.
 */
#include "gates/gate_extractor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "gates/gate_evaluator.h"
#include "gates_test_util.h"

namespace {

// Every extraction here that takes kinetics reads this one file from the test data.
const std::string kKinetics = dataFile("hand_models_kinetics.csv");

struct Extraction {
  bool ok = false;
  std::string printed;
};

// Runs one full extraction with stdout captured, so a test can check both the result and the
// console text; a null gateFile gives the same database as "builtin", as a later test checks.
Extraction extract(const std::string &model, const std::string &base, unsigned runs, unsigned perGate,
                   const char *kinetics, bool verbose, const char *gateFile = nullptr) {
  Extraction e;
  testing::internal::CaptureStdout();
  e.ok =
      buildGateDatabase(model.c_str(), base.c_str(), runs, perGate, kinetics, verbose, gateFile, true, true);
  e.printed = testing::internal::GetCapturedStdout();
  return e;
}

std::string replaceAll(std::string text, const std::string &from, const std::string &to) {
  // The next search starts after the inserted text, so a replacement that itself contains from is
  // not replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Times differ from one run to the next: keep their labels only.
std::string maskTimes(const std::string &text) {
  static const char *const labels[] = {"Temps total(s)  ",  "Temps portes(s) ", "Temps fraction   ",
                                       "Temps model(s)  ",  "Temps model(s) ",  "Temps tri(s)   ",
                                       "Temps reel (s)   ", "Temps reel (h)   "};
  std::istringstream in(text);
  std::string out, line;
  while (std::getline(in, line)) {
    for (const char *label : labels) {
      const std::string l = label;
      // Each label is tried first followed by ';', as in the CSV, then bare, as in the text
      // report; only a line longer than the prefix is masked, so a line holding just the label is
      // kept.
      for (const std::string &prefix : {l + ";", l}) {
        if (line.size() > prefix.size() && line.compare(0, prefix.size(), prefix) == 0) {
          line = prefix + "<t>";
          break;
        }
      }
      // Once a line has been masked it ends in <t>, and no further label is tried on it.
      if (line.size() >= 3 && line.compare(line.size() - 3, 3, "<t>") == 0) break;
    }
    out += line + "\n";
  }
  // getline drops line ends, and every line gets one back, so the last one is removed when the
  // input had none; empty input stays empty.
  if (!text.empty() && text.back() != '\n') out.pop_back();
  return out;
}

std::vector<std::string> gateLines(const std::string &database) {
  std::vector<std::string> lines;
  std::istringstream in(database);
  std::string line;
  // The first line is the header, not a gate; sorting the rest makes the comparison independent of
  // the order in which gates were written.
  std::getline(in, line);
  while (std::getline(in, line)) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

}  // namespace

TEST(GateDatabase, HandMadeModelsGiveTheGoldenDatabases) {
  for (const char *name : {"and", "andnot"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    const std::string model = dataFile(std::string(name) + "_model.xml");
    Extraction e = extract(model, dir.file(name), 8, 3, kKinetics.c_str(), false);
    EXPECT_TRUE(e.ok);
    EXPECT_EQ(e.printed, "") << "verbose off prints nothing";
    const std::string golden = readFile(dataFile(std::string(name) + "_gates.golden.csv"));
    // The golden files hold @MODEL@ where the database names the model path, which depends on
    // where the test data lives.
    EXPECT_EQ(readFile(dir.file(std::string(name) + "_gates.csv")), replaceAll(golden, "@MODEL@", model));
    EXPECT_EQ(platform::list_folder(dir.path(), "*"),
              std::vector<std::string>{std::string(name) + "_gates.csv"})
        << "verbose off writes the database only";
  }
}

TEST(GateDatabase, OneRunAndEightRunsFindTheSameGates) {
  ScratchDir dir;
  const std::string model = dataFile("mixed_model.xml");
  ASSERT_TRUE(extract(model, dir.file("one"), 1, 3, kKinetics.c_str(), false).ok);
  ASSERT_TRUE(extract(model, dir.file("eight"), 8, 3, kKinetics.c_str(), false).ok);
  std::vector<std::string> one = gateLines(readFile(dir.file("one_gates.csv")));
  // More than 20 lines makes sure the two databases are not equal merely by being nearly empty;
  // splitting the library over eight runs must find the same gates as one run.
  EXPECT_GT(one.size(), 20u);
  EXPECT_EQ(one, gateLines(readFile(dir.file("eight_gates.csv"))));
}

TEST(GateDatabase, VerboseReportsMatchTheGoldenFiles) {
  ScratchDir dir;
  const std::string model = dataFile("mixed_model.xml");
  Extraction e = extract(model, dir.file("mixed"), 8, 3, nullptr, true);
  EXPECT_TRUE(e.ok);
  // With no kinetics file, the reader's open failure is the only console text even in verbose
  // mode.
  EXPECT_EQ(e.printed, "CSVCineticReader: Impossible d'ouvrir le fichier en lecture.\n");
  auto normalise = [&](const std::string &text) {
    // The output and data folders become placeholders and timing values are masked, so the reports
    // match the golden text on any machine.
    return maskTimes(replaceAll(replaceAll(text, dir.path(), "@OUT@"), TEST_DATA_DIR, "@DATA@"));
  };
  EXPECT_EQ(normalise(readFile(dir.file("mixed.txt"))), readFile(dataFile("mixed_report.golden.txt")));
  EXPECT_EQ(normalise(readFile(dir.file("mixed.csv"))), readFile(dataFile("mixed_statistics.golden.csv")));
  // Verbose mode adds the text report and the statistics CSV next to the database.
  EXPECT_EQ(platform::list_folder(dir.path(), "*"),
            (std::vector<std::string>{"mixed.csv", "mixed.txt", "mixed_gates.csv"}));
}

namespace {

// A model of independent reactions S_k -> P_k, each catalysed by its own enzyme.
std::string independentReactions(int count, bool reversible) {
  // Species names are empty and each reaction has one enzyme modifier; a reversible reaction also
  // gets a backward enzyme code, so it counts twice against the limit.
  std::string text = "<sbml>\n<model id=\"m\">\n<listOfSpecies>\n";
  for (int k = 0; k < count; ++k)
    for (const char *kind : {"S", "P", "E"})
      text += "<species id=\"" + std::string(kind) + std::to_string(k) + "\" name=\"\">\n</species>\n";
  text += "</listOfSpecies>\n<listOfReactions>\n";
  for (int k = 0; k < count; ++k) {
    const std::string n = std::to_string(k);
    text += "<reaction id=\"r" + n + "\" reversible=\"" + (reversible ? "true" : "false") + "\">\n" +
            "<listOfReactants>\n<speciesReference species=\"S" + n + "\"/>\n</listOfReactants>\n" +
            "<listOfProducts>\n<speciesReference species=\"P" + n + "\"/>\n</listOfProducts>\n" +
            "<listOfModifiers>\n<modifierSpeciesReference species=\"E" + n +
            "\" sboTerm=\"SBO:0000460\"/>\n</listOfModifiers>\n</reaction>\n";
  }
  return text + "</listOfReactions>\n</model>\n</sbml>\n";
}

}  // namespace

TEST(GateDatabase, EnzymeCodeLimitIs240) {
  struct Case {
    int reactions;
    bool reversible;
    bool ok;
  };
  // 240 irreversible reactions give 240 codes, and so do 120 reversible ones with their forward
  // and backward codes; one more reaction of either kind exceeds the limit.
  const Case cases[] = {{240, false, true}, {241, false, false}, {120, true, true}, {121, true, false}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.reactions << (c.reversible ? " reversible" : ""));
    ScratchDir dir;
    writeFile(dir.file("m.xml"), independentReactions(c.reactions, c.reversible));
    Extraction e = extract(dir.file("m.xml"), dir.file("m"), 2, 1, nullptr, false);
    EXPECT_EQ(e.ok, c.ok);
    EXPECT_EQ(fileExists(dir.file("m_gates.csv")), c.ok) << "a failed extraction leaves no database";
    if (c.ok) {
      const std::vector<std::string> lines = gateLines(readFile(dir.file("m_gates.csv")));
      // Each enzyme code yields exactly one YES gate line, so in the reversible case the backward
      // codes give gates too.
      EXPECT_EQ(lines.size(), 240u) << "one YES gate per enzyme code";
    }
  }
}

namespace {

// One reaction per entry, with that many substrates, one product and an enzyme of its own.
std::string reactionsWithSubstrates(const std::vector<int> &substrates) {
  std::string species, reactions;
  for (std::size_t k = 0; k < substrates.size(); ++k) {
    const std::string n = std::to_string(k);
    std::string reactants;
    for (int i = 0; i < substrates[k]; ++i) {
      const std::string id = "S" + n + "_" + std::to_string(i);
      species += "<species id=\"" + id + "\" name=\"\">\n</species>\n";
      reactants += "<speciesReference species=\"" + id + "\"/>\n";
    }
    species += "<species id=\"P" + n + "\" name=\"\">\n</species>\n<species id=\"E" + n +
               "\" name=\"\">\n</species>\n";
    reactions += "<reaction id=\"r" + n + "\" reversible=\"false\">\n<listOfReactants>\n" + reactants +
                 "</listOfReactants>\n<listOfProducts>\n<speciesReference species=\"P" + n +
                 "\"/>\n</listOfProducts>\n<listOfModifiers>\n<modifierSpeciesReference species=\"E" + n +
                 "\" sboTerm=\"SBO:0000460\"/>\n</listOfModifiers>\n</reaction>\n";
  }
  return "<sbml>\n<model id=\"m\">\n<listOfSpecies>\n" + species + "</listOfSpecies>\n<listOfReactions>\n" +
         reactions + "</listOfReactions>\n</model>\n</sbml>\n";
}

}  // namespace

// What the status line says after an extraction that searched nothing or skipped circuits. A circuit
// of 22 substrates needs far more than 2^20 present/absent assignments; every run skips it, and it is
// counted once.
TEST(GateDatabase, EnzymeLimitAndSkippedCircuitsReachTheStatusLine) {
  struct Case {
    const char *what;
    std::string model;
    bool ok;
    std::string status;
  };
  // 121 reversible reactions count 242 codes. The 22-substrate reaction is skipped while the
  // 2-substrate one is searched; in the last case all three circuits are skipped, and each is
  // counted once although eight runs skip it.
  const Case cases[] = {
      {"241 enzyme codes", independentReactions(241, false), false,
       "too many enzyme codes: 241 (max = 240)\n"},
      {"121 reversible reactions", independentReactions(121, true), false,
       "too many enzyme codes: 242 (max = 240)\n"},
      {"240 enzyme codes", independentReactions(240, false), true, ""},
      {"one circuit skipped", reactionsWithSubstrates({22, 2}), true,
       "1 circuit skipped: more than 1048576 present/absent assignments\n"},
      {"every circuit skipped", reactionsWithSubstrates({22, 23, 30}), true,
       "3 circuits skipped: more than 1048576 present/absent assignments\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    writeFile(dir.file("m.xml"), c.model);
    testing::internal::CaptureStderr();
    Extraction e = extract(dir.file("m.xml"), dir.file("m"), 8, 1, kKinetics.c_str(), false);
    // Status text goes to stderr, separate from the readers' stdout messages.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.status);
    EXPECT_EQ(e.ok, c.ok);
    EXPECT_EQ(e.printed, "") << "the console messages are the readers' alone";
  }

  // Skipped circuits give no gate, but the extraction stands: what it could test, it tested.
  ScratchDir dir;
  writeFile(dir.file("m.xml"), reactionsWithSubstrates({22, 2}));
  // verboseReports is cleared so that this direct run writes only the database.
  verboseReports = false;
  GateExtractor extractor(8, 1, dir.file("m.xml"), dir.file("m"), "builtin", kKinetics, true, true);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(extractor.run(false, false));
  testing::internal::GetCapturedStderr();
  // The extractor counts the skipped circuit once, while each run's evaluator keeps its own count,
  // so eight runs give 1 here and 8 summed below.
  EXPECT_EQ(extractor.skippedCircuits, 1);
  std::int64_t skippedByRuns = 0;
  for (const auto &run : extractor.runs) skippedByRuns += run->search->evaluator->skippedCircuits;
  EXPECT_EQ(skippedByRuns, 8) << "each run skips the same circuit";
  const std::vector<std::string> lines = gateLines(readFile(dir.file("m_gates.csv")));
  EXPECT_FALSE(lines.empty()) << "the small reaction's gates are kept";
  // No gate line names a species of the 22-substrate reaction, whose ids start with S0_.
  for (const std::string &line : lines) EXPECT_EQ(line.find("S0_"), std::string::npos) << line;

  const std::string unwritable = dir.file("no/such/folder/m");
  testing::internal::CaptureStderr();
  // An output folder that does not exist makes the extraction fail, with the database name on the
  // status line.
  EXPECT_FALSE(extract(dataFile("and_model.xml"), unwritable, 2, 3, kKinetics.c_str(), false).ok);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cannot write the gate database " + unwritable + "_gates.csv\n");
}

TEST(GateDatabase, FailedExtractionsAreReportedAndLeaveTheOldDatabase) {
  ScratchDir dir;
  const std::string model = dataFile("and_model.xml");
  // An old database is written first so each failing case can show it is left as it was.
  writeFile(dir.file("x_gates.csv"), "old\n");
  struct Case {
    const char *what;
    std::string model, base;
    const char *gateFile;
    std::string message;
  };
  const std::string noModel = "sbmlReader: Impossible d'ouvrir le fichier en lecture.\n";
  // With two runs each reader message appears twice: a missing model file and a folder given as
  // the model both fail to open, and so does a missing gate library; the unwritable database
  // prints nothing on stdout.
  const Case cases[] = {
      {"unreadable model", dir.file("missing.xml"), dir.file("x"), nullptr, noModel + noModel},
      {"model is a folder", dir.path(), dir.file("x"), nullptr, noModel + noModel},
      {"unwritable database", model, dir.file("no/such/folder/x"), nullptr, ""},
      {"unreadable library", model, dir.file("x"), "/nonexistent/lib.txt",
       "gateNoticeReader: Impossible d'ouvrir le fichier en lecture.\n"
       "gateNoticeReader: Impossible d'ouvrir le fichier en lecture.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Extraction e = extract(c.model, c.base, 2, 3, kKinetics.c_str(), false, c.gateFile);
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.printed, c.message);
    EXPECT_EQ(readFile(dir.file("x_gates.csv")), "old\n");
  }
  // The folder listing shows nothing beyond the old database after all the failures.
  EXPECT_EQ(platform::list_folder(dir.path(), "*"), std::vector<std::string>{"x_gates.csv"})
      << "no temporary file is left behind";
  testing::internal::CaptureStdout();
  // A null model path, a null base path or zero runs is refused before anything is printed.
  EXPECT_FALSE(buildGateDatabase(nullptr, dir.file("x").c_str(), 8, 3, nullptr, false, nullptr, true, true));
  EXPECT_FALSE(buildGateDatabase(model.c_str(), nullptr, 8, 3, nullptr, false, nullptr, true, true));
  EXPECT_FALSE(
      buildGateDatabase(model.c_str(), dir.file("x").c_str(), 0, 3, nullptr, false, nullptr, true, true));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(GateDatabase, ModelWithoutReactionsGivesAnEmptyDatabase) {
  ScratchDir dir;
  // The model element has no reaction list at all; the database is still written, holding its
  // header line only.
  writeFile(dir.file("empty.xml"), "<sbml>\n<model id=\"m\">\n</model>\n</sbml>\n");
  Extraction e = extract(dir.file("empty.xml"), dir.file("empty"), 8, 3, kKinetics.c_str(), false);
  EXPECT_TRUE(e.ok) << "a model read without reactions has no gate, which is a result";
  EXPECT_EQ(readFile(dir.file("empty_gates.csv")), "metabolism;" + dir.file("empty.xml") + "\n");
}

TEST(GateDatabase, BuiltinByNameAndLibraryFile) {
  ScratchDir dir;
  const std::string model = dataFile("and_model.xml");
  ASSERT_TRUE(extract(model, dir.file("a"), 8, 3, kKinetics.c_str(), false, "builtin").ok);
  ASSERT_TRUE(extract(model, dir.file("b"), 8, 3, kKinetics.c_str(), false, nullptr).ok);
  EXPECT_EQ(readFile(dir.file("a_gates.csv")), readFile(dir.file("b_gates.csv")));
  // A library of one gate, AND2, with two inputs and one output, whose truth table gives 1 only
  // when both inputs are 1.
  writeFile(dir.file("lib.txt"), "GATE;AND2;2;1;\n#;0;0;0\n#;0;1;0\n#;1;0;0\n#;1;1;1\n");
  ASSERT_TRUE(extract(model, dir.file("c"), 1, 3, kKinetics.c_str(), false, dir.file("lib.txt").c_str()).ok);
  std::vector<std::string> lines = gateLines(readFile(dir.file("c_gates.csv")));
  // The and model then yields exactly one line: the AND2 gate from A and B to P, catalysed by E.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("E/S;2;A;B;1;P;AND2;ENZ;1;E;", 0), 0u);
}

TEST(ExtractionRun, LogsNamesAndConsoleSummary) {
  ScratchDir dir;
  verboseReports = false;
  GateExtractor extractor(2, 3, dataFile("and_model.xml"), dir.file("and"), "builtin", kKinetics, true, true);
  testing::internal::CaptureStdout();
  // With both flags on, the run also writes one log per run, named from the base as the folder
  // listing shows, and prints each run's summary.
  EXPECT_TRUE(extractor.run(true, true));
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(platform::list_folder(dir.path(), "*"),
            (std::vector<std::string>{"and_N2_N1.txt", "and_N2_N2.txt", "and_gates.csv"}));
  // Run 1 of 2 holds the even ordinals of the library, run 2 the odd ones; with the run logs on, each
  // found gate's key is also printed.
  const std::size_t first =
      printed.find("Portes : [OR , NAND , NOTAND , NOTOR][AND][NOT]\nNb Circuits\t\t: 1\n");
  const std::size_t second = printed.find("Portes : [AND , XOR , NOR , ANDNOT , ORNOT][OR][YES]\n");
  EXPECT_NE(first, std::string::npos) << printed;
  EXPECT_NE(second, std::string::npos) << printed;
  EXPECT_LT(first, second);
  // One run finds no gate and the other finds three; each prints its count followed by its real
  // time.
  EXPECT_NE(printed.find("Nb Portes\t\t: 0\nTemps reel (s)\t\t: "), std::string::npos) << printed;
  EXPECT_NE(printed.find("Nb Portes\t\t: 3\nTemps reel (s)\t\t: "), std::string::npos) << printed;
  // The console output ends with Fin after both runs.
  EXPECT_EQ(printed.substr(printed.size() - 4), "Fin\n");

  const std::string log = readFile(dir.file("and_N2_N1.txt"));
  const std::string sep50 = "\n\n" + std::string(46, '-') + "\n\n";
  // The log opens with its separator, the input, library and output names, then the parsing step;
  // the literal is split after \xe9 because a hex escape would otherwise take the following e as
  // one more digit.
  EXPECT_EQ(log.rfind(sep50 +
                          "Fichier d'entr\xe9"
                          "e  : " +
                          dataFile("and_model.xml") + "\nFichier de Porte  : builtin\nFichier de sortie : " +
                          dir.file("and_N2_N1.txt") + "\n" + sep50 + sep50 + "\nParsage fichier : ",
                      0),
            0u);
  // The matrix row shows -1 for substrates A and B and 1 for product P, then the enzyme E and the
  // reversible flag 0.
  EXPECT_NE(log.find("\n\nMatrice des r\xe9"
                     "actions : \n           A     B     P\n     1    -1    -1     1   E   0\n\n"),
            std::string::npos);
  EXPECT_NE(log.find("Nb Equations Ini \t: 1\nNb Elements \t\t: 4\n"), std::string::npos);
  EXPECT_NE(log.find("\nDont Nb Portes fourche\t: 0\n" + sep50), std::string::npos);
}

TEST(ExtractionRun, ReactionMatrixText) {
  std::vector<Reaction> reactions(2);
  reactions[0].substrates = {"Glucose", "X"};
  reactions[0].products = {"X"};
  reactions[0].enzymes = {"Hexo", "Other"};
  reactions[1].substrates = {"ab"};
  reactions[1].reversible = true;
  const std::map<std::string, int> table = {{"Glucose", 0}, {"X", 1}, {"ab", 2}};
  const auto matrix = ExtractorRun::buildReactionMatrix(reactions, table);
  // X is both substrate and product of the first reaction and ends as 1, so the product entry is
  // the one kept; ab, consumed by the second reaction, is -1.
  EXPECT_EQ(matrix, (std::vector<std::vector<int>>{{-1, 1, 0}, {0, 0, -1}}))
      << "a species both consumed and produced shows +1";
  std::ostringstream out;
  ExtractorRun::printReactionMatrix(matrix, reactions, table, out);
  // Column headings keep five characters, so Glucose shows as Gluco. Each row gives its number
  // from 1, then only the first enzyme, or Pas d'enzyme precise when there is none, then the
  // reversible flag.
  EXPECT_EQ(out.str(),
            "\n       Gluco     X    ab\n"
            "     1    -1     1     0   Hexo   0\n"
            "     2     0     0    -1   Pas d'enzyme precise    1\n\n");
  // Both reactions have an empty id; only the first is removed, leaving the reaction on ab.
  ExtractorRun::removeReaction(reactions, "");
  EXPECT_EQ(reactions.size(), 1u);
  EXPECT_EQ(reactions[0].substrates, std::vector<std::string>{"ab"});
}

TEST(ExtractionRun, EmptyModelLogHasNoStatistics) {
  ScratchDir dir;
  // The file has a model element but no sbml root, and no reactions.
  writeFile(dir.file("empty.xml"), "<model>\n</model>\n");
  ExtractorRun run(1, 1, dir.file("empty.xml"), dir.file("run"), "builtin", 3, true, true, true, true);
  testing::internal::CaptureStdout();
  run.load();
  run.analyse();
  // With no reactions, analyse prints no summary to the console.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no search, no summary";
  const std::string log = readFile(dir.file("run.txt"));
  EXPECT_NE(log.find("Matrice des r\xe9"
                     "actions : \n      \n\n"),
            std::string::npos);
  EXPECT_NE(log.find("Elements inseres (Nom/Code Interne) : "), std::string::npos);
  // The log has no timing lines, and the search counted no circuit.
  EXPECT_EQ(log.find("Temps"), std::string::npos);
  EXPECT_EQ(run.search->circuitCount, 0);
}
