// After Start simulation the status line shows every note the runs gave, as many as it holds whole,
// then how many more there are, where it once kept only the last; `viridane -a` writes each on a line of
// its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_support.h"
#include "common/status_line.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "network_files.h"
#include "simulation_support.h"

namespace start_simulation_notes_test {

// Two enzymes the step makes inexact: E1 binds more than a tenth of its free enzyme a step, E2 all of
// it (its substrate is a thousand times its KM).
const char kTwoEnzymes[] =
    "E1 : S1 -> P1 | 0.5 mM - 500;\n[S1] = 1 mM;\n[E1] = 0.01 mM;\nE2 : S2 -> P2 | 1 mM - 100;\n"
    "[S2] = 1000 mM;\n[E2] = 1 uM;\ndisplay (P1, P2);\nduration = 2;\n";

const char kOver[] = "over 0.1 of a reactant reacted per 1/10000 s step in 1 of 1 runs: inexact";
const char kTookAll[] = "took all of a reactant in one 1/10000 s step in 1 of 1 runs: inexact";

}  // namespace start_simulation_notes_test

using namespace start_simulation_notes_test;

TEST(StartSimulationNotes, TheStatusLineShowsEveryNoteItHoldsThenHowManyMore) {
  gui::TempFolder files;
  const std::string model = files.write("two.ssa", kTwoEnzymes);
  std::string said;
  EXPECT_EQ(commands::run("cd '" + files.path() + "' && '" + VIRIDANE_BINARY + "' -a two.ssa -o out.gz", &said), 0);
  EXPECT_EQ(said, std::string("1: reaction \"E1\" : \"S1\" -> \"P1\": ") + kOver + "\n4: reaction \"E2\" : \"S2\" -> \"P2\": " +
                      kTookAll + "\n");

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
    EXPECT_EQ(viewer.arguments(60).size(), 4u);
    EXPECT_EQ(status_text(), std::string("reaction \"E1\" : \"S1\" -> \"P1\": ") + kOver + "; and 1 more");
    EXPECT_EQ(std::string(r->status_box->label()), status_text());
  }
}
