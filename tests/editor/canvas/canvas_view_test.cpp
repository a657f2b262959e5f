// The canvas on screen: elements where the geometry puts them at each zoom, the grid and the
// boundary, the origin kept in range, the view operations, zoom steps that keep a point in place,
// and the export path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "document/drawing.h"
#include "document/line.h"
#include "document/network.h"
#include "document/svg_device.h"
#include "harness.h"

using canvas_test::CanvasWindow;
using canvas_test::WorkFolder;

namespace {

int distance(const std::vector<int> &a, std::uint32_t rgb) {
  const int r = static_cast<int>(rgb >> 24), g = static_cast<int>((rgb >> 16) & 255),
            b = static_cast<int>((rgb >> 8) & 255);
  return std::abs(a[0] - r) + std::abs(a[1] - g) + std::abs(a[2] - b);
}

bool near(const std::vector<int> &pixel, std::uint32_t rgb, int tolerance = 60) {
  return distance(pixel, rgb) <= tolerance;
}

// Gene nodes are filled boxes: a label of blanks leaves their middle in the fill colour.
struct Probe {
  Node *node;
  std::uint32_t fill;
};

std::vector<Probe> coloured_nodes(Network &net) {
  const std::string blanks(16, ' ');
  std::vector<Probe> probes;
  const std::uint32_t fills[] = {0xE0202000u, 0x20B02000u, 0x2020E000u};
  const float places[][2] = {{60, 40}, {150, 110}, {230, 180}};
  for (int i = 0; i < 3; ++i) {
    Node *node = canvas_test::add_node(net, blanks, kNodeGene, places[i][0], places[i][1]);
    node->bg_color = fills[i];
    probes.push_back({node, fills[i]});
  }
  probes[0].node->add_arc(probes[1].node, kArcReaction);
  net.add_compartment(kCompartRectangle, 250, 10, 90, 70);
  net.set_layout_dirty();
  net.draw(0, 0, false);
  return probes;
}

TEST(CanvasView, ElementsGridAndBoundaryWhereTheGeometryPutsThem) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  for (float z : {0.1f, 1.0f, 2.0f}) {
    SCOPED_TRACE("zoom " + std::to_string(z));
    CanvasWindow win(640, 480);
    BioNetwork &canvas = win.canvas();
    std::vector<Probe> probes = coloured_nodes(*canvas.network);
    canvas.zoom = z;
    canvas.show_grid = 1;
    canvas.show_boundary = 1;
    win.show();
    gui::Image shot = canvas_test::repaint(canvas);
    ASSERT_FALSE(shot.empty());

    Network &net = *canvas.network;
    auto px = [&](float x) { return static_cast<int>((net.x + x) * z); };
    auto py = [&](float y) { return static_cast<int>((net.y + y) * z); };
    for (const Probe &p : probes)
      EXPECT_TRUE(near(shot.at(px(p.node->x), py(p.node->y)), p.fill))
          << "node at " << p.node->x << "," << p.node->y;
    if (z >= 1) {
      // The reaction arc, a quarter of the way along (its handle is in the middle), in its colour.
      Arque *arc = probes[0].node->arcs().front();
      const float mx = arc->x1 + (arc->x2 - arc->x1) / 4, my = arc->y1 + (arc->y2 - arc->y1) / 4;
      bool dark = false;
      for (int d = -1; d <= 1; ++d) dark = dark || near(shot.at(px(mx), py(my) + d), 0, 150);
      EXPECT_TRUE(dark) << "arc";
      // The compartment's outline in its colour (palette blue).
      Compart *c = net.compartments().front();
      EXPECT_TRUE(near(shot.at(px(c->x) + 1, py(c->y + 45)), 0x0000FF00u, 150)) << "compartment side";
    }
    // Boundary: red dashes down the column 4 pixels left of the origin, and 4 pixels right of the
    // network's right side.
    const int left = static_cast<int>(net.x * z - 4);
    const int right = static_cast<int>((net.x + net.width()) * z + 4);
    int red = 0;
    for (int y = py(0); y < py(200); ++y)
      for (int dx = -1; dx <= 1; ++dx)
        red += near(shot.at(left + dx, y), 0xFF000000u, 120) + near(shot.at(right + dx, y), 0xFF000000u, 120);
    EXPECT_GT(red, static_cast<int>(std::min(190 * z, 400.0f) / 2)) << "boundary";
    // Grid: lines 24 network units apart, matching network coordinates, under the network.
    if (z == 1) {
      const int first = static_cast<int>(net.x) - 4;  // 8 - 4: the column 4, then 28, 52, ...
      const int below = 470;                          // a row under the network, off the grid rows
      EXPECT_TRUE(near(shot.at(first + 24 * 20, below - 5), 0xE0909000u, 90)) << "grid column";
      EXPECT_TRUE(near(shot.at(first + 24 * 20 + 12, below - 5), 0xFFFFFF00u, 10)) << "between columns";
      const int row = static_cast<int>(net.y) - 4 + 24 * 18;
      EXPECT_TRUE(near(shot.at(first + 24 * 20 + 12, row), 0xE0909000u, 90)) << "grid row";
    }
    if (z == 2) {
      // At zoom 2 the lines are 48 pixels apart.
      const int first = static_cast<int>((net.x - 4) * 2);
      EXPECT_TRUE(near(shot.at(first + 48 * 2, 470), 0xE0909000u, 90)) << "grid column at zoom 2";
      EXPECT_TRUE(near(shot.at(first + 48 * 2 + 24, 470), 0xFFFFFF00u, 10));
    }
  }
}

TEST(CanvasView, ANetworkScrolledOffTheLeftComesBackAtTheNextRepaint) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  CanvasWindow win(640, 480);
  BioNetwork &canvas = win.canvas();
  coloured_nodes(*canvas.network);
  win.show();
  for (float z : {1.0f, 2.0f}) {
    canvas.zoom = z;
    canvas.network->x = -5000;
    canvas.network->y = 9000;
    canvas_test::repaint(canvas);
    // Its right edge 50 pixels inside the window; its top 50 pixels above the bottom.
    EXPECT_FLOAT_EQ((canvas.network->x + canvas.network->width()) * z, 50);
    EXPECT_FLOAT_EQ(canvas.network->y * z, 480 - 50);
  }
}

// A window first drawn at a passing size (before the window manager or the layout gives it its own)
// moves what is shown to keep part of the network in sight, but leaves the origin that the file gave:
// once the window has its size, the network is where it would have been from the start, and saving
// writes the bytes that were read.
TEST(CanvasView, TheOriginSavedDoesNotDependOnTheSizeTheWindowFirstDrewAt) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  const std::string text =
      "# Plexa: 1.2\n[N3 0 2 85 40\n[S1 0 14.5 17 0 7 9{A}-]\n[S2 0 214.5 67 0 7 9{B}-]\n"
      "[S3 0 114.5 157 0 7 9{C}-]]\n";
  const std::string file = folder.file("placed.net"), saved = folder.file("saved.net");
  canvas_test::write_file(file, text);
  CanvasWindow win(640, 480);
  BioNetwork &canvas = win.canvas();
  win.show();
  struct Size {
    int w, h;
  };
  for (const Size &first : {Size{640, 480}, Size{640, 24}, Size{30, 480}, Size{1, 1}}) {
    SCOPED_TRACE(std::to_string(first.w) + "x" + std::to_string(first.h));
    ASSERT_TRUE(canvas.open_file(file.c_str()));
    canvas.size(first.w, first.h);
    canvas_test::repaint(canvas);
    canvas.size(640, 480);
    canvas_test::repaint(canvas);
    ASSERT_TRUE(canvas.save_file(saved.c_str()));
    EXPECT_EQ(canvas_test::read_file(saved), text);
  }
}

TEST(CanvasView, ShowNodeScrollsOnlyToANodeOutOfSight) {
  WorkFolder folder;
  BioNetwork canvas(0, 0, 1031, 604);
  Network &net = *canvas.network;
  Node near_corner(kNodeGene, 7), far(kNodeGene, 7);
  near_corner.x = 20;
  near_corner.y = 30;
  far.x = 3000;
  far.y = 2000;
  // On screen: nothing moves.
  canvas.show_node(&near_corner);
  EXPECT_EQ(net.x, 8);
  EXPECT_EQ(net.y, 8);
  // Far away: centred.
  canvas.cached_centre[0] = canvas.cached_centre[1] = 5;
  canvas.show_node(&far);
  EXPECT_FLOAT_EQ(net.x, 1031 / 2.0f - 3000);
  EXPECT_FLOAT_EQ(net.y, 604 / 2.0f - 2000);
  EXPECT_EQ(canvas.cached_centre[0], BioNetwork::kNoCentre);
  EXPECT_EQ(canvas.cached_centre[1], BioNetwork::kNoCentre);
  // Back near the top-left corner: the origin where a new canvas has it, less two.
  canvas.show_node(&near_corner);
  EXPECT_EQ(net.x, 6);
  EXPECT_EQ(net.y, 6);
  // At zoom 2 the window holds half as many units.
  canvas.zoom = 2;
  canvas.show_node(&far);
  EXPECT_FLOAT_EQ(net.x, 1031 / 4.0f - 3000);
  canvas.show_node(nullptr);
  EXPECT_FLOAT_EQ(net.x, 1031 / 4.0f - 3000);
  canvas.centre_on(&near_corner);
  EXPECT_FLOAT_EQ(net.x, 1031 / 4.0f - 20);
  EXPECT_FLOAT_EQ(net.y, 604 / 4.0f - 30);
}

// The network point under a window point, in network units.
float under(BioNetwork &canvas, int p, bool x_axis) {
  return static_cast<float>(p) / canvas.zoom - (x_axis ? canvas.network->x : canvas.network->y);
}

TEST(CanvasView, ZoomStepsKeepThePointerPointWithoutDrift) {
  WorkFolder folder;
  BioNetwork canvas(0, 0, 1031, 604);
  canvas.network->x = 8.75f;
  canvas.network->y = -123.4f;
  const int px = 517, py = 233;
  const float start_x = under(canvas, px, true), start_y = under(canvas, py, false);
  std::srand(99);
  // The wheel's steps: 0.1 at a time within 0.1 and 2.0.
  for (int step = 0; step < 100; ++step) {
    const bool in = (std::rand() & 1) != 0;
    const float z = canvas.zoom + (in ? 0.1f : -0.1f);
    if (z > 2.01 || z < 0.099) continue;
    canvas.keep_centre(px, py);
    canvas.zoom = z;
    canvas.keep_centre(px, py);
    ASSERT_LE(std::fabs(under(canvas, px, true) - start_x), 1.0f) << "step " << step;
    ASSERT_LE(std::fabs(under(canvas, py, false) - start_y), 1.0f) << "step " << step;
  }
  // Back at zoom 1 after any walk, the same point lies under the pointer as at the first step.
  const float first_x = under(canvas, px, true);
  for (int i = 0; i < 40; ++i) {
    canvas.keep_centre(px, py);
    canvas.zoom = i % 2 ? 1.0f : 1.5f;
    canvas.keep_centre(px, py);
  }
  EXPECT_EQ(under(canvas, px, true), first_x);
  // A new point starts afresh.
  canvas.keep_centre(10, 10);
  EXPECT_EQ(canvas.cached_centre[0], 10);
}

TEST(CanvasView, SearchShowsTheFirstMatch) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  BioNetwork canvas(0, 0, 640, 480);
  Network &net = *canvas.network;
  canvas_test::add_node(net, "kinase", kNodeProtein, 60, 60);
  canvas_test::add_node(net, "phosphatase", kNodeProtein, 4000, 3000);
  EXPECT_EQ(canvas.search_reactants(nullptr), 0);
  EXPECT_EQ(canvas.search_reactants("phos"), 1);
  EXPECT_FLOAT_EQ(net.x, 320 - 4000);
  EXPECT_EQ(canvas.search_reactants("nothing"), 0);
  EXPECT_EQ(canvas.search_reactants("ase"), 2);
  net.x = net.y = 8;
  canvas.search_step(FL_Down);
  canvas.search_step('a');  // other keys do nothing
  EXPECT_NE(net.x, 8);
}

TEST(CanvasView, ExportDrawsTheNetworkAloneInTheLightScheme) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  CanvasWindow win(640, 480);
  BioNetwork &canvas = win.canvas();
  coloured_nodes(*canvas.network);
  canvas.show_grid = canvas.show_boundary = 1;
  canvas.bars_always_visible = 1;
  canvas.vbar_glow = canvas.hbar_glow = 255;
  canvas.rubber_band[0] = canvas.rubber_band[1] = 10;
  canvas.rubber_band[2] = canvas.rubber_band[3] = 100;
  const test_support::FlagGuard dark(dark_mode, 1);
  win.show();
  const std::string path = folder.file("dark.svg");
  {
    SvgDevice device(static_cast<std::uint32_t>(canvas.network->width() + 13),
                     static_cast<std::uint32_t>(canvas.network->height() + 12));
    ASSERT_TRUE(device.open(path.c_str()));
    svg_device = &device;
    canvas.network->x = canvas.network->y = 0;
    canvas.exporting = 1;
    canvas.draw();
    canvas.exporting = 0;
    svg_device = nullptr;
    ASSERT_TRUE(device.close());
  }
  EXPECT_EQ(dark_mode, 1);
  const std::string svg = canvas_test::read_file(path);
  // The light scheme: black arcs and outlines (white in the dark one), the fills as they are.
  EXPECT_NE(svg.find("#000000"), std::string::npos);
  EXPECT_EQ(svg.find("#ffffff\" stroke-width=\"1\"/>"), std::string::npos);
  EXPECT_NE(svg.find("#e02020"), std::string::npos);
  // No grid (e09090), boundary (red dashes) or rubber band (3030d0, d0d8ff).
  for (const char *absent : {"e09090", "806060", "ff0000", "3030d0", "d0d8ff", "707090"})
    EXPECT_EQ(svg.find(absent), std::string::npos) << absent;
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
}

// A repaint after a scroll alone draws only what is in view and keeps the hit boxes of the last full
// pass: what scrolls into view comes out where it is, and can be hit there.
TEST(CanvasView, WhatScrollsIntoViewIsDrawnAndHitWhereItIs) {
  ASSERT_TRUE(gui::open_display());
  WorkFolder folder;
  CanvasWindow win(400, 300);
  BioNetwork &canvas = win.canvas();
  Network &net = *canvas.network;
  canvas_test::add_node(net, "A", kNodeProtein, 50, 50);
  Node *c = canvas_test::add_node(net, "C", kNodeProtein, 1500, 200);
  Node *d = canvas_test::add_node(net, "D", kNodeProtein, 1800, 200);
  Arque *arc = c->add_arc(d, kArcReaction);
  canvas.show_boundary = 0;
  win.show();
  auto arc_drawn = [&](const gui::Image &shot) {
    const float qx = arc->x1 + (arc->x2 - arc->x1) / 4, qy = arc->y1 + (arc->y2 - arc->y1) / 4;
    const int px = static_cast<int>(net.x + qx), py = static_cast<int>(net.y + qy);
    bool dark = false;
    for (int dy = -1; dy <= 1; ++dy) dark = dark || near(shot.at(px, py + dy), 0, 150);
    return dark;
  };
  auto hits_arc = [&]() {
    const float mx = (arc->x1 + arc->x2) / 2 + 10, my = (arc->y1 + arc->y2) / 2;
    Line *line = nullptr;
    Char *element = nullptr;
    float x_out = 0;
    return net.find(net.x + mx, net.y + my, &line, &element, &x_out) == arc;
  };
  // Scrolled right: the arc, off screen at the first repaint, comes into view.
  net.x = -1400;
  gui::Image shot = canvas_test::repaint(canvas);
  EXPECT_FALSE(net.layout_dirty());
  EXPECT_TRUE(arc_drawn(shot));
  EXPECT_TRUE(hits_arc());
  // Its end moved while out of view: back in view it follows the node.
  net.x = 8;
  canvas_test::repaint(canvas);
  d->move_to(1800, 260);
  canvas_test::repaint(canvas);
  net.x = -1400;
  shot = canvas_test::repaint(canvas);
  EXPECT_TRUE(arc_drawn(shot));
  EXPECT_TRUE(hits_arc());
  EXPECT_NEAR(arc->y2, 260, 20);
}

}  // namespace
