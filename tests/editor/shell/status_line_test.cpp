#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Double_Window.H>

#include <string>
#include <thread>

#include "document/status.h"
#include "editor/shell/main_window.h"
#include "editor_fixture.h"
#include "harness.h"

namespace {

TEST(StatusLine, AMessageFromAWorkerThreadReachesTheLine) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  std::thread worker([] { status_message("simulation %d%% done", 42); });
  worker.join();
  // The box changes on the event loop's thread, once the loop wakes up.
  for (int i = 0; i < 100 && std::string(r->status_box->label()) != "simulation 42% done"; ++i)
    Fl::wait(0.01);
  EXPECT_STREQ(r->status_box->label(), "simulation 42% done");
}

TEST(StatusLine, LongTextsAreCutAndNullClears) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  const std::string long_text(200, 'x');
  status_message("%s", long_text.c_str());
  EXPECT_EQ(std::string(r->status_box->label()), long_text.substr(0, 127));
  std::thread worker([&] { status_message("%s!", long_text.c_str()); });
  worker.join();
  for (int i = 0; i < 100 && std::string(r->status_box->label()).size() != 127; ++i) Fl::wait(0.01);
  EXPECT_EQ(std::string(r->status_box->label()), long_text.substr(0, 127));
  status_message(nullptr);
  EXPECT_STREQ(r->status_box->label(), "");
  // Text that the toolkit's labels would read as a symbol is shown as it is.
  status_message("Cannot load %s", "me@host.net");
  EXPECT_STREQ(r->status_box->label(), "Cannot load me@host.net");
  gui::Image shot = gui::capture(r->window);
  ASSERT_FALSE(shot.empty());
  int dark = 0;
  for (int x = 0; x < shot.w; ++x)
    for (int y = r->status_box->y(); y < r->status_box->y() + r->status_box->h(); ++y)
      if (shot.at(x, y)[0] < 100) ++dark;
  EXPECT_GT(dark, 150);  // about twenty characters of text
}

}  // namespace
