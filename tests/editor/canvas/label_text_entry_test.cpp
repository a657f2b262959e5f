// Text that the keyboard types and the clipboard pastes into a label is UTF-8: a Latin-1 character
// goes in as itself, a Greek letter as the Symbol face's letter that shows it, and anything else is
// left out with a message naming it. Each change is one label record, undone to the text before.
#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas_fixture.h"
#include "common/status_line.h"
#include "document/line.h"
#include "document/status.h"
#include "harness.h"
#include "keys_support.h"
#include "support/flag_guard.h"

using canvas_test::content_text;
using keys_test::cursor_in;
using keys_test::records_since;

namespace {

class LabelTextEntry : public canvas_test::ShownCanvasTest {
 protected:
  void SetUp() override {
    ShownCanvasTest::SetUp();
    node_ = canvas_test::add_node(net(), "abc", 9, 100, 60);
    net().set_layout_dirty();
    net().draw(0, 0, false);
    ASSERT_TRUE(canvas().journal_snapshot());
    canvas_test::repaint(canvas());
  }

  // A key that types text, through the canvas's own key event handler.
  int type(const std::string &text, int state = 0) {
    static std::string typed;
    typed = text;
    Fl::e_keysym = Fl::e_original_keysym = 0;
    Fl::e_state = state;
    Fl::e_text = &typed[0];
    Fl::e_length = static_cast<int>(typed.size());
    return canvas().handle(FL_KEYDOWN);
  }
  void paste(const std::string &text) {
    static std::string pasted;
    pasted = text;
    Fl::e_text = &pasted[0];
    Fl::e_length = static_cast<int>(pasted.size());
    canvas().handle(FL_PASTE);
  }
  // The label in native form, from the file's starting style.
  std::string label_text() {
    std::string out;
    std::uint32_t font = 67, colour = 0;
    node_->label->write(out, font, colour, 0, 0);
    return out;
  }

  test_support::FlagGuard<std::int32_t> emacs_{emacs_state};
  Node *node_ = nullptr;
};

TEST_F(LabelTextEntry, TypingInBothKeyStates) {
  struct Step {
    const char *name;
    std::string text;
    std::string label;    // afterwards
    const char *message;  // on the status line afterwards; null: cleared
    bool recorded;        // one label record
  };
  const std::vector<Step> steps = {
      {"a Greek letter", "\xCE\xB1", "{ab<227F>a<67F>c}", nullptr, true},
      {"a Latin-1 letter", "\xC3\xA9", "{ab<227F>a<67F>\xC3\xA9" "c}", nullptr, true},
      {"two letters in one key, as an input method gives them", "\xCE\xA9\xC3\xBC",
       "{ab<227F>a<67F>\xC3\xA9<227F>W<67F>\xC3\xBC" "c}", nullptr, true},
      {"an arrow", "\xE2\x86\x92", "{ab<227F>a<67F>\xC3\xA9<227F>W<67F>\xC3\xBC" "c}",
       "Label text left out (not Latin-1 or Greek): '\xE2\x86\x92' U+2192", false},
      {"a Greek letter and a character no label holds", "\xE8\x91\xA1\xCE\xB2",
       "{ab<227F>a<67F>\xC3\xA9<227F>W<67F>\xC3\xBC<227F>b<67F>c}",
       "Label text left out (not Latin-1 or Greek): '\xE8\x91\xA1' U+8461", true},
      // Next to a Greek letter a Latin one stays Latin: the Symbol face would show it as another.
      {"a letter after a Greek one", "x", "{ab<227F>a<67F>\xC3\xA9<227F>W<67F>\xC3\xBC<227F>b<67F>xc}", nullptr,
       true},
  };
  for (std::int32_t state : {0, 1}) {
    SCOPED_TRACE(state ? "Emacs keys idle" : "Emacs keys off");
    emacs_state = state;
    canvas_test::StatusLog status;
    ASSERT_EQ(net().node_count(), 1);
    node_ = net().nodes().front();
    const std::string before = content_text(canvas());
    cursor_in(canvas(), node_, 2);
    int changes = 0;
    for (const Step &s : steps) {
      SCOPED_TRACE(s.name);
      const std::uint32_t from = canvas().document().journal().position();
      EXPECT_EQ(type(s.text), 1);
      EXPECT_EQ(label_text(), s.label);
      EXPECT_EQ(status_text(), s.message ? s.message : "");
      const std::size_t records = records_since(canvas(), from).size();
      EXPECT_EQ(records, s.recorded ? 1u : 0u);
      changes += static_cast<int>(records);
    }
    // Held with Ctrl or Alt, a key is a command and types nothing.
    EXPECT_EQ(type("\xCE\xB3", FL_CTRL), 0);
    EXPECT_EQ(type("\xCE\xB3", FL_ALT), 0);
    EXPECT_EQ(label_text(), steps.back().label);
    for (int i = 0; i < changes; ++i) canvas().undo();
    EXPECT_EQ(content_text(canvas()), before);
  }
}

TEST_F(LabelTextEntry, PastingNamesEveryCharacterLeftOutInOneMessage) {
  canvas_test::StatusLog status;
  const std::string before = content_text(canvas());
  cursor_in(canvas(), node_, 1);
  const std::uint32_t from = canvas().document().journal().position();
  paste("Hexokinase \xCE\xB1\xE2\x86\x92\xCE\xB2 \xC3\xA9 \xE8\x91\xA1");
  EXPECT_EQ(label_text(), "{aHexokinase <227F>ab<67F> \xC3\xA9 bc}");
  EXPECT_EQ(status_text(), "Label text left out (not Latin-1 or Greek): '\xE2\x86\x92' U+2192, '\xE8\x91\xA1' U+8461");
  EXPECT_EQ(records_since(canvas(), from).size(), 1u);
  canvas().undo();
  EXPECT_EQ(content_text(canvas()), before);
}

}  // namespace
