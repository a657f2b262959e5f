// Simulation > Duration takes a whole number of seconds that the network's duration holds, on the
// dialog line and in the form. Anything else is refused with a message and changes nothing: not the
// duration, not the modified flag, not the journal, not the native text. A value taken goes through the
// journal, so undo gives back the network as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "commands_support.h"
#include "common/status_line.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/dialog.h"
#include "editor/shell/main_window.h"
#include "network_files.h"

namespace {

using commands::native_text;
using commands::pick;

// Types the answer as each form of the question takes it; answers the texts of the boxes that came up.
std::vector<std::string> answer_duration(gui::EditorSession &editor, bool line, const std::string &typed) {
  MainWindow *r = editor.record();
  r->smart_dialog = line;
  // Whatever box comes up is recorded and closed.
  gui::ModalScript boxes({gui::ModalScript::press("Close")});
  if (line) {
    ModalScript answer({commands::answer_line(r, typed)});
    pick(editor, commands::kDuration);
  } else {
    pick(editor, commands::kDuration);
    EXPECT_NE(r->form, nullptr);
    if (!r->form) return {};
    r->form->fields[0]->value(typed.c_str());
    Dialog::ok_cb(r->form->ok_button, r->form);
  }
  return boxes.texts();
}

TEST(DurationField, AnythingButAWholeNumberOfSecondsInItsRangeIsRefusedAndChangesNothing) {
  gui::TempFolder files;
  gui::EditorSession editor({files.write("model.ssa", commands::kModel)});
  BioNetwork *c = editor.canvas();
  ASSERT_EQ(c->document().duration(), 5u);
  const std::string before = native_text(c);
  const std::uint32_t journalled = c->document().journal().end();
  const char *const refused[] = {"1e3",  "abc", "4294967296", "99999999999", "18446744073709551617",
                                 "-5",   "17s", "1.5",        "+5",          "0x10",
                                 "5 5",  " "};
  for (bool line : {true, false}) {
    for (const char *typed : refused) {
      SCOPED_TRACE(std::string(line ? "dialog line: '" : "form: '") + typed + "'");
      status_message(nullptr);
      const std::vector<std::string> boxes = answer_duration(editor, line, typed);
      const std::string said =
          "Duration must be a whole number of seconds from 0 to 4294967295, got '" + std::string(typed) + "'";
      if (line) {
        EXPECT_EQ(status_text(), said);
        EXPECT_TRUE(boxes.empty());
      } else {
        EXPECT_NE(std::find(boxes.begin(), boxes.end(), said), boxes.end()) << testing::PrintToString(boxes);
      }
      EXPECT_EQ(c->document().duration(), 5u);
      EXPECT_FALSE(c->document().modified());
      EXPECT_EQ(c->document().journal().end(), journalled);
      EXPECT_EQ(native_text(c), before);
    }
  }
  // An empty field is no answer, as an empty dialog line is: nothing said, nothing changed.
  status_message(nullptr);
  EXPECT_TRUE(answer_duration(editor, false, "").empty());
  EXPECT_EQ(status_text(), "");
  EXPECT_EQ(c->document().duration(), 5u);
  EXPECT_EQ(c->document().journal().end(), journalled);
}

TEST(DurationField, AWholeNumberOfSecondsIsTakenAndUndone) {
  gui::TempFolder files;
  gui::EditorSession editor({files.write("model.ssa", commands::kModel)});
  BioNetwork *c = editor.canvas();
  const std::string before = native_text(c);
  const struct {
    const char *typed;
    std::uint32_t duration;
  } taken[] = {{"0", 0}, {"4294967295", 4294967295u}, {" 60\t", 60}, {"007", 7}, {"1000", 1000}};
  for (bool line : {true, false}) {
    for (const auto &t : taken) {
      SCOPED_TRACE(std::string(line ? "dialog line: '" : "form: '") + t.typed + "'");
      EXPECT_TRUE(answer_duration(editor, line, t.typed).empty());
      EXPECT_EQ(c->document().duration(), t.duration);
      EXPECT_TRUE(c->document().modified());
      pick(editor, commands::kUndo);
      EXPECT_EQ(c->document().duration(), 5u);
      EXPECT_FALSE(c->document().modified());
      EXPECT_EQ(native_text(c), before);
    }
  }
}

}  // namespace
