/*
 * Tests CSVCineticReader, which reads a semicolon-separated kinetics file into Reaction records.
 * read() writes the text to a scratch file and captures stdout. Unless the caller asks for the
 * printed text, it requires that nothing was printed. row() builds each data row in the fixed
 * layout, and kHeader supplies the two legend lines. The tests cover a file with only the header,
 * values taken by field position, a row without a catalyst, malformed rows that are skipped with a
 * notice, and paths that cannot be opened.
 */
#include "gates/kinetics_reader.h"

#include <gtest/gtest.h>

#include "gates_test_util.h"

namespace {

using Slots = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

// One row laid out the way the editor writes it: four substrate and four product slots.
std::string row(const std::string &reversible, const Slots &substrates, const Slots &products,
                const Names &inhibitors, const Names &catalysts) {
  // The row holds the flag, the kinetic type and the substrate count. One substrate A at 0.5 mM
  // gives "1;A;0.5 mM;" and then three empty slots ";;".
  std::string text = "REACBEGIN;" + reversible + ";RANDOM_SEQ;" + std::to_string(substrates.size()) + ";";
  for (std::size_t k = 0; k < 4; ++k)
    text += k < substrates.size() ? substrates[k].first + ";" + substrates[k].second + ";" : ";;";
  // Products use the same layout: a count, then four name;coefficient slots.
  text += std::to_string(products.size()) + ";";
  for (std::size_t k = 0; k < 4; ++k)
    text += k < products.size() ? products[k].first + ";" + products[k].second + ";" : ";;";
  text += std::to_string(inhibitors.size()) + ";";
  for (const std::string &name : inhibitors) text += name + ";";
  // Catalysts follow the inhibitors with no count of their own, so they take whatever fields
  // remain.
  for (const std::string &name : catalysts) text += name + ";";
  return text + "\n";
}

const char kHeader[] =
    "LEGEND;Reseau Metabolique;model.xml\n"
    "LEGEND;Reversibilite;TypeCinetique;Nb Substrats;S1;Km1;S2;Km2\n";

// out is optional; without it, any printed text fails the test.
std::vector<Reaction> read(const std::string &content, std::string *out = nullptr) {
  ScratchDir dir;
  writeFile(dir.file("k.csv"), content);
  std::vector<Reaction> rows;
  testing::internal::CaptureStdout();
  CSVCineticReader(dir.file("k.csv"), rows);
  std::string printed = testing::internal::GetCapturedStdout();
  if (out)
    *out = printed;
  else
    EXPECT_EQ(printed, "");
  return rows;
}

}  // namespace

TEST(KineticsReader, HeaderOnlyGivesNothing) { EXPECT_TRUE(read(kHeader).empty()); }

TEST(KineticsReader, RowsByFieldPosition) {
  std::string text = kHeader;
  text += row("0", {{"A", "0.5 mM"}}, {{"P", "120"}}, {}, {"E"});
  // A reversibility flag of 2 reads as reversible, like 1; only 0 reads as not reversible.
  text += row("2", {{"A", "1 mM"}, {"B", "2 mM"}}, {{"A", "77"}}, {"I", "J"}, {"E1", "E2"});
  // A row with no substrate gives an empty substrate list.
  text += row("1", {}, {{"P", "50"}}, {}, {"F"});
  std::vector<Reaction> rows = read(text);
  ASSERT_EQ(rows.size(), 3u);

  const Reaction &a = rows[0];
  EXPECT_FALSE(a.reversible);
  EXPECT_EQ(a.kineticType, "RANDOM_SEQ");
  EXPECT_EQ(a.substrates, Names{"A"});
  EXPECT_EQ(a.products, Names{"P"});
  EXPECT_EQ(a.coefficients, (std::map<std::string, std::string>{{"A", "0.5 mM"}, {"P", "120"}}));
  EXPECT_TRUE(a.inhibitors.empty());
  EXPECT_EQ(a.enzymes, Names{"E"});
  EXPECT_EQ(a.name, "");

  const Reaction &b = rows[1];
  EXPECT_TRUE(b.reversible);
  EXPECT_EQ(b.substrates, (Names{"A", "B"}));
  EXPECT_EQ(b.inhibitors, (Names{"I", "J"}));
  EXPECT_EQ(b.enzymes, Names{"E1"}) << "only the first catalyst reaches the record";
  EXPECT_EQ(b.coefficients.at("A"), "77") << "a product's coefficient comes after the substrate's";

  EXPECT_TRUE(rows[2].reversible);
  EXPECT_TRUE(rows[2].substrates.empty());
}

// Without a catalyst the row gives no record and prints nothing; read() checks the silence.
TEST(KineticsReader, RowWithoutEnzymeIsDroppedSilently) {
  std::string text = row("0", {{"A", "1 mM"}}, {{"P", "9"}}, {}, {});
  EXPECT_TRUE(read(text).empty());
}

TEST(KineticsReader, MalformedRowsAreSkippedWithAMessage) {
  std::string text = kHeader;
  text += "REACBEGIN;0;RANDOM_SEQ;1;A;1 mM\n";                                            // 3: too short
  // Five substrates do not fit the four slots, so the count is refused.
  text += "REACBEGIN;0;RANDOM_SEQ;5;A;1;B;2;C;3;D;4;E;5;F;6;G;7;H;8;I;9;J;10;K;11;E;\n";  // 4: five slots
  std::string negative = row("0", {}, {}, {}, {"E"});
  // The first ";0;;;" is the substrate count followed by empty slots, and it becomes -1.
  negative.replace(negative.find(";0;;;"), 5, ";-1;;;");
  text += negative;                                              // 5: negative count
  // The row declares three inhibitors but has fields for only one.
  text += "REACBEGIN;0;RANDOM_SEQ;0;;;;;;;;;0;;;;;;;;;3;I;\n";   // 6: inhibitors missing
  text += " REACBEGIN;0;RANDOM_SEQ;0;;;;;;;;;0;;;;;;;;;0;E;\n";  // not a row
  text += "x;REACBEGIN;0\n";                                     // not a row
  text += row("0", {{"A", "1 mM"}}, {{"P", "9"}}, {}, {"E"});
  std::string printed;
  std::vector<Reaction> rows = read(text, &printed);
  EXPECT_EQ(printed,
            "CSVCineticReader: ligne 3 ignoree (ligne trop courte).\n"
            "CSVCineticReader: ligne 4 ignoree (nombre d'especes invalide).\n"
            "CSVCineticReader: ligne 5 ignoree (nombre d'especes invalide).\n"
            "CSVCineticReader: ligne 6 ignoree (inhibiteurs manquants).\n");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].enzymes, Names{"E"});
}

TEST(KineticsReader, UnreadableFileIsReported) {
  std::vector<Reaction> rows;
  // An empty path and a path in a folder that does not exist print the same notice.
  for (const std::string &path : {std::string(), std::string("/nonexistent/k.csv")}) {
    testing::internal::CaptureStdout();
    CSVCineticReader(path, rows);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "CSVCineticReader: Impossible d'ouvrir le fichier en lecture.\n");
  }
  // Neither failed read adds a record.
  EXPECT_TRUE(rows.empty());
}
