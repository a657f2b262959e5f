// A model whose species names differ only in characters that no label holds does not open as a
// network in which they are one species: a reaction model and an SBML file alike are refused, with
// both names, and the tab keeps what it showed.
#include <gtest/gtest.h>

#include <string>

#include "canvas_fixture.h"
#include "editor/canvas/bio_network.h"
#include "editor_fixture.h"
#include "network_files.h"

namespace merged_names_test {

TEST(MergedNames, AModelWhoseNamesWouldBecomeOneIsRefusedNamingBoth) {
  const std::string merged =
      "species '\xD0\x94x' and '\xD0\x96x' would be one, 'x': a label holds only Latin-1 and Greek";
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
      // The model file's own line; the SBML file's conversion has none of its lines.
      {model, "1: "},
      {sbml, ""},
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

}  // namespace merged_names_test
