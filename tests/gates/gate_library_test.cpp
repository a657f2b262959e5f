/*
 * Tests how gate truth-table libraries are read and divided among runs. The table kBuiltin is the
 * reference for the built-in library. One test rebuilds the library's exact text from it. Others
 * read that text through readGateLibraryShare with eight runs and with one run, and compare the
 * groups, the names and every row. The remaining tests cover a library file with CR LF line ends,
 * grouping order, the notice printed for each malformed line, and how libraryTextLines splits
 * text.
 */
#include "gates/gate_library.h"

#include <gtest/gtest.h>

#include <map>

#include "gates_test_util.h"

namespace {

// One reference gate. outputs is indexed by row number, and the row's bits, most significant
// first, are the inputs from left to right; for ANDNOT {0,0,1,0}, row 2 means inputs 1;0 and
// output 1.
struct BuiltinGate {
  const char *name;
  int inputs;
  std::vector<int> outputs;
};

// The built-in library as a table: name, inputs, expected output of the rows in ascending order.
const std::vector<BuiltinGate> kBuiltin = {
    {"AND", 2, {0, 0, 0, 1}},
    {"OR", 2, {0, 1, 1, 1}},
    {"XOR", 2, {0, 1, 1, 0}},
    {"NAND", 2, {1, 1, 1, 0}},
    {"NOR", 2, {1, 0, 0, 0}},
    {"NOTAND", 2, {0, 1, 0, 0}},
    {"ANDNOT", 2, {0, 0, 1, 0}},
    {"NOTOR", 2, {1, 1, 0, 1}},
    {"ORNOT", 2, {1, 0, 1, 1}},
    {"AND", 3, {0, 0, 0, 0, 0, 0, 0, 1}},
    {"OR", 3, {0, 1, 1, 1, 1, 1, 1, 1}},
    {"NOT", 1, {1, 0}},
    {"YES", 1, {0, 1}},
};

// Group names of a share, for compact comparisons: {{"NOTOR"}, {"AND"}}.
std::vector<std::vector<std::string>> names(const GateLibraryShare &share) {
  // Keeps the share's group order and the gate order inside each group, so comparing these names
  // also checks both orders.
  std::vector<std::vector<std::string>> out;
  for (const auto &group : share.groupGates) {
    out.emplace_back();
    for (const LogicGate &gate : group) out.back().push_back(gate.name);
  }
  return out;
}

// The built-in library read as the program's text reader reads it.
GateLibraryShare builtinTextReaderShare(int runCount, int runIndex) {
  // The last argument is the name put before any notice; the three-argument calls below print
  // their notices as gateNoticeReader.
  return readGateLibraryShare(libraryTextLines(builtinGateLibrary), runCount, runIndex,
                              "gateNoticeTextReader");
}

}  // namespace

TEST(GateLibrary, BuiltinTextIsExactlyTheWrittenForm) {
  std::string expected;
  for (std::size_t g = 0; g < kBuiltin.size(); ++g) {
    const BuiltinGate &gate = kBuiltin[g];
    // Each gate opens with a header of the form GATE;name;inputs;1; and then has one row per input
    // combination.
    expected += "GATE;" + std::string(gate.name) + ";" + std::to_string(gate.inputs) + ";1;\n";
    // Rows go in ascending order, so a gate with n inputs has 1 << n rows: four for two inputs.
    for (int row = 0; row < (1 << gate.inputs); ++row) {
      expected += "#;";
      // Bits are written from the most significant down, so row 1 of a two-input gate reads 0;1.
      for (int bit = gate.inputs - 1; bit >= 0; --bit) expected += std::to_string((row >> bit) & 1) + ";";
      expected += std::to_string(gate.outputs[static_cast<std::size_t>(row)]);
      // The padding gives every row five fields whatever its input count: "#;a;b;o;" for two
      // inputs, "#;a;o;;" for one and "#;a;b;c;o" for three.
      if (gate.inputs == 2) expected += ";";
      if (gate.inputs == 1) expected += ";;";
      expected += "\n";
    }
    // The separator line goes between gates only, never after the last one.
    if (g + 1 < kBuiltin.size()) expected += ";;;;\n";
  }
  EXPECT_EQ(std::string(builtinGateLibrary), expected);
}

TEST(GateLibrary, BuiltinSharesAmongEightRuns) {
  using Groups = std::vector<std::vector<std::string>>;
  // Each entry holds a run's group input counts and the names in each group. The table fits gate
  // n, counted from 1, going to run n mod 8 + 1: NOTOR, the 8th gate, goes to run 1, and ORNOT,
  // the 9th, goes to run 2.
  const std::vector<std::pair<std::vector<int>, Groups>> expected = {
      {{2}, {{"NOTOR"}}},          {{2}, {{"AND", "ORNOT"}}},     {{2, 3}, {{"OR"}, {"AND"}}},
      {{2, 3}, {{"XOR"}, {"OR"}}}, {{2, 1}, {{"NAND"}, {"NOT"}}}, {{2, 1}, {{"NOR"}, {"YES"}}},
      {{2}, {{"NOTAND"}}},         {{2}, {{"ANDNOT"}}},
  };
  for (int run = 1; run <= 8; ++run) {
    testing::internal::CaptureStdout();
    GateLibraryShare share = builtinTextReaderShare(8, run);
    // Nothing is printed, so the built-in text raises no notice for any run.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "the built-in library is well formed";
    EXPECT_EQ(share.groupInputs, expected[static_cast<std::size_t>(run - 1)].first) << "run " << run;
    EXPECT_EQ(names(share), expected[static_cast<std::size_t>(run - 1)].second) << "run " << run;
  }
}

TEST(GateLibrary, BuiltinInOneRunKeepsEveryGateWithItsTable) {
  GateLibraryShare share = builtinTextReaderShare(1, 1);
  // With a single run all thirteen gates are kept, and their groups come in the order each input
  // count first appears: 2, then 3, then 1.
  ASSERT_EQ(share.groupInputs, (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(names(share), (std::vector<std::vector<std::string>>{
                              {"AND", "OR", "XOR", "NAND", "NOR", "NOTAND", "ANDNOT", "NOTOR", "ORNOT"},
                              {"AND", "OR"},
                              {"NOT", "YES"}}));
  // Every row holds its input bits then the expected output; the text reader keeps the line feed in
  // the last field, which reads as a trailing 0 on two-input rows.
  std::map<int, std::size_t> groupOf = {{2, 0}, {3, 1}, {1, 2}}, seen;
  for (const BuiltinGate &entry : kBuiltin) {
    // groupOf maps an input count to its group index, and seen counts the gates already taken from
    // that group. Walking kBuiltin in order therefore pairs each entry with the gate at the same
    // place in its group, which holds only if each group keeps library order.
    const LogicGate &gate = share.groupGates[groupOf[entry.inputs]][seen[entry.inputs]++];
    ASSERT_EQ(gate.name, entry.name);
    ASSERT_EQ(gate.rows.size(), std::size_t{1} << entry.inputs);
    for (int row = 0; row < (1 << entry.inputs); ++row) {
      const std::vector<int> &values = gate.rows[static_cast<std::size_t>(row)];
      // At least inputs + 1 values are needed; the row can hold more because of the padding
      // fields.
      ASSERT_GE(values.size(), static_cast<std::size_t>(entry.inputs) + 1);
      for (int bit = 0; bit < entry.inputs; ++bit)
        EXPECT_EQ(values[static_cast<std::size_t>(bit)], (row >> (entry.inputs - 1 - bit)) & 1);
      EXPECT_EQ(values[static_cast<std::size_t>(entry.inputs)], entry.outputs[static_cast<std::size_t>(row)]);
    }
  }
  // Row 1 of two-input AND is written as #;0;1;0; followed by a line feed, which gives four
  // values.
  EXPECT_EQ(share.groupGates[0][0].rows[1], (std::vector<int>{0, 1, 0, 0}));
}

TEST(GateLibrary, FileLibrarySharedBetweenTwoRuns) {
  ScratchDir dir;
  std::string text = "GATE;MAJ;3;1;\n";
  for (int row = 0; row < 8; ++row) {
    // a, b and c are the row's bits, most significant first. The output is 1 when at least two of
    // them are set: row 6 is 1,1,0, which gives 1.
    int a = row >> 2 & 1, b = row >> 1 & 1, c = row & 1;
    text += "#;" + std::to_string(a) + ";" + std::to_string(b) + ";" + std::to_string(c) + ";" +
            std::to_string(a + b + c >= 2) + "\r\n";
  }
  writeFile(dir.file("maj.txt"), text);
  std::vector<std::string> lines;
  ASSERT_TRUE(libraryFileLines(dir.file("maj.txt"), lines));
  // The single gate is gate 1, and 1 mod 2 + 1 is 2, so run 1 gets no group at all.
  EXPECT_EQ(readGateLibraryShare(lines, 2, 1).groupInputs.size(), 0u);
  GateLibraryShare second = readGateLibraryShare(lines, 2, 2);
  ASSERT_EQ(second.groupInputs, std::vector<int>{3});
  ASSERT_EQ(second.groupGates[0].size(), 1u);
  EXPECT_EQ(second.groupGates[0][0].name, "MAJ");
  // Row 7 is "#;1;1;1;1\r", so the output field carries the CR and still reads as 1.
  EXPECT_EQ(second.groupGates[0][0].rows[7], (std::vector<int>{1, 1, 1, 1}))
      << "a carriage return reads as nothing";
  // A path that cannot be read makes libraryFileLines return false.
  EXPECT_FALSE(libraryFileLines(dir.file("missing.txt"), lines));
}

TEST(GateLibrary, GroupsByInputCountInFirstOccurrenceOrder) {
  const std::vector<std::string> lines = {
      "GATE;X;1;1;", "#;0;1;",      "#;1;0;", "GATE;X;2;1;", "#;0;0;0", "#;0;1;0",           "#;1;0;0",
      "#;1;1;1",     "GATE;Y;1;1;", "#;0;0;", "#;1;1;",      "",        "something else;1;2"};
  // X with one input, X with two inputs and Y with one input share the name X across groups. The
  // blank line and the line whose first field is unknown add no gate.
  GateLibraryShare share = readGateLibraryShare(lines, 1, 1);
  EXPECT_EQ(share.groupInputs, (std::vector<int>{1, 2}));
  EXPECT_EQ(names(share), (std::vector<std::vector<std::string>>{{"X", "Y"}, {"X"}}));
}

TEST(GateLibrary, MalformedLinesAreSkippedWithAMessage) {
  const std::vector<std::string> lines = {
      "#;1;1;",           // 1: row before any gate
      "GATE;ZERO;0;1;",   // 2: no usable input count
      "#;0;1;",           // 3: row of the refused gate, skipped with it
      "GATE;SHORT;2;1;",  // 4
      "#;0;0;0;",
      "#;0;1",  // 6: too short for two inputs and an output
      "#;1;0;1;",
      "#;1;1;1;",             // the gate is left with three rows
      "GATE;NOCOUNT",         // 9
      " GATE;NOTAGATE;1;1;",  // a line's kind is decided by its exact first field
      "GATE;OK;1;1;",
      "#;0;1;",
      "#;1;0;",
  };
  testing::internal::CaptureStdout();
  GateLibraryShare share = readGateLibraryShare(lines, 1, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "gateNoticeReader: ligne 1 ignoree (ligne de table sans porte).\n"
            "gateNoticeReader: ligne 2 ignoree (nombre d'entrees invalide).\n"
            "gateNoticeReader: ligne 6 ignoree (ligne de table trop courte).\n"
            "gateNoticeReader: ligne 9 ignoree (porte sans nombre d'entrees).\n"
            "gateNoticeReader: ligne 4 ignoree (table de verite incomplete).\n");
  // SHORT is dropped with its three rows and ZERO with its row, so only OK is kept.
  EXPECT_EQ(names(share), (std::vector<std::vector<std::string>>{{"OK"}}));
}

TEST(GateLibrary, TextLinesKeepTheirLineFeed) {
  // Lines are split after each line feed, and each keeps its line feed.
  EXPECT_EQ(libraryTextLines("a\nb\n"), (std::vector<std::string>{"a\n", "b\n"}));
  EXPECT_EQ(libraryTextLines(""), std::vector<std::string>{});
  // A last line without a line feed is still kept.
  EXPECT_EQ(libraryTextLines("a\nb"), (std::vector<std::string>{"a\n", "b"}));
  // A null pointer gives no lines, the same as empty text.
  EXPECT_EQ(libraryTextLines(nullptr), std::vector<std::string>{});
}
