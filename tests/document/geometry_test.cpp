// Arc geometry: drawn ends, head shortening, attachment points, twins and default label places,
// against values worked out by hand from the boxes of both ends.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "document/arc_geometry.h"
#include "document/line.h"
#include "document/network.h"
#include "network_fixtures.h"
#include "network_invariants.h"

using namespace network_test;

namespace {

constexpr float kTolerance = 1e-4f;

// Node boxes of a chosen size: the size caches hold while the network's layout flag stays clear.
class Geometry : public ::testing::Test {
 protected:
  Network net;
  Node *box(float x, float y, float w = 40, float h = 20) {
    Node *node = add_plain_node(net, nullptr, kNodeProtein | kNodeBorder, x, y);
    node->cached_width = w;
    node->cached_height = h;
    return node;
  }
  void TearDown() override { show_kinetics = show_stoichiometry = 0; }
  void compute(Arque *arc) {
    net.set_layout_dirty(false);
    arc->compute_geometry();
  }
};

struct Expected {
  float x1, y1, x2, y2, tip_x, tip_y, start_x, start_y, end_x, end_y, base_x, base_y, angle;
};

void expect_geometry(const Arque &arc, const Expected &e, const std::string &what) {
  const std::pair<float, float> pairs[] = {
      {arc.x1, e.x1},       {arc.y1, e.y1},       {arc.x2, e.x2},           {arc.y2, e.y2},
      {arc.tip_x, e.tip_x}, {arc.tip_y, e.tip_y}, {arc.start_x, e.start_x}, {arc.start_y, e.start_y},
      {arc.end_x, e.end_x}, {arc.end_y, e.end_y}, {arc.base_x, e.base_x},   {arc.base_y, e.base_y},
      {arc.angle, e.angle}};
  const char *names[] = {"x1",      "y1",    "x2",    "y2",     "tip_x",  "tip_y", "start_x",
                         "start_y", "end_x", "end_y", "base_x", "base_y", "angle"};
  for (int i = 0; i < 13; ++i)
    EXPECT_NEAR(pairs[i].first, pairs[i].second, kTolerance) << what << ": " << names[i];
  EXPECT_FLOAT_EQ(arc.line_a, arc.x2 - arc.x1) << what;
  EXPECT_FLOAT_EQ(arc.line_b, arc.y2 - arc.y1) << what;
  EXPECT_NEAR(arc.line_c, static_cast<double>(arc.y1) * arc.x2 - static_cast<double>(arc.y2) * arc.x1,
              1e-6 * (1 + std::fabs(arc.line_c)))
      << what;
}

// A (100, 100) to B (300, 100), both 40 x 20: the line leaves A's right edge at 120 and meets B's left
// edge at 280 (the horizontal slope is 0.000001, so y creeps up by 1e-6 per unit); L = 160.
TEST_F(Geometry, EachHeadClassShortensTheHorizontalLine) {
  struct Row {
    const char *name;
    std::uint32_t type;
    float x2, tip_x;
  } rows[] = {
      {"substrate", kArcSubstrate, 280, 280},
      {"product", kArcProduct, 275, 280},
      {"reaction", kArcReaction, 275, 280},
      {"reversible reaction", kArcReversibleReaction, 275, 280},
      {"transport", kArcTransport, 275, 280},
      {"reversible substrate", kArcReversibleSubstrate, 275, 280},
      {"reversible product", kArcReversibleProduct, 275, 280},
      {"catalysis", kArcCatalysis, 271, 271},
      {"inhibition", kArcInhibition, 274, 274},
      {"activation", kArcActivation, 264, 279},
      {"necessary activation", kArcNecessaryActivation, 264, 279},
      {"influence", kArcInfluence, 264, 270},
  };
  Node *a = box(100, 100), *b = box(300, 100);
  for (const Row &row : rows) {
    Arque *arc = a->add_arc(b, row.type);
    compute(arc);
    auto y = [](float x) { return 100 + 1e-6f * x; };
    expect_geometry(
        *arc,
        {120, y(120), row.x2, y(row.x2), row.tip_x, y(row.tip_x), 175, y(175), 225, y(225), 261, y(261), 0},
        row.name);
    EXPECT_EQ(arc->parallel, 0) << row.name;
    arc->remove();
  }
  ASSERT_NETWORK_SOUND(net);
}

TEST_F(Geometry, VerticalAndDiagonalLines) {
  struct Row {
    const char *name;
    float sx, sy, dx, dy;
    Expected e;
  } rows[] = {
      // Straight below: slope 100000, angle 90; the end is on the top edge, shortened by 5.
      {"down",
       100,
       100,
       100,
       300,
       {100.0001f, 110, 100.00185f, 285, 100.0019f, 290, 100.00075f, 175, 100.00125f, 225, 100.00171f, 271,
        90}},
      // Straight above: angle 270; the end lies one unit below the bottom edge.
      {"up",
       100,
       300,
       100,
       100,
       {99.9999f, 290, 99.99815f, 116, 99.9981f, 111, 99.99925f, 225.5f, 99.99875f, 175.5f, 99.99829f, 130,
        270}},
      // Slope 2/3 down to the right: leaves the bottom edge at x 115, meets the top edge at x 235.
      {"down right",
       100,
       100,
       250,
       200,
       {115, 110, 230.83975f, 187.2265f, 235, 190, 154.19875f, 136.13249f, 195.80125f, 163.86751f, 219.19104f,
        179.46069f, 33.69007f}},
      // The same line the other way: the arc tangent plus 180.
      {"up left",
       250,
       200,
       100,
       100,
       {235, 190, 119.17625f, 113.74936f, 115, 111, 195.88123f, 164.24681f, 154.11877f, 136.75319f,
        130.86974f, 121.44757f, 213.69007f}},
  };
  for (const Row &row : rows) {
    Node *s = box(row.sx, row.sy), *d = box(row.dx, row.dy);
    Arque *arc = s->add_arc(d, kArcReaction);
    compute(arc);
    expect_geometry(*arc, row.e, row.name);
    s->remove();
    d->remove();
  }
}

TEST_F(Geometry, ZeroLengthLineKeepsEveryPointAtItsStart) {
  // Boxes touching at x 120: start and end coincide, L is taken as 0.0001.
  Node *a = box(100, 100), *b = box(140, 100);
  Arque *arc = a->add_arc(b, kArcActivation);
  compute(arc);
  const float y = 100 + 1e-6f * 120;
  expect_geometry(*arc, {120, y, 120, y, 120, y, 120, y, 120, y, 120, y, 0}, "zero length");
  EXPECT_EQ(arc->line_a, 0);
  EXPECT_EQ(arc->line_b, 0);
  EXPECT_TRUE(std::isfinite(arc->label_x));
}

TEST_F(Geometry, TwinsRunSixteenUnitsApart) {
  Node *a = box(100, 100), *b = box(100, 300);
  Arque *first = a->add_arc(b, kArcSubstrate);
  Arque *second = a->add_arc(b, kArcSubstrate);
  compute(first);
  compute(second);
  EXPECT_EQ(first->parallel, -2);
  EXPECT_EQ(second->parallel, 2);
  // Running downwards, the offset o moves both ends by -o in x.
  expect_geometry(
      *first,
      {92.0001f, 110, 92.0019f, 290, 92.0019f, 290, 92.00075f, 175, 92.00125f, 225, 92.00171f, 271, 90},
      "first twin");
  expect_geometry(
      *second,
      {108.0001f, 110, 108.0019f, 290, 108.0019f, 290, 108.00075f, 175, 108.00125f, 225, 108.00171f, 271, 90},
      "second twin");
  // Recomputing keeps each on its side.
  compute(second);
  compute(first);
  EXPECT_EQ(first->parallel, -2);
  EXPECT_EQ(second->parallel, 2);
  EXPECT_NEAR(first->x1, 92.0001f, kTolerance);
  // A third arc finds the first twin and joins the second one's side.
  Arque *third = a->add_arc(b, kArcSubstrate);
  compute(third);
  EXPECT_EQ(third->parallel, 2);
  EXPECT_NEAR(third->x1, 108.0001f, kTolerance);
}

TEST_F(Geometry, OppositeArcsLieOnBothSidesOfTheCentreLine) {
  Node *a = box(100, 100), *b = box(300, 100);
  Arque *there = a->add_arc(b, kArcSubstrate);
  Arque *back = b->add_arc(a, kArcSubstrate);
  compute(there);
  compute(back);
  EXPECT_EQ(there->parallel, 1);
  EXPECT_EQ(back->parallel, -1);
  auto y = [](float x, float shift) { return shift + 1e-6f * x; };
  // Rightwards: shifted by o = -8 in y; leftwards: by -o.
  expect_geometry(*there,
                  {120, y(120, 92), 280, y(280, 92), 280, y(280, 92), 175, y(175, 92), 225, y(225, 92), 261,
                   y(261, 92), 0},
                  "rightwards");
  expect_geometry(*back,
                  {280, y(280, 108), 120, y(120, 108), 120, y(120, 108), 225, y(225, 108), 175, y(175, 108),
                   139, y(139, 108), 180},
                  "leftwards");
  // The pair state stays once set.
  compute(back);
  EXPECT_EQ(back->parallel, -1);
}

TEST_F(Geometry, SideArcsMeetTheReactionAtItsAttachmentPoints) {
  Node *a = box(100, 100), *b = box(300, 100);
  Arque *r = a->add_arc(b, kArcReaction);
  Node *c = box(200, 200), *d = box(250, 200), *e = box(150, 30);
  Arque *in = c->add_arc(r, kArcSubstrate);
  Arque *out = d->add_arc(r, kArcProduct);
  Arque *act = e->add_arc(r, kArcActivation);
  net.set_layout_dirty(false);
  r->place_labels(0, 0);
  // The handle is centred on the middle of the drawn line (120 to 275).
  EXPECT_NEAR(r->x, 190.5f, kTolerance);
  EXPECT_NEAR(r->y, 93.0002f, kTolerance);
  compute(in);
  compute(out);
  compute(act);
  // The substrate ends at the reaction's start point, unshortened.
  expect_geometry(*in,
                  {197.5f, 190, 175, 100.00018f, 175, 100.00018f, 192.3134f, 169.25365f, 180.1866f,
                   120.74653f, 179.60818f, 118.43288f, 255.96373f},
                  "substrate on reaction");
  // The product ends 5 units before the reaction's end point.
  expect_geometry(*out,
                  {247.5f, 190, 226.21268f, 104.85094f, 225, 100.00023f, 242.3134f, 169.25368f, 230.1866f,
                   120.74655f, 229.60818f, 118.43294f, 255.96373f},
                  "product on reaction");
  // The activation ends on the 14 x 14 handle: its line stops 16 units before the outline, its tip 1.
  expect_geometry(*act,
                  {156.78569f, 40, 183.76601f, 79.76057f, 192.18852f, 92.17272f, 160.73035f, 45.81319f,
                   188.80536f, 87.18701f, 182.08151f, 77.27814f, 55.84038f},
                  "activation on handle");
  EXPECT_EQ(in->parallel, 0);
}

TEST_F(Geometry, DefaultLabelPlaces) {
  Node *a = box(100, 100), *b = box(300, 100);
  Arque *r = a->add_arc(b, kArcReaction);
  r->label = parse_line("k1");
  r->residue = parse_line("k2");
  r->label->parent = r->residue->parent = r;
  compute(r);
  // Rightwards and slightly down: beside the start and before the end. ux = 155/160, uy ~ 0.
  const double ux = 155.0 / 160, w2 = r->residue->width();
  EXPECT_NEAR(r->label_x, 120 + 4 + 20 * ux, kTolerance);
  EXPECT_NEAR(r->label_y, 100.00012 - 7, kTolerance);
  EXPECT_NEAR(r->residue_x, 275 - 1.4 * ux * ux * w2, kTolerance);
  EXPECT_NEAR(r->residue_y, 100.00027 - 6, kTolerance);

  // Stoichiometry labels alone place the first label with their own width (leftwards and up: ux = -1).
  Arque *back = b->add_arc(a, kArcSubstrate);
  back->src_stoichiometry = parse_line("12");
  back->src_stoichiometry->parent = back;
  compute(back);
  EXPECT_EQ(back->parallel, 1);  // the reaction, computed first, did not see it yet
  const double w1 = back->src_stoichiometry->width();
  ASSERT_GT(w1, 0);
  EXPECT_NEAR(back->label_x, back->x1 + 8 - 1.4 * w1, kTolerance);
  EXPECT_NEAR(back->label_y, back->y1 - 10, kTolerance);
  // A substrate arc has no second label place: residue_x keeps its value.
  EXPECT_EQ(back->residue_x, 0);

  // A catalysis arc from below right of the handle: W1 left of the handle's left edge, 5 above its top.
  Node *e = box(260, 200);
  Arque *cat = e->add_arc(r, kArcCatalysis);
  cat->label = parse_line("Enzyme");
  cat->label->parent = cat;
  r->place_labels(0, 0);
  compute(cat);
  ASSERT_GT(cat->x2, r->x);
  ASSERT_GT(cat->y2, r->y);
  EXPECT_NEAR(cat->label_x, r->x - cat->label->width(), kTolerance);
  EXPECT_NEAR(cat->label_y, r->y - 5, kTolerance);
}

TEST_F(Geometry, PlacedLabelsFollowTheShownFlags) {
  Node *a = box(100, 100), *b = box(300, 100);
  Arque *r = a->add_arc(b, kArcReaction);
  r->label = parse_line("k1");
  r->label->parent = r;
  r->label->x = 3;  // the user's displacement from the default place
  net.set_layout_dirty(false);
  r->place_labels(10, 20);
  // The handle's top-left corner, centred on the drawn line (120 to 275).
  EXPECT_NEAR(r->x, 120 + (155 - 14) / 2.0, kTolerance);
  EXPECT_NEAR(r->y, 100.0002 - 7, kTolerance);
  // The label is found at its place plus its own offset only while kinetics are shown.
  const float lx = r->label_x + 3 + 1, ly = r->label_y - 2;
  Line *line = nullptr;
  Char *element = nullptr;
  show_kinetics = 1;
  r->place_labels(0, 0);
  Char *found = net.find(lx, ly, &line, &element, nullptr);
  EXPECT_EQ(found, static_cast<Line &>(*r->label).child(0));
  EXPECT_EQ(element, r);
  EXPECT_EQ(line, r->label.get());
  show_kinetics = 0;
  element = nullptr;
  EXPECT_EQ(net.find(lx, ly, &line, &element, nullptr), nullptr);
  EXPECT_EQ(element, nullptr);
  EXPECT_EQ(line, nullptr);
}

}  // namespace
