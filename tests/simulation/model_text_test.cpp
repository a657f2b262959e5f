// A model's text as written, through both readers of the reaction-model language: a byte-order mark
// before it is skipped, a zero byte before its end is an error at its line, a number that single
// precision cannot hold is refused where it stands, and the import hands its reason back whole.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/message_names.h"
#include "read_test_support.h"
#include "sim_test_util.h"
#include "simulation/import_reader.h"
#include "simulation/model_import.h"
#include "simulation/model_records.h"
#include "simulation/sim_model.h"

namespace {

using namespace std::string_literals;

// What each reader says of a text: "ok" or its message.
std::string import_says(const std::string &text) {
  StatusCapture status;
  import_reset();
  const bool ok = import_parse_text(text.data(), text.size());
  import_reset();
  return ok ? "ok" : status.message();
}

std::string sim_says(const std::string &text) {
  StatusCapture status;
  SimModel model;
  return sim_parse_text(text, model) ? "ok" : status.message();
}

// Two good lines before the statement under test, which stands on line 3.
const char kBefore[] = "A -> B | 0.5;\n// the statement under test follows\n";

TEST(ModelText, ANumberSinglePrecisionCannotHoldIsRefusedWithItsLineInEveryPlace) {
  // The line, and the reaction once the statement has named it.
  const struct {
    const char *statement;
    const char *said;
  } cases[] = {
      {"C -> D | 1e300;", "3: reaction \"C\" -> \"D\": number too large: 1e300"},  // mass-action rate
      {"E : S -> P | 1e300 mM - 100;", "3: reaction \"E\" : \"S\" -> \"P\": number too large: 1e300"},  // KM
      {"E : S1 + S2 -> P | 1 mM, 1e300 uM - 100;",  // the second KM, in uM
       "3: reaction \"E\" : \"S1\" + \"S2\" -> \"P\": number too large: 1e300"},
      {"E : S -> P | 1 mM - 1e300;", "3: reaction \"E\" : \"S\" -> \"P\": number too large: 1e300"},  // Kcat
      {"E : I | 1e300 mM;", "3: inhibition \"E\" : \"I\": number too large: 1e300"},  // inhibition constant
      {"[S] = 1e300 mM;", "3: number too large: 1e300"},                // initial value
      {"input [S] = 1 mM, 1e300 uM;", "3: number too large: 1e300"},    // a further value
      {"[S] = 1 mM -> 1e300 mM : 1 mM;", "3: number too large: 1e300"},  // a range's end
      {"[S] = 1 mM -> 3 mM : 1e300 mM;", "3: number too large: 1e300"},  // a range's step
      {"duration = 1e300;", "3: number too large: 1e300"},              // duration
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.statement);
    const std::string text = kBefore + std::string(c.statement) + "\n";
    EXPECT_EQ(import_says(text), c.said);
    EXPECT_EQ(sim_says(text), c.said);
  }
  // Just beyond single precision, and a long number named by its start.
  EXPECT_EQ(sim_says("A -> B | 3.5e38;"), "1: reaction \"A\" -> \"B\": number too large: 3.5e38");
  EXPECT_EQ(import_says("A -> B | 1" + std::string(60, '0') + ";"),
            "1: reaction \"A\" -> \"B\": number too large: 100000000000000000000000...");
  // The largest number it holds, and one so small it is zero, still read.
  EXPECT_EQ(sim_says("A + B -> C | 3.4e38;"), "ok");
  EXPECT_EQ(import_says("[S] = 1e-300 mM;"), "ok");
}

TEST(ModelText, AZeroByteBeforeTheEndIsAnErrorAtItsLine) {
  struct Case {
    std::string text;
    const char *message;
  } cases[] = {
      {"A -> B | 0.5;\n[A] = 1 mM;\0\nduration = 3;\n"s, "2: zero byte before the end of the text"},
      {"A -> B | 0.5;\n// a comment \0 goes on\nduration = 3;\n"s, "2: zero byte before the end of the text"},
      {"\"A\0B\" -> C | 0.5;\n"s, "1: zero byte before the end of the text"},
      {"A -> B | 0.5\0;\n"s, "1: reaction \"A\" -> \"B\": zero byte before the end of the text"},
      // The last byte of the text.
      {"A -> B | 0.5;\n\0"s, "2: zero byte before the end of the text"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(import_says(c.text), c.message);
    EXPECT_EQ(sim_says(c.text), c.message);
  }
}

TEST(ModelText, ByteOrderMarkAndZeroByteThroughEachReadersFileAndTheEditorsText) {
  ScratchFolder folder;
  const std::string model = "E : S -> P | 1 mM - 100;\n[E] = 1 uM;\n[S] = 1 mM;\ndisplay (P);\nduration = 3;\n";
  const std::string marked = folder.path() + "/marked.ssa";
  write_file(marked, "\xEF\xBB\xBF" + model);
  // The simulator's reader: the enzyme is E, with its copies.
  SimModel sim;
  ASSERT_EQ(sim_load_model(marked, sim), ModelLoad::loaded);
  EXPECT_EQ(sim.species[0].name, "E");
  EXPECT_EQ(sim.species[0].copies[0], 602u);
  // The import, from the file and from text in memory: the same network as without the mark.
  std::vector<char> out(100000), plain(100000);
  ImportedModel found;
  std::string reason = "unset";
  ASSERT_TRUE(import_reaction_text(plain.data(), static_cast<int>(plain.size()), model.c_str(), found, &reason));
  EXPECT_EQ(reason, "");
  ASSERT_TRUE(import_reaction_file(marked.c_str(), out.data(), static_cast<int>(out.size()), found));
  EXPECT_STREQ(out.data(), plain.data());
  ASSERT_TRUE(import_reaction_text(out.data(), static_cast<int>(out.size()), ("\xEF\xBB\xBF" + model).c_str(), found));
  EXPECT_STREQ(out.data(), plain.data());
  EXPECT_EQ(std::string(plain.data()).find("\xEF\xBB\xBF"), std::string::npos);

  // A zero byte: every reader refuses the file, and the import says why.
  const std::string zero = folder.path() + "/zero.ssa";
  std::string damaged = model;
  damaged.insert(damaged.find("display"), 1, '\0');
  write_file(zero, damaged);
  StatusCapture status;
  EXPECT_FALSE(import_reaction_file(zero.c_str(), out.data(), static_cast<int>(out.size()), found, &reason));
  EXPECT_EQ(reason, "4: zero byte before the end of the text");
  EXPECT_EQ(status.message(), reason);
  SimModel again;
  EXPECT_EQ(sim_load_model(zero, again), ModelLoad::refused);
  EXPECT_EQ(status.message(), "4: zero byte before the end of the text");
  // A file that cannot be opened has no reason.
  EXPECT_FALSE(import_reaction_file((folder.path() + "/none.ssa").c_str(), out.data(), 100, found, &reason));
  EXPECT_EQ(reason, "");
}

// The reason comes back whole where the status line keeps 127 characters of it: there the name in it
// gives up its middle, never the words.
TEST(ModelText, TheImportHandsItsReasonBackWhole) {
  const std::string name(200, 'x');
  std::vector<char> out(10000);
  ImportedModel found;
  std::string reason;
  StatusCapture status;
  EXPECT_FALSE(import_reaction_text(out.data(), static_cast<int>(out.size()),
                                    ("A -> B | 0.5;\nduration = " + name + ";").c_str(), found, &reason));
  EXPECT_EQ(plain_message(reason), "2: '<float>' expected, got: '" + name + "'");
  EXPECT_EQ(status.message(), fitted_message(reason, 127));
  EXPECT_EQ(status.message().size(), 127u);
  EXPECT_EQ(status.message().substr(0, 30), "2: '<float>' expected, got: 'x");
  EXPECT_EQ(status.message().substr(status.message().size() - 5), "xxxx'");
  EXPECT_FALSE(import_reaction_text(out.data(), 60, "A -> B | 0.5;", found, &reason));
  EXPECT_EQ(reason, "Internal buffer overload");
}

// Names and excerpts from the text never break the status line.
TEST(ModelText, ControlCharactersFromTheTextShowAsBlanksInMessages) {
  const std::string colour = "display (A #12\nB);";
  EXPECT_EQ(import_says(colour), "1: bad colour specification: '#12 B);'");
  EXPECT_EQ(sim_says(colour), "1: bad colour specification: '#12 B);'");
  const std::string name = "duration = \"x\ty\";";
  EXPECT_EQ(import_says(name), "1: '<float>' expected, got: 'x y'");
  EXPECT_EQ(sim_says(name), "1: '<float>' expected, got: 'x y'");
  EXPECT_EQ(sim_says("\"a\tb\nc\" -> D | 0.5;"), "2: '\n' inside a name: '\" a b ...'");
}

// The simulator's command line: the marked model runs, the others fail with their line, and the
// file that opened is not said to be one that did not.
TEST(ModelText, SimulatorCommandLine) {
  ScratchFolder folder;
  auto run = [&](const std::string &model, std::string &said) {
    write_file(folder.path() + "/m.ssa", model);
    const std::string command =
        "cd '" + folder.path() + "' && '" + VIRIDANE_BINARY + "' -a m.ssa -o out.gz 2>&1";
    said.clear();
    FILE *p = popen(command.c_str(), "r");
    if (!p) return -1;
    char buffer[256];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) said.append(buffer, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  std::string said;
  const std::string model = "E : S -> P | 1 mM - 100;\n[E] = 1 uM;\n[S] = 1 mM;\ndisplay (P);\nduration = 3;\n";
  ASSERT_EQ(run("\xEF\xBB\xBF" + model, said), 0) << said;
  // The enzyme reacts: product at 2 s.
  const std::vector<std::string> lines = split_lines(read_gz(folder.path() + "/out.gz"));
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[1], "P");
  EXPECT_NE(lines[6], "0");

  std::string zero = model;
  zero.insert(zero.find("duration"), 1, '\0');
  EXPECT_EQ(run(zero, said), 1);
  EXPECT_EQ(said, "5: zero byte before the end of the text\n");
  std::string big = model;
  big.replace(big.find("1 mM -"), 4, "1e300 mM");
  EXPECT_EQ(run(big, said), 1);
  EXPECT_EQ(said, "1: reaction \"E\" : \"S\" -> \"P\": number too large: 1e300\n");
}

}  // namespace
