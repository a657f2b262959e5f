// The pop-up form that four commands share (the reactant search, the simulation's duration, the
// reactions per gate and a species' concentration): closed in any of its five ways, it ends what it
// was doing, and the next command finds it clean whatever it is then given.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands_support.h"
#include "common/status_line.h"
#include "document/line.h"
#include "document/network.h"
#include "document/node.h"
#include "editor/canvas/bio_network.h"
#include "editor/dialogs/dialog.h"
#include "editor/dialogs/text_input.h"
#include "editor/logic/gate_session.h"
#include "editor/shell/main_window.h"
#include "keys_support.h"

namespace {

enum class Form { search, duration, gates, concentration };
enum class Close { escape, ctrl_g, cancel, ok, close_request };
enum class Then { type, up, ctrl_g, cancel };

const char *name_of(Form f) {
  switch (f) {
    case Form::search:
      return "search";
    case Form::duration:
      return "duration";
    case Form::gates:
      return "reactions per gate";
    case Form::concentration:
      return "concentration";
  }
  return "";
}
const char *name_of(Close c) {
  switch (c) {
    case Close::escape:
      return "Escape";
    case Close::ctrl_g:
      return "Ctrl+G";
    case Close::cancel:
      return "Cancel";
    case Close::ok:
      return "Return";
    case Close::close_request:
      return "close request";
  }
  return "";
}
const char *name_of(Then t) {
  switch (t) {
    case Then::type:
      return "typing";
    case Then::up:
      return "Up";
    case Then::ctrl_g:
      return "Ctrl+G";
    case Then::cancel:
      return "Cancel";
  }
  return "";
}

constexpr Form kForms[] = {Form::search, Form::duration, Form::gates, Form::concentration};
constexpr Close kCloses[] = {Close::escape, Close::ctrl_g, Close::cancel, Close::ok, Close::close_request};
constexpr Then kThens[] = {Then::type, Then::up, Then::ctrl_g, Then::cancel};

// Position of "&Reactions/gate..." in the menu table.
constexpr int kReactionsPerGate = 53;

int highlighted(BioNetwork *c) {
  int n = 0;
  for (Node *node : c->network->nodes()) n += node->highlight != 255;
  return n;
}

// The editor on a copy of a decorated import, smart dialogs off, the standard keys. Any other window
// that a key opens (the standard set's Ctrl+G is Export to SVG) is closed at once and noted.
class SharedForm : public ::testing::Test {
 protected:
  static void close_strays(void *data) {
    auto *self = static_cast<SharedForm *>(data);
    Fl_Window *modal = Fl::modal();
    if (modal && modal != self->r->form && modal->shown()) {
      self->strays.push_back(modal->label() ? modal->label() : "(untitled)");
      modal->hide();
    }
    Fl::repeat_timeout(0.01, close_strays, data);
  }

  void SetUp() override {
    // The toolkit's own file chooser, a window that the test can close.
    kept_gtk_ = Fl::option(Fl::OPTION_FNFC_USES_GTK);
    Fl::option(Fl::OPTION_FNFC_USES_GTK, false);
    const std::string text = commands::read_file(TESTS_DIR "/simulation/data/import_decorated.net");
    ASSERT_FALSE(text.empty());
    editor_ =
        std::make_unique<gui::EditorSession>(std::vector<std::string>{files_.write("decorated.net", text)});
    r = editor_->record();
    c = editor_->canvas();
    w = editor_->window();
    ASSERT_NE(c, nullptr);
    r->smart_dialog = 0;
    commands::settle(c);
    start_text = commands::native_text(c);
    start_position = c->document().journal().position();
    kept_depth_ = reactions_per_gate;
    Fl::add_timeout(0.01, close_strays, this);
  }
  void TearDown() override {
    Fl::remove_timeout(close_strays, this);
    if (r && r->form && r->form->shown()) r->form->hide();
    reactions_per_gate = kept_depth_;
    Fl::option(Fl::OPTION_FNFC_USES_GTK, kept_gtk_);
    EXPECT_EQ(strays, std::vector<std::string>{}) << "windows that the forms' keys opened";
  }

  // A middle click on species A opens its concentration form.
  void middle_click_species() {
    Node *node = keys_test::node_named(*c->network, "A");
    ASSERT_NE(node, nullptr);
    const float z = c->zoom;
    const int x = c->x() + static_cast<int>((c->network->x + node->x - node->width() / 2 - 2) * z);
    const int y = c->y() + static_cast<int>((c->network->y + node->y) * z);
    gui::move(w, x, y);
    gui::click(w, x, y, 2);
  }

  // Opens the form as the user does: the standard keys, the menu, a middle click.
  void open(Form f) {
    switch (f) {
      case Form::search:
        gui::key(w, 'f', "\x06", FL_CTRL);
        break;
      case Form::duration:
        gui::key(w, 'd', "\x04", FL_CTRL);
        break;
      case Form::gates:
        commands::pick(*editor_, kReactionsPerGate);
        break;
      case Form::concentration:
        middle_click_species();
        break;
    }
    ASSERT_NE(r->form, nullptr);
    ASSERT_TRUE(r->form->shown()) << name_of(f) << " did not open the form";
  }

  void click_cancel() {
    Fl_Button *b = r->form->cancel_button;
    gui::click(r->form, b->x() + b->w() / 2, b->y() + b->h() / 2);
  }

  void close(Close how) {
    Dialog *form = r->form;
    switch (how) {
      case Close::escape:
        gui::key(form, FL_Escape, "\x1b");
        break;
      case Close::ctrl_g:
        gui::key(form, 'g', "\x07", FL_CTRL);
        break;
      case Close::cancel:
        click_cancel();
        break;
      case Close::ok:
        gui::key(form, FL_Enter, "\r");
        break;
      case Close::close_request:
        // What the toolkit does when the window manager asks a window to close.
        Fl::handle(FL_CLOSE, form);
        break;
    }
  }

  void act(Then then) {
    Dialog *form = r->form;
    switch (then) {
      case Then::type:
        gui::type(form, "1");
        break;
      case Then::up:
        gui::key(form, FL_Up);
        break;
      case Then::ctrl_g:
        gui::key(form, 'g', "\x07", FL_CTRL);
        break;
      case Then::cancel:
        click_cancel();
        break;
    }
  }

  // The matrix shows and closes the form over six hundred times; the windows closed are seen off when
  // the editor goes, so this goes after it.
  gui::NoComposeTable quick_windows_;
  gui::TempFolder files_;
  std::unique_ptr<gui::EditorSession> editor_;
  MainWindow *r = nullptr;
  BioNetwork *c = nullptr;
  Fl_Window *w = nullptr;
  std::string start_text;
  std::uint32_t start_position = 0;
  std::vector<std::string> strays;
  int kept_depth_ = 0;
  bool kept_gtk_ = false;
};

// The fault first met: the search form closed by Escape, then the concentration form typed in. And
// its four other ways in.
TEST_F(SharedForm, ASearchClosedWithoutCancelLeavesNothingForTheConcentrationForm) {
  const struct {
    Close close;
    Then then;
  } cases[] = {{Close::escape, Then::type},
               {Close::escape, Then::up},
               {Close::escape, Then::ctrl_g},
               {Close::escape, Then::cancel},
               {Close::close_request, Then::type}};
  for (const auto &k : cases) {
    SCOPED_TRACE(std::string("search closed by ") + name_of(k.close) + ", then concentration with " +
                 name_of(k.then));
    open(Form::search);
    gui::type(r->form, "P");
    EXPECT_EQ(status_text(), "1 occurrence found");
    EXPECT_EQ(highlighted(c), 1);
    close(k.close);
    EXPECT_FALSE(r->form->shown());
    // Closed without Ok, the search ends as cancelled: its highlight and count go.
    EXPECT_EQ(highlighted(c), 0);
    EXPECT_EQ(status_text(), "");
    open(Form::concentration);
    EXPECT_STREQ(r->form->fields[0]->label(), "Init. Concentration");
    act(k.then);
    EXPECT_EQ(status_text(), "");
    if (r->form->shown()) close(Close::escape);
    EXPECT_EQ(strays, std::vector<std::string>{});
    strays.clear();
  }
  while (c->document().journal().position() > start_position) c->undo();
  EXPECT_EQ(commands::native_text(c), start_text);
}

// Every form closed every way, then every form given every key: the first form's callbacks never
// run again, and what the second form is given reaches only its own.
TEST_F(SharedForm, EachFormClosedEachWayLeavesTheNextOneClean) {
  reactions_per_gate = 3;
  for (Form first : kForms) {
    for (Close how : kCloses) {
      for (Form second : kForms) {
        for (Then then : kThens) {
          SCOPED_TRACE(std::string(name_of(first)) + " closed by " + name_of(how) + ", then " +
                       name_of(second) + " with " + name_of(then));
          status_message(nullptr);
          open(first);
          if (first == Form::search) gui::type(r->form, "P");
          close(how);
          ASSERT_FALSE(r->form->shown());
          if (first == Form::search) {
            // Ok keeps the match highlighted; every other way out ends the search as cancelled.
            EXPECT_EQ(highlighted(c), how == Close::ok ? 1 : 0);
            EXPECT_EQ(status_text(), "");
            c->network->clear_search();
          }
          open(second);
          act(then);
          if (second == Form::search && then == Then::type) {
            EXPECT_EQ(status_text(), "0 occurrence found");
          } else {
            EXPECT_EQ(status_text(), "");
          }
          if (then == Then::ctrl_g || then == Then::cancel) {
            EXPECT_FALSE(r->form->shown());
          }
          if (r->form->shown()) close(Close::escape);
          EXPECT_EQ(highlighted(c), 0);
          EXPECT_EQ(reactions_per_gate, 3);
          EXPECT_EQ(strays, std::vector<std::string>{});
          strays.clear();
        }
      }
    }
  }
  while (c->document().journal().position() > start_position) c->undo();
  EXPECT_EQ(commands::native_text(c), start_text);
}

}  // namespace
