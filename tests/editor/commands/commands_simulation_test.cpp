// "S&tart simulation  " from the editor: the progress bar follows the run and reaches its end, the
// viewer is started on the results with exactly its arguments (a stand-in viewer records them), the
// model file is gone afterwards, and the working files are this program's own. Also the duration.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Value_Slider.H>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "commands_support.h"
#include "simulation_support.h"
#include "common/status_line.h"
#include "widgets/my_pack.h"
#include "document/arque.h"
#include "document/drawing.h"
#include "document/node.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/dialog.h"
#include "editor/shell/editor_start.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/commands/menu_table.h"
#include "editor/commands/simulation_commands.h"
#include "editor/dialogs/text_input.h"
#include "network_files.h"
#include "platform/platform.h"
#include "simulation/sim_progress.h"
#include "support/pool_gate.h"
#include "widgets/timers.h"

namespace {

using commands::exists;
using commands::pick;
using commands::read_file;

// Two runs of 20000 simulated seconds, each engine's work in more than one task of the pool.
const char kSlowModel[] =
    "duration = 20000;\n[A] = 100 uM, 200 uM;\nE1 : A -> B | 0.5 mM - 10;\ndisplay (A, B);\n";

// Turns the event loop until done() holds; false after a minute without.
template <typename Done>
bool loop_until(Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Fl::wait(0.01);
  }
  return true;
}

// Turns the event loop on the manual clock until the progress bar has moved.
bool wait_for_progress(MainWindow *r) {
  return loop_until([r] {
    advance_clock(0.01);
    return r->progress_slider->value() > 0;
  });
}

TEST(SimulationCommands, ProgressBarFollowsTheRunAndTheViewerGetsItsArguments) {
  gui::TempFolder files;
  gui::EditorSession editor({files.write("slow.ssa", kSlowModel)});
  MainWindow *r = editor.record();
  ASSERT_EQ(editor.canvas()->document().duration(), 20000u);
  const std::string pid = std::to_string(platform::process_id());
  const struct {
    bool dark;
    int engine;
    std::vector<std::string> arguments;
  } cases[] = {
      {false, commands::kStochastic, {"-v", "/dev/fd/3", "data"}},
      {true, commands::kDeterministic, {"-v", "/dev/fd/3", "-r", "data"}},
  };
  const test_support::FlagGuard dark(dark_mode);
  for (const auto &k : cases) {
    SCOPED_TRACE(k.dark ? "dark" : "light");
    StandInViewer viewer;
    dark_mode = k.dark;
    pick(editor, k.engine);
    EXPECT_FALSE(r->progress_slider->visible());
    // The runs take about a second, less on a machine of many processors: the tasks after the first
    // wait at the gate until the bar has been seen between its ends.
    test_support::PoolGate gate(1);
    pick(editor, commands::kStartSimulation);
    EXPECT_FALSE(r->start_simulation_item->active());
    EXPECT_TRUE(r->progress_slider->visible());
    // The bar takes the zoom slider's place, inside the top row, where it can be seen.
    EXPECT_FALSE(r->zoom_slider->visible());
    gui::pump();
    EXPECT_LE(r->progress_slider->y() + r->progress_slider->h(), r->top_pack->y() + r->top_pack->h());
    ASSERT_TRUE(gate.wait_until_held());
    ASSERT_TRUE(wait_for_progress(r));
    std::vector<double> values = {r->progress_slider->value()};
    EXPECT_LT(values[0], 1.0) << "the bar is full before the runs have ended";
    gate.open();
    const std::vector<double> rest = follow_progress(r, 120);
    values.insert(values.end(), rest.begin(), rest.end());
    ASSERT_TRUE(r->start_simulation_item->active()) << "the simulation did not end";
    EXPECT_FALSE(r->progress_slider->visible());
    EXPECT_TRUE(r->zoom_slider->visible());
    EXPECT_EQ(r->progress_slider->value(), 1.0);
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GE(values[i], values[i - 1]);
    // The poll stops with the bar.
    EXPECT_FALSE(has_timeout(simulation_progress_timer, &r->current_slot));
    EXPECT_EQ(viewer.arguments(60), k.arguments);
    EXPECT_FALSE(exists(editor.profile() + "/_tmp_" + pid + ".ssa"));
    // The viewer read its results from the descriptor it was given: they have no name left.
    EXPECT_FALSE(exists(editor.profile() + "/_data_" + pid + ".gz"));
  }
}

TEST(SimulationCommands, AnotherEditorsWorkingFilesAreLeftAlone) {
  gui::TempFolder files;
  gui::EditorSession editor({files.write("slow.ssa", kSlowModel)});
  MainWindow *r = editor.record();
  const std::string pid = std::to_string(platform::process_id());
  EXPECT_EQ(simulation_model_file(), "_tmp_" + pid + ".ssa");
  EXPECT_EQ(simulation_results_file(), "_data_" + pid + ".gz");
  // What an editor of another process in the same profile folder is simulating.
  const std::string other_model = editor.profile() + "/_tmp_1.ssa",
                    other_data = editor.profile() + "/_data_1.gz";
  commands::write_file(other_model, "theirs");
  commands::write_file(other_data, "their results");
  StandInViewer viewer;
  test_support::PoolGate gate(1);
  pick(editor, commands::kStartSimulation);
  ASSERT_TRUE(gate.wait_until_held());
  // A second start while this one runs (the canvas's Tab key reaches the command whatever the menu
  // says) neither touches the running simulation's files nor starts another.
  menu_callbacks[40](nullptr, &r->current_slot);
  EXPECT_NE(status_text(), "A simulation is already running");
  gate.open();
  follow_progress(r, 120);
  ASSERT_TRUE(r->start_simulation_item->active());
  EXPECT_EQ(viewer.arguments(60).size(), 3u);
  EXPECT_EQ(read_file(other_model), "theirs");
  EXPECT_EQ(read_file(other_data), "their results");
}

TEST(SimulationCommands, NothingStartsWithoutAModelFile) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  editor.canvas()->set_duration(5);
  // The model file's name is taken by a folder: it cannot be written.
  ASSERT_EQ(mkdir((editor.profile() + "/" + simulation_model_file()).c_str(), 0755), 0);
  const std::string status = status_text();
  pick(editor, commands::kStartSimulation);
  EXPECT_TRUE(r->start_simulation_item->active());
  EXPECT_FALSE(r->progress_slider->visible());
  EXPECT_FALSE(has_timeout(simulation_progress_timer, &r->current_slot));
  EXPECT_EQ(status_text(), status);
}

TEST(SimulationCommands, DurationOnTheDialogLineAndInTheForm) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  r->smart_dialog = 1;
  // What else the field refuses: duration_field_test.cpp.
  const struct {
    const char *typed;
    unsigned duration;
  } answers[] = {{"42", 42}, {"17", 17}, {"4294967295", 4294967295u}};
  for (const auto &a : answers) {
    SCOPED_TRACE(a.typed);
    std::string prompt;
    {
      ModalScript answer(
          {[&] { prompt = r->dialog_line->input->label(); }, commands::answer_line(r, a.typed)});
      pick(editor, commands::kDuration);
    }
    EXPECT_EQ(prompt, "Duration: ");
    EXPECT_EQ(c->document().duration(), a.duration);
  }
  c->set_duration(30);
  {
    ModalScript answer({script::type(r->window, "5"), script::ctrl_g(r->window)});
    pick(editor, commands::kDuration);
  }
  EXPECT_EQ(c->document().duration(), 30u);

  r->smart_dialog = 0;
  pick(editor, commands::kDuration);
  Dialog *form = r->form;
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->shown());
  EXPECT_STREQ(form->fields[0]->label(), "Duration");
  EXPECT_STREQ(form->fields[0]->value(), "");
  EXPECT_EQ(form->fields[0]->input_type(), FL_INT_INPUT);
  form->fields[0]->value("600");
  Dialog::ok_cb(form->ok_button, form);
  EXPECT_EQ(c->document().duration(), 600u);
}

// A new duration is a change of the network's file like any other: the tab is modified (its star in
// the title, and closing asks), undo gives the old duration back unmodified, and a save writes it.
TEST(SimulationCommands, SetDurationMarksTheTabModifiedAndUndoes) {
  gui::TempFolder files;
  const std::string model = files.write("model.ssa", commands::kModel);
  gui::EditorSession editor({model});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  ASSERT_EQ(c->document().duration(), 5u);
  ASSERT_FALSE(c->document().modified());
  for (bool line : {true, false}) {
    SCOPED_TRACE(line ? "on the dialog line" : "in the form");
    r->smart_dialog = line;
    if (line) {
      ModalScript answer({commands::answer_line(r, "60")});
      pick(editor, commands::kDuration);
    } else {
      pick(editor, commands::kDuration);
      ASSERT_NE(r->form, nullptr);
      r->form->fields[0]->value("60");
      Dialog::ok_cb(r->form->ok_button, r->form);
    }
    EXPECT_EQ(c->document().duration(), 60u);
    EXPECT_TRUE(c->document().modified());
    EXPECT_EQ(editor.window()->label(), std::string("model.ssa*"));
    pick(editor, commands::kUndo);
    EXPECT_EQ(c->document().duration(), 5u);
    EXPECT_FALSE(c->document().modified());
    EXPECT_EQ(editor.window()->label(), std::string("model.ssa"));
    pick(editor, commands::kRedo);
    EXPECT_EQ(c->document().duration(), 60u);
    EXPECT_TRUE(c->document().modified());
    pick(editor, commands::kUndo);
  }
  // The same duration again changes nothing.
  r->smart_dialog = 1;
  {
    ModalScript answer({commands::answer_line(r, "5")});
    pick(editor, commands::kDuration);
  }
  EXPECT_FALSE(c->document().modified());
  {
    ModalScript answer({commands::answer_line(r, "60")});
    pick(editor, commands::kDuration);
  }
  pick(editor, commands::kSave);
  EXPECT_NE(read_file(model).find("duration = 60;"), std::string::npos);
  EXPECT_FALSE(c->document().modified());
  EXPECT_EQ(editor.window()->label(), std::string("model.ssa"));
}

TEST(SimulationCommands, DurationsTooLongAreRefusedAtStartAndSavedAsTyped) {
  gui::TempFolder files;
  gui::EditorSession editor({files.write("slow.ssa", kSlowModel)});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  StandInViewer viewer;
  r->smart_dialog = 0;
  const struct {
    const char *typed;
    std::uint32_t duration;
  } cases[] = {
      {"429497", 429497u},
      {"500000", 500000u},
      {"2147483647", 2147483647u},
      {"2147483648", 2147483648u},
      {"4294967295", 4294967295u},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.typed);
    pick(editor, commands::kDuration);
    r->form->fields[0]->value(k.typed);
    Dialog::ok_cb(r->form->ok_button, r->form);
    ASSERT_EQ(c->document().duration(), k.duration);
    status_message(nullptr);
    pick(editor, commands::kStartSimulation);
    EXPECT_EQ(status_text(), "duration too long: " + std::to_string(k.duration) + " s (max = 429496 s)");
    EXPECT_TRUE(r->start_simulation_item->active());
    EXPECT_FALSE(r->progress_slider->visible());
    EXPECT_EQ(platform::list_folder(editor.profile(), "_*"), std::vector<std::string>{});
    // A model saved with it keeps the duration as set.
    const std::string saved = files.path() + "/saved.ssa";
    ASSERT_TRUE(c->save_file(saved.c_str()));
    EXPECT_NE(read_file(saved).find("duration = " + std::to_string(k.duration) + ";\n"), std::string::npos)
        << read_file(saved);
  }
}

// SBML as this program writes it, without the network's annotation: its reactions carry no constants.
const char kSbmlWithoutConstants[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" level=\"2\" version=\"4\">\n"
    "<model id=\"m\">\n<listOfSpecies>\n"
    "<species id=\"s1\" name=\"S\" compartment=\"default\">\n</species>\n"
    "<species id=\"s2\" name=\"P\" compartment=\"default\">\n</species>\n"
    "<species id=\"s3\" name=\"E1\" compartment=\"default\">\n</species>\n"
    "</listOfSpecies>\n<listOfReactions>\n<reaction id=\"r1\" reversible=\"false\">\n"
    "<listOfReactants>\n<speciesReference species=\"s1\" mainsubstract=\"true\"/>\n</listOfReactants>\n"
    "<listOfProducts>\n<speciesReference species=\"s2\" mainproduct=\"true\"/>\n</listOfProducts>\n"
    "<listOfModifiers>\n<modifierSpeciesReference species=\"s3\" sboTerm=\"SBO:0000460\"/>\n"
    "</listOfModifiers>\n</reaction>\n</listOfReactions>\n</model>\n</sbml>\n";

// Clears the labels of the network's arcs whose text (a blank in it escaped) is `text`: constants the
// user took away.
void clear_arc_labels(Network &net, const std::string &text) {
  for (Node *node : net.nodes())
    for (Arque *arc : node->arcs())
      for (CharPtr *slot : {&arc->label, &arc->residue})
        if (*slot && plain_text(**slot) == text) slot->reset();
}

// A network given no constants at all is saved as a reaction model; one given some but not all is
// refused by Save as, as neither reader would read its statement back.
TEST(SimulationCommands, StartNamesTheFirstStatementWithoutItsConstants) {
  gui::TempFolder files;
  const struct {
    const char *file;
    std::string text;
    std::vector<std::string> cleared;  // constants taken away after the load
    const char *said;
    const char *save_refused;  // null: saved, and read back
  } cases[] = {
      {"written.xml",
       kSbmlWithoutConstants,
       {},
       "Cannot simulate: reaction \"E1\" : \"S\" -> \"P\" has no KM for \"S\" and no Kcat",
       nullptr},
      {"kcat.ssa",
       "duration = 5;\nE : A -> B | 1 mM - 10;\n",
       {"10"},
       "Cannot simulate: reaction \"E\" : \"A\" -> \"B\" has no Kcat",
       "A reaction model cannot hold reaction \"E\" : \"A\" -> \"B\": it has no Kcat"},
      {"km.ssa",
       "duration = 5;\nE : A + C + D -> B | 1 mM, 2 mM, 3 mM - 10;\n",
       {"2\\ mM", "3\\ mM"},
       "Cannot simulate: reaction \"E\" : \"A\" + \"C\" + \"D\" -> \"B\" has no KM for \"C\", \"D\"",
       "A reaction model cannot hold reaction \"E\" : \"A\" + \"C\" + \"D\" -> \"B\": it has no KM for "
       "\"C\", \"D\""},
      {"later.ssa",
       "duration = 5;\nE : A -> B | 1 mM - 10;\nF : B -> A ;\n",
       {},
       "Cannot simulate: reaction \"F\" : \"B\" -> \"A\" has no KM for \"B\" and no Kcat",
       nullptr},
      {"inhibition.ssa",
       "duration = 5;\nE : A -> B | 1 mM - 10;\nE : I ;\n",
       {},
       "Cannot simulate: inhibition \"E\" : \"I\" has no constant",
       nullptr},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.file);
    gui::EditorSession editor({files.write(k.file, k.text)});
    MainWindow *r = editor.record();
    StandInViewer viewer;
    BioNetwork *c = editor.canvas();
    ASSERT_GT(c->network->nodes().size(), 0u) << status_text();
    for (const std::string &text : k.cleared) clear_arc_labels(*c->network, text);
    ASSERT_TRUE(c->set_duration(5));
    status_message(nullptr);
    pick(editor, commands::kStartSimulation);
    EXPECT_EQ(status_text(), k.said);
    EXPECT_TRUE(r->start_simulation_item->active());
    EXPECT_FALSE(r->progress_slider->visible());
    EXPECT_EQ(platform::list_folder(editor.profile(), "_*"), std::vector<std::string>{});
    // Saved as a reaction model only where the import reads it back (ReactionModelConstants).
    status_message(nullptr);
    EXPECT_EQ(c->save_file((files.path() + "/saved.ssa").c_str()), k.save_refused == nullptr);
    if (k.save_refused) {
      EXPECT_EQ(status_text(), k.save_refused);
    }
  }
}

// Two enzymes turning A into B and back, over 3000 simulated seconds in 100 runs, many tasks of the
// pool: held at the pool's gate, the simulation goes on until the test lets it or stops it.
const char kLongModel[] =
    "duration = 3000;\n[A] = 10 uM, 20 uM, 30 uM, 40 uM, 50 uM, 60 uM, 70 uM, 80 uM, 90 uM, 100 uM;\n"
    "[B] = 10 uM, 20 uM, 30 uM, 40 uM, 50 uM, 60 uM, 70 uM, 80 uM, 90 uM, 100 uM;\n[E1] = 1 uM;\n"
    "[E2] = 1 uM;\nE1 : A -> B | 0.5 mM - 10;\nE2 : B -> A | 0.5 mM - 10;\ndisplay (A, B);\n";

TEST(SimulationCommands, QuitWhileASimulationRunsEndsItAndLeavesNoWorkingFile) {
  gui::TempFolder files;
  const std::string model = files.write("long.ssa", kLongModel);
  const struct {
    const char *how;
    bool modified;
  } cases[] = {{"quit", false}, {"window closed", false}, {"quit, modified", true}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.how);
    gui::EditorSession editor({model});
    MainWindow *r = editor.record();
    StandInViewer viewer;
    // The runs take seconds, fewer on a machine of many processors: the tasks after the first wait at
    // the gate until the quit stops them.
    test_support::PoolGate gate(1, simulation_stop_requested);
    pick(editor, commands::kStartSimulation);
    ASSERT_TRUE(gate.wait_until_held());
    ASSERT_TRUE(wait_for_progress(r));
    if (k.modified) {
      // The question comes first; declined, the simulation goes on: the next task may run.
      r->smart_dialog = 1;
      editor.canvas()->mark_modified();
      {
        ModalScript answer({script::type(r->window, "n"), script::enter(r->window)});
        menu_callbacks[11](nullptr, &r->current_slot);
      }
      EXPECT_EQ(gui::EditorSession::exit_code(), -1);
      const double before = r->progress_slider->value();
      gate.let_through(2);
      ASSERT_TRUE(loop_until([&] {
        advance_clock(0.01);
        return r->progress_slider->value() > before;
      }));
      ModalScript answer({script::type(r->window, "y"), script::enter(r->window)});
      menu_callbacks[11](nullptr, &r->current_slot);
    } else if (k.how == std::string("quit")) {
      menu_callbacks[11](nullptr, &r->current_slot);
    } else {
      r->window->do_callback();
    }
    EXPECT_EQ(gui::EditorSession::exit_code(), 0);
    // Stopped, not finished: no viewer was started.
    EXPECT_LT(simulation_progress(), 0.5f);
    EXPECT_EQ(commands::folder_names(editor.profile()), std::vector<std::string>{});
    // The simulation's end still reaches the event loop.
    ASSERT_TRUE(loop_until([&] { return r->start_simulation_item->active() != 0; }));
  }
}

TEST(SimulationCommands, ADurationOfZeroIsRefusedBeforeAnythingStarts) {
  gui::TempFolder files;
  gui::EditorSession editor({files.write("slow.ssa", kSlowModel)});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  const std::string pid = std::to_string(platform::process_id());
  StandInViewer viewer;
  // The duration form answered with 0.
  pick(editor, commands::kDuration);
  r->form->fields[0]->value("0");
  Dialog::ok_cb(r->form->ok_button, r->form);
  ASSERT_EQ(c->document().duration(), 0u);
  for (int engine : {commands::kStochastic, commands::kDeterministic}) {
    pick(editor, engine);
    status_message(nullptr);
    pick(editor, commands::kStartSimulation);
    EXPECT_EQ(status_text(), "Simulation length is 0 s: set Simulation > Duration");
    EXPECT_TRUE(r->start_simulation_item->active());
    EXPECT_FALSE(r->progress_slider->visible());
    EXPECT_FALSE(has_timeout(simulation_progress_timer, &r->current_slot));
    EXPECT_EQ(platform::list_folder(editor.profile(), "_*"), std::vector<std::string>{});
  }
  // A duration set, it starts.
  c->set_duration(2);
  pick(editor, commands::kStartSimulation);
  follow_progress(r, 120);
  ASSERT_TRUE(r->start_simulation_item->active());
  EXPECT_EQ(viewer.arguments(60).size(), 3u);
}

}  // namespace
