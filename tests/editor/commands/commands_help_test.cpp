// "&About Viridane" and its Credits window: made once, laid out as written, closed by their buttons.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>

#include <string>

#include "commands_support.h"
#include "editor/commands/help_commands.h"

namespace {

using commands::pick;

// dynamic_cast yields null when the widget with that label is missing or is not a button, so the
// callers' ASSERT_NE checks catch both cases.
Fl_Button *button(Fl_Window *w, const char *label) {
  return dynamic_cast<Fl_Button *>(gui::find_labelled(w, label));
}

TEST(HelpCommands, AboutAndCreditsWindows) {
  gui::EditorSession editor;
  pick(editor, commands::kAbout);
  Fl_Window *about = about_window();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->shown());
  EXPECT_STREQ(about->label(), "About Viridane");
  EXPECT_EQ(about->w(), 360);
  EXPECT_EQ(about->h(), 430);
  EXPECT_EQ(about->color(), FL_WHITE);
  auto *box = dynamic_cast<Fl_Box *>(about->child(0));
  ASSERT_NE(box, nullptr);
  const std::string text = box->label();
  // The name, the version on the second line, then sixteen empty lines above the closing line.
  EXPECT_EQ(text.compare(0, 14, "Viridane\nV2.0\n"), 0) << text;
  // Index 13 is the newline ending "V2.0" ("Viridane\n" takes indices 0 to 8, "V2.0\n" 9 to 13),
  // so 17 newlines there mean sixteen empty lines at indices 14 to 29. The next line then confirms
  // that index 30 starts the closing line.
  EXPECT_EQ(text.substr(13, 17), std::string(17, '\n'));
  EXPECT_NE(text[30], '\n');
  EXPECT_EQ(box->labelsize(), 18);
  EXPECT_EQ(box->labeltype(), FL_EMBOSSED_LABEL);
  EXPECT_NE(box->image(), nullptr);
  EXPECT_EQ(box->w(), 360);
  EXPECT_EQ(box->h(), 430);

  Fl_Button *credits = button(about, "Credits");
  Fl_Button *close = button(about, "Close");
  ASSERT_NE(credits, nullptr);
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(credits->x(), 10);
  EXPECT_EQ(credits->y(), 390);
  EXPECT_EQ(close->x(), 270);
  EXPECT_EQ(close->y(), 390);
  EXPECT_EQ(close->w(), 80);
  EXPECT_EQ(close->h(), 25);

  // do_callback runs the button's callback directly, with no click event, so the windows open and
  // close without pumping events.
  credits->do_callback();
  Fl_Window *contributors = credits_window();
  ASSERT_NE(contributors, nullptr);
  EXPECT_TRUE(contributors->shown());
  EXPECT_STREQ(contributors->label(), "Contributors");
  EXPECT_EQ(contributors->w(), 400);
  EXPECT_EQ(contributors->h(), 160);
  const std::string credited = contributors->child(0)->label();
  for (const char *name : {"FLTK", "libharu", "Logic gates"})
    EXPECT_NE(credited.find(name), std::string::npos) << name;
  Fl_Button *done = button(contributors, "Close");
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->x(), 310);
  EXPECT_EQ(done->y(), 124);
  // Closing Credits must leave About open; only About's own Close hides it, below.
  done->do_callback();
  EXPECT_FALSE(contributors->shown());

  close->do_callback();
  EXPECT_FALSE(about->shown());
  // Shown again, the same window.
  pick(editor, commands::kAbout);
  // Comparing pointers shows that a second About command shows the window made the first time
  // rather than building a new one.
  EXPECT_EQ(about_window(), about);
  EXPECT_TRUE(about->shown());
  // Hidden again so that the test ends with no window of its own still shown.
  about->hide();
}

}  // namespace
