// A model or network whose species names differ only in characters that no label holds does not
// open as a network in which they are one species: a reaction model, an SBML file, a native network
// file and a pasted network are refused, with both names, and the tab keeps what it showed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "canvas_fixture.h"
#include "commands_support.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/query.h"
#include "editor/shell/main_window.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor_fixture.h"
#include "harness.h"
#include "network_files.h"
#include "query_script.h"

namespace merged_names_test {

TEST(MergedNames, AModelWhoseNamesWouldBecomeOneIsRefusedNamingBoth) {
  const std::string merged =
      "species '\xD0\x94x' and '\xD0\x96x' would be one: a label holds only Latin-1 and Greek";
  gui::TempFolder files;
  const std::string model = files.write(
      "pair.ssa",
      "E : \xD0\x94x -> \xD0\x96x | 1 mM - 10; [\xD0\x94x] = 1 mM; [E] = 0.01 mM; display (\xD0\x94x, "
      "\xD0\x96x); duration = 3;\n");
  const std::string sbml = files.write(
      "pair.xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml level=\"2\" version=\"4\">\n<model id=\"pair\">\n"
      "<listOfSpecies>\n"
      "<species id=\"s1\" name=\"\xD0\x94x\">\n</species>\n<species id=\"s2\" "
      "name=\"\xD0\x96x\">\n</species>\n"
      "<species id=\"e\" name=\"E\">\n</species>\n</listOfSpecies>\n<listOfReactions>\n<reaction id=\"r\">\n"
      "<listOfReactants>\n<speciesReference species=\"s1\"/>\n</listOfReactants>\n"
      "<listOfProducts>\n<speciesReference species=\"s2\"/>\n</listOfProducts>\n"
      "<listOfModifiers>\n<modifierSpeciesReference species=\"e\"/>\n</listOfModifiers>\n</reaction>\n"
      "</listOfReactions>\n</model>\n</sbml>\n");
  const std::string network = files.network("base.net", "A");
  gui::EditorSession editor({network});
  BioNetwork *c = editor.canvas();
  const std::string before = canvas_test::content_text(*c);
  const struct {
    const std::string &path;
    const char *reason;
  } cases[] = {
      // The model file's own line; the SBML file's line of the second species.
      {model, "1: "},
      {sbml, "line 7: "},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.path);
    EXPECT_FALSE(c->open_file(k.path.c_str()));
    const std::string file = k.path.substr(k.path.rfind('/') + 1);
    EXPECT_EQ(c->document().load_failure("Cannot load", k.path),
              "Cannot load '" + file + "': " + k.reason + merged);
    EXPECT_EQ(c->document().file_name(), network);
    EXPECT_EQ(canvas_test::content_text(*c), before);
  }
}

std::string native_pair(const std::string &first, const std::string &second) {
  return "[N2 0 2 0 0\n[S1 0 20 20 0 7 9{" + first + "}-]\n[S2 0 120 20 0 7 9{" + second + "}-]\n]\n";
}

// The native network in an SBML file's annotation, as the SBML writer carries it.
std::string annotated_pair(const std::string &first, const std::string &second) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml level=\"2\" version=\"4\">\n<model id=\"pair\">\n"
         "<annotation>\n"
         "<plexa:network nb_nodes=\"2\" nb_comp=\"0\" align=\"2\" x=\"0\" y=\"0\" version=\"1.2\">\n"
         "\t<plexa:node id=\"1\" nb_arcs=\"0\" x=\"20\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
         "label=\"" +
         first +
         "\" />\n"
         "\t<plexa:node id=\"2\" nb_arcs=\"0\" x=\"120\" y=\"20\" color=\"0\" bg_color=\"7\" type=\"9\" "
         "label=\"" +
         second + "\" />\n</plexa:network>\n</annotation>\n</model>\n</sbml>\n";
}

// Load, Open and Insert File of a native network file, and a paste of a network's text, refuse names
// that would become one: the status line names both, the tab and the file stay as they were.
TEST(MergedNames, ANativeNetworkWhoseNamesWouldBecomeOneIsRefusedByEveryCommand) {
  const std::string holds = "' would be one: a label holds only Latin-1 and Greek";
  const struct Pair {
    const char *first, *second;
    std::string merged;
  } pairs[] = {
      {"\xD0\x94x", "\xD0\x96x", "species '\xD0\x94x' and '\xD0\x96x" + holds},
      {"\xD0\x94x", "x", "species '\xD0\x94x' and 'x" + holds},
  };
  gui::TempFolder files;
  const std::string base = files.network("base.net", "A");
  gui::EditorSession editor({base}, commands::emacs_line_preferences());
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  commands::ask_in(files);
  editor.point_at_canvas();
  const std::string before = canvas_test::content_text(*c);
  for (const Pair &pair : pairs) {
    SCOPED_TRACE(pair.second);
    // The second species stands on the native file's fourth line, on the SBML file's seventh, and on
    // the pasted text's third.
    const std::string network = "# Plexa: 1.2\n" + native_pair(pair.first, pair.second);
    const struct File {
      const char *name;
      std::string text, line;
    } kinds[] = {{"pair.net", network, "4: "}, {"pair.xml", annotated_pair(pair.first, pair.second), "7: "}};
    for (const File &file : kinds) {
      SCOPED_TRACE(file.name);
      files.write(file.name, file.text);
      const struct Command {
        const char *what;
        char second_key;  // after ^X
        const char *words;
      } commands[] = {
          {"Load", 'r', "Cannot load"}, {"Open", 'f', "Cannot load"}, {"Insert File", 'i', "Cannot insert"}};
      for (const Command &command : commands) {
        SCOPED_TRACE(command.what);
        const std::uint32_t position = c->document().journal().position();
        const int tabs = r->tab_bar->tab_count();
        {
          ModalScript answer({commands::answer_line(r, file.name)});
          gui::key(r->window, 'x', "\x18", FL_CTRL);
          const char control[] = {static_cast<char>(command.second_key & 0x1F), 0};
          gui::key(r->window, command.second_key, control, FL_CTRL);
        }
        gui::pump();
        EXPECT_EQ(std::string(r->status_box->label()),
                  std::string(command.words) + " '" + file.name + "': " + file.line + pair.merged);
        // Load reads into a tab of its own, which shows nothing of the file.
        if (command.second_key == 'r') {
          ASSERT_EQ(r->tab_bar->tab_count(), tabs + 1);
          EXPECT_EQ(editor.canvas()->document().file_name(), "");
          EXPECT_EQ(editor.canvas()->network->node_count(), 0);
          r->tab_bar->tab(0)->select();
          gui::pump();
          ASSERT_EQ(editor.canvas(), c);
        }
        EXPECT_EQ(c->document().file_name(), base);
        EXPECT_EQ(canvas_test::content_text(*c), before);
        EXPECT_EQ(c->document().journal().position(), position);
        EXPECT_FALSE(c->document().modified());
        EXPECT_EQ(canvas_test::read_file(files.path() + "/" + file.name), file.text);
      }
    }
    // The clipboard's text is the network record alone.
    const std::uint32_t position = c->document().journal().position();
    c->paste_text(native_pair(pair.first, pair.second).c_str());
    gui::pump();
    EXPECT_EQ(std::string(r->status_box->label()), "3: " + pair.merged);
    EXPECT_EQ(canvas_test::content_text(*c), before);
    EXPECT_EQ(c->document().journal().position(), position);
    EXPECT_FALSE(c->document().modified());
  }
}

// A name that Insert File or Paste reads never becomes one with a name on the canvas through what a
// label leaves out: the command is refused naming both, and the canvas, its journal and what Save as
// writes stay as they were. A name kept apart, or written alike (a clone), is added, and undo takes it
// back.
TEST(MergedNames, ANameInsertedOrPastedNeverBecomesOneOnTheCanvas) {
  const std::string holds = "' would be one: a label holds only Latin-1 and Greek";
  gui::TempFolder files;
  const std::string model = files.write("fx.ssa", "E : x -> y | 1 mM - 10;\n[x] = 1 mM;\n");
  gui::EditorSession editor({model}, commands::emacs_line_preferences());
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  commands::ask_in(files);
  editor.point_at_canvas();
  const std::string before = canvas_test::content_text(*c);
  const std::string saved_before = canvas_test::read_file(model);
  // A network naming one species; its record stands on the text's second line, the file's third.
  auto network = [](const std::string &name) {
    return "[N1 0 2 0 0\n[S1 0 20 20 0 7 9{" + name + "}-]\n]\n";
  };
  auto sbml = [](const std::string &name) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sbml level=\"2\" version=\"4\">\n<model id=\"d\">\n"
           "<listOfSpecies>\n<species id=\"s1\" name=\"" +
           name +
           "\">\n</species>\n"
           "<species id=\"s2\" name=\"z\">\n</species>\n</listOfSpecies>\n<listOfReactions>\n<reaction "
           "id=\"r\">\n"
           "<listOfReactants>\n<speciesReference species=\"s1\"/>\n</listOfReactants>\n"
           "<listOfProducts>\n<speciesReference species=\"s2\"/>\n</listOfProducts>\n</reaction>\n"
           "</listOfReactions>\n</model>\n</sbml>\n";
  };
  const struct Case {
    const char *what;
    std::string name;
    std::string refusal;  // empty: added
  } cases[] = {
      {"a name whose left-out character hides it", "\xD0\x94x", "species 'x' and '\xD0\x94x" + holds},
      {"a name kept apart", "\xD0\x94w", ""},
      {"the same name, a clone", "x", ""},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    const struct Way {
      const char *what;
      std::string file, text, line;  // no file: pasted
    } ways[] = {
        {"Insert File of a network", "d.net", "# Plexa: 1.2\n" + network(k.name), "3: "},
        {"Insert File of an SBML model", "d.xml", sbml(k.name), ""},
        {"Paste", "", network(k.name), "2: "},
    };
    for (const Way &way : ways) {
      SCOPED_TRACE(way.what);
      const std::uint32_t position = c->document().journal().position();
      if (way.file.empty()) {
        c->paste_text(way.text.c_str());
      } else {
        files.write(way.file, way.text);
        ModalScript answer({commands::answer_line(r, way.file)});
        gui::key(r->window, 'x', "\x18", FL_CTRL);
        gui::key(r->window, 'i', "\x09", FL_CTRL);
      }
      gui::pump();
      if (!k.refusal.empty()) {
        const std::string words = way.line + k.refusal;
        EXPECT_EQ(std::string(r->status_box->label()),
                  way.file.empty() ? words : "Cannot insert '" + way.file + "': " + words);
        EXPECT_EQ(canvas_test::content_text(*c), before);
        EXPECT_EQ(c->document().journal().position(), position);
        EXPECT_FALSE(c->document().modified());
        continue;
      }
      EXPECT_NE(canvas_test::content_text(*c), before) << r->status_box->label();
      EXPECT_TRUE(c->document().modified());
      c->undo();
      gui::pump();
      EXPECT_EQ(canvas_test::content_text(*c), before);
      EXPECT_EQ(c->document().journal().position(), position);
      EXPECT_FALSE(c->document().modified());
    }
  }
  // Saved as a reaction model, the canvas is what the file held.
  {
    ModalScript answer({commands::answer_line(r, "again.ssa")});
    gui::key(r->window, 'x', "\x18", FL_CTRL);
    gui::key(r->window, 'w', "\x17", FL_CTRL);
  }
  gui::pump();
  const std::string again = canvas_test::read_file(files.path() + "/again.ssa");
  EXPECT_NE(again.find("\"E\" : \"x\" -> \"y\""), std::string::npos) << again;
  EXPECT_EQ(again.find("\xD0\x94"), std::string::npos);
  EXPECT_EQ(canvas_test::read_file(model), saved_before);
}

// Names written alike stay clones, and a name that leaves a character out reads as before: the file
// opens, read in part, with the message naming the character.
TEST(MergedNames, ANetworkWhoseNamesStayApartOpensAsBefore) {
  gui::TempFolder files;
  const std::string base = files.network("base.net", "A");
  gui::EditorSession editor({base});
  BioNetwork *c = editor.canvas();
  const struct Case {
    const char *what, *second;
  } cases[] = {{"true clones", "\xD0\x94x"}, {"another name", "y"}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    const std::string path = files.write("apart.net", "# Plexa: 1.2\n" + native_pair("\xD0\x94x", k.second));
    ASSERT_TRUE(c->open_file(path.c_str()));
    EXPECT_EQ(c->document().file_name(), path);
    EXPECT_TRUE(c->document().read_incompletely());
    EXPECT_EQ(c->document().read_reason(),
              "Label text left out (not Latin-1 or Greek), line 3: '\xD0\x94' U+0414");
    ASSERT_EQ(c->network->node_count(), 2);
    // As the writers of models find them.
    c->network->detect_clones();
    EXPECT_EQ(c->network->nodes()[1]->leader() == c->network->nodes()[0], k.second[0] != 'y');
  }
}

}  // namespace merged_names_test
