// Files opened as their text was written: a byte-order mark before a model or a network is skipped; a
// model with a zero byte before its end, or with a number single precision cannot hold, is refused with
// the reason and its line, and its file is left alone.
#include <gtest/gtest.h>

#include <string>

#include "commands_support.h"
#include "common/status_line.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/main_window.h"
#include "keys_support.h"
#include "network_files.h"

namespace {

using commands::read_file;

const char kModel[] = "E : S -> P | 1 mM - 100;\n[E] = 1 uM;\n[S] = 1 mM;\ndisplay (P);\nduration = 3;\n";

TEST(TextFiles, AByteOrderMarkBeforeAModelOrANetworkIsSkipped) {
  gui::TempFolder files;
  const std::string model = files.write("marked.ssa", std::string("\xEF\xBB\xBF") + kModel);
  {
    gui::EditorSession editor({model});
    BioNetwork *c = editor.canvas();
    EXPECT_EQ(c->document().file_name(), model);
    EXPECT_NE(keys_test::node_named(*c->network, "E"), nullptr);
    EXPECT_EQ(c->document().duration(), 3u);
  }
  const std::string plain = files.network("plain.net", "A");
  const std::string marked = files.write("marked.net", "\xEF\xBB\xBF" + read_file(plain));
  gui::EditorSession editor({marked});
  BioNetwork *c = editor.canvas();
  EXPECT_EQ(c->document().file_name(), marked);
  EXPECT_FALSE(c->document().read_incompletely());
  EXPECT_NE(keys_test::node_named(*c->network, "A'"), nullptr);
}

TEST(TextFiles, AModelThatCannotBeReadWholeIsRefusedWithItsReasonAndLine) {
  gui::TempFolder files;
  std::string zero = kModel;
  zero.insert(zero.find("duration"), 1, '\0');
  std::string big = kModel;
  big.replace(big.find("1 mM -"), 4, "1e300 mM");
  const struct {
    const char *name;
    std::string text;
    const char *reason;
  } cases[] = {
      {"zero.ssa", zero, "5: zero byte before the end of the text"},
      {"big.ssa", big, "1: reaction \"E\" : \"S\" -> \"P\": number too large: 1e300"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = files.write(c.name, c.text);
    gui::EditorSession editor({path});
    // Not loaded, so no Save can write the part before the zero byte over the whole model.
    EXPECT_EQ(editor.canvas()->document().file_name(), "");
    EXPECT_EQ(editor.canvas()->network->node_count(), 0);
    EXPECT_EQ(status_text(), std::string("Cannot load '") + c.name + "': " + c.reason);
    EXPECT_EQ(read_file(path), c.text);
  }
}

}  // namespace
