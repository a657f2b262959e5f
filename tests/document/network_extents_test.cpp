// A network's extents for every coordinate the native reader accepts (up to 1e9 either way, sizes as
// large): once the origin is normalised, as every canvas does before it draws, edges lie as far as 3e9
// from it. The height saturates at the largest int rather than wrapping round (the network's box then
// framed a single node), and width, height and size agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

#include "document/compart.h"
#include "document/native_text.h"
#include "document/network.h"
#include "document/node.h"
#include "output_checks.h"
#include "screen_capture.h"

namespace network_extents_test {

// The farthest right and bottom edges of the network's nodes and compartments, in double precision.
struct Edges {
  double right = 0, bottom = 0;
};
Edges edges(Network &net) {
  Edges e;
  for (Node *node : net.nodes()) {
    e.right = std::max(e.right, static_cast<double>(node->x) + node->width() / 2);
    e.bottom = std::max(e.bottom, static_cast<double>(node->y) + node->height() / 2);
  }
  for (Compart *c : net.compartments()) {
    e.right = std::max(e.right, static_cast<double>(c->x) + c->width());
    e.bottom = std::max(e.bottom, static_cast<double>(c->y) + c->height());
  }
  return e;
}

TEST(NetworkExtents, EdgesAtTheReadersLimitsSaturateInsteadOfWrapping) {
  const struct Case {
    const char *what;
    const char *records;
  } cases[] = {
      {"a compartment at y 1e9 of height 1e9 and a node at y -1e9",
       "[C1 8 0 999999999 50 999999999 4]\n[S2 1 80 -999999999 0 7 9{A}-]\n"},
      {"a compartment at x 1e9 of width 1e9 and a node at x -1e9",
       "[C1 8 999999999 0 999999999 50 4]\n[S2 1 -999999999 80 0 7 9{A}-]\n"},
      {"both axes at once",
       "[C1 8 999999999 999999999 999999999 999999999 4]\n[S2 1 -999999999 -999999999 0 7 9{A}-]\n"},
      {"everything at -1e9",
       "[C1 8 -999999999 -999999999 50 40 4]\n[S2 1 -999999999 -999999999 0 7 9{A}-]\n"},
      {"a node at each end",
       "[S1 1 -999999999 -999999999 0 7 9{A}-]\n[S2 1 999999999 999999999 0 7 9{B}-]\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string records = c.records;
    int nodes = 0;
    for (std::size_t at = records.find("[S"); at != std::string::npos; at = records.find("[S", at + 1))
      ++nodes;
    const std::string text = "# Plexa: 1.2\n[N" + std::to_string(nodes) + " 0 2 0 0\n" + records + "]\n";
    std::unique_ptr<Network> net = read_network_text(text.c_str());
    ASSERT_NE(net, nullptr);
    net->set_layout_dirty();
    net->draw(0, 0, false);
    net->normalise_origin();
    const Edges e = edges(*net);
    net->set_layout_dirty();
    float w = 0;
    int h = 0;
    net->size(w, h);
    // Within the rounding of single precision, which the layout keeps coordinates in.
    const double bottom = std::min<double>(INT_MAX, std::max(0.0, e.bottom));
    EXPECT_NEAR(h, bottom, std::max(1.0, bottom * 1e-6));
    EXPECT_NEAR(w, std::max(0.0, e.right), std::max(1.0, e.right * 1e-6));
    // Width and height alone, and kept from one call to the next, say the same.
    net->set_layout_dirty();
    EXPECT_EQ(net->height(), h);
    EXPECT_FLOAT_EQ(net->width(), w);
    net->set_layout_dirty(false);
    EXPECT_EQ(net->height(), h);
    float kept_w = 0;
    int kept_h = 0;
    net->size(kept_w, kept_h);
    EXPECT_EQ(kept_h, h);
    EXPECT_FLOAT_EQ(kept_w, w);
    // Drawn on the screen at its origin, as a canvas draws it.
    const test_output::Image shown =
        test_output::capture_screen(200, 120, 1.0f, [&] { net->draw(net->x, net->y, true); });
    EXPECT_FALSE(shown.rgb.empty());
  }
}

}  // namespace network_extents_test
