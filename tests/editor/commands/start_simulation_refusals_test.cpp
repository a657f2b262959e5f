// Start simulation refuses a network the simulator cannot take before anything starts, naming what
// the refused statement is about in the network (its reaction, or the species of an initial
// concentration), never a line of the model file it writes, which the user never sees. An enzyme too
// fast for the step is one of them; at the largest Kcat the step takes, it simulates, and the status
// line then says what the step made inexact: every note it holds whole, then how many more.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands_support.h"
#include "common/status_line.h"
#include "document/arque.h"
#include "document/char.h"
#include "document/graph_base.h"
#include "document/network.h"
#include "document/node.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "network_files.h"
#include "platform/platform.h"
#include "simulation/step_limit_cases.h"
#include "simulation_support.h"

namespace {

using commands::pick;

// An enzyme turning S into P, with its statement far from the first line of the model file.
std::string enzyme_model(const std::string &kcat) {
  return "// an enzyme\n\n\n[S] = 1 mM;\n[E] = 10 uM;\ndisplay (S, P);\nduration = 2;\nE : S -> P | 0.5 mM - " +
         kcat + ";\n";
}

Arque *the_reaction(BioNetwork *c) {
  for (Node *node : c->network->nodes())
    for (Arque *arc : node->arcs())
      if (arc_reaction_like(arc->type)) return arc;
  return nullptr;
}

Node *the_species(BioNetwork *c, const std::string &name) {
  for (Node *node : c->network->nodes())
    if (node->label && plain_text(*node->label) == name) return node;
  return nullptr;
}

// Nothing started: the item is there to choose, no bar, no file of a simulation.
void expect_nothing_started(gui::EditorSession &editor) {
  MainWindow *r = editor.record();
  EXPECT_TRUE(r->start_simulation_item->active());
  EXPECT_FALSE(r->progress_slider->visible());
  EXPECT_EQ(platform::list_folder(editor.profile(), "_*"), std::vector<std::string>{});
}

TEST(StartSimulationRefusals, AConstantTheSimulatorCannotReadNamesTheNetworksReaction) {
  gui::TempFolder files;
  const std::string refused = "Cannot simulate: reaction \"E\" : \"S\" -> \"P\": ";
  const struct {
    const char *what;
    const char *kcat;  // the Kcat label; null: left as read
    const char *km;    // the KM label
    const char *concentration;  // S's initial concentration
    std::string said;
  } cases[] = {
      {"Kcat abc", "abc", nullptr, nullptr, refused + "'<float>' expected, got: 'abc'"},
      {"KM -5 uM", nullptr, "-5 uM", nullptr, refused + "'<float>' expected, got: '-'"},
      {"Kcat 1e300", "1e300", nullptr, nullptr, refused + "number too large: 1e300"},
      {"KM 0 mM", nullptr, "0 mM", nullptr, refused + "KM 0 mM of \"S\" gives no finite binding rate"},
      {"Kcat 10000.001", "10000.001", nullptr, nullptr,
       refused + "Kcat 10000.001 too large for the 1/10000 s step (max = 10000)"},
      {"concentration abc", nullptr, nullptr, "abc",
       "Cannot simulate: initial concentration of \"S\": '<float>' expected, got: 'abc'"},
      {"range of step 0", nullptr, nullptr, "1 mM -> 2 mM : 0 mM",
       "Cannot simulate: initial concentration of \"S\": range step must be above 0, got 0 mM"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    gui::EditorSession editor({files.write("enzyme.ssa", enzyme_model("10"))});
    BioNetwork *c = editor.canvas();
    Arque *reaction = the_reaction(c);
    ASSERT_NE(reaction, nullptr);
    if (k.kcat) reaction->residue = make_plain_label(k.kcat, 66, 0, reaction);
    if (k.km) reaction->label = make_plain_label(k.km, 66, 0, reaction);
    if (k.concentration) {
      Node *s = the_species(c, "S");
      ASSERT_NE(s, nullptr);
      s->user_data = k.concentration;
    }
    for (int engine : {commands::kStochastic, commands::kDeterministic}) {
      pick(editor, engine);
      status_message(nullptr);
      pick(editor, commands::kStartSimulation);
      EXPECT_EQ(status_text(), k.said);
      expect_nothing_started(editor);
    }
  }
}

// The Kcat as a model gives it, through the import, up to the largest the step takes: it simulates in
// either engine. Past it, the model does not open (ReactionModelConstants).
TEST(StartSimulationRefusals, AnEnzymeAtTheLargestKcatSimulates) {
  gui::TempFolder files;
  for (const char *kcat : {"5000", "10000"}) {
    gui::EditorSession editor({files.write("enzyme.ssa", enzyme_model(kcat))});
    MainWindow *r = editor.record();
    ASSERT_GT(editor.canvas()->network->nodes().size(), 0u) << status_text();
    for (int engine : {commands::kStochastic, commands::kDeterministic}) {
      SCOPED_TRACE(std::string(kcat) +
                   (engine == commands::kStochastic ? ", stochastic" : ", deterministic"));
      StandInViewer viewer;
      pick(editor, engine);
      status_message(nullptr);
      pick(editor, commands::kStartSimulation);
      follow_progress(r, 120);
      ASSERT_TRUE(r->start_simulation_item->active()) << "the simulation did not end";
      const std::vector<std::string> arguments = viewer.arguments(60);
      ASSERT_EQ(arguments.size(), 3u);
      EXPECT_EQ(arguments.back(), "data");
    }
  }
}

}  // namespace

namespace {

// The arc of the network whose label (or, for a Kcat, second label) holds the value of the case.
CharPtr *value_label(BioNetwork *c, const step_limit_cases::Case &k) {
  Arque *reaction = the_reaction(c);
  if (!reaction) return nullptr;
  if (k.holder == step_limit_cases::Case::kcat) return &reaction->residue;
  if (k.holder == step_limit_cases::Case::km && k.substrate == 0) return &reaction->label;
  const std::string source =
      k.holder == step_limit_cases::Case::km ? step_limit_cases::substrate(k.substrate) : std::string("I");
  Node *node = the_species(c, source);
  if (!node) return nullptr;
  for (Arque *arc : node->arcs())
    if (arc->destination() == reaction) return &arc->label;
  return nullptr;
}

}  // namespace

// Every kind of elementary reaction the editor's model holds (each binding and unbinding of an enzyme
// of one to four substrates, its catalytic step, an inhibitor's binding and unbinding; the editor
// writes no mass-action reaction) at the largest value of its constant the step takes and the first it
// refuses, the longest words first, in both engines: the refusal names the network's reaction, and the
// largest value simulates and then says what the step made of it, each whole on the status line.
TEST(StartSimulationRefusals, EveryKindOfReactionAtItsLargestAndFirstRefusedValue) {
  std::vector<step_limit_cases::Case> cases;
  for (const step_limit_cases::Case &k : step_limit_cases::cases())
    if (k.holder != step_limit_cases::Case::none) cases.push_back(k);
  auto refusal = [](const step_limit_cases::Case &k) {
    return "Cannot simulate: " + k.reaction + ": " + k.refusal;
  };
  std::stable_sort(cases.begin(), cases.end(),
                   [&](const auto &a, const auto &b) { return refusal(a).size() > refusal(b).size(); });
  gui::TempFolder files;
  for (const step_limit_cases::Case &k : cases) {
    gui::EditorSession editor({files.write("model.ssa", k.model(k.accepted))});
    BioNetwork *c = editor.canvas();
    MainWindow *r = editor.record();
    CharPtr *label = value_label(c, k);
    ASSERT_NE(label, nullptr) << k.kind;
    Char *owner = (*label) ? (*label)->parent : nullptr;
    ASSERT_NE(owner, nullptr) << k.kind;
    for (int engine : {commands::kStochastic, commands::kDeterministic}) {
      SCOPED_TRACE(k.kind + (engine == commands::kStochastic ? ", stochastic" : ", deterministic"));
      pick(editor, engine);
      *label = make_plain_label(k.refused.c_str(), 66, 0, owner);
      status_message(nullptr);
      pick(editor, commands::kStartSimulation);
      EXPECT_EQ(status_text(), refusal(k));
      EXPECT_LE(refusal(k).size(), 127u);
      expect_nothing_started(editor);

      *label = make_plain_label(k.accepted.c_str(), 66, 0, owner);
      StandInViewer viewer;
      status_message(nullptr);
      pick(editor, commands::kStartSimulation);
      follow_progress(r, 120);
      ASSERT_TRUE(r->start_simulation_item->active()) << "the simulation did not end";
      EXPECT_EQ(viewer.arguments(60).size(), 3u);
      EXPECT_EQ(status_text(), k.said.empty() ? std::string() : k.reaction + ": " + k.said);
      EXPECT_LE(status_text().size(), 127u);
    }
  }
}

// After Start simulation the status line shows every note the runs gave, as many as it holds whole,
// then how many more there are, where it once kept only the last; `viridane -a` writes each on a line of
// its own.
namespace start_simulation_notes_test {

// Two notes: E1, saturated, has its complex catalysed a tenth per step, which puts P1 6% short of the
// continuous model; E2 makes more P2 than a count holds.
const char kTwoNotes[] =
    "E1 : S1 -> P1 | 1 mM - 1000;\n[S1] = 1000 mM;\n[E1] = 1 uM;\nE2 : S2 -> P2 | 1 mM - 10000;\n"
    "[S2] = 1000 mM;\n[E2] = 10 uM;\n[P2] = 7000 mM;\ndisplay (P1, P2);\nduration = 3;\n";

const char kInexact[] = "results over 5% off at the 1/10000 s step in 1 of 1 runs: inexact";
const char kHeld[] = "Molecule counts reached 4294967295 in 1 of 1 runs and were held there";

}  // namespace start_simulation_notes_test

using namespace start_simulation_notes_test;

TEST(StartSimulationNotes, TheStatusLineShowsEveryNoteItHoldsThenHowManyMore) {
  gui::TempFolder files;
  const std::string model = files.write("two.ssa", kTwoNotes);
  std::string said;
  EXPECT_EQ(
      commands::run("cd '" + files.path() + "' && '" + VIRIDANE_BINARY + "' -a two.ssa -o out.gz", &said), 0);
  EXPECT_EQ(said, std::string("1: reaction \"E1\" : \"S1\" -> \"P1\": ") + kInexact + "\n" + kHeld + "\n");

  gui::EditorSession editor({model});
  MainWindow *r = editor.record();
  ASSERT_GT(editor.canvas()->network->nodes().size(), 0u) << status_text();
  for (int engine : {commands::kStochastic, commands::kDeterministic}) {
    SCOPED_TRACE(engine == commands::kStochastic ? "stochastic" : "deterministic");
    StandInViewer viewer;
    commands::pick(editor, engine);
    status_message(nullptr);
    commands::pick(editor, commands::kStartSimulation);
    follow_progress(r, 120);
    ASSERT_TRUE(r->start_simulation_item->active()) << "the simulation did not end";
    EXPECT_EQ(viewer.arguments(60).size(), 3u);
    EXPECT_EQ(status_text(), std::string("reaction \"E1\" : \"S1\" -> \"P1\": ") + kInexact + "; and 1 more");
    EXPECT_EQ(std::string(r->status_box->label()), status_text());
  }
}
