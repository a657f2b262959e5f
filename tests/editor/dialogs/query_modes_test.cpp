/*
 * Checks how a question behaves in text, incremental and file mode: when the change handler hears
 * of the answer, what Ctrl+G leaves behind, how an overwrite is confirmed on the line or in a box,
 * and that handlers and focus do not outlast the question. Each test drives the modal question
 * with a ModalScript, whose steps run while the question waits. The change handler from
 * recording() appends to the shared changes vector, which SetUp clears.
 */
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/dialogs/text_input.h"
#include "platform/directory.h"
#include "query_folder.h"
#include "query_script.h"
#include "query_window.h"

namespace {

// Global because the recording handler captures nothing and must still reach the test.
std::vector<std::string> changes;
// A question's use that records each change of the answer.
Query::Use recording() {
  Query::Use use;
  // A null answer is stored as "(null)", so a cancel shows up in the list.
  use.change = [](const char *answer) { changes.push_back(answer ? answer : "(null)"); };
  return use;
}

class QueryModes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gui::open_display());
    ui = std::make_unique<QueryWindow>();
    changes.clear();
  }
  // Opens the question without auto-accept. The confirm flag, the patterns and the handlers are
  // passed on as given.
  std::string ask(const char *prompt, int mode, const char *initial, std::vector<ModalScript::Step> steps,
                  bool confirm = false, const char *patterns = nullptr, Query::Use use = Query::Use()) {
    ModalScript script(std::move(steps));
    const char *a =
        ui->query->ask(ui->win(), prompt, mode, patterns, initial, false, confirm, std::move(use));
    return a ? a : "(null)";
  }
  std::string shown() const { return ui->query->input->value(); }
  std::unique_ptr<QueryWindow> ui;
};

TEST_F(QueryModes, TextModeAnswersOnceOnEnter) {
  Fl_Window *w = ui->win();
  // The "\001" byte does not reach the field. Typing then replaces the whole "100", so "250", a
  // backspace and "5" make "255". With the plain "10" further down, typing "0" appends and gives
  // "100".
  EXPECT_EQ(ask("Duration: ", Query::text_mode, "\001100",
                {[&] {
                   EXPECT_TRUE(ui->query->visible());
                   EXPECT_FALSE(ui->list->visible());
                   EXPECT_FALSE(ui->query->input->notify_changes);
                   EXPECT_EQ(shown(), "100");
                 },
                 script::type(w, "250"), script::backspace(w), script::type(w, "5"),
                 [&] {
                   EXPECT_EQ(shown(), "255");
                   // In text mode typing reports nothing; only Enter reports the answer, once.
                   EXPECT_TRUE(changes.empty());
                 },
                 script::enter(w)},
                false, nullptr, recording()),
            "255");
  EXPECT_EQ(changes, (std::vector<std::string>{"255"}));
  EXPECT_FALSE(ui->query->visible());
  EXPECT_EQ(shown(), "");  // the field is emptied for the next question
  // An initial text without the selection byte keeps the cursor at its end.
  EXPECT_EQ(ask("Duration: ", Query::text_mode, "10", {script::type(w, "0"), script::enter(w)}), "100");
  // An empty answer is no answer.
  EXPECT_EQ(ask("Duration: ", Query::text_mode, nullptr, {script::enter(w)}), "(null)");
}

TEST_F(QueryModes, IncrementalModeFollowsEveryChange) {
  Fl_Window *w = ui->win();
  EXPECT_EQ(ask("Search Reactant: ", Query::incremental_mode, nullptr,
                {script::type(w, "AT"), script::backspace(w), script::type(w, "b"), script::enter(w)}, false,
                nullptr, recording()),
            "Ab");
  // Each keystroke reports the field as it stands, so "AT" gives two changes. Enter adds no fifth.
  EXPECT_EQ(changes, (std::vector<std::string>{"A", "AT", "A", "Ab"}));
  EXPECT_TRUE(ui->query->input->notify_changes);
}

TEST_F(QueryModes, CtrlGAnswersNullInEveryModeAndTellsTheChangeCallback) {
  QueryFolder folder;
  folder.file("a.net");
  folder.make_dialog_directory();
  Fl_Window *w = ui->win();
  for (int mode : {Query::text_mode, Query::incremental_mode, Query::file_mode}) {
    changes.clear();
    // The leading "\001" selects "abc", so typing "x" replaces it. In incremental mode that change
    // is reported before the cancel's null; text mode reports only the null.
    EXPECT_EQ(ask("Value: ", mode, "\001abc", {script::type(w, "x"), script::ctrl_g(w)}, false, nullptr,
                  recording()),
              "(null)")
        << mode;
    EXPECT_FALSE(ui->query->visible());
    EXPECT_FALSE(ui->list->visible());
    EXPECT_EQ(shown(), "");
    // A cancel also empties the stored answer.
    EXPECT_TRUE(ui->query->answer.empty());
    if (mode == Query::file_mode)
      EXPECT_TRUE(changes.empty());  // file questions take no change handler
    else if (mode == Query::text_mode)
      EXPECT_EQ(changes, (std::vector<std::string>{"(null)"}));
    else
      EXPECT_EQ(changes, (std::vector<std::string>{"x", "(null)"}));
  }
  // Leaving file mode releases the listed entries.
  ask("Value: ", Query::text_mode, nullptr, {script::ctrl_g(w)});
  EXPECT_TRUE(ui->query->entries.empty());
}

TEST_F(QueryModes, OverwriteIsConfirmedForAnExistingFileInTheDialogDirectory) {
  QueryFolder folder;
  folder.file("abc.net");
  folder.file("abd.net");
  folder.make_dialog_directory();
  // The question looks where the answer will be saved, not in the working directory.
  ASSERT_NE(platform::working_directory(), folder.root());
  Fl_Window *w = ui->win();
  // On the line, the overwrite prompt replaces the label and the question switches to incremental
  // mode.
  auto confirm_prompt = [&] {
    EXPECT_STREQ(ui->query->input->label(), "File exists, overwrite it [y/N]: ");
    EXPECT_EQ(ui->query->mode, Query::incremental_mode);
  };
  // smart chooses the prompt on the line or a modal box, and default_yes chooses what Enter or a
  // plain close means.
  struct Case {
    const char *what;
    bool smart, default_yes;
    std::vector<ModalScript::Step> confirm;
    const char *answer;
  } cases[] = {
      {"Enter keeps the default no", true, false, {confirm_prompt, script::enter(w)}, "(null)"},
      {"y confirms", true, false, {confirm_prompt, script::type(w, "y"), script::enter(w)}, "abc.net"},
      {"Enter keeps the default yes", true, true, {script::enter(w)}, "abc.net"},
      {"Ctrl+G refuses", true, true, {script::ctrl_g(w)}, "(null)"},
      {"box: Yes", false, false, {script::modal_click("Yes")}, "abc.net"},
      {"box: No", false, true, {script::modal_click("No")}, "(null)"},
      {"box: Enter keeps the default no", false, false, {script::modal_key(FL_Enter, "\r")}, "(null)"},
      {"box: Enter keeps the default yes", false, true, {script::modal_key(FL_Enter, "\r")}, "abc.net"},
      {"box: Escape refuses", false, true, {script::modal_key(FL_Escape, "\033")}, "(null)"},
  };
  for (Case &c : cases) {
    ui->record.smart_dialog = c.smart;
    ui->record.default_yes = c.default_yes;
    // Typing "abc" narrows the matches to abc.net, so Enter names an existing file and each case's
    // confirmation steps follow.
    std::vector<ModalScript::Step> steps{script::type(w, "abc"), script::enter(w)};
    steps.insert(steps.end(), c.confirm.begin(), c.confirm.end());
    EXPECT_EQ(ask("Save as: ", Query::file_mode, "", std::move(steps), true, "*.net *.xml *.ssa"), c.answer)
        << c.what;
  }
  // A new name is not asked about.
  EXPECT_EQ(ask("Save as: ", Query::file_mode, "", {script::type(w, "new.net"), script::enter(w)}, true),
            "new.net");
}

// A question's handlers hold while it is open and go with it, however it closes: the next question
// on the line, whatever its mode, reaches none of them.
TEST_F(QueryModes, AQuestionsHandlersEndWithIt) {
  QueryFolder folder;
  folder.file("abc.net");
  folder.make_dialog_directory();
  Fl_Window *w = ui->win();
  const struct {
    const char *what;
    ModalScript::Step close;
  } closes[] = {{"Enter", script::enter(w)}, {"Ctrl+G", script::ctrl_g(w)}, {"its window hidden", [&] {
                                                                               ui->window->hide();
                                                                             }}};
  for (const auto &c : closes) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> seen;
    // Cleared after the first question, so any handler call after that is tagged "late".
    bool open = true;
    Query::Use use;
    use.change = [&](const char *answer) {
      seen.push_back(std::string(open ? "" : "late ") + (answer ? answer : "(null)"));
    };
    use.navigate = [&](int key, int) {
      seen.push_back(std::string(open ? "" : "late ") + std::to_string(key));
    };
    ask("Search Reactant: ", Query::incremental_mode, nullptr,
        {script::type(w, "a"), script::key(w, FL_Down), c.close}, false, nullptr, std::move(use));
    open = false;
    // Hiding the window is one way the question closes. The window is shown again, because a
    // question outside a shown window is cancelled at once.
    if (!ui->window->shown()) {
      ui->window->show();
      gui::wait_for_expose(ui->window.get());
    }
    // Each later question gets typing, arrow and Ctrl key presses, any of which would reach a
    // handler that was still attached.
    for (int mode : {Query::text_mode, Query::incremental_mode, Query::file_mode})
      ask("Value: ", mode, nullptr,
          {script::type(w, "b"), script::key(w, FL_Up), script::key(w, 'n', "\x0e", FL_CTRL),
           script::backspace(w), script::ctrl_g(w)});
    // Only the first two entries are compared; anything after them only has to be free of the
    // "late" tag.
    EXPECT_EQ(seen.size() >= 2 ? std::vector<std::string>(seen.begin(), seen.begin() + 2) : seen,
              (std::vector<std::string>{"a", std::to_string(FL_Down)}));
    for (const std::string &s : seen) EXPECT_EQ(s.rfind("late", 0), std::string::npos) << s;
  }
}

TEST_F(QueryModes, FocusGoesBackToTheCanvasAfterAQuestion) {
  Fl_Window *w = ui->win();
  ask("Duration: ", Query::text_mode, nullptr,
      {[&] { EXPECT_EQ(Fl::focus(), ui->query->input); }, script::enter(w)});
  // Focus leaves the field once the question ends.
  EXPECT_NE(Fl::focus(), ui->query->input);
}

TEST_F(QueryModes, ALineOutsideAShownWindowIsCancelledAtOnce) {
  ui->window->hide();
  // With the window hidden the call returns null straight away, without waiting for keys.
  EXPECT_EQ(ui->query->ask(ui->win(), "Duration: ", Query::text_mode, nullptr, "5", false, false), nullptr);
  EXPECT_FALSE(ui->query->running);
}

}  // namespace
