// Single elements drawn into SVG, where the written shapes show exactly what each rule painted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "document/arc_geometry.h"
#include "document/drawing.h"
#include "document/line.h"
#include "document/network.h"
#include "document/svg_device.h"
#include "network_fixtures.h"
#include "output_checks.h"
#include "support/text_count.h"

using namespace network_test;

using test_support::occurrences;

namespace {

// The SVG body written by paint() (between the root element's tags).
template <typename Paint>
std::string svg_of(Paint paint) {
  test_output::ScratchFolder dir;
  const std::string path = dir.file("one.svg");
  SvgDevice device(400, 400);
  EXPECT_TRUE(device.open(path.c_str()));
  svg_device = &device;
  paint();
  svg_device = nullptr;
  EXPECT_TRUE(device.close());
  std::string text = test_output::read_file(path);
  const std::size_t start = text.find(">\n", text.find("<svg")) + 2, end = text.rfind("</svg>");
  return text.substr(start, end - start);
}

class ElementDrawing : public ::testing::Test {
 protected:
  Network net;
  void SetUp() override { net.view[2] = net.view[3] = 10000; }
  void TearDown() override {
    dark_mode = 0;
    zoom = 1;
  }
};

TEST_F(ElementDrawing, ShortArcsDrawLessAndZeroLengthNothing) {
  // Two 2 x 2 boxes side by side with a gap: a reversible reaction's drawn line is the gap less 5.
  auto draw_with_gap = [&](float gap) {
    Network n;
    Node *a = add_plain_node(n, nullptr, kNodeProtein | kNodeBorder, 100, 100);
    Node *b = add_plain_node(n, nullptr, kNodeProtein | kNodeBorder, 100 + 2 + gap, 100);
    Arque *arc = a->add_arc(b, kArcReversibleReaction);
    std::string svg = svg_of([&] { arc->draw(0, 0, true); });
    EXPECT_NEAR(std::hypot(arc->x2 - arc->x1, arc->y2 - arc->y1), gap - 5, 1e-3);
    return svg;
  };
  // Drawn length 2 (L² = 4): the line, the handle's two squares and a notched head at each end.
  std::string full = draw_with_gap(7);
  EXPECT_EQ(occurrences(full, "<polygon"), 1 + 2 + 2) << full;
  EXPECT_EQ(occurrences(full, "<path"), 2);
  // Drawn length 1 (L² < 3): the line alone.
  std::string line = draw_with_gap(6);
  EXPECT_EQ(occurrences(line, "<polygon"), 1) << line;
  EXPECT_EQ(occurrences(line, "<path"), 0);
  EXPECT_EQ(occurrences(line, "<g"), occurrences(line, "</g>"));
  // Drawn length 0: an empty group.
  EXPECT_EQ(draw_with_gap(5), "<g>\n</g>\n");
}

TEST_F(ElementDrawing, DecorationsByType) {
  struct Row {
    std::uint32_t type;
    int polygons;  // filled shapes besides the line: heads, handle, bars
    int ellipses;
    int paths;  // outlines of notched heads
  } rows[] = {
      {kArcSubstrate, 0, 0, 0},
      {kArcProduct, 1, 0, 1},       // notched head at its start
      {kArcReaction, 2 + 1, 0, 1},  // handle (two squares), notched head at the tip
      {kArcReversibleReaction, 2 + 2, 0, 2},
      {kArcTransport, 2 + 1 + 1, 0, 1},  // and the bar 19 before the end
      {kArcReversibleSubstrate, 2, 0, 2},
      {kArcReversibleProduct, 2, 0, 2},
      {kArcCatalysis, 0, 2, 0},            // a ring
      {kArcInhibition, 1, 0, 0},           // a bar
      {kArcActivation, 2, 0, 0},           // an open head
      {kArcNecessaryActivation, 3, 0, 0},  // and the bar
      {kArcInfluence, 2, 0, 0},            // an open diamond
  };
  Node *a = add_plain_node(net, "A", kNodeProtein | kNodeBorder, 50, 100);
  Node *b = add_plain_node(net, "B", kNodeProtein | kNodeBorder, 300, 180);
  for (const Row &row : rows) {
    Arque *arc = a->add_arc(b, row.type);
    std::string svg = svg_of([&] { arc->draw(0, 0, true); });
    const int shapes = occurrences(svg, "<polygon") + occurrences(svg, "<rect");
    EXPECT_EQ(shapes, 1 + row.polygons) << std::hex << row.type << "\n" << svg;
    EXPECT_EQ(occurrences(svg, "<ellipse"), row.ellipses) << std::hex << row.type;
    EXPECT_EQ(occurrences(svg, "<path"), row.paths) << std::hex << row.type;
    EXPECT_EQ(occurrences(svg, "<g"), occurrences(svg, "</g>")) << std::hex << row.type;
    arc->remove();
  }
}

TEST_F(ElementDrawing, ProductLineReachesUnderItsHead) {
  Node *a = add_plain_node(net, nullptr, kNodeProtein | kNodeBorder, 0, 100);
  Node *b = add_plain_node(net, nullptr, kNodeProtein | kNodeBorder, 200, 100);
  Arque *product = a->add_arc(b, kArcProduct);
  std::string svg = svg_of([&] { product->draw(0, 0, true); });
  const float length = std::hypot(product->x2 - product->x1, product->y2 - product->y1);
  // The line is a rectangle (0, -1, L + 5, 2) in the arc's frame.
  char points[64];
  std::snprintf(points, sizeof points, "%g,-1 ", length + 5);
  EXPECT_NE(svg.find(points), std::string::npos) << svg;
}

TEST_F(ElementDrawing, NodeOutlinesByState) {
  struct Row {
    const char *what;
    std::uint8_t dark, selected, hovered, display;
    std::uint32_t outline;  // RGB of the outer round rectangle
    float border;           // its distance outside the box
  } rows[] = {
      {"plain", 0, 0, 0, 0, 0x000000, 2},
      {"selected", 0, 1, 0, 0, 0xff0000, 3},
      {"selected, dark", 1, 1, 0, 0, 0xffff00, 3},
      {"hovered", 0, 0, 1, 0, 0x000000, 3},
      {"displayed", 0, 0, 0, 1, 0x0000ff, 3},
      {"displayed, dark", 1, 0, 0, 1, 0x00ffff, 3},
      {"selected and hovered", 0, 1, 1, 0, 0xff0000, 4},
  };
  Node *n = add_plain_node(net, "Prot", kNodeProtein | kNodeBorder, 100, 100);
  for (const Row &row : rows) {
    dark_mode = row.dark;
    n->selected = row.selected;
    n->hovered = row.hovered;
    n->display = row.display;
    std::string svg = svg_of([&] { n->draw(0, 0, true); });
    const float left = 100 - n->width() / 2 - row.border;
    char expected[96];
    std::snprintf(expected, sizeof expected,
                  "<rect fill=\"#%6.6x\" stroke-width=\"0\" rx=\"6\" ry=\"6\" x=\"%g\"", row.outline, left);
    EXPECT_NE(svg.find(expected), std::string::npos) << row.what << "\n" << svg;
  }
}

TEST_F(ElementDrawing, PlainTextNodeShowsOnlyItsLabelUntilSelected) {
  Node *n = add_plain_node(net, "note", kNodePlain, 100, 100);
  std::string svg = svg_of([&] { n->draw(0, 0, true); });
  EXPECT_EQ(occurrences(svg, "<polygon") + occurrences(svg, "<rect") + occurrences(svg, "<ellipse"), 0) << svg;
  EXPECT_EQ(occurrences(svg, "<text"), 1);
  n->selected = 1;
  svg = svg_of([&] { n->draw(0, 0, true); });
  EXPECT_EQ(occurrences(svg, "<polygon"), 2) << svg;  // the frame: outline colour, then background
}

TEST_F(ElementDrawing, ExportClipIsNotZoomed) {
  // A shared protein with a border clips its inner shape to the upper four fifths; on a file device
  // the clip stays in drawing units whatever the canvas zoom.
  Node *n = add_plain_node(net, "Shared", kNodeProtein | kNodeBorder | kNodeShared, 100, 100);
  zoom = 2;
  std::string svg = svg_of([&] { n->draw(10, 20, true); });
  const double X = 100 - n->width() / 2.0 + 10, Y = 100 - n->height() / 2.0 + 20;
  char clip[128];
  std::snprintf(clip, sizeof clip, "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" />", X, Y - 2,
                n->width() + 3.0, static_cast<double>(4 * n->height() / 5));
  EXPECT_NE(svg.find(clip), std::string::npos) << svg;
  EXPECT_EQ(occurrences(svg, "clip-path="), 1);
}

TEST_F(ElementDrawing, NetworkCullsAgainstItsView) {
  Node *in = add_plain_node(net, "In", kNodeGene | kNodeBorder, 100, 100);
  Node *out = add_plain_node(net, "Out", kNodeGene | kNodeBorder, 900, 100);
  Node *far = add_plain_node(net, "Far", kNodeGene | kNodeBorder, 900, 300);
  in->add_arc(out, kArcActivation);   // crosses the view's right edge: drawn
  out->add_arc(far, kArcActivation);  // both ends right of the view: skipped
  net.view[0] = 0;
  net.view[1] = 0;
  net.view[2] = 400;
  net.view[3] = 400;
  std::string svg = svg_of([&] { net.draw(0, 0, true); });
  EXPECT_EQ(occurrences(svg, "<text"), 1) << svg;  // only In's label
  EXPECT_EQ(occurrences(svg, "<g>\n"), 1 + 1);     // one arc group, one node group
  // The skipped arc still has fresh geometry.
  EXPECT_GT(out->arcs()[0]->y2, 250);
}

TEST_F(ElementDrawing, NodeWithNetworkLabelPassesTheView) {
  Node *host = add_plain_node(net, nullptr, kNodeProtein | kNodeBorder, 100, 100);
  auto inner = std::make_unique<Network>();
  add_plain_node(*inner, "Inside", kNodeGene | kNodeBorder, 20, 20);
  Network *inner_net = inner.get();
  host->set_label_element(CharPtr(inner.release()));
  net.view[0] = 5;
  net.view[1] = 6;
  net.view[2] = 700;
  net.view[3] = 800;
  std::string svg = svg_of([&] { net.draw(0, 0, true); });
  EXPECT_EQ(inner_net->view[0], 5);
  EXPECT_EQ(inner_net->view[3], 800);
  EXPECT_EQ(occurrences(svg, "Inside"), 1);
  // The inner network's node is drawn inside the host's box, right of its left edge.
  EXPECT_GT(host->width(), 20);
}

}  // namespace
