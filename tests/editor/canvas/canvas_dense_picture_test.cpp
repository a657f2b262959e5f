// A crowded network on the canvas, zoomed out as a modeller looks over a large model: every node kind
// and state, every arc type with its decorations, kinetic labels, compartments, the grid and the dashed
// boundary, shapes and labels overlapping one another. Its pixels are compared with pictures reviewed
// once, exactly: the order in which the canvas sends its shapes to the renderer may change for speed,
// the picture may not.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "canvas_fixture.h"
#include "document/arc_geometry.h"
#include "document/drawing.h"
#include "document/network.h"
#include "harness.h"

using canvas_test::CanvasWindow;
using canvas_test::WorkFolder;

namespace {

// Puts a global flag of the drawing back whatever the test asserts.
class SavedByte {
 public:
  SavedByte(std::uint8_t &flag, std::uint8_t value) : flag_(flag), saved_(flag) { flag = value; }
  ~SavedByte() { flag_ = saved_; }
  SavedByte(const SavedByte &) = delete;
  SavedByte &operator=(const SavedByte &) = delete;

 private:
  std::uint8_t &flag_;
  std::uint8_t saved_;
};

// The toolkit's colour map as it comes, whatever other tests in the process made of it (the frame
// and the greys of the picture come from it); the map found is put back after.
class DefaultColours {
 public:
  DefaultColours() {
    for (unsigned i = 0; i < 256; ++i) {
      saved_[i] = Fl::get_color(static_cast<Fl_Color>(i));
      Fl::set_color(static_cast<Fl_Color>(i), palette[i]);
    }
  }
  ~DefaultColours() {
    for (unsigned i = 0; i < 256; ++i) Fl::set_color(static_cast<Fl_Color>(i), saved_[i]);
  }
  DefaultColours(const DefaultColours &) = delete;
  DefaultColours &operator=(const DefaultColours &) = delete;

 private:
  unsigned saved_[256] = {};
};

Node *add(Network &net, const std::string &label, std::uint32_t type, float x, float y) {
  Node *node = new Node(type, 7);
  node->set_label(label.c_str());
  node->x = x;
  node->y = y;
  node->parent = &net;
  net.add_node(node);
  return node;
}

// Cells 150 units apart, closer than their reactions are wide: each holds a reaction between two
// nodes with a substrate, a product and a modifier, and a link to the next cell. The types and the
// states cycle with the cell's number so that neighbours differ; the offsets are fixed.
void build_crowd(Network &net) {
  const std::uint32_t variants[4] = {kNodeBorder, 0, kNodeBorder | kNodeShared, kNodeShared};
  const std::uint32_t reactions[3] = {kArcReaction, kArcReversibleReaction, kArcTransport};
  const std::uint32_t modifiers[5] = {kArcCatalysis, kArcInhibition, kArcNecessaryActivation, kArcInfluence,
                                      kArcActivation};
  const std::uint32_t links[5] = {kArcActivation, kArcInhibition, kArcInfluence, kArcNecessaryActivation,
                                  kArcCatalysis};
  const std::uint32_t kinds[4] = {kNodeProtein, kNodeGene, kNodeReceptor, kNodeMolecule};
  const std::uint32_t fills[4] = {0xFFD08000, 0xC0E0FF00, 0xF0C0F000, 0xB0F0B000};
  constexpr int kColumns = 11, kRows = 9;
  Node *previous = nullptr;
  for (int c = 0; c < kColumns * kRows; ++c) {
    const float ox = static_cast<float>(c % kColumns) * 150 + static_cast<float>((c * 37) % 23) - 11;
    const float oy = static_cast<float>(c / kColumns) * 150 + static_cast<float>((c * 53) % 19) - 9;
    const std::string n = std::to_string(c);
    const std::uint32_t variant = variants[c % 4];
    Node *a = add(net, "A" + n, kinds[c % 4] | variant, ox + 20, oy + 100);
    Node *b = add(net, "Bb" + n, kinds[(c + 1) % 4] | variants[(c + 1) % 4], ox + 190, oy + 96);
    Node *s = add(net, "S" + n, kNodeMolecule | variant, ox + 70, oy + 160);
    Node *p = add(net, c % 6 == 0 ? "Glucose-6-P" : "P" + n, kNodeMolecule | kNodeBorder, ox + 150, oy + 165);
    Node *e = add(net, "E" + n, kNodeProtein | kNodeBorder, ox + 110, oy + 40);
    a->bg_color = fills[c % 4];
    b->bg_color = fills[(c + 1) % 4];
    s->bg_color = p->bg_color = fills[3];
    e->bg_color = fills[0];
    Arque *r = a->add_arc(b, reactions[c % 3]);
    r->show_kinetics(c % 2 == 0);
    const bool reversible = reactions[c % 3] == kArcReversibleReaction;
    s->add_arc(r, reversible ? kArcReversibleSubstrate : kArcSubstrate);
    p->add_arc(r, reversible ? kArcReversibleProduct : kArcProduct);
    Arque *m = e->add_arc(r, modifiers[c % 5]);
    if (previous) {
      Arque *link = previous->add_arc(a, links[c % 5]);
      link->selected = c % 7 == 0;
      link->hovered = c % 9 == 0;
    }
    // States, each on its own rhythm.
    if (c % 5 == 1) e->set_type(8);  // a state label
    if (c % 7 == 3) a->selected = 1;
    if (c % 11 == 4) b->highlight = 239;
    if (c % 13 == 6) s->set_foggy(true);
    if (c % 8 == 5) e->hovered = 1;
    if (c % 9 == 2) p->display = 1;
    if (c % 10 == 7) p->multi_conc = 1;
    if (c % 6 == 2) m->selected = 1;
    if (c % 12 == 8) r->set_foggy(true);
    previous = b;
  }
  net.add_compartment(kCompartRectangle, 130, 110, 520, 380);
  net.add_compartment(kCompartEllipse, 700, 300, 600, 420);
  for (Node *node : net.nodes()) net.assign_compartment(node);
}

struct PictureCase {
  const char *golden;  // file in the test data
  float zoom;
  std::uint8_t dark;
};

class DensePicture : public ::testing::Test {
 protected:
  WorkFolder folder_;
  CanvasWindow window_{640, 480};
};

TEST_F(DensePicture, RepaintAfterAnEditEqualsTheReviewedPicture) {
  DefaultColours colours;
  SavedByte kinetics(show_kinetics, 1);
  BioNetwork &canvas = window_.canvas();
  build_crowd(*canvas.network);
  canvas.network->x = canvas.network->y = 8;
  canvas.show_grid = 1;
  window_.show();
  const PictureCase cases[] = {{"dense_zoom_half.png", 0.5f, 0},
                               {"dense_zoom_half_dark.png", 0.5f, 1},
                               {"dense_zoom_one.png", 1.0f, 0}};
  for (const PictureCase &c : cases) {
    SavedByte dark(dark_mode, c.dark);
    canvas.zoom = c.zoom;
    canvas.network->set_layout_dirty();
    const gui::Image shot = canvas_test::repaint(canvas);
    ASSERT_FALSE(shot.empty());
    const std::string golden = std::string(TEST_DATA_DIR) + "/" + c.golden;
    if (std::getenv("VIRIDANE_UPDATE_GOLDEN")) {
      ASSERT_TRUE(shot.write_png(golden));
    }
    const gui::Image reviewed = gui::read_png(golden);
    ASSERT_FALSE(reviewed.empty()) << golden;
    const long differing = gui::count_differences(shot, reviewed, 0);
    if (differing != 0) shot.write_png(::testing::TempDir() + c.golden);
    EXPECT_EQ(differing, 0) << "differing pixels against " << c.golden << "; the canvas as drawn is in "
                            << ::testing::TempDir();
  }
}

}  // namespace
