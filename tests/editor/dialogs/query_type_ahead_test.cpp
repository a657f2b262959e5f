// Typing ahead on the dialog line: the keys after the one that answers a question reach the program
// in the same batch of events as that key, before the question's loop has seen that it is over (a
// quick typist, or a busy machine). They belong to what has the keyboard next, never to the question
// just answered.
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editor/dialogs/text_input.h"
#include "query_folder.h"
#include "query_script.h"
#include "query_window.h"

namespace {

TEST(QueryTypeAhead, KeysAfterTheAnsweringKeyLeaveTheAnswerAlone) {
  ASSERT_TRUE(gui::open_display());
  QueryFolder folder;
  for (const char *f : {"abc.net", "abd.net", ".hidden", "..x"}) folder.file(f);
  folder.make_dialog_directory();
  QueryWindow ui;
  Fl_Window *w = ui.win();
  struct Case {
    const char *name;
    bool auto_accept;
    std::function<void()> keys;  // all within one turn of the event loop
    std::string answer;
  } cases[] = {
      {"the completion answers", true, [&] { gui::type(w, "abc.x"); }, folder.path("abc.net")},
      {"Enter answers", false,
       [&] {
         gui::type(w, "abc");
         gui::key(w, FL_Enter, "\r");
         gui::type(w, ".x");
       },
       "abc.net"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::string answer;
    {
      ModalScript script({c.keys});
      const char *a =
          ui.query->ask(w, "Open File: ", Query::file_mode, "*.net", nullptr, c.auto_accept, false);
      answer = a ? a : "(null)";
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_FALSE(ui.query->visible());
    EXPECT_FALSE(ui.list->visible());
    EXPECT_STREQ(ui.query->input->value(), "");
  }
}

}  // namespace
