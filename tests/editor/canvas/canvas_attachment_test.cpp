/*
 * Tests how the canvas is tied to the main window: the concentration prompt as a form and as a
 * line typed into the window, the rule for which concentration text is accepted, the selection,
 * alert and mouse-help callbacks, and the preferences and callbacks a new canvas receives. Each
 * test starts an EditorSession, sometimes with a network file in a temporary folder or with
 * preference text. It then takes the MainWindow record and the BioNetwork canvas from the session.
 * It calls the canvas callbacks directly and checks the window's widgets, the node's text and the
 * document's modified flag and title.
 */
#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Value_Slider.H>

#include <algorithm>
#include <string>

#include "document/arque.h"
#include "document/network.h"
#include "document/node.h"
#include "editor/canvas/bio_network.h"
#include "editor/canvas/canvas_attachment.h"
#include "editor/dialogs/dialog.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_table.h"
#include "editor/shell/mouse_help.h"
#include "editor/shell/tab_group.h"
#include "editor/dialogs/text_input.h"
#include "editor/shell/tool_bar.h"
#include "editor_fixture.h"
#include "harness.h"
#include "network_files.h"
#include "query_script.h"

namespace {

// Each case types into the form and presses OK. Text that is accepted replaces the node's
// user_data, marks the document modified and adds "*" to the title. Rejected text keeps the
// previous value. For example, after "2.5" is kept, "4 g" leaves "2.5", the document unmodified
// and the title "two.net".
TEST(CanvasAttachment, ConcentrationInThePopUpForm) {
  gui::TempFolder files;
  gui::EditorSession editor({files.network("two.net", "S")});
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  ASSERT_GE(c->network->node_count(), 1);
  Node *node = c->network->nodes()[0];
  node->user_data = "1 mM";
  const struct {
    const char *typed;
    const char *kept;
  } cases[] = {{"5 uM", "5 uM"}, {"2.5", "2.5"}, {"4 g", "2.5"}, {"3 nM", "3 nM"}, {"none", "3 nM"}};
  // Holds the value the form should offer next, which is the value kept by the previous case.
  std::string shown = "1 mM";
  for (const auto &k : cases) {
    SCOPED_TRACE(k.typed);
    // Saving each round clears the modified flag, so the modified and title checks see only this
    // case's edit.
    ASSERT_TRUE(c->save_file((files.path() + "/two.net").c_str()));
    c->concentration_callback(c, node);
    Dialog *form = r->form;
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->shown());
    EXPECT_STREQ(form->fields[0]->label(), "Init. Concentration");
    EXPECT_STREQ(form->fields[0]->value(), shown.c_str());  // the node's text is offered
    form->fields[0]->value(k.typed);
    Dialog::ok_cb(form->ok_button, form);
    EXPECT_FALSE(form->shown());
    EXPECT_EQ(node->user_data, k.kept);
    // In this table, typed text is kept exactly when it is accepted, so equality of the two
    // strings predicts whether the document was modified.
    EXPECT_EQ(c->document().modified(), std::string(k.typed) == k.kept ? 1 : 0);
    EXPECT_EQ(r->window->label(), std::string(k.typed) == k.kept ? std::string("two.net*") : "two.net");
    shown = k.kept;
  }
}

TEST(CanvasAttachment, ConcentrationOnTheDialogLineTakesAnyText) {
  gui::TempFolder files;
  gui::EditorSession editor({files.network("two.net", "S")});
  MainWindow *r = editor.record();
  // With smart_dialog set, the answer is typed into the main window itself by a ModalScript, and
  // no form is left open afterwards.
  r->smart_dialog = 1;
  BioNetwork *c = editor.canvas();
  Node *node = c->network->nodes()[0];
  {
    // The script's keystrokes are fed while the callback waits for input. Closing the block ends
    // the script before the checks run.
    ModalScript answer({script::type(r->window, "about 7"), script::enter(r->window)});
    c->concentration_callback(c, node);
  }
  EXPECT_EQ(node->user_data, "about 7");
  EXPECT_EQ(c->document().modified(), 1);
  // Saving clears the modified flag, so the check after the cancelled prompt shows that it changed
  // nothing.
  ASSERT_TRUE(c->save_file((files.path() + "/two.net").c_str()));
  {
    // Cancelled with Ctrl+G: nothing changes.
    ModalScript answer({script::type(r->window, "9"), script::ctrl_g(r->window)});
    c->concentration_callback(c, node);
  }
  EXPECT_EQ(node->user_data, "about 7");
  EXPECT_EQ(c->document().modified(), 0);
  EXPECT_EQ(r->form, nullptr);
}

TEST(CanvasAttachment, ConcentrationFormTakesANumberAndAMolarUnit) {
  const struct {
    const char *text;
    bool accepted;
  } cases[] = {
      {"5", true},      {"2.5e-3", true}, {"  7 ", true}, {"5mM", true},   {"5 mM", true},
      {"0.1 uM", true}, {"3 nM", true},   {"3 pM", true}, {"4 mol", true}, {"4 g", false},
      {"4 M", false},   {"abc", false},   {"", false},    {"mM", false},   {"1e3 units", true},
  };
  // The text is streamed in quotes so that blank and empty cases can be read in a failure message.
  for (const auto &c : cases) EXPECT_EQ(concentration_accepted(c.text), c.accepted) << '"' << c.text << '"';
  // A null pointer counts as rejected, not as empty text.
  EXPECT_FALSE(concentration_accepted(nullptr));
}

TEST(CanvasCallbacks, SelectionAlertAndMouseHelp) {
  gui::EditorSession editor;
  MainWindow *r = editor.record();
  BioNetwork *c = editor.canvas();
  // A selection count of 2 enables duplicate, cut and copy, and a count of 0 disables them again.
  c->selection_callback(c, 2);
  for (Fl_Menu_Item *item : {r->duplicate_item, r->cut_item, r->copy_item}) EXPECT_TRUE(item->active());
  c->selection_callback(c, 0);
  for (Fl_Menu_Item *item : {r->duplicate_item, r->cut_item, r->copy_item}) EXPECT_FALSE(item->active());
  {
    gui::ModalScript answers({gui::ModalScript::press("Close")});
    // The message contains "%" and "%s" and must appear in the dialog exactly as given, so it is
    // not used as a format string.
    c->alert_callback(c, "50% of %s is shown as it is");
    EXPECT_EQ(answers.handled(), 1);
    EXPECT_NE(std::find(answers.texts().begin(), answers.texts().end(), "50% of %s is shown as it is"),
              answers.texts().end());
  }
  const char *captions[12] = {"a", "", "", "", "", "", "", "", "", "", "", ""};
  // 48 is 0x30, so the button state is stored unchanged, and the first caption is passed through.
  c->mouse_help_callback(c, captions, 48);
  EXPECT_EQ(r->mouse_help->captions[0], captions[0]);
  EXPECT_EQ(r->mouse_help->button_state, 0x30u);
}

TEST(CanvasAttachment, PreferencesAndCallbacksOfANewCanvas) {
  // The zoom of 150 becomes a canvas zoom of 1.5 and a slider value of 150. lift_background
  // "#abcdef" becomes bar_track_colour 0xABCDEF, and each "true" or "false" becomes 1 or 0.
  const std::string prefs =
      "<?xml version=\"1.0\"?>\n<plexaprefs xmlns=\"x\" lastupdate=\"1\">\n<pref zoom=\"150\">\n"
      "<pref grid=\"true\">\n<pref lift_always_visible=\"true\">\n<pref lift_background=\"#abcdef\">\n"
      "<pref smart_move=\"false\">\n<pref use_annotation=\"false\">\n<pref boundary=\"false\">\n"
      "</plexaprefs>\n";
  gui::EditorSession editor({}, prefs);
  MainWindow *r = editor.record();
  // A second tab creates a second canvas. Both slots must carry the same preferences and the same
  // window callbacks.
  r->tab_bar->new_tab(nullptr);
  for (BioNetwork *c : {r->canvas_slots[0], r->canvas_slots[1]}) {
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->owner_window, r);
    EXPECT_FLOAT_EQ(c->zoom, 1.5f);
    EXPECT_EQ(c->show_grid, 1);
    EXPECT_EQ(c->bars_always_visible, 1);
    EXPECT_EQ(c->bar_track_colour, 0xABCDEFu);
    EXPECT_EQ(c->smart_move, 0);
    EXPECT_EQ(c->use_annotation, 0);
    EXPECT_EQ(c->show_boundary, 0);
    EXPECT_EQ(c->modified_callback, update_window_title);
    EXPECT_EQ(c->alert_callback, alert_cb);
    EXPECT_EQ(c->style_callback, sync_style_toolbar);
    EXPECT_EQ(c->selection_callback, selection_menu_state_cb);
    EXPECT_EQ(c->mouse_help_callback, mouse_help_caption_cb);
    EXPECT_EQ(c->colour_callback, choose_colour);
    EXPECT_EQ(c->node_selected_callback, nullptr);
    EXPECT_EQ(c->display_molecule_callback, nullptr);
  }
  EXPECT_TRUE(menu_table[kMenuShowGrid].value());
  EXPECT_FALSE(menu_table[kMenuShowBoundary].value());
  EXPECT_EQ(r->zoom_slider->value(), 150);
}

}  // namespace
