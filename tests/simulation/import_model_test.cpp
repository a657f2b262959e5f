// The import entry points: the globals they leave for the editor, their failures and messages, the
// limits they enforce, and names and values as the native text carries them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "import_native_check.h"
#include "import_test_support.h"
#include "platform/platform.h"
#include "simulation/import_writer.h"
#include "simulation/model_records.h"

namespace {

std::string enzymatic_chain(int reactions) {
  std::string text;
  for (int i = 0; i < reactions; ++i)
    text += "E : S" + std::to_string(i) + " -> S" + std::to_string(i + 1) + ";\n";
  return text;
}

TEST(ImportModel, WhatTheImportFindsForItsCanvas) {
  ImportedModel canvas;
  ImportOutcome out =
      import_text("duration = 30.9; [A] = 1 mM; [B] = 1 mM, 2 mM; E : A -> B;", 1 << 22, canvas);
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(canvas.duration, 30u);
  EXPECT_EQ(canvas.multi_conc_species, "B");

  // No duration statement: the canvas's last one stays. No initial values: the species is emptied.
  out = import_text("E : A -> B;", 1 << 22, canvas);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(canvas.duration, 30u);
  EXPECT_EQ(canvas.multi_conc_species, "");

  // Another canvas's imports leave this one alone.
  ImportedModel other;
  ASSERT_TRUE(import_text("duration = 7; [C] = 1 mM, 2 mM; E : C -> D;", 1 << 22, other).ok);
  EXPECT_EQ(other.duration, 7u);
  EXPECT_EQ(other.multi_conc_species, "C");
  EXPECT_EQ(canvas.duration, 30u);
  EXPECT_EQ(canvas.multi_conc_species, "");

  // A name longer than 255 bytes names no species rather than a prefix of it.
  std::string longer(300, 'x');
  out = import_text("[A] = 1 mM; [" + longer + "] = 2 mM;", 1 << 22, canvas);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(canvas.multi_conc_species, "");
  std::string fits(255, 'y');
  out = import_text("[" + fits + "] = 2 mM;", 1 << 22, canvas);
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(canvas.multi_conc_species, fits);

  // A file that cannot be opened: false, no message, nothing touched.
  StatusCapture status;
  char buffer[4096];
  EXPECT_FALSE(import_reaction_file("/nonexistent/folder/model.ssa", buffer, sizeof buffer, canvas));
  EXPECT_EQ(status.message(), "");
  EXPECT_EQ(canvas.duration, 30u);
  EXPECT_EQ(canvas.multi_conc_species, fits);
}

TEST(ImportModel, FailuresAndTheirMessages) {
  struct Case {
    std::string model;
    int size;
    std::string message;
  };
  std::string groups_past_the_limit =
      "E : A -> B1; F : A -> B2; G : C -> D1; H : C -> D2;\n" + enzymatic_chain(4082);
  // 4096 names in all, two reactions from the same species: the grouping reaction's own species
  // find no slot.
  std::string full_species_table;
  for (int i = 0; i < 2047; ++i)
    full_species_table += "X" + std::to_string(i) + " -> Y" + std::to_string(i) + " | 1;\n";
  full_species_table += "X0 -> Z | 1; X1 -> W | 1;";
  const Case cases[] = {
      {"E : A -> B;\nF : B -> C;\nG : C ->;\n", 1 << 20, "3: '<ident>' expected, got: ';'"},
      {enzymatic_chain(4087), 1 << 24, "Too many reactions."},
      {groups_past_the_limit, 1 << 24, "Too many reactions"},
      {"E : A -> B;", 2048, "Internal buffer overload"},
      {enzymatic_chain(20), 4000, "Internal buffer overload"},
      // One reaction's records longer than the reserve before it.
      {"E : \"" + std::string(1000, 'a') + "\" -> \"" + std::string(1000, 'b') + "\";", 2100,
       "Internal buffer overload"},
      {"E : A -> B;", 0, "Internal buffer overload"},
      {"", 10, "Internal buffer overload"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message + " / size " + std::to_string(c.size));
    ImportOutcome out = import_text(c.model, c.size);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, c.message);
    EXPECT_TRUE(import_tables.reactions.empty());
    EXPECT_TRUE(import_tables.species.empty());
  }
  {
    ImportOutcome out = import_text(full_species_table);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, "Species hashtable full");
  }
  // The reserve is 2048 bytes before each reaction: 2049 bytes take one small reaction.
  EXPECT_TRUE(import_text("E : A -> B;", 2049).ok);
  // After a failure the next import starts clean: the same ids as a first import.
  EXPECT_EQ(import_text("E : A -> B | 0.5 mM - 10;").text, read_fixture("import_single.net"));
}

TEST(ImportModel, RolesColourTheNodes) {
  ImportOutcome out = import_text(
      "input [A] = 1 mM; input [B] = 1 mM; [B] = 2 mM; output [C]; excess [D] ;\n"
      "E : A + D -> B + C;");
  ASSERT_TRUE(out.ok) << out.message;
  CheckedNetwork n = check_native_text(out.text);
  ASSERT_EQ(n.error, "");
  EXPECT_EQ(n.node_named("A")->background, "#7fffbf");
  // A statement that begins with the bracket clears the role.
  EXPECT_EQ(n.node_named("B")->background, "#ffff00");
  EXPECT_EQ(n.node_named("C")->background, "#ffb67f");
  EXPECT_EQ(n.node_named("D")->background, "#bf91bf");
  EXPECT_EQ(n.node_named("B")->user_data, "2 mM");
}

TEST(ImportModel, ValueTexts) {
  struct Case {
    const char *values;
    const char *text;
  };
  const Case cases[] = {
      {"1 mM, 2 mM, 3 mM", "1 mM -> 3 mM : 1 mM"},
      {"1 mM -> 3 mM : 1 mM", "1 mM -> 3 mM : 1 mM"},
      {"1 mM, 2 mM, 4 mM", "1 mM, 2 mM, 4 mM"},
      {"1 mM, 2 mM", "1 mM, 2 mM"},
      {"0.25 mM", "250 uM"},
      {"1 mM", "1 mM"},
      {"0 mM", "0 uM"},
      {"10 uM, 20 uM, 30 uM", "10 uM -> 30 uM : 10 uM"},
      {"100 uM -> 1 mM : 300 uM", "100 uM, 400 uM, 700 uM, 1 mM"},
      // Read back in millimolar, 0.001 + 0.004 + 0.004 exceeds 0.009 in single precision: the range
      // would lose its last value, so the list stays.
      {"1 uM, 5 uM, 9 uM", "1 uM, 5 uM, 9 uM"},
      // A descending series stays a list: a range with a negative step reads nowhere.
      {"3 mM, 2 mM, 1 mM", "3 mM, 2 mM, 1 mM"},
      // A zero inside the list does not end it.
      {"1 mM, 0 mM, 3 mM", "1 mM, 0 uM, 3 mM"},
  };
  for (const Case &c : cases) {
    ImportOutcome out = import_text(std::string("[A] = ") + c.values + "; E : A -> B;");
    ASSERT_TRUE(out.ok) << out.message;
    CheckedNetwork n = check_native_text(out.text);
    ASSERT_EQ(n.error, "");
    EXPECT_EQ(n.node_named("A")->user_data, c.text) << c.values;
  }
  ImportOutcome shown = import_text("display (B); E : A -> B;");
  CheckedNetwork n = check_native_text(shown.text);
  EXPECT_EQ(n.node_named("A")->flags, "");
  EXPECT_EQ(n.node_named("B")->flags, "%");
}

TEST(ImportModel, NamesReadBackAsWritten) {
  // Each name as the model writes it (label text), and the characters of the species' label.
  struct Case {
    const char *written;
    const char *name;
  };
  const Case cases[] = {
      {"a\\_b", "a_b"},
      {"x\\^2", "x^2"},
      {"\"A\\ b\"", "A b"},
      {"\"MAPK\\_P\"", "MAPK_P"},
      {"\"raw blank\"", "raw blank"},
      {"tail_", "tail_"},
      {"\"_head\"", "_head"},
      {"\"{set}\"", "{set}"},
      {"\"<12F>bold\"", "<12F>bold"},
      {"h#sh", "h#sh"},
      {"\"#hash\"", "#hash"},
      {"\"A[1]\"", "A[1]"},
      {"\"A\\\\[1]\"", "A\\\\[1]"},
      {"back\\slash", "back\\slash"},
      {"q\"uote", "q\"uote"},
      {"\"tab\there\"", "tab\there"},
      {"\"cr\rhere\"", "cr\rhere"},
      {"\"close]\"", "close]"},
      {"caf\xe9", "caf\xe9"},
      {"\xc3\xa9t\xc3\xa9", "\xe9t\xe9"},
      {"\xe9t\xc3\xa9", "\xe9t\xe9"},
      {"\"\xc3}\"", "\xc3}"},
      {"%pct", "%pct"},
      {"F.flag", "F.flag"},
      {"\"[N1 0 2]\"", "[N1 0 2]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ImportOutcome out = import_text(std::string("E : ") + c.written + " -> B; E : B -> " + c.written + ";");
    ASSERT_TRUE(out.ok) << out.message;
    CheckedNetwork n = check_native_text(out.text);
    ASSERT_EQ(n.error, "");
    const CheckedNode *node = n.node_named(c.name);
    ASSERT_NE(node, nullptr) << out.text;
    EXPECT_TRUE(node->label.structure.empty()) << node->label.structure.front();
  }
  EXPECT_EQ(native_label_text("a\\[b\\]"), "a\\[b\\]");
  EXPECT_EQ(native_label_text("a\\\\["), "a\\\\\\[");
  EXPECT_EQ(native_label_text("<^_{}#>"), "\\<^_{}\\#>");
  EXPECT_EQ(native_label_text("\xb5\xe9"), "\xc2\xb5\xc3\xa9");
  // A UTF-8 character stays one, for the label reader to hold or leave out.
  EXPECT_EQ(native_label_text("\xce\xb1\xe9\xe8\x91\xa1"), "\xce\xb1\xc3\xa9\xe8\x91\xa1");
  EXPECT_EQ(name_label_text("\xce\xb1\xe9\xe8\x91\xa1\xc3\xa9_{\xce\x91}\\["),
            "\xce\xb1\xc3\xa9\xc3\xa9_{\xce\x91}[");
}

TEST(ImportModel, ScriptsInNamesAreLabelText) {
  // A name is label text: "_" and "^" make scripts, with or without braces; the writer's escapes
  // stand for their characters.
  struct Case {
    const char *written;
    const char *label;  // as native text
    const char *characters;
    std::vector<std::string> structure;
  };
  const Case cases[] = {
      {"K_m", "K_m", "Km", {"script _"}},
      {"\"K_{cat}\"", "K_{cat}", "Kcat", {"script _", "group"}},
      {"\"x^{2}_{i}\"", "x^{2}_{i}", "x2i", {"script ^", "group", "script _", "group"}},
      {"\"A\\ b\"", "A\\ b", "A b", {}},
      {"\"K\\_m\"", "K\\_m", "K_m", {}},
      // A mark with nothing to take, or before the brace that closes its group, is a character.
      {"\"a_{b_}\"", "a_{b\\_}", "ab_", {"script _", "group"}},
      {"\"a^\"", "a\\^", "a^", {}},
      // An unclosed script group is closed; a brace that closes nothing is a character.
      {"\"a_{b\"", "a_{b}", "ab", {"script _", "group"}},
      {"\"a}b\"", "a\\}b", "a}b", {}},
      {"\"a{b}\"", "a\\{b\\}", "a{b}", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.written);
    ImportedModel found;
    ImportOutcome out = import_text(
        std::string("[") + c.written + "] = 1 uM, 2 uM; E : " + c.written + " -> B;", 1 << 22, found);
    ASSERT_TRUE(out.ok) << out.message;
    EXPECT_NE(out.text.find(std::string("{") + c.label + "}-"), std::string::npos) << out.text;
    CheckedNetwork n = check_native_text(out.text);
    ASSERT_EQ(n.error, "");
    const CheckedNode *node = nullptr;
    for (const CheckedNode &each : n.nodes)
      if (each.label.text == c.characters) node = &each;
    ASSERT_NE(node, nullptr) << out.text;
    EXPECT_EQ(node->label.structure, c.structure);
  }
  // Names deeper than the reader nests stay characters, and the label still closes where it should.
  std::string deep = "a";
  for (int i = 0; i < 80; ++i) deep += "_{b";
  ImportOutcome out = import_text("E : \"" + deep + "\" -> B;");
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(check_native_text(out.text).error, "");
}

}  // namespace
