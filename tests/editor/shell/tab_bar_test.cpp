#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/canvas/canvas_attachment.h"
#include "editor/shell/main_window.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "editor_fixture.h"
#include "harness.h"
#include "network_files.h"

namespace {

std::vector<std::string> tab_labels(const MainWindow *r) {
  std::vector<std::string> out;
  for (int i = 0; i < r->tab_bar->tab_count(); ++i) out.push_back(r->tab_bar->tab(i)->label_button->label());
  return out;
}

// The tab's canvas is the current one, the only one shown, and the record agrees.
void expect_current(const MainWindow *r, const TabBtn *t) {
  EXPECT_EQ(r->tab_bar->current_tab, t);
  EXPECT_EQ(r->current_tab, t);
  EXPECT_EQ(r->current(), t->canvas);
  EXPECT_EQ(r->canvas_pack->resizable(), t->canvas);
  for (int i = 0; i < r->tab_bar->tab_count(); ++i) {
    const TabBtn *other = r->tab_bar->tab(i);
    EXPECT_EQ(other->selected, other == t ? 1 : 0) << i;
    EXPECT_EQ(other->canvas->visible() != 0, other == t) << i;
  }
}

void click_plus(MainWindow *r) {
  gui::click(r->window, r->plus_button->x() + 11, r->plus_button->y() + 9);
  gui::pump();
}

TEST(TabBar, PlusMakesATabAndTheKeysWalkThemRound) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  // One tab: nothing to walk to.
  r->tab_bar->next_tab();
  r->tab_bar->previous_tab();
  expect_current(r, r->tab_bar->tab(0));

  click_plus(r);
  click_plus(r);
  ASSERT_EQ(r->tab_bar->tab_count(), 3);
  EXPECT_EQ(tab_labels(r), (std::vector<std::string>{"new tab", "New tab", "New tab"}));
  EXPECT_STREQ(r->window->label(), "Untitled");
  expect_current(r, r->tab_bar->tab(2));
  EXPECT_EQ(r->tab_bar->child(3), r->plus_button);
  EXPECT_EQ(r->canvas_slots[2], r->tab_bar->tab(2)->canvas);
  EXPECT_EQ(r->current_slot, &r->canvas_slots[2]);
  // A new canvas takes the place and size of the one it follows.
  EXPECT_EQ(r->current()->w(), 1031);
  EXPECT_EQ(r->current()->y(), 104);

  r->tab_bar->next_tab();
  expect_current(r, r->tab_bar->tab(0));
  EXPECT_EQ(r->current_slot, &r->canvas_slots[0]);
  r->tab_bar->previous_tab();
  expect_current(r, r->tab_bar->tab(2));
  r->tab_bar->previous_tab();
  expect_current(r, r->tab_bar->tab(1));

  // A click on a tab's label selects it.
  TabBtn *first = r->tab_bar->tab(0);
  gui::click(r->window, first->label_button->x() + 5, first->y() + 8);
  gui::pump();
  expect_current(r, first);
}

// A question box over the bar and gone again: the bar draws the part it uncovers, away from the
// selected tab, with the edge that runs beside that tab.
TEST(TabBar, APartDrawnAgainAwayFromTheSelectedTabKeepsItsEdge) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  My_TabGroup *bar = r->tab_bar;
  const TabBtn *t = bar->current_tab;
  ASSERT_NE(t, nullptr);
  const gui::Area part{t->x() + t->w() + 100, bar->y(), 300, bar->h()};
  ASSERT_LE(part.x + part.w, r->window->w());
  const int row = bar->y() + bar->h() - 1;
  const gui::Image drawn = gui::draw_again(r->window, r->window, part);
  ASSERT_FALSE(drawn.empty());
  uchar red, green, blue;
  Fl::get_color(0x00009000, red, green, blue);
  for (const int x : {part.x, part.x + part.w / 2, part.x + part.w - 1})
    EXPECT_EQ(drawn.at(x, row), (std::vector<int>{red, green, blue})) << x;
}

TEST(TabBar, NoMoreThan32Tabs) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  for (int i = 1; i < 32; ++i) ASSERT_EQ(r->tab_bar->new_tab(nullptr), 1) << i;
  EXPECT_EQ(r->tab_bar->tab_count(), 32);
  status_message(nullptr);
  click_plus(r);
  EXPECT_EQ(r->tab_bar->tab_count(), 32);
  EXPECT_EQ(std::string(status_text()), "no more than 32 tabs");
  EXPECT_STREQ(r->status_box->label(), "no more than 32 tabs");
  EXPECT_EQ(r->tab_bar->new_tab(nullptr), -1);
  // Closing one frees its slot for the next.
  TabBtn::close_cb(nullptr, r->tab_bar->tab(5));
  gui::pump();
  EXPECT_EQ(r->canvas_slots[5], nullptr);
  EXPECT_EQ(r->tab_bar->new_tab(nullptr), 1);
  EXPECT_EQ(r->canvas_slots[5], r->current());
}

TEST(TabBar, ClosingSelectsTheNeighbourAndAsksForAModifiedNetwork) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  for (int i = 0; i < 3; ++i) r->tab_bar->new_tab(nullptr);
  for (int i = 0; i < 4; ++i) r->tab_bar->tab(i)->set_label(std::string(1, 'a' + i).c_str());
  gui::pump();
  ASSERT_EQ(tab_labels(r), (std::vector<std::string>{"a", "b", "c", "d"}));

  // The current last tab closes: the one before it becomes current.
  TabBtn *d = r->tab_bar->tab(3);
  gui::click(r->window, d->close_button->x() + 11, d->y() + 9);
  gui::pump();
  EXPECT_EQ(tab_labels(r), (std::vector<std::string>{"a", "b", "c"}));
  expect_current(r, r->tab_bar->tab(2));

  // The current first tab closes: the one after it becomes current.
  r->tab_bar->tab(0)->select();
  TabBtn::close_cb(nullptr, r->tab_bar->tab(0));
  gui::pump();
  EXPECT_EQ(tab_labels(r), (std::vector<std::string>{"b", "c"}));
  expect_current(r, r->tab_bar->tab(0));

  // Closing another tab keeps the current one.
  TabBtn::close_cb(nullptr, r->tab_bar->tab(1));
  gui::pump();
  EXPECT_EQ(tab_labels(r), (std::vector<std::string>{"b"}));
  expect_current(r, r->tab_bar->tab(0));

  // A modified network is asked about; declining keeps the tab.
  r->tab_bar->new_tab(nullptr);
  r->current()->mark_modified();
  {
    gui::ModalScript answers({gui::ModalScript::press("Cancel")});
    TabBtn::close_cb(nullptr, r->current_tab);
    ASSERT_EQ(answers.handled(), 1);
    EXPECT_NE(std::find(answers.texts().begin(), answers.texts().end(), "Modified network, still close ?"),
              answers.texts().end());
  }
  EXPECT_EQ(r->tab_bar->tab_count(), 2);
  {
    gui::ModalScript answers({gui::ModalScript::press("OK")});
    TabBtn::close_cb(nullptr, r->current_tab);
    EXPECT_EQ(answers.handled(), 1);
  }
  EXPECT_EQ(r->tab_bar->tab_count(), 1);
  EXPECT_EQ(gui::EditorSession::exit_code(), -1);
}

TEST(TabBar, ClosingTheLastTabQuitsAndAsksAboutAModifiedNetwork) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  TabBtn *only = r->tab_bar->tab(0);
  {
    gui::ModalScript answers({gui::ModalScript::press("Cancel")});
    TabBtn::close_cb(nullptr, only);
    EXPECT_EQ(answers.texts().front(), "Really quit ?");
  }
  EXPECT_EQ(gui::EditorSession::exit_code(), -1);

  // A modified network: "Really quit" is not the end of it.
  r->current()->mark_modified();
  {
    gui::ModalScript answers({gui::ModalScript::press("OK"), gui::ModalScript::press("Cancel")});
    TabBtn::close_cb(nullptr, only);
    EXPECT_EQ(answers.handled(), 2);
    EXPECT_NE(std::find(answers.texts().begin(), answers.texts().end(), "Modified network, still quit ?"),
              answers.texts().end());
  }
  EXPECT_EQ(gui::EditorSession::exit_code(), -1);
  EXPECT_NE(r->current(), nullptr);
  {
    gui::ModalScript answers({gui::ModalScript::press("OK"), gui::ModalScript::press("OK")});
    TabBtn::close_cb(nullptr, only);
    EXPECT_EQ(answers.handled(), 2);
  }
  EXPECT_EQ(gui::EditorSession::exit_code(), 0);
  for (BioNetwork *slot : r->canvas_slots) EXPECT_EQ(slot, nullptr);
}

class TabDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    editor_ = std::make_unique<gui::EditorSession>();
    r_ = editor_->record();
    for (int i = 0; i < 3; ++i) r_->tab_bar->new_tab(nullptr);
    // Equal widths keep the halves easy to name.
    for (int i = 0; i < 4; ++i) r_->tab_bar->tab(i)->set_label((std::string("tab ") + char('1' + i)).c_str());
    gui::pump();
  }
  TabBtn *tab(int i) const { return r_->tab_bar->tab(i); }
  int mid_y() const { return tab(0)->y() + tab(0)->h() / 2; }
  std::unique_ptr<gui::EditorSession> editor_;
  MainWindow *r_ = nullptr;
};

TEST_F(TabDrag, AShortMoveIsAClick) {
  TabBtn *first = tab(0);
  const int x = first->x() + 10, y = mid_y();
  gui::press(r_->window, x, y);
  EXPECT_NE(r_->tab_bar->drag_window, nullptr);  // shown at once over the tab
  gui::drag(r_->window, x + 5, y + 5);
  gui::drag(r_->window, x + 3, y - 5);
  EXPECT_EQ(r_->tab_bar->dragging, 0);
  gui::release(r_->window, x + 3, y - 5);
  gui::pump();
  EXPECT_EQ(r_->tab_bar->drag_window, nullptr);
  EXPECT_EQ(Fl::pushed(), nullptr);
  expect_current(r_, first);
  EXPECT_EQ(tab_labels(r_), (std::vector<std::string>{"tab 1", "tab 2", "tab 3", "tab 4"}));
}

TEST_F(TabDrag, SixPixelsStartADragAndTheLeftHalfDecides) {
  TabBtn *third = tab(2), *fourth = tab(3);
  const int y = mid_y();
  int x = tab(0)->x() + 10;
  gui::press(r_->window, x, y);
  gui::drag(r_->window, x + 6, y);
  EXPECT_EQ(r_->tab_bar->dragging, 1);
  // Over the right half of tab 3: nothing moves yet.
  x = third->x() + third->w() / 2 + 3;
  gui::drag(r_->window, x, y);
  gui::pump();
  EXPECT_EQ(tab_labels(r_), (std::vector<std::string>{"tab 1", "tab 2", "tab 3", "tab 4"}));
  // The drag window follows the pointer.
  EXPECT_EQ(r_->tab_bar->drag_window->x(), x + r_->window->x_root() - 10 - tab(0)->x());
  // Over the left half of tab 3: tab 1 takes its place.
  gui::drag(r_->window, third->x() + 4, y);
  gui::pump();
  EXPECT_EQ(tab_labels(r_), (std::vector<std::string>{"tab 2", "tab 3", "tab 1", "tab 4"}));
  // Further right, over the left half of tab 4.
  gui::drag(r_->window, fourth->x() + 4, y);
  gui::pump();
  EXPECT_EQ(tab_labels(r_), (std::vector<std::string>{"tab 2", "tab 3", "tab 4", "tab 1"}));
  // Back over the left half of the first tab.
  gui::drag(r_->window, tab(0)->x() + 2, y);
  gui::pump();
  EXPECT_EQ(tab_labels(r_), (std::vector<std::string>{"tab 1", "tab 2", "tab 3", "tab 4"}));
  // Below the tabs nothing moves.
  gui::drag(r_->window, tab(2)->x() + 2, y + 40);
  gui::pump();
  EXPECT_EQ(tab_labels(r_), (std::vector<std::string>{"tab 1", "tab 2", "tab 3", "tab 4"}));
  gui::drag(r_->window, tab(2)->x() + 2, y);
  gui::release(r_->window, tab(2)->x() + 2, y);
  gui::pump();
  EXPECT_EQ(tab_labels(r_), (std::vector<std::string>{"tab 2", "tab 3", "tab 1", "tab 4"}));
  // A drag is not a click: the current tab stays.
  expect_current(r_, fourth);
  EXPECT_EQ(r_->tab_bar->drag_window, nullptr);
  EXPECT_EQ(r_->tab_bar->dragging, 0);
}

TEST(TabBar, DroppedFilesOpenInNewTabsOnce) {
  gui::TempFolder files;
  const std::string a = files.network("a.net", "A"), b = files.network("b.net", "B");
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  r->tab_bar->open_dropped(("file://" + a + "\r\n" + b + "\n").c_str());
  ASSERT_EQ(r->tab_bar->tab_count(), 3);
  EXPECT_EQ(tab_labels(r), (std::vector<std::string>{"new tab", "a.net", "b.net"}));
  EXPECT_EQ(r->tab_bar->tab(1)->canvas->document().file_name(), a);
  EXPECT_EQ(r->tab_bar->tab(2)->canvas->document().file_name(), b);
  EXPECT_EQ(r->window->label(), b);
  // Names already open are skipped.
  r->tab_bar->open_dropped((b + "\nfile://" + a).c_str());
  EXPECT_EQ(r->tab_bar->tab_count(), 3);
}

}  // namespace
