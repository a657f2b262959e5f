// Files the editor cannot take say why on the status line: SBML written by other tools, and networks
// whose species names the reaction-model language cannot hold (Save as ".ssa", Start simulation).
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Slider.H>

#include <string>

#include "commands_support.h"
#include "common/status_line.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_table.h"
#include "editor/dialogs/paths.h"
#include "editor/commands/simulation_commands.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "network_files.h"
#include "widgets/timers.h"

namespace {

using commands::exists;
using commands::native_text;
using commands::pick;

// SBML as other tools write it: every species an empty element (the first on line 8), a kinetic law
// in each reaction.
const char kForeignSbml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" level=\"2\" version=\"4\">\n"
    "  <model id=\"BIOMD0000000013\" name=\"glycolysis\">\n"
    "    <listOfCompartments>\n"
    "      <compartment id=\"cell\" size=\"1\"/>\n"
    "    </listOfCompartments>\n"
    "    <listOfSpecies>\n"
    "      <species id=\"glc\" name=\"glucose\" compartment=\"cell\" initialConcentration=\"5\"/>\n"
    "      <species id=\"g6p\" name=\"glucose 6P\" compartment=\"cell\" initialConcentration=\"0\"/>\n"
    "    </listOfSpecies>\n"
    "    <listOfReactions>\n"
    "      <reaction id=\"hk\">\n"
    "        <listOfReactants><speciesReference species=\"glc\"/></listOfReactants>\n"
    "        <listOfProducts><speciesReference species=\"g6p\"/></listOfProducts>\n"
    "        <kineticLaw><math xmlns=\"http://www.w3.org/1998/Math/MathML\"><ci>glc</ci></math></kineticLaw>\n"
    "      </reaction>\n"
    "    </listOfReactions>\n"
    "  </model>\n"
    "</sbml>\n";

const char kForeignReason[] =
    "only SBML written by this program can be opened (line 8: empty <species/>)";

TEST(RefusedFiles, ForeignSbmlSaysWhyAtStartUp) {
  gui::TempFolder files;
  const std::string foreign = files.write("BIOMD0000000013.xml", kForeignSbml);
  {
    // The first argument: the tab stays empty and untitled.
    gui::EditorSession editor({foreign});
    MainWindow *r = editor.record();
    EXPECT_EQ(r->current()->document().file_name(), "");
    const std::string expected = std::string("Cannot load 'BIOMD0000000013.xml': ") + kForeignReason;
    EXPECT_EQ(std::string(status_text()), expected);
    EXPECT_STREQ(r->status_box->label(), expected.c_str());
    // Within the status line's 127 characters.
    EXPECT_LE(expected.size(), 127u);
  }
  {
    // A later argument goes through a new tab.
    const std::string other = files.network("other.net", "O");
    gui::EditorSession editor({other, foreign});
    MainWindow *r = editor.record();
    ASSERT_EQ(r->tab_bar->tab_count(), 2);
    EXPECT_EQ(r->tab_bar->tab(1)->canvas->document().file_name(), "");
    EXPECT_EQ(std::string(status_text()), std::string("Cannot load 'BIOMD0000000013.xml': ") + kForeignReason);
  }
  {
    // Converted, but the import that follows refuses the model: the importer's own words.
    std::string values;
    for (int i = 1; i <= 33; ++i) values += (i > 1 ? ", " : "") + std::to_string(i) + " mM";
    const std::string crowded = files.write("crowded.ssa", "[A] = " + values + ";\nE1 : A -> B;\n");
    gui::EditorSession editor({crowded});
    EXPECT_EQ(editor.record()->current()->document().file_name(), "");
    EXPECT_EQ(std::string(status_text()), "Cannot load 'crowded.ssa': 1: too much initial concentrations (max = 32)");
  }
  {
    // A file that cannot be read at all: the system's reason.
    gui::EditorSession editor({files.path() + "/other.net", files.path()});
    EXPECT_EQ(std::string(status_text()),
              "Cannot load '" + files.path().substr(files.path().rfind('/') + 1) + "': Is a directory");
  }
}

// A network of the reaction model E1 : A -> B with A renamed to the given name.
std::string renamed_network(gui::TempFolder &files, const std::string &name) {
  gui::EditorSession editor({files.write("model.ssa", "[A] = 2 mM;\nE1 : A -> B;\ndisplay (A, B);\n")});
  std::string text = native_text(editor.canvas());
  const std::size_t at = text.find("{A}");
  EXPECT_NE(at, std::string::npos) << text;
  if (at != std::string::npos) text.replace(at + 1, 1, name);
  return files.write("renamed.net", text);
}

TEST(RefusedFiles, SpeciesNameTheReactionModelCannotHold) {
  gui::TempFolder files;
  const std::string network = renamed_network(files, "A\"B");
  gui::EditorSession editor({network});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  ASSERT_EQ(c->document().file_name(), network);
  const std::string before = native_text(c);
  const std::string refusal = "Species name 'A\"B' cannot be written in a reaction model";

  // Save as ".ssa": no file, the name and the tab as they were.
  r->smart_dialog = 1;
  remember_directory((files.path() + "/x").c_str());
  {
    ModalScript answer({commands::answer_line(r, "model_out.ssa")});
    pick(editor, commands::kSaveAs);
  }
  EXPECT_EQ(std::string(status_text()), refusal);
  EXPECT_FALSE(exists(files.path() + "/model_out.ssa"));
  EXPECT_EQ(c->document().file_name(), network);
  EXPECT_STREQ(r->current_tab->label_button->label(), "renamed.net");
  EXPECT_EQ(c->document().modified(), 0);
  EXPECT_EQ(native_text(c), before);

  // Start simulation (with a duration: a native file keeps none): nothing runs, no model file is left.
  c->set_duration(5);
  status_message(nullptr);
  pick(editor, commands::kStartSimulation);
  EXPECT_EQ(std::string(status_text()), refusal);
  EXPECT_TRUE(r->start_simulation_item->active());
  EXPECT_FALSE(r->progress_slider->visible());
  EXPECT_FALSE(has_timeout(simulation_progress_timer, &r->current_slot));
  EXPECT_FALSE(exists(editor.profile() + "/" + simulation_model_file()));
  EXPECT_EQ(native_text(c), before);
}

}  // namespace
