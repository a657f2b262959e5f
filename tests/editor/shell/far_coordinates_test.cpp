// A network whose elements lie at the native reader's limits (1e9 either way, sizes as large) opens in
// the editor and is drawn with its boundary: its box runs from the far node to the far compartment and
// no edge wraps round to frame one node alone.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "commands_support.h"
#include "document/network.h"
#include "editor/canvas/bio_network.h"
#include "editor_fixture.h"
#include "harness.h"

namespace far_coordinates_test {

TEST(FarCoordinates, ANetworkAtTheReadersLimitsOpensAndDrawsWithItsWholeBox) {
  ASSERT_TRUE(gui::open_display());
  gui::TempFolder files;
  const std::string file = files.write(
      "far.net",
      "# Plexa: 1.2\n[N1 1 2 0 0\n[C1 8 0 999999999 50 999999999 4]\n[S2 1 80 -999999999 0 7 9{A}-]\n]\n");
  gui::EditorSession editor({file});
  BioNetwork *canvas = editor.canvas();
  ASSERT_NE(canvas, nullptr);
  ASSERT_EQ(canvas->network->node_count(), 1);
  canvas->show_boundary = 1;
  commands::settle(canvas);
  float w = 0;
  int h = 0;
  canvas->network->size(w, h);
  // The compartment's bottom edge lies 3e9 below the node's top once the origin is normalised.
  EXPECT_EQ(h, INT_MAX);
  // The box's left side runs down the whole window from the node: its dashes are on the canvas's
  // far rows too, not only around the node.
  const gui::Image shown = gui::capture(editor.window());
  ASSERT_FALSE(shown.empty());
  int inked = 0;
  for (int y = canvas->y() + canvas->h() - 40; y < canvas->y() + canvas->h() - 20; ++y)
    for (int x = canvas->x(); x < canvas->x() + canvas->w(); ++x) {
      const std::vector<int> p = shown.at(x, y);
      if (p[0] > 150 && p[1] < 80 && p[2] < 80) ++inked;
    }
  EXPECT_GT(inked, 0) << "no red boundary on the canvas's bottom rows";
}

}  // namespace far_coordinates_test
