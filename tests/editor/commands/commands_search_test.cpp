// "&Find Reactant..." on the dialog line and in the pop-up form: the count of matches as the text is
// typed, stepping through them, and the highlight kept or removed as the search ends.
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>

#include <string>
#include <vector>

#include "commands_support.h"
#include "common/status_line.h"
#include "document/network.h"
#include "document/node.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/dialog.h"
#include "editor/shell/main_window.h"
#include "editor/dialogs/text_input.h"
#include "network_files.h"

namespace {

using commands::pick;

const std::vector<std::string> kSpecies = {"ATP", "ADP", "AMP", "Glc", "G6P"};

// Builds a step that stores the status line's text when the script reaches it; the step holds
// `seen` by reference, so `seen` must outlive the script.
ModalScript::Step remember_status(std::vector<std::string> &seen) {
  return [&seen] { seen.push_back(status_text()); };
}

// How many species are drawn highlighted.
int highlighted(BioNetwork *c) {
  int n = 0;
  // A highlight of 255 counts as not highlighted; every other value counts as highlighted.
  for (Node *node : c->network->nodes()) n += node->highlight != 255;
  return n;
}

// The label of the search's current hit.
std::string current_hit(BioNetwork *c) {
  const Network &n = *c->network;
  // An index of -1 or one past the hits gives "", so a test can tell that no search hit is left.
  if (n.current_hit < 0 || n.current_hit >= n.hit_count()) return "";
  std::string text;
  n.hits()[static_cast<std::size_t>(n.current_hit)]->label->text(text);
  return text;
}

TEST(SearchCommand, CountsAsTypedOnTheDialogLineInSingularAndPlural) {
  gui::TempFolder files;
  gui::EditorSession editor({files.write("five.net", commands::species_network(kSpecies))});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  r->smart_dialog = 1;
  std::vector<std::string> seen;
  std::string prompt;
  std::vector<std::string> hits;
  // Each call makes a new step, so one use per place in the script records the hit at that moment.
  auto hit = [&] { return [&] { hits.push_back(current_hit(c)); }; };
  {
    // "A" matches ATP, ADP and AMP (3). Down twice reaches AMP and Up returns to ADP. "T" narrows
    // the text to "AT" (1), "x" gives "ATx" (0), and backspace returns to "AT" (1). Enter then
    // accepts.
    ModalScript answer({[&] { prompt = r->dialog_line->input->label(); }, script::type(r->window, "A"),
                        remember_status(seen), hit(), script::key(r->window, FL_Down), hit(),
                        script::key(r->window, FL_Down), hit(), script::key(r->window, FL_Up), hit(),
                        script::type(r->window, "T"), remember_status(seen), script::type(r->window, "x"),
                        remember_status(seen), script::backspace(r->window), remember_status(seen),
                        script::enter(r->window)});
    // The script's steps run while the dialog line waits for input. Closing the scope ends the
    // script before the checks.
    pick(editor, commands::kFindReactant);
  }
  EXPECT_EQ(prompt, "Search Reactant: ");
  // Zero takes the singular form "occurrence".
  EXPECT_EQ(seen, (std::vector<std::string>{"3 occurrences found", "1 occurrence found", "0 occurrence found",
                                            "1 occurrence found"}));
  // Hits go top to bottom, left to right.
  EXPECT_EQ(hits, (std::vector<std::string>{"ATP", "ADP", "AMP", "ADP"}));
  // Accepted: the highlight stays, the status line is cleared.
  EXPECT_EQ(c->network->hit_count(), 1);
  // Accepting "AT" leaves ATP as the one hit.
  EXPECT_EQ(current_hit(c), "ATP");
  EXPECT_EQ(highlighted(c), 1);
  EXPECT_EQ(status_text(), "");
}

TEST(SearchCommand, CancellingTheDialogLineRemovesTheHighlight) {
  gui::TempFolder files;
  gui::EditorSession editor({files.write("five.net", commands::species_network(kSpecies))});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  r->smart_dialog = 1;
  // Starts at -1 so that a step that never ran cannot pass as a count.
  int during = -1;
  {
    // Ctrl-G cancels the dialog line in the middle of the search.
    ModalScript answer(
        {script::type(r->window, "G"), [&] { during = highlighted(c); }, script::ctrl_g(r->window)});
    pick(editor, commands::kFindReactant);
  }
  EXPECT_EQ(during, 1);
  EXPECT_EQ(highlighted(c), 0);
  EXPECT_EQ(current_hit(c), "");
  EXPECT_EQ(status_text(), "");
  // A search changes nothing of the network.
  EXPECT_EQ(c->document().modified(), 0);
}

TEST(SearchCommand, InTheFormCountsStepsAndCancels) {
  gui::TempFolder files;
  gui::EditorSession editor({files.write("five.net", commands::species_network(kSpecies))});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  // With 0, the command asks in the pop-up form instead of on the dialog line.
  r->smart_dialog = 0;
  pick(editor, commands::kFindReactant);
  Dialog *form = r->form;
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(form->shown());
  EXPECT_STREQ(form->fields[0]->label(), "Search Reactant");
  EXPECT_STREQ(form->fields[0]->value(), "");
  // The field needs focus, or the typed keys go elsewhere.
  Fl::focus(form->fields[0]);
  gui::type(form, "A");
  EXPECT_EQ(status_text(), "3 occurrences found");
  // Down steps from the first hit, ATP, to the second.
  gui::key(form, FL_Down);
  EXPECT_EQ(current_hit(c), "ADP");
  // The text becomes "AM", which only AMP matches.
  gui::type(form, "M");
  EXPECT_EQ(status_text(), "1 occurrence found");
  // The callback is called directly, as a press of Cancel would call it.
  Dialog::cancel_cb(form->cancel_button, form);
  EXPECT_FALSE(form->shown());
  EXPECT_EQ(highlighted(c), 0);
  EXPECT_EQ(current_hit(c), "");
  EXPECT_EQ(status_text(), "");

  // Ok keeps the highlight; the next command's form no longer searches as it is typed in.
  pick(editor, commands::kFindReactant);
  // The same form object comes back, with its field emptied.
  EXPECT_STREQ(form->fields[0]->value(), "");
  Fl::focus(form->fields[0]);
  gui::type(form, "G6");
  EXPECT_EQ(status_text(), "1 occurrence found");
  Dialog::ok_cb(form->ok_button, form);
  EXPECT_EQ(current_hit(c), "G6P");
  EXPECT_EQ(status_text(), "");
  // The duration command reuses the form, and typing into it must leave the last search's hit and
  // status untouched.
  pick(editor, commands::kDuration);
  Fl::focus(form->fields[0]);
  gui::type(form, "12");
  EXPECT_EQ(current_hit(c), "G6P");
  EXPECT_EQ(status_text(), "");
  Dialog::ok_cb(form->ok_button, form);
  // Ok on the reused form sets the duration from what was typed, so 12.
  EXPECT_EQ(c->document().duration(), 12u);
}

}  // namespace
