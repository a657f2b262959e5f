// The constants of a reaction model between the editor and the simulator. A KM or inhibition constant of
// 0 gives no finite binding rate: opening such a model is refused with its line and reaction in the
// words `viridane -a` uses, where it was once read as no constant at all and dropped. A reaction
// model the editor saves reads back, whole, through its own import, and one whose reactions have all
// their constants through the simulator too; a network that has some of a reaction's constants but not
// all, or a binding constant of 0, cannot be written in that language and is refused by Save as.
#include <gtest/gtest.h>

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
#include "network_files.h"
#include "platform/platform.h"
#include "simulation/model_import.h"

// Named: the test files are compiled several to a unit.
namespace reaction_model_constants_test {

using commands::exists;
using commands::read_file;

// What `viridane -a` says of a model file, and its exit code.
struct Simulator {
  int code = -1;
  std::string said;
};
Simulator simulator_on(const std::string &folder, const std::string &model) {
  Simulator s;
  s.code =
      commands::run("cd '" + folder + "' && '" + VIRIDANE_BINARY + "' -a '" + model + "' -o out.gz", &s.said);
  return s;
}

// The arc of the network from the node named `source` (the reaction itself for "") and the label on it
// (its second label for `second`).
CharPtr *label_of(BioNetwork *c, const std::string &source, bool second = false) {
  for (Node *node : c->network->nodes())
    for (Arque *arc : node->arcs()) {
      const bool reaction = arc_reaction_like(arc->type);
      const bool from_source = node->label && plain_text(*node->label) == source;
      if (source.empty() ? reaction : from_source && !reaction) return second ? &arc->residue : &arc->label;
    }
  return nullptr;
}

}  // namespace reaction_model_constants_test

using namespace reaction_model_constants_test;

// The modeller's file: KM 0, which the editor read as no KM and then refused to simulate, and whose
// Save as wrote a statement neither reader reads. Now it is refused when opened, as the simulator
// refuses it, and so is every constant the simulator refuses on reading that the network would hold
// rewritten: a binding constant too small for a finite rate (1e-45 mM, which the network held as
// "1.4013e-42 uM"), a Kcat past what the step takes (10000.001, held as "10000", which then simulated).
// The words are the simulator's, the numbers as written; the forms without constants still open, and
// so do the largest constants the simulator takes.
TEST(ReactionModelConstants, AConstantTheSimulatorRefusesIsRefusedWhenOpenedInItsWords) {
  gui::TempFolder files;
  const struct {
    const char *file;
    std::string text;
    std::string said;  // by the import and by `viridane -a`; "" for a model that opens
  } cases[] = {
      {"km0.ssa", "E : S -> P | 0 mM - 10;\n[S] = 1 mM;\nduration = 4;\n",
       "1: reaction \"E\" : \"S\" -> \"P\": KM 0 mM of \"S\" gives no finite binding rate"},
      {"second_km0.ssa", "duration = 4;\nE : S + T -> P | 1 mM,\n0.0 uM - 10;\n",
       "3: reaction \"E\" : \"S\" + \"T\" -> \"P\": KM 0.0 uM of \"T\" gives no finite binding rate"},
      {"km_tiny.ssa", "E : S -> P | 1e-45 mM - 10;\n[S] = 1 mM;\nduration = 4;\n",
       "1: reaction \"E\" : \"S\" -> \"P\": KM 1e-45 mM of \"S\" gives no finite binding rate"},
      {"inhibition0.ssa", "E : S -> P | 1 mM - 10;\nE : I | 0 uM;\nduration = 4;\n",
       "2: inhibition \"E\" : \"I\": constant 0 uM gives no finite binding rate"},
      {"inhibition_tiny.ssa", "E : S -> P | 1 mM - 10;\nE : I | 1e-42 uM;\nduration = 4;\n",
       "2: inhibition \"E\" : \"I\": constant 1e-42 uM gives no finite binding rate"},
      {"kcat_over.ssa", "duration = 4;\nE : S -> P | 1 mM - 10000.001;\n",
       "2: reaction \"E\" : \"S\" -> \"P\": Kcat 10000.001 too large for the 1/10000 s step (max = 10000)"},
      {"kcat_1e6.ssa", "duration = 4;\nE : S + T -> P | 1 mM, 2 mM - 1e6;\n",
       "2: reaction \"E\" : \"S\" + \"T\" -> \"P\": Kcat 1e6 too large for the 1/10000 s step (max = 10000)"},
      {"no_constants.ssa", "E : S -> P;\nE : I;\n", ""},
      {"largest.ssa", "E : S -> P | 1e-30 mM - 10000;\nE : I | 1e-38 mM;\n[S] = 1 mM;\nduration = 4;\n", ""},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.file);
    const std::string path = files.write(k.file, k.text);
    status_message(nullptr);
    gui::EditorSession editor({path});
    BioNetwork *c = editor.canvas();
    if (k.said.empty()) {
      EXPECT_GT(c->network->nodes().size(), 0u) << status_text();
      continue;
    }
    EXPECT_EQ(c->network->nodes().size(), 0u);
    EXPECT_NE(status_text().find(k.said), std::string::npos) << status_text();
    const Simulator simulated = simulator_on(files.path(), k.file);
    EXPECT_EQ(simulated.code, 1);
    EXPECT_EQ(simulated.said, k.said + "\n");
  }
}

// Save as a reaction model, then open what was saved: the same statements come back, and save the
// same text again. A network whose reactions all have their constants (a Kcat of 0 among them, which
// the import keeps) is taken by the simulator as well; one without any is a drawing the simulator
// refuses, as it says. Some constants without the others, or a binding constant typed as 0, are
// refused by Save as, and nothing is written.
TEST(ReactionModelConstants, EveryReactionModelTheEditorSavesReadsBack) {
  gui::TempFolder files;
  const std::string complete =
      "E : S + T -> P | 1 mM, 2 uM - 10;\nE : I | 3 uM;\n[S] = 1 mM;\n[T] = 1 mM;\n[E] = 1 uM;\ndisplay "
      "(P);\n"
      "duration = 2;\n";
  const struct {
    const char *what;
    std::string text;
    const char *source;  // the label changed after opening: "" the reaction's own, else the arc from it
    bool second;
    const char *typed;    // its new text; null: cleared
    const char *refused;  // what Save as says; null: saved
    bool simulated;       // `viridane -a` takes the saved file
  } cases[] = {
      {"every constant", complete, nullptr, false, nullptr, nullptr, true},
      {"none", "E : S + T -> P;\nE : I;\n[S] = 1 mM;\nduration = 2;\n", nullptr, false, nullptr, nullptr,
       false},
      {"a Kcat of 0", "E : S -> P | 1 mM - 0;\n[S] = 1 mM;\nduration = 2;\n", nullptr, false, nullptr,
       nullptr, true},
      {"no Kcat", complete, "", true, nullptr,
       "A reaction model cannot hold reaction \"E\" : \"S\" + \"T\" -> \"P\": it has no Kcat", false},
      {"no KM for the second substrate", complete, "T", false, nullptr,
       "A reaction model cannot hold reaction \"E\" : \"S\" + \"T\" -> \"P\": it has no KM for \"T\"", false},
      {"a KM typed as 0", complete, "", false, "0 mM",
       "A reaction model cannot hold reaction \"E\" : \"S\" + \"T\" -> \"P\": KM 0 mM of \"S\" gives no "
       "finite "
       "binding rate",
       false},
      {"an inhibition constant typed as 0", complete, "I", false, "0.0 uM",
       "A reaction model cannot hold inhibition \"E\" : \"I\": constant 0.0 uM gives no finite binding rate",
       false},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.what);
    gui::EditorSession editor({files.write("model.ssa", k.text)});
    BioNetwork *c = editor.canvas();
    ASSERT_GT(c->network->nodes().size(), 0u) << status_text();
    if (k.source) {
      CharPtr *label = label_of(c, k.source, k.second);
      ASSERT_TRUE(label && *label);
      Char *owner = (*label)->parent;
      if (k.typed)
        *label = make_plain_label(k.typed, 66, 0, owner);
      else
        label->reset();
    }
    const std::string saved = files.path() + "/saved.ssa";
    platform::remove_file(saved);
    status_message(nullptr);
    if (k.refused) {
      EXPECT_FALSE(c->save_file(saved.c_str()));
      EXPECT_EQ(status_text(), k.refused);
      EXPECT_FALSE(exists(saved));
      continue;
    }
    ASSERT_TRUE(c->save_file(saved.c_str())) << status_text();
    const std::string text = read_file(saved);
    std::vector<char> native(1 << 16);
    ImportedModel found;
    std::string reason;
    EXPECT_TRUE(
        import_reaction_file(saved.c_str(), native.data(), static_cast<int>(native.size()), found, &reason))
        << reason << "\n"
        << text;
    {
      gui::EditorSession again({saved});
      const std::string resaved = files.path() + "/resaved.ssa";
      ASSERT_TRUE(again.canvas()->save_file(resaved.c_str())) << status_text();
      EXPECT_EQ(read_file(resaved), text);
    }
    const Simulator simulated = simulator_on(files.path(), "saved.ssa");
    EXPECT_EQ(simulated.code == 0, k.simulated) << simulated.said << text;
  }
}
