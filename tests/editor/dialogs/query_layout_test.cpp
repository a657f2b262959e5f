// The directory list in the editor's own window: however many names it shows, it stays between the
// dialog line and the status line, and once the question ends every widget is back where it was,
// also after the window has been resized.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>

#include <sstream>
#include <string>
#include <vector>

#include "commands_support.h"
#include "common/status_line.h"
#include "document/status.h"
#include "editor/dialogs/file_list.h"
#include "editor/shell/main_window.h"
#include "editor/dialogs/paths.h"
#include "editor/shell/tab_group.h"
#include "network_files.h"
#include "widgets/my_pack.h"

namespace {

using commands::pick;

struct Place {
  const Fl_Widget *widget;
  bool visible;
  int x, y, w, h;
  bool operator==(const Place &o) const {
    return widget == o.widget && visible == o.visible && x == o.x && y == o.y && w == o.w && h == o.h;
  }
};
std::ostream &operator<<(std::ostream &o, const Place &p) {
  return o << (p.widget->label() ? p.widget->label() : "") << (p.visible ? "" : " hidden") << " (" << p.x
           << ", " << p.y << ", " << p.w << ", " << p.h << ")";
}

// A hidden widget has no place: it keeps whatever box it was last given.
void collect(const Fl_Widget *w, std::vector<Place> &places) {
  if (!w->visible()) {
    places.push_back({w, false, 0, 0, 0, 0});
    return;
  }
  places.push_back({w, true, w->x(), w->y(), w->w(), w->h()});
  if (const Fl_Group *g = const_cast<Fl_Widget *>(w)->as_group())
    for (int i = 0; i < g->children(); ++i) collect(g->child(i), places);
}

// The places that differ, for the failure message.
std::string differences(const std::vector<Place> &now, const std::vector<Place> &then) {
  std::ostringstream out;
  if (now.size() != then.size()) out << now.size() << " widgets, were " << then.size() << "\n";
  for (std::size_t i = 0; i < now.size() && i < then.size(); ++i)
    if (!(now[i] == then[i])) out << "widget " << i << ": " << now[i] << ", was " << then[i] << "\n";
  return out.str();
}

// Every widget of the window's tree once the window has been drawn (the packs lay out as they draw).
std::vector<Place> places_of(MainWindow *r) {
  gui::pump();
  // Drawn whole last: the tab bar, which the window's pack makes as wide as itself, fits its tabs again
  // only when it is drawn.
  r->window->redraw();
  Fl::flush();
  std::vector<Place> places;
  for (int i = 0; i < r->window->children(); ++i) collect(r->window->child(i), places);
  return places;
}

class QueryLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::open_display());
    editor = std::make_unique<gui::EditorSession>();
    r = editor->record();
    r->smart_dialog = 1;
  }

  // Load in folder, looks at the open list, then Ctrl+G.
  void open_and_close_list(const std::string &folder) {
    remember_directory((folder + "/x").c_str());
    FileList *list = r->dialog_line->file_list;
    ModalScript script({[&] {
                          places_of(r);
                          ASSERT_TRUE(list->visible());
                          EXPECT_GT(r->dialog_line->entries.size(), 60u);
                          // Between the line and the status line, the canvas still inside the window.
                          EXPECT_EQ(list->y(), r->dialog_line->y() + r->dialog_line->h() + 5);
                          EXPECT_LE(list->y() + list->h(), r->status_box->y());
                          EXPECT_EQ(r->status_box->y() + r->status_box->h(), r->window->h());
                          EXPECT_EQ(r->outer_pack->h(), r->window->h());
                          EXPECT_GE(r->canvas_pack->h(), 0);
                        },
                        script::ctrl_g(r->window)});
    pick(*editor, commands::kLoad);
  }

  // The status line is at the bottom of the window and shows a new message.
  void expect_status_line_shows_messages() {
    status_message("Next message");
    EXPECT_EQ(status_text(), "Next message");
    gui::pump();
    EXPECT_EQ(r->status_box->y() + r->status_box->h(), r->window->h());
    EXPECT_LE(r->canvas_pack->y() + r->canvas_pack->h(), r->status_box->y());
    // Its text is drawn: dark pixels in the box.
    const gui::Image shot = gui::capture(r->window);
    int dark = 0;
    for (int y = r->status_box->y(); y < r->status_box->y() + r->status_box->h(); ++y)
      for (int x = r->status_box->x(); x < r->status_box->x() + r->status_box->w(); ++x) {
        const std::vector<int> p = shot.at(x, y);
        if (p[0] < 80 && p[1] < 80 && p[2] < 80) ++dark;
      }
    EXPECT_GT(dark, 20);
  }

  std::unique_ptr<gui::EditorSession> editor;
  MainWindow *r = nullptr;
};

TEST_F(QueryLayout, EveryWidgetGoesBackAfterALongListAlsoAfterAResize) {
  gui::TempFolder many;
  for (int i = 0; i < 80; ++i) {
    std::string name = "model_" + std::to_string(100 + i) + "_with_a_rather_long_file_name";
    name.resize(36, '_');
    many.write(name + ".net", "x\n");
  }
  const std::string system_folder = "/usr/bin";  // hundreds of entries

  const std::vector<Place> before = places_of(r);
  places_of(r);
  EXPECT_EQ(r->outer_pack->h(), r->window->h());
  for (const std::string &folder : {many.path(), system_folder}) {
    SCOPED_TRACE(folder);
    open_and_close_list(folder);
    EXPECT_EQ(differences(places_of(r), before), "");
    expect_status_line_shows_messages();
  }

  // A new tab takes the canvas's own size.
  ASSERT_EQ(r->tab_bar->new_tab(nullptr), 1);
  places_of(r);
  EXPECT_EQ(r->current()->h(), r->canvas_pack->h());

  // Resized, the window is laid out anew from its size, and the list leaves it so again.
  for (const auto &size : {std::pair<int, int>{900, 560}, std::pair<int, int>{1100, 760}}) {
    SCOPED_TRACE(size.second);
    r->window->size(size.first, size.second);
    const std::vector<Place> resized = places_of(r);
    EXPECT_EQ(r->outer_pack->w(), size.first);
    EXPECT_EQ(r->outer_pack->h(), size.second);
    EXPECT_EQ(r->status_box->y() + r->status_box->h(), size.second);
    EXPECT_EQ(r->current()->w(), size.first);
    for (const std::string &folder : {many.path(), system_folder}) {
      SCOPED_TRACE(folder);
      open_and_close_list(folder);
      EXPECT_EQ(differences(places_of(r), resized), "");
      expect_status_line_shows_messages();
    }
  }
}

}  // namespace
