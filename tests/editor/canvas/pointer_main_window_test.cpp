// The pointer in the real main window: dropped file lists open tabs, the wheel's zoom shows on the
// slider, the mouse-help panel follows the pointer, and the concentration dialog's change is undone.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Value_Slider.H>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "canvas_fixture.h"
#include "document/network.h"
#include "document/network_file.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/dialog.h"
#include "editor/shell/main_window.h"
#include "editor/shell/mouse_help.h"
#include "editor/shell/tab_group.h"
#include "editor/dialogs/text_input.h"
#include "editor_fixture.h"
#include "harness.h"
#include "network_files.h"

namespace {

struct WindowPoint {
  int x, y;
};

// A window point over a node of the current canvas: inside its box, left of its label.
WindowPoint over(BioNetwork *c, Node *node) {
  const float z = c->zoom;
  const float nx = (c->network->x + node->x - node->width() / 2 - 2) * z;
  const float ny = (c->network->y + node->y) * z;
  return {c->x() + static_cast<int>(nx), c->y() + static_cast<int>(ny)};
}

void send_text(BioNetwork *c, int event, const std::string &text) {
  static std::string kept;
  kept = text;
  Fl::e_text = &kept[0];
  Fl::e_length = static_cast<int>(kept.size());
  c->handle(event);
}

TEST(PointerMainWindow, ADroppedFileListOpensTabs) {
  gui::TempFolder files;
  const std::string first = files.network("first.net", "F");
  const std::string spaced = files.network("with space.net", "W");
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  ASSERT_EQ(r->tab_bar->tab_count(), 1);
  // The text a file manager drops: URIs with escapes, one per line.
  std::string uris = "file://" + first + "\r\nfile://";
  for (char ch : spaced) uris += ch == ' ' ? std::string("%20") : std::string(1, ch);
  uris += "\r\n";
  c->handle(FL_DND_ENTER);
  c->handle(FL_DND_DRAG);
  EXPECT_EQ(c->handle(FL_DND_RELEASE), 1);
  send_text(c, FL_PASTE, uris);
  ASSERT_EQ(r->tab_bar->tab_count(), 3);
  EXPECT_EQ(r->current()->document().file_name(), spaced);
  // The same text pasted without a drop is no network and no label text: nothing happens.
  BioNetwork *now = r->current();
  const int nodes = now->network->node_count();
  send_text(now, FL_PASTE, uris);
  EXPECT_EQ(r->tab_bar->tab_count(), 3);
  EXPECT_EQ(now->network->node_count(), nodes);
}

TEST(PointerMainWindow, WheelZoomShowsOnTheSliderAndHoverOnThePanel) {
  gui::TempFolder files;
  gui::EditorSession editor({files.network("two.net", "S")});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  Fl_Window *w = editor.window();
  const WindowPoint p = over(c, c->network->nodes()[0]);
  gui::move(w, p.x, p.y);
  gui::move(w, p.x, p.y);
  ASSERT_NE(r->mouse_help, nullptr);
  EXPECT_STREQ(r->mouse_help->captions[0], "select reactant");
  EXPECT_STREQ(r->mouse_help->captions[8], "change species");
  gui::press(w, p.x, p.y, 2);
  EXPECT_EQ(r->mouse_help->button_state >> 4, 2u);
  gui::release(w, p.x, p.y, 2);
  EXPECT_EQ(r->mouse_help->button_state >> 4, 4u);
  const float zoom = c->zoom;
  gui::wheel(w, p.x, p.y, 0, 1, FL_CTRL);
  EXPECT_FLOAT_EQ(c->zoom, zoom + 0.1f);
  EXPECT_EQ(r->zoom_slider->value(), std::floor((zoom + 0.1f) * 100.0 + 0.5));
}

TEST(PointerMainWindow, TheConcentrationDialogsChangeIsUndone) {
  gui::TempFolder files;
  Network source;
  source.x = source.y = 8;
  Node *a = canvas_test::add_node(source, "A", kNodeMolecule | kNodeBorder, 60, 60);
  Node *b = canvas_test::add_node(source, "B", kNodeMolecule | kNodeBorder, 260, 60);
  a->add_arc(b, kArcReaction);
  const std::string path = files.path() + "/reaction.net";
  ASSERT_TRUE(save_native_file(source, path));
  gui::EditorSession editor({path});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  Fl_Window *w = editor.window();
  gui::pump();
  const std::string before = canvas_test::content_text(*c);
  Node *node = c->network->nodes()[0];
  const WindowPoint p = over(c, node);
  gui::move(w, p.x, p.y);
  gui::run_time(1.0);  // apart from any press before
  gui::click(w, p.x, p.y, 2);
  Dialog *form = r->form;
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->shown());
  form->fields[0]->value("5 uM");
  Dialog::ok_cb(form->ok_button, form);
  EXPECT_EQ(c->network->nodes()[0]->user_data, "5 uM");
  EXPECT_TRUE(c->document().modified());
  EXPECT_EQ(std::string(r->window->label()), "reaction.net*");
  c->undo();
  EXPECT_EQ(canvas_test::content_text(*c), before);
  EXPECT_FALSE(c->document().modified());
}

}  // namespace
