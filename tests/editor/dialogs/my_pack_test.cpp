#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>

#include <memory>
#include <vector>

#include "harness.h"
#include "widgets/my_pack.h"

namespace {

using gui::Box;
using gui::box_of;

// A window holding one pack of three boxes; the middle one may be the resizable child.
struct PackWindow {
  std::unique_ptr<Fl_Double_Window> window;
  My_Pack *pack = nullptr;
  Fl_Box *kids[3] = {};
  PackWindow(int type, int spacing, bool middle_resizable, Fl_Boxtype box = FL_NO_BOX) {
    window = std::make_unique<Fl_Double_Window>(300, 200);
    pack = new My_Pack(10, 20, 200, 150);
    pack->type(type);
    pack->spacing(spacing);
    pack->box(box);
    for (int i = 0; i < 3; ++i) kids[i] = new Fl_Box(0, 0, 20 + 10 * i, 10 + 10 * i);
    if (middle_resizable) pack->resizable(kids[1]);
    pack->end();
    window->end();
  }
  void show() {
    window->show();
    gui::wait_for_expose(window.get());
    gui::pump();
  }
};

TEST(MyPack, ResizableChildTakesTheRoomWhereverItStands) {
  ASSERT_TRUE(gui::open_display());
  PackWindow v(My_Pack::VERTICAL, 5, true);
  v.show();
  // 150 high: 10 and 30 for the others, two gaps of 5, the rest (100) for the middle one.
  EXPECT_EQ(box_of(v.kids[0]), (Box{10, 20, 200, 10}));
  EXPECT_EQ(box_of(v.kids[1]), (Box{10, 35, 200, 100}));
  EXPECT_EQ(box_of(v.kids[2]), (Box{10, 140, 200, 30}));
  EXPECT_EQ(box_of(v.pack), (Box{10, 20, 200, 150}));

  PackWindow h(My_Pack::HORIZONTAL, -2, true);
  h.show();
  EXPECT_EQ(box_of(h.kids[0]), (Box{10, 20, 20, 150}));
  EXPECT_EQ(box_of(h.kids[1]), (Box{28, 20, 200 - 20 - 40 + 4, 150}));
  EXPECT_EQ(box_of(h.kids[2]), (Box{170, 20, 40, 150}));
}

TEST(MyPack, ChildrenTooLongForAPackWithAResizableChildNeverGrowIt) {
  ASSERT_TRUE(gui::open_display());
  PackWindow v(My_Pack::VERTICAL, 5, true);
  v.kids[0]->size(200, 140);  // with the last one's 30 and the gaps, 10 more than the pack
  v.window->resizable(v.pack);
  v.show();
  EXPECT_EQ(box_of(v.pack), (Box{10, 20, 200, 150}));
  EXPECT_EQ(box_of(v.kids[1]), (Box{10, 165, 200, 0}));
  EXPECT_EQ(box_of(v.kids[2]), (Box{10, 170, 200, 30}));  // cut off at the pack's end
  // Once the child is short again, the resizable one has the room back.
  v.kids[0]->size(200, 10);
  v.pack->redraw();
  gui::pump();
  EXPECT_EQ(box_of(v.pack), (Box{10, 20, 200, 150}));
  EXPECT_EQ(box_of(v.kids[1]), (Box{10, 35, 200, 100}));
  // The window resizes the pack from the box it was given.
  v.window->size(350, 250);
  gui::pump();
  EXPECT_EQ(box_of(v.pack), (Box{10, 20, 250, 200}));
}

TEST(MyPack, WithoutResizableChildThePackFitsItsChildren) {
  ASSERT_TRUE(gui::open_display());
  PackWindow h(My_Pack::HORIZONTAL, 3, false, FL_DOWN_BOX);
  h.kids[1]->hide();
  h.show();
  const int dx = Fl::box_dx(FL_DOWN_BOX), dw = Fl::box_dw(FL_DOWN_BOX);
  EXPECT_EQ(box_of(h.kids[0]), (Box{10 + dx, 20 + dx, 20, 150 - dw}));
  EXPECT_EQ(box_of(h.kids[2]), (Box{10 + dx + 23, 20 + dx, 40, 150 - dw}));  // the hidden one takes no room
  EXPECT_EQ(box_of(h.pack), (Box{10, 20, 20 + 3 + 40 + dw, 150}));
  // Showing the hidden child makes room for it at the next layout.
  h.kids[1]->show();
  h.pack->redraw();
  gui::pump();
  EXPECT_EQ(h.kids[2]->x(), 10 + dx + 20 + 3 + 30 + 3);
  EXPECT_EQ(h.pack->w(), 20 + 30 + 40 + 6 + dw);
}

TEST(MyPack, ResizeMovesOnlyThePackAndALayoutPassDrawsNothing) {
  ASSERT_TRUE(gui::open_display());
  PackWindow v(My_Pack::VERTICAL, 0, true);
  v.show();
  const Box first = box_of(v.kids[0]);
  v.pack->resize(0, 0, 120, 190);
  EXPECT_EQ(box_of(v.pack), (Box{0, 0, 120, 190}));
  EXPECT_EQ(box_of(v.kids[0]), first);  // until the next layout
  // A layout pass without drawing, as the curves viewer makes one.
  v.pack->draw_flag = 0;
  v.pack->draw();
  v.pack->draw_flag = 1;
  EXPECT_EQ(box_of(v.kids[0]), (Box{0, 0, 120, 10}));
  EXPECT_EQ(box_of(v.kids[1]), (Box{0, 10, 120, 150}));
  EXPECT_EQ(box_of(v.kids[2]), (Box{0, 160, 120, 30}));
}

}  // namespace
