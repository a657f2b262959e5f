// The gate session without windows: the SBML scan and its species table, the name table, the kinetics
// file, the freshness of the gate database and the extraction with its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/status_line.h"
#include "editor/logic/gate_session.h"
#include "gates/kinetics_reader.h"
#include "logic_test_support.h"
#include "platform/platform.h"

namespace {

using Table = std::vector<std::pair<std::string, int>>;

Table table_of(const GateSession &session) {
  Table out;
  for (const SpeciesEntry &entry : session.species) out.emplace_back(entry.name, entry.role);
  return out;
}

}  // namespace

TEST(GateSessionScan, SpeciesTableOfEachModelForm) {
  const Table editor_table = {{"C", 1}, {"a", 3}, {"b", 1}, {"s6", 3}};
  struct Case {
    std::string model;
    Table species;
  };
  const Case cases[] = {
      // Modifiers as the editor writes them now and as it wrote them before: the same table.
      {logic::gates_data("editor_model.xml"), editor_table},
      {logic::gates_data("editor_model_old_modifiers.xml"), editor_table},
      // A CellDesigner modification decides a modifier's role; a reaction without the reversible
      // attribute goes one way.
      {logic::gates_data("celldesigner_model.xml"), {{"ADP", 3}, {"ATP", 3}}},
      // Escaped and absent names, an undeclared id, a reversible reaction (all its species both
      // ways), a reaction only inhibited and one without modifiers.
      {logic::data("logic_roles.xml"), {{"R1", 3}, {"R2", 3}, {"a&b", 2}, {"glucose 6P", 1}, {"noname", 3}}},
      {logic::gates_data("and_model.xml"), {{"A", 1}, {"B", 1}, {"P", 2}}},
      {logic::gates_data("andnot_model.xml"), {{"A", 1}, {"P", 2}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.model);
    GateSession session(c.model.c_str());
    ASSERT_TRUE(session.model_loaded);
    EXPECT_EQ(table_of(session), c.species);
    EXPECT_EQ(session.name_count, c.species.size());
    EXPECT_EQ(session.gates_ready, 0);
  }
}

TEST(GateSessionScan, ReactionsInFileOrderWithTheirRoles) {
  GateSession session(logic::gates_data("celldesigner_model.xml").c_str());
  ASSERT_EQ(session.reactions.size(), 2u);
  const SbmlReaction &first = *session.reactions[0];
  EXPECT_EQ(first.id, "re1");
  EXPECT_FALSE(first.reversible);
  EXPECT_EQ(first.reactants, std::vector<std::string>{"ATP"});
  EXPECT_EQ(first.products, std::vector<std::string>{"ADP"});
  EXPECT_EQ(first.catalysts, std::vector<std::string>{"Kin"});
  EXPECT_EQ(first.inhibitors, std::vector<std::string>{"Drug"});  // the trigger is dropped
  const SbmlReaction &second = *session.reactions[1];
  EXPECT_EQ(second.id, "re2");
  // Kin catalysed the first reaction only: the types of one reaction do not reach the next.
  EXPECT_EQ(second.catalysts, std::vector<std::string>{"Pho"});
  EXPECT_TRUE(second.inhibitors.empty());

  GateSession roles(logic::data("logic_roles.xml").c_str());
  ASSERT_EQ(roles.reactions.size(), 4u);
  EXPECT_EQ(roles.reactions[0]->reactants, (std::vector<std::string>{"glucose 6P", ""}));
  EXPECT_EQ(roles.reactions[1]->catalysts, std::vector<std::string>{"E"});
  EXPECT_TRUE(roles.reactions[1]->reversible);
  EXPECT_EQ(roles.reactions[2]->inhibitors, std::vector<std::string>{"I"});
  EXPECT_TRUE(roles.reactions[2]->catalysts.empty());
}

TEST(GateSessionScan, ModelsThatDoNotLoad) {
  logic::ScratchFolder folder;
  const std::string no_lists =
      folder.write("no_lists.xml", "<sbml>\n<species id=\"A\" name=\"A\">\n</sbml>\n");
  const std::string empty = folder.write("empty.xml", "");
  const std::string one_line =
      folder.write("one_line.xml", "<sbml><listOfReactants></listOfReactants></sbml>");
  struct Case {
    std::string path;
    bool loaded;
  };
  const Case cases[] = {
      {folder.path("missing.xml"), false},
      {folder.path(""), false},
      {no_lists, false},
      {empty, false},
      {one_line, true},  // a list of reactants is all the scan asks for
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    GateSession session(c.path.c_str());
    EXPECT_EQ(session.model_loaded, c.loaded ? 1 : 0);
    EXPECT_TRUE(session.species.empty());
  }
  // A loaded model without any catalysed reaction offers nothing.
  const std::string uncatalysed = folder.write(
      "plain.xml",
      "<listOfReactions>\n<reaction id=\"r\">\n<listOfReactants>\n<speciesReference species=\"A\"/>\n"
      "</listOfReactants>\n</reaction>\n</listOfReactions>\n");
  GateSession plain(uncatalysed.c_str());
  EXPECT_TRUE(plain.model_loaded);
  EXPECT_EQ(plain.reactions.size(), 1u);
  EXPECT_TRUE(plain.species.empty());
}

TEST(GateSessionScan, BasePathAndAttributes) {
  logic::ScratchFolder folder;
  const std::string text = "<sbml>\n<listOfReactants>\n</listOfReactants>\n</sbml>\n";
  struct Case {
    std::string file, base;
  };
  const Case cases[] = {
      {"model.xml", "model"},
      {"dir.old/model", "dir.old/model"},
      {"data.v2/model.net.xml", "data.v2/model.net"},
      {"dir/.hidden", "dir/"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = folder.write(c.file, text);
    GateSession session(path.c_str());
    ASSERT_TRUE(session.model_loaded);
    EXPECT_EQ(session.model_path(), path);
    EXPECT_EQ(session.base_path(), folder.path(c.base));
    EXPECT_EQ(session.database_path(), folder.path(c.base) + "_gates.csv");
  }
  // Relative to the working directory: a '.' opening the path is no extension.
  {
    logic::WorkingFolder here;
    std::ofstream(".model") << text;
    GateSession session(".model");
    EXPECT_EQ(session.base_path(), ".model");
  }

  EXPECT_EQ(sbml_attribute("<species id=\"s1\" name=\"a &amp; b &lt;&gt;&quot;&apos;\">", "name"),
            "a & b <>\"'");
  EXPECT_EQ(sbml_attribute("<species xid=\"no\" id=\"yes\">", "id"), "yes");
  EXPECT_EQ(sbml_attribute("<species id=\"open", "id"), "open");
  EXPECT_EQ(sbml_attribute("<species name=\"\" id=\"s\">", "name"), "");
  EXPECT_EQ(sbml_attribute("<species id='s'>", "id"), "");
}

TEST(GateSessionNames, HashProbingAndAFullTable) {
  struct Case {
    const char *name;
    int hash;
  };
  // Bytes are signed: 0xE9 counts as -23 and the remainder keeps the dividend's sign until the end.
  const Case cases[] = {{"", 11},       {"A", 144},         {"10", 144}, {"glucose 6P", 733},
                        {"\xe9", 1848}, {"Z\xff\xfe", 1044}};
  for (const Case &c : cases) EXPECT_EQ(GateSession::name_hash(c.name), c.hash) << c.name;

  logic::ScratchFolder folder;
  GateSession session(folder.path("none.xml").c_str());
  const std::string a = "A", ten = "10";
  EXPECT_EQ(session.name_slot("A", true), -1);
  ASSERT_EQ(session.name_slot("A", false), 144);
  session.name_slots[144] = &a;
  EXPECT_EQ(session.name_slot("A", true), 144);
  // "10" shares the slot of "A" and goes 41 further on.
  ASSERT_EQ(session.name_slot("10", false), 185);
  session.name_slots[185] = &ten;
  EXPECT_EQ(session.name_slot("10", true), 185);
  EXPECT_EQ(session.name_count, 2u);

  // A model with more distinct names than the table holds: the table fills, the rest are left out.
  std::string model = "<model>\n<listOfSpecies>\n";
  std::string reactions = "<listOfReactions>\n";
  const int reaction_count = 1100;
  for (int i = 0; i < reaction_count; ++i) {
    const std::string n = std::to_string(i);
    model += "<species id=\"s" + n + "\" name=\"in" + n + "\"/>\n<species id=\"p" + n + "\" name=\"out" + n +
             "\"/>\n";
    reactions += "<reaction id=\"r" + n + "\">\n<listOfReactants>\n<speciesReference species=\"s" + n +
                 "\"/>\n</listOfReactants>\n<listOfProducts>\n<speciesReference species=\"p" + n +
                 "\"/>\n</listOfProducts>\n<listOfModifiers>\n<modifierSpeciesReference species=\"e\" "
                 "sboTerm=\"SBO:0000460\"/>\n</listOfModifiers>\n</reaction>\n";
  }
  const std::string path =
      folder.write("wide.xml", model + "</listOfSpecies>\n" + reactions + "</listOfReactions>\n</model>\n");
  GateSession wide(path.c_str());
  ASSERT_TRUE(wide.model_loaded);
  EXPECT_EQ(wide.name_count, 2048u);
  EXPECT_EQ(wide.species.size(), 2048u);
  EXPECT_EQ(wide.names_left_out(), 2u * reaction_count - 2048u);
  EXPECT_EQ(wide.name_slot("not there", false), -2);
  EXPECT_EQ(wide.name_slot("in0", true), wide.name_slot("in0", false));
}

TEST(GateSessionKinetics, RowsOfCatalysedReactionsWithTheirDraws) {
  logic::ScratchFolder folder;
  const std::string model = logic::data("logic_kinetics.xml");
  GateSession session(model.c_str());
  ASSERT_TRUE(session.model_loaded);

  std::srand(2024);
  const std::string kinetics = folder.path("kinetics.csv");
  ASSERT_TRUE(session.write_kinetics_csv("the model", kinetics.c_str()));

  // The same draws in the written order: one Km per written substrate slot, then one coefficient per
  // written product slot, or one shared by all products when they outnumber the reactants.
  std::srand(2024);
  auto km = [] {
    char text[32];
    std::snprintf(text, sizeof text, "%g mM",
                  static_cast<double>(static_cast<float>(std::rand() % 500 + 1) / 10.0f));
    return std::string(text);
  };
  auto coefficient = [] { return std::to_string(std::rand() % 350 + 50); };
  std::string expected =
      "LEGEND;Reseau Metabolique;the model;\n"
      "LEGEND;Reversibilite;TypeCinetique;Nb Substrats;Substrat 1;Coef Cinetique 1;Substrat 2;Coef Cinetique "
      "2;"
      "Substrat 3;Coef Cinetique 3;Substrat 4;Coef Cinetique 4;Nb Produits;Produit 1;Coef Cinetique 1;"
      "Produit 2;Coef Cinetique 2;Produit 3;Coef Cinetique 3;Produit 4;Coef Cinetique 4;Nb Inhibiteurs;\n";
  // Six reactants: all counted, four written.
  std::string row = "REACBEGIN;0;RANDOM_SEQ;6;";
  for (const char *s : {"S1", "S2", "S3", "S4"}) row += std::string(s) + ";" + km() + ";";
  row += "1;P1;" + coefficient() + ";;;;;;;2;I1;I2;E1;\n";
  expected += row;
  row = "REACBEGIN;1;RANDOM_SEQ;1;A;" + km() + ";;;;;;;3;";
  const std::string shared = coefficient();
  row += "P2;" + shared + ";P3;" + shared + ";P4;" + shared + ";;;0;E2;E3;\n";
  expected += row;
  // One draw per statement: the order of operands within an expression is not fixed.
  row = "REACBEGIN;0;RANDOM_SEQ;2;X;" + km() + ";";
  row += "Y;" + km() + ";;;;;2;";
  row += "Q;" + coefficient() + ";";
  row += "W;" + coefficient() + ";;;;;0;E1;\n";
  expected += row;
  EXPECT_EQ(logic::read_file(kinetics), expected);

  // The extraction's own reader takes the rows it can: a row of six substrates is refused there.
  std::vector<Reaction> rows;
  testing::internal::CaptureStdout();
  CSVCineticReader(kinetics, rows);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "CSVCineticReader: ligne 3 ignoree (nombre d'especes invalide).\n");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].enzymes, std::vector<std::string>{"E2"});
  EXPECT_EQ(rows[0].products, (std::vector<std::string>{"P2", "P3", "P4"}));
  EXPECT_TRUE(rows[0].reversible);
  EXPECT_EQ(rows[1].substrates, (std::vector<std::string>{"X", "Y"}));

  // A file that cannot be created.
  EXPECT_FALSE(session.write_kinetics_csv("m", folder.path("no/such/folder/k.csv").c_str()));
  EXPECT_NE(kinetics_file_name().find(std::to_string(platform::process_id())), std::string::npos);
}

TEST(GateSessionDatabase, CurrentOnlyWhenNotOlderThanTheModel) {
  logic::ScratchFolder folder;
  const std::string model = folder.copy(logic::gates_data("and_model.xml"), "m.xml");
  const std::string database = folder.path("m_gates.csv");
  struct Case {
    const char *what;
    bool database;
    long database_time, model_time;
    int current;
  };
  const Case cases[] = {
      {"no database", false, 0, 1000, 0},
      {"database newer", true, 2000, 1000, 1},
      {"same second", true, 1000, 1000, 1},
      {"model newer", true, 1000, 2000, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    platform::remove_file(database);
    if (c.database) logic::write_file(database, "metabolism;m\n");
    if (c.database) logic::set_time(database, c.database_time);
    logic::set_time(model, c.model_time);
    GateSession session(model.c_str());
    EXPECT_EQ(session.gates_up_to_date(), c.current);
    EXPECT_EQ(session.gates_ready, c.current);
    EXPECT_EQ(session.find_implementations("A.B", "P"), c.current ? 0 : -1);
  }
  // A model whose status cannot be read counts as time 0.
  GateSession session(model.c_str());
  platform::remove_file(model);
  logic::write_file(database, "metabolism;m\n");
  EXPECT_EQ(session.gates_up_to_date(), 1);
}

TEST(GateSessionExtraction, WritesTheDatabaseAndDeletesTheKineticsFile) {
  logic::WorkingFolder here;
  logic::ScratchFolder folder;
  const std::string model = folder.copy(logic::gates_data("and_model.xml"), "and.xml");
  GateSession session(model.c_str());
  EXPECT_EQ(session.find_implementations("A.B", "P"), -1);
  EXPECT_EQ(session.implementation_text(0), nullptr);
  ASSERT_TRUE(session.extract_gates());
  EXPECT_EQ(session.gates_ready, 1);
  EXPECT_TRUE(platform::file_status(folder.path("and_gates.csv")).exists);
  EXPECT_FALSE(platform::file_status(kinetics_file_name()).exists);
  EXPECT_EQ(platform::list_folder(here.path(), "*"), std::vector<std::string>{}) << "no working file left";

  testing::internal::CaptureStdout();
  ASSERT_EQ(session.find_implementations("A.B", "P"), 1);
  testing::internal::GetCapturedStdout();
  const char *text = session.implementation_text(0);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(std::string(text).find("name=\"P\""), std::string::npos);
  EXPECT_EQ(session.implementation_text(1), nullptr);
  EXPECT_EQ(session.implementation_text(-1), nullptr);
  EXPECT_STREQ(session.refusal(), "");

  // Past the bound of equivalent forms: refused, with its reason.
  EXPECT_EQ(session.find_implementations(logic::alternating_formula(20).c_str(), "P"), 0);
  EXPECT_STREQ(session.refusal(), "formula too complex: more than 100000 equivalent forms");
  EXPECT_EQ(session.implementation_text(0), nullptr);
}

TEST(GateSessionExtraction, FailuresLeaveNothingReady) {
  logic::WorkingFolder here;
  logic::StatusCapture status;
  logic::ScratchFolder folder;
  struct Case {
    const char *what;
    std::string model;
    std::string blocked;  // a folder made where a file must go
    std::string message;
  };
  const std::string limit = folder.write("limit.xml", logic::independent_reactions(241));
  const std::string and_model = folder.copy(logic::gates_data("and_model.xml"), "and.xml");
  const Case cases[] = {
      {"over the enzyme code limit", limit, "", "too many enzyme codes: 241 (max = 240)"},
      {"database cannot be written", and_model, folder.path("and_gates.csv"),
       "Cannot write the gate database " + folder.path("and_gates.csv")},
      {"kinetics file cannot be written", and_model, here.path() + "/" + kinetics_file_name(),
       "Cannot write the kinetics file " + kinetics_file_name()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.blocked.empty()) {
      ASSERT_EQ(mkdir(c.blocked.c_str(), 0700), 0);
    }
    GateSession session(c.model.c_str());
    ASSERT_TRUE(session.model_loaded);
    status_message(nullptr);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(session.extract_gates());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status_text(), c.message);
    EXPECT_EQ(session.gates_ready, 0);
    EXPECT_EQ(session.find_implementations("A.B", "P"), -1);
    const platform::FileStatus database = platform::file_status(session.database_path());
    EXPECT_TRUE(!database.exists || database.is_directory) << "no database of a failed extraction";
    if (!c.blocked.empty()) rmdir(c.blocked.c_str());
    EXPECT_EQ(platform::list_folder(here.path(), "*"), std::vector<std::string>{});
  }
}
