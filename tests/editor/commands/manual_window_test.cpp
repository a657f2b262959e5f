// Help > Documentation: the manual in its window through the real menu bar, made once and again only
// when the dark mode or the Emacs keys changed, with its pictures, closed by Escape.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>

#include <string>
#include <vector>

#include "commands_support.h"
#include "html/html_pictures.h"
#include "html/html_view.h"
#include "editor/commands/manual_text.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/commands/menu_table.h"
#include "editor/commands/user_manual.h"

namespace {

using commands::pick;

// The page's blocks of one kind, by their place in the page.
std::vector<const html_page::Block *> blocks_of(const HTML *view, BlockKind kind) {
  std::vector<const html_page::Block *> out;
  for (const auto &b : view->blocks)
    if (b->kind == kind) out.push_back(b.get());
  return out;
}

// The picture names of the page's "img" tags in order.
std::vector<std::string> picture_names(const std::string &page) {
  std::vector<std::string> names;
  const std::string tag = "<img src=";
  for (std::size_t at = page.find(tag); at != std::string::npos; at = page.find(tag, at + 1)) {
    const std::size_t end = page.find('>', at);
    const std::string src = page.substr(at + tag.size(), end - at - tag.size());
    names.push_back(src.substr(src.rfind('/') + 1));
  }
  return names;
}

void close_documentation() {
  if (Fl_Double_Window *w = user_manual().window()) w->hide();
  gui::pump();
}

TEST(ManualWindow, DocumentationShowsTheManualWithItsPictures) {
  gui::EditorSession editor;
  pick(editor, kMenuDocumentation);
  Fl_Double_Window *window = user_manual().window();
  HTML *view = user_manual().view();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(window->shown());
  EXPECT_STREQ(window->label(), "Viridane Documentation");
  EXPECT_EQ(window->color(), FL_WHITE);
  ASSERT_EQ(window->children(), 1);
  EXPECT_EQ(window->child(0), view);
  EXPECT_EQ(window->resizable(), view);
  EXPECT_EQ(view->x(), 0);
  EXPECT_EQ(view->y(), 0);

  const std::string &page = user_manual().page();
  EXPECT_EQ(page, generate_user_manual(program_manual_sources(), false));
  EXPECT_LT(view->plain_text.find("VIRIDANE USER MANUAL"), 3u) << view->plain_text.substr(0, 80);
  EXPECT_LT(view->plain_text.find("Menubar commands"), 30u);
  EXPECT_NE(view->plain_text.find("File -> Open (Ctrl+O)    [open-file]"), std::string::npos);

  // Each picture named on the page is the built-in picture of that name.
  const std::vector<std::string> names = picture_names(page);
  const auto pictures = blocks_of(view, kBlockImg);
  ASSERT_EQ(pictures.size(), names.size());
  ASSERT_GE(names.size(), 10u);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const auto *img = static_cast<const html_page::Img *>(pictures[i]);
    EXPECT_EQ(img->picture, manual_picture_index(names[i])) << names[i];
    ASSERT_NE(img->image, nullptr) << names[i];
    EXPECT_EQ(img->width, img->image->w());
  }

  // On screen: the heading's dark letters and the entries' blue on white.
  const gui::Image shot = gui::capture(window);
  ASSERT_EQ(shot.w, 850);
  ASSERT_EQ(shot.h, 950);
  int dark = 0, blue = 0, white = 0;
  for (int y = 0; y < shot.h; y += 2)
    for (int x = 0; x < shot.w; x += 2) {
      const std::vector<int> p = shot.at(x, y);
      if (p[0] < 60 && p[1] < 60 && p[2] < 60) ++dark;
      if (p[2] > 200 && p[0] < 100 && p[1] < 100) ++blue;
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
    }
  EXPECT_GT(dark, 500);
  EXPECT_GT(blue, 100);
  EXPECT_GT(white, shot.w * shot.h / 8);

  // The viewer follows the window's size, and the keys reach it.
  window->size(600, 700);
  gui::pump();
  EXPECT_EQ(view->w(), 600);
  EXPECT_EQ(view->h(), 700);
  view->redraw();
  gui::pump();
  EXPECT_EQ(view->layout_width, 600);
  // The window system gives the keyboard to the window, whose one widget takes it.
  Fl::handle(FL_FOCUS, window);
  EXPECT_EQ(Fl::focus(), view);
  const int top = view->scroll_y;
  gui::key(window, FL_Page_Down);
  EXPECT_EQ(view->scroll_y, top + 700 - 20);
  gui::run_time(1);
  // Escape is left to the window, which closes.
  gui::key(window, FL_Escape, "\x1b");
  EXPECT_FALSE(window->shown());
  window->size(850, 950);
  view->scroll_to(0);
  gui::run_time(1);
}

TEST(ManualWindow, PageMadeAgainOnlyWhenDarkModeOrEmacsKeysChanged) {
  gui::EditorSession editor;
  pick(editor, kMenuDocumentation);
  HTML *view = user_manual().view();
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(view->blocks.empty());
  const html_page::Block *first = view->blocks.front().get();
  const std::string light = user_manual().page();

  // Opened again without a change: the same page, not read again.
  close_documentation();
  pick(editor, kMenuDocumentation);
  EXPECT_EQ(view->blocks.front().get(), first);
  EXPECT_TRUE(user_manual().window()->shown());

  // Shortcuts changed behind the flag's back do not make it again.
  apply_shortcut_set(true);
  pick(editor, kMenuDocumentation);
  EXPECT_EQ(view->blocks.front().get(), first);
  EXPECT_EQ(user_manual().page(), light);
  apply_shortcut_set(false);

  // Dark mode: white text on black.
  pick(editor, kMenuDarkMode);
  pick(editor, kMenuDocumentation);
  EXPECT_NE(user_manual().page().find("<body text=#ffffff bgcolor=#0 "), std::string::npos);
  EXPECT_EQ(view->background, html_rgb(0, 0, 0));
  EXPECT_LT(view->luminance, 0.4);
  const gui::Image shot = gui::capture(user_manual().window());
  EXPECT_EQ(shot.at(3, 3), (std::vector<int>{0, 0, 0}));
  pick(editor, kMenuDarkMode);
  pick(editor, kMenuDocumentation);
  EXPECT_EQ(user_manual().page(), light);
  EXPECT_EQ(view->background, html_rgb(255, 255, 255));

  // Emacs keys: the other shortcuts, and the key texts where an item has none.
  pick(editor, kMenuEmacsKeys);
  pick(editor, kMenuDocumentation);
  const std::string emacs = user_manual().page();
  EXPECT_NE(emacs.find("<u>O</u>pen (^X^F)</font>"), std::string::npos);
  EXPECT_NE(emacs.find("<u>F</u>ind Reactant (Ctrl+S)</font>"), std::string::npos);
  EXPECT_EQ(emacs.find("(Ctrl+O)"), std::string::npos);
  EXPECT_NE(view->plain_text.find("File -> Open (^X^F)    [open-file]"), std::string::npos);
  pick(editor, kMenuEmacsKeys);
  pick(editor, kMenuDocumentation);
  EXPECT_EQ(user_manual().page(), light);
  close_documentation();
}

TEST(ManualWindow, TheKeyDispatcherOpensItWithoutUserData) {
  gui::EditorSession editor;
  close_documentation();
  // Esc Esc in a canvas calls the callback by its index, with no widget and no user data.
  menu_callbacks[48](nullptr, nullptr);
  ASSERT_NE(user_manual().window(), nullptr);
  EXPECT_TRUE(user_manual().window()->shown());
  close_documentation();
}

}  // namespace
