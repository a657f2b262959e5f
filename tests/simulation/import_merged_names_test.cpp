// Names that differ in a model never become one species through the characters a label cannot hold,
// or through the label syntax, which reads "a_b" and "a_{b}" alike: the import refuses such a model,
// naming both species and the line where the second is first named, in a model file as in a text in
// memory (whose lines the editor takes back to those of the SBML file it converted).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/message_names.h"
#include "import_native_check.h"
#include "import_test_support.h"
#include "platform/platform.h"
#include "support/scratch_folder.h"

namespace {

TEST(ImportMergedNames, NamesThatWouldBecomeOneAreRefusedNamingBoth) {
  const struct Case {
    const char *what;
    std::string model;
    const char *line;     // where the second is first named
    const char *message;  // "" when the model imports
  } cases[] = {
      {"the Cyrillic pair",
       "E : \xD0\x94x -> \xD0\x96x | 1 mM - 10; [\xD0\x94x] = 1 mM; [E] = 0.01 mM; display (\xD0\x94x, "
       "\xD0\x96x); duration = 3;",
       "1: ", "species '\xD0\x94x' and '\xD0\x96x' would be one: a label holds only Latin-1 and Greek"},
      {"a name that is the other without its left-out character",
       "E : x -> y;\n[y] = 1 mM;\nF : \"x\xE2\x80\x94\" -> y;",
       "3: ", "species 'x' and 'x\xE2\x80\x94' would be one: a label holds only Latin-1 and Greek"},
      {"the second name first met in a later line",
       "E : A -> B;\n\nE : \"B\xE2\x9C\x93\" -> \"\xE2\x9C\x93"
       "B\";",
       "3: ", "species 'B' and 'B\xE2\x9C\x93' would be one: a label holds only Latin-1 and Greek"},
      // Names the label syntax reads alike: a script written bare or braced, or a script written
      // twice, of which the label keeps the last.
      {"a script bare and braced", "E : a_b -> \"a_{b}\";",
       "1: ", "species 'a_b' and 'a_{b}' would be one: their labels read alike"},
      {"a script replaced", "E : K_m -> P;\n\nF : P -> \"K_x_m\";",
       "3: ", "species 'K_m' and 'K_x_m' would be one: their labels read alike"},
      // Names that keep apart, or are the same characters written two ways, import.
      {"left-out characters in names that stay apart", "E : \xD0\x94x -> \xD0\x96y;", "", ""},
      {"Greek letters, which labels hold", "E : \xCE\xB1x -> \xCE\xB2x;", "", ""},
      {"Latin-1 and UTF-8 spellings of one name", "E : \"caf\xE9\" -> \"caf\xC3\xA9\";", "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string refusal = c.message[0] ? c.line + std::string(c.message) : "";
    const ImportOutcome out = import_text(c.model);
    EXPECT_EQ(out.ok, c.message[0] == 0);
    EXPECT_EQ(out.message, refusal);
    std::string reason = "left from before";
    ImportedModel found;
    std::vector<char> buffer(1 << 20);
    EXPECT_EQ(
        import_reaction_text(buffer.data(), static_cast<int>(buffer.size()), c.model.c_str(), found, &reason),
        c.message[0] == 0);
    EXPECT_EQ(plain_message(reason), refusal);
    // So does a model file.
    test_support::ScratchFolder folder("/tmp/viridane_merged_");
    const std::string path = folder.file("model.ssa");
    test_support::write_file(path, c.model);
    reason = "left from before";
    EXPECT_EQ(
        import_reaction_file(path.c_str(), buffer.data(), static_cast<int>(buffer.size()), found, &reason),
        c.message[0] == 0);
    EXPECT_EQ(plain_message(reason), refusal);
  }
}

}  // namespace
