// Compartments: containment, adding, relations, the check after a move, handles and drawing.
#include <gtest/gtest.h>

#include <string>

#include "document/drawing.h"
#include "document/line.h"
#include "document/network.h"
#include "document/status.h"
#include "document/svg_device.h"
#include "network_fixtures.h"
#include "network_invariants.h"
#include "output_checks.h"
#include "support/text_count.h"

using namespace network_test;

using test_support::occurrences;

namespace {

// Builds a compartment of the given shape and box and appends it as given, without going through
// add_compartment, so the box stays exactly as passed.
Compart *bare(Network &net, std::uint32_t shape, float x, float y, float w, float h) {
  Compart *c = new Compart(&net, shape, x, y, w, h);
  net.append_compartment(c);
  return c;
}

TEST(CompartContains, EdgesAndEllipses) {
  Network net;
  Compart *rect = bare(net, kCompartRectangle, 10, 20, 100, 50);
  Node probe(9, 7);
  struct Case {
    float x, y;
    bool inside;
  } rect_cases[] = {
      {10, 20, true}, {109.9f, 69.9f, true}, {110, 20, false}, {10, 70, false}, {9.9f, 30, false}};
  for (const Case &c : rect_cases) {
    probe.x = c.x, probe.y = c.y;
    EXPECT_EQ(rect->contains(&probe), c.inside) << c.x << "," << c.y;
  }
  // In a 100 by 51 ellipse, x 99 on the centre line is inside and x 100 is not. (5, 3) lies in the
  // box's corner, outside the curve.
  Compart *ellipse = bare(net, kCompartEllipse, 0, 0, 100, 51);
  probe.x = 50, probe.y = 25;  // centre: integer half of the height
  EXPECT_TRUE(ellipse->contains(&probe));
  probe.x = 99, probe.y = 25;
  EXPECT_TRUE(ellipse->contains(&probe));
  probe.x = 100, probe.y = 25;
  EXPECT_FALSE(ellipse->contains(&probe));
  probe.x = 5, probe.y = 3;
  EXPECT_FALSE(ellipse->contains(&probe));
  Compart *flat = bare(net, 7, 0, 0, 100, 0);  // any other shape is an ellipse; degenerate: empty
  probe.x = 50, probe.y = 0;
  EXPECT_FALSE(flat->contains(&probe));
}

TEST(AddCompartment, SizeLabelAndFont) {
  Network empty;
  // default_font_attribute is global, so the test sets it here and puts 67 back at the end for the
  // tests that follow.
  default_font_attribute = 67;
  // With size 0 in an empty network, the stored box is 30 by 30, yet width() already reports label
  // width + 10.
  Compart *small = empty.add_compartment(kCompartRectangle, 5, 6, 0, 0);
  EXPECT_EQ(small->cached_width, 30);  // the stored size; the label makes it grow at the next layout
  EXPECT_EQ(small->height(), 30);
  EXPECT_FLOAT_EQ(small->width(), small->label->width() + 10);
  EXPECT_EQ(small->colour, 4u);
  EXPECT_EQ(plain(small->label), "Default");
  auto *label = static_cast<Line *>(small->label.get());
  EXPECT_EQ(label->child(0)->font, 3u);
  EXPECT_EQ(label->child(0)->colour, 0u);
  EXPECT_EQ(small->label->parent, small);
  EXPECT_EQ(small->active_handle, -1);
  EXPECT_EQ(small->geometry[3], 80);
  EXPECT_EQ(small->geometry[4], 40);

  Network net;
  bare(net, kCompartRectangle, 0, 0, 300, 200);
  default_font_attribute = 75;  // bold: the size index grows by 8
  // With a 300 by 200 compartment already present, a new one of size 0 comes out 330 by 230, which
  // is 30 more in each direction.
  Compart *big = net.add_compartment(kCompartEllipse, 0, 0, 0, 0);
  EXPECT_EQ(big->width(), 330);
  EXPECT_EQ(big->height(), 230);
  EXPECT_EQ(static_cast<Line *>(big->label.get())->child(0)->font, 0x103u);
  default_font_attribute = 67;
}

TEST(CompartRelations, RectanglesAndEllipses) {
  struct Case {
    std::uint32_t shape_a;
    float ax, ay, aw, ah;
    std::uint32_t shape_b;
    float bx, by, bw, bh;
    int relation;
  } cases[] = {
      {8, 0, 0, 100, 100, 8, 100, 0, 50, 50, kCompartApart},          // common edge
      {8, 0, 0, 100, 100, 8, 0, 100, 50, 50, kCompartApart},          // common edge below
      {8, 0, 0, 100, 100, 8, 10, 10, 50, 50, kCompartSecondInside},   // b inside a
      {8, 10, 10, 50, 50, 8, 0, 0, 100, 100, kCompartFirstInside},    // a inside b
      {8, 0, 0, 100, 100, 8, 80, 80, 50, 50, kCompartCrossing},       // corner
      {8, 0, 0, 100, 100, 8, -10, 10, 50, 200, kCompartCrossing},     // partial both ways
      {12, 0, 0, 100, 60, 12, 10, 10, 50, 30, kCompartSecondInside},  // small ellipse in a large one
      {12, 10, 10, 50, 30, 12, 0, 0, 100, 60, kCompartFirstInside},
      {12, 0, 0, 100, 60, 12, 200, 0, 50, 50, kCompartApart},
      {12, 0, 0, 100, 60, 8, 80, 0, 100, 60, kCompartCrossing},  // rightmost point inside the rectangle
      {12, 20, 20, 40, 20, 8, 0, 0, 100, 100, kCompartFirstInside},
      {8, 0, 0, 100, 100, 12, 20, 20, 40, 20, kCompartFirstInside},  // the ellipse's view
      {12, 0, 0, 200, 200, 8, 80, 80, 20, 20, kCompartSecondInside},
  };
  for (const Case &c : cases) {
    // Each case gets its own network, so earlier compartments do not affect the result.
    Network net;
    Compart *a = bare(net, c.shape_a, c.ax, c.ay, c.aw, c.ah);
    Compart *b = bare(net, c.shape_b, c.bx, c.by, c.bw, c.bh);
    EXPECT_EQ(a->overlaps(b), c.relation)
        << c.shape_a << " " << c.ax << "," << c.ay << " / " << c.shape_b << " " << c.bx << "," << c.by;
  }
}

TEST(CheckCompartments, ReordersNestedAndReportsCrossing) {
  StatusCapture capture;
  Network net;
  Compart *inner = bare(net, kCompartRectangle, 50, 50, 100, 100);
  Compart *outer = bare(net, kCompartRectangle, 0, 0, 400, 400);
  Node *n = add_plain_node(net, "N", 9, 60, 60);
  Node *out = add_plain_node(net, "O", 9, 420, 420);
  // inner was appended before outer, and the check moves outer to the front. n lies in both, and
  // it is given the outermost one.
  net.check_compartments();
  EXPECT_EQ(capture.count(), 0);
  ASSERT_EQ(net.compartments()[0], outer);
  EXPECT_EQ(net.compartments()[1], inner);
  EXPECT_EQ(n->compartment(), outer);  // the outermost of nested compartments
  EXPECT_EQ(out->compartment(), nullptr);
  EXPECT_NETWORK_SOUND(net);

  // corner overlaps outer's lower-right corner, which yields one overlap message. out at (420,
  // 420) now lies inside corner, which spans 380 to 480.
  Compart *corner = bare(net, kCompartRectangle, 380, 380, 100, 100);
  net.check_compartments();
  EXPECT_EQ(capture.last(), "Compartment overlap.");
  EXPECT_EQ(capture.count(), 1);
  EXPECT_EQ(out->compartment(), corner);

  Network ellipses;
  Compart *small = bare(ellipses, kCompartEllipse, 40, 40, 20, 20);
  Compart *large = bare(ellipses, kCompartEllipse, 0, 0, 100, 100);
  ellipses.check_compartments();
  EXPECT_EQ(ellipses.compartments()[0], large);
  EXPECT_EQ(ellipses.compartments()[1], small);

  Network crossing;
  bare(crossing, kCompartRectangle, 80, 0, 100, 60);
  bare(crossing, kCompartEllipse, 0, 0, 100, 60);
  // reset drops the earlier messages, so the count shows only the one for the crossing rectangle
  // and ellipse.
  capture.reset();
  crossing.check_compartments();
  EXPECT_EQ(capture.count(), 1);

  // With no compartment left, no node belongs to one.
  delete corner;
  net.remove_compartment(inner);
  delete inner;
  delete outer;
  EXPECT_EQ(n->compartment(), nullptr);  // cleared when its compartment went
  // A check with no compartments left leaves out without one as well.
  net.check_compartments();
  EXPECT_EQ(out->compartment(), nullptr);
  EXPECT_NETWORK_SOUND(net);
}

TEST(DragHandle, SidesAndLimits) {
  Network net;
  Compart *c = bare(net, kCompartRectangle, 0, 0, 100, 40);
  // Handle 2 moves the top edge, 3 the bottom, 0 the left, 1 the right, and -1 the whole box. A
  // refused drag leaves the box unchanged: a height of 25 is turned down, while 35 is accepted and
  // y moves to 5.
  c->active_handle = 2;
  EXPECT_FALSE(c->drag_handle(0, 15));  // height 25
  EXPECT_EQ(c->height(), 40);
  EXPECT_TRUE(c->drag_handle(0, 5));
  EXPECT_EQ(c->height(), 35);
  EXPECT_EQ(c->y, 5);
  c->active_handle = 3;
  EXPECT_TRUE(c->drag_handle(0, 20));
  EXPECT_EQ(c->height(), 55);
  c->active_handle = 0;
  EXPECT_TRUE(c->drag_handle(10, 0));
  EXPECT_EQ(c->width(), 90);
  EXPECT_EQ(c->x, 10);
  c->active_handle = -1;
  // Moving by (-3, 4) takes x from 10 to 7 and y from 5 to 9.
  EXPECT_TRUE(c->drag_handle(-3, 4));
  EXPECT_EQ(c->x, 7);
  EXPECT_EQ(c->y, 9);
  // 5 names no handle, so the drag is refused.
  c->active_handle = 5;
  EXPECT_FALSE(c->drag_handle(1, 1));

  c->set_label("Cytosol");
  // Once labelled, the right handle must keep the width strictly above label width + 10: exactly
  // that width is refused, and one unit more is accepted.
  float least = c->label->width() + 10;
  c->active_handle = 1;
  EXPECT_FALSE(c->drag_handle(least - c->width(), 0));  // would reach label width + 10
  EXPECT_TRUE(c->drag_handle(least + 1 - c->width(), 0));
  EXPECT_FLOAT_EQ(c->width(), least + 1);
}

// Draws c into an SVG file through the global svg_device, which is set only around the draw, and
// answers the file's text. Each call overwrites c.svg in the folder.
std::string draw_to_svg(Compart *c, const test_output::ScratchFolder &folder) {
  std::string path = folder.file("c.svg");
  SvgDevice device(600, 400);
  EXPECT_TRUE(device.open(path.c_str()));
  svg_device = &device;
  c->draw(0, 0, true);
  svg_device = nullptr;
  EXPECT_TRUE(device.close());
  return test_output::read_file(path);
}

TEST(CompartDraw, SvgShapesHandlesAndThickness) {
  test_output::ScratchFolder folder;
  Network net;
  Compart *c = net.add_compartment(kCompartRectangle, 20, 30, 200, 100);
  // The plain rectangle gives one group, one text and four rx= attributes, and no handle polygons.
  std::string plain_svg = draw_to_svg(c, folder);
  EXPECT_EQ(occurrences(plain_svg, "<g>"), 1);
  EXPECT_EQ(occurrences(plain_svg, "rx="), 4);
  EXPECT_EQ(occurrences(plain_svg, "<text"), 1);
  EXPECT_EQ(occurrences(plain_svg, "<polygon"), 0);
  EXPECT_NE(plain_svg.find("fill=\"#0000ff\""), std::string::npos);  // colour 4

  // Selected with handle 3 active, the handles appear as polygons, and exactly one element carries
  // fill #a0a0a0. xmllint then checks that the file is well-formed XML.
  c->selected = 1;
  c->active_handle = 3;
  std::string selected_svg = draw_to_svg(c, folder);
  EXPECT_EQ(occurrences(selected_svg, "<polygon"), 8);  // four handles, two squares each
  EXPECT_EQ(occurrences(selected_svg, "fill:#a0a0a0"), 1);
  EXPECT_NE(selected_svg.find("fill=\"#ff0000\""), std::string::npos);  // selected: palette 1
  EXPECT_EQ(test_output::run("xmllint --noout " + test_output::quote(folder.file("c.svg"))), 0);

  // set_type(1) turns the same box into ellipses, and four of them appear in the output.
  c->set_type(1);
  c->selected = 0;
  std::string ellipse_svg = draw_to_svg(c, folder);
  EXPECT_EQ(occurrences(ellipse_svg, "<ellipse"), 4);

  // Thickness 0 drops the group and the label, unless the compartment is hovered.
  c->thickness = 0;
  std::string nothing = draw_to_svg(c, folder);
  EXPECT_EQ(occurrences(nothing, "<g>"), 0);
  EXPECT_EQ(occurrences(nothing, "<text"), 0);
  c->hovered = 1;  // a hovered one still shows
  EXPECT_EQ(occurrences(draw_to_svg(c, folder), "<ellipse"), 4);
}

}  // namespace
