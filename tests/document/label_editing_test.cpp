// Editing a label in place: keys, cursor, selection, word selection, dragging and restyling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/font_metrics.h"
#include "label_support.h"

using namespace label_test;

namespace {

// Control keys as the character codes Ctrl plus a letter gives, the letter's place in the
// alphabet: A is 1, B 2, D 4, E 5, F 6, K 11.
constexpr int kCtrlA = 1, kCtrlB = 2, kCtrlD = 4, kCtrlE = 5, kCtrlF = 6, kCtrlK = 11;

// The indexes of the selected children, terminator included, as digits.
std::string selected(Line &line) {
  // One digit per selected index, so children 1 and 3 of "abcd" give "13"; every line in these
  // tests has at most ten children, so a digit is enough.
  std::string out;
  for (int i = 0; i < line.count(); ++i)
    if (line.child(i)->selected) out += static_cast<char>('0' + i);
  return out;
}

// A label "abcd" with the cursor on child `at` and, when anchor >= 0, a selection from anchor.
std::unique_ptr<Line> editing(const char *text, int at, int anchor = -1) {
  // The second argument becomes each character's font and the third its colour, as the empty label
  // in the typing test shows with 0x105 and 4.
  auto line = std::make_unique<Line>(text, 67, 0);
  line->set_cursor(line->child(at));
  if (anchor >= 0) {
    // With an anchor, flag_selection marks every child from the anchor to the cursor, both ends
    // included; the case with cursor 3 and anchor 1 deletes b, c and d.
    line->select_anchor = anchor;
    line->flag_selection();
  } else {
    // Without a selection, only the cursor's own child is marked, which is how the cursor is
    // shown; a selected terminator draws the cursor box after the text.
    line->child(at)->set_selected(true);
  }
  return line;
}

// Each row starts from a fresh label, sends one key and checks the text, the returned child, the
// kind of edit and the selection. A selection is deleted or replaced whole. Codes 21, 31, 128 and
// 0xE9 change nothing and count as ignored. Up counts as a movement even when nothing moves.
TEST(LabelEditing, KeyTable) {
  struct Case {
    const char *text;
    int at, anchor;
    int key;
    const char *result;  // raw text afterwards
    // The returned child is the one the cursor now stands before; typing 'x' at 2 in "abcd" gives
    // "abxcd" and answers child 3, the 'c'.
    int answer;          // index of the answered child
    int last_edit;
    const char *selected;
  } cases[] = {
      {"abcd", 2, -1, kCtrlA, "abcd", 0, edit_movement, "0"},
      {"abcd", 0, -1, kCtrlA, "abcd", 0, edit_movement, "0"},
      {"abcd", 1, 3, kCtrlA, "abcd", 0, edit_movement, "0"},  // the selection goes
      {"abcd", 1, -1, kCtrlE, "abcd", 4, edit_movement, "4"},
      {"abcd", 2, -1, kCtrlB, "abcd", 1, edit_movement, "1"},
      {"abcd", 2, -1, kKeyLeft, "abcd", 1, edit_movement, "1"},
      {"abcd", 0, -1, kKeyLeft, "abcd", 0, edit_movement, "0"},
      {"abcd", 2, -1, kCtrlF, "abcd", 3, edit_movement, "3"},
      {"abcd", 4, -1, kKeyRight, "abcd", 4, edit_movement, "4"},
      {"abcd", 1, -1, kCtrlK, "a", 1, edit_deletion, "1"},
      {"abcd", 4, -1, kCtrlK, "abcd", 4, edit_movement, "4"},
      {"abcd", 2, -1, 8, "acd", 1, edit_deletion, "1"},
      {"abcd", 2, -1, kKeyBackSpace, "acd", 1, edit_deletion, "1"},
      {"abcd", 0, -1, 8, "abcd", 0, edit_movement, "0"},
      {"abcd", 3, 1, 8, "a", 1, edit_deletion, "1"},  // a selection goes whole, both ends included
      {"abcd", 1, 3, 127, "a", 1, edit_deletion, "1"},
      {"abcd", 1, -1, 127, "acd", 1, edit_deletion, "1"},
      {"abcd", 1, -1, kKeyDelete, "acd", 1, edit_deletion, "1"},
      {"abcd", 1, -1, kCtrlD, "acd", 1, edit_deletion, "1"},
      {"abcd", 4, -1, 127, "abcd", 4, edit_movement, "4"},
      {"abcd", 0, 4, 8, "", 0, edit_deletion, "0"},  // up to the terminator, which stays
      {"abcd", 2, -1, 'x', "abxcd", 3, edit_insertion, "3"},
      {"abcd", 0, -1, '<', "<abcd", 1, edit_insertion, "1"},
      {"abcd", 3, 1, 'x', "ax", 2, edit_insertion, "2"},
      {"abcd", 2, -1, 31, "abcd", 2, edit_ignored, "2"},
      {"abcd", 2, -1, 127 + 1, "abcd", 2, edit_ignored, "2"},
      {"abcd", 2, -1, 0xE9, "abcd", 2, edit_ignored, "2"},
      {"abcd", 2, -1, kCtrlA + 20, "abcd", 2, edit_ignored, "2"},
      {"abcd", 2, -1, kKeyUp, "abcd", 2, edit_movement, "2"},
  };
  for (const Case &c : cases) {
    auto line = editing(c.text, c.at, c.anchor);
    Line *out = nullptr;
    // The third argument receives the line editing should go on in; none of these keys leaves the
    // label.
    Char *answer = line->handle_key(c.key, line->child(c.at), &out);
    const std::string where =
        std::string(c.text) + " at " + std::to_string(c.at) + " key " + std::to_string(c.key);
    EXPECT_EQ(out, line.get()) << where;
    EXPECT_EQ(line->raw_text(), c.result) << where;
    EXPECT_EQ(line->index_of(answer), c.answer) << where;
    EXPECT_EQ(line->last_edit, c.last_edit) << where;
    EXPECT_EQ(selected(*line), c.selected) << where;
    // Every case expects select_end to follow the answered child, so the next key's selection
    // starts there.
    EXPECT_EQ(line->select_end, c.answer) << where;
    // Whatever is deleted, the terminator with code 10 stays the last child.
    EXPECT_EQ(static_cast<StdChar *>(line->children.back().get())->code, 10) << where;
  }
}

TEST(LabelEditing, TypingTakesTheStyleOnTheLeft) {
  // Into an empty label: the terminator's own style.
  auto empty = std::make_unique<Line>("", 0x105, 4);
  empty->set_cursor(empty->child(0));
  empty->handle_key('q', empty->child(0), nullptr);
  EXPECT_EQ(char_at(*empty, 0)->font, 0x105u);
  EXPECT_EQ(char_at(*empty, 0)->colour, 4u);
  EXPECT_EQ(char_at(*empty, 0)->metrics, font_metrics(0x105));
  // The angle-bracket codes give a font 7 and colour 3, and b font 9 and colour 5.
  auto line = read_label("<7F><3C>a<9F><5C>b");
  line->set_cursor(line->child(0));
  // At the start there is nothing on the left, so the first character's style is used.
  Char *at = line->handle_key('x', line->child(0), nullptr);  // at the start: the first character
  EXPECT_EQ(char_at(*line, 0)->font, 7u);
  EXPECT_EQ(char_at(*line, 0)->colour, 3u);
  line->handle_key('y', line->child(2), nullptr);  // before b: a's style
  EXPECT_EQ(line->raw_text(), "xayb");
  // The returned child is still the same 'a' after another insertion, so existing children are
  // kept as they are, not rebuilt.
  EXPECT_EQ(at, line->child(1));
  // Child 3 of "xayb" is 'b'; on its left is 'y', which took a's font 7, so 'z' gets font 7.
  line->handle_key('z', line->child(3), nullptr);
  EXPECT_EQ(line->raw_text(), "xayzb");
  EXPECT_EQ(char_at(*line, 3)->font, 7u);
  Char *end = line->handle_key('w', line->child(5), nullptr);  // at the end: b's style
  EXPECT_EQ(char_at(*line, 5)->font, 9u);
  EXPECT_EQ(char_at(*line, 5)->colour, 5u);
  EXPECT_EQ(end, line->children.back().get());
}

TEST(LabelEditing, AfterTypingOverASelectionNothingIsSelected) {
  // The selection runs from b to d, so typing replaces the three letters with one.
  auto line = editing("abcdef", 3, 1);
  Char *cursor = line->handle_key('X', line->child(3), nullptr);
  EXPECT_EQ(line->raw_text(), "aXef");
  EXPECT_EQ(line->select_anchor, -1);
  // Since the anchor was cleared, BackSpace removes only the 'X', not the old range, and leaves
  // the cursor on 'e' at index 1.
  cursor = line->handle_key(8, cursor, nullptr);
  EXPECT_EQ(line->raw_text(), "aef");
  EXPECT_EQ(line->index_of(cursor), 1);
  // The text goes in before the cursor, and the returned child is the one after it: 'e', now at
  // index 3.
  Char *after = line->insert_text("12");
  EXPECT_EQ(line->raw_text(), "a12ef");
  EXPECT_EQ(line->index_of(after), 3);
  EXPECT_EQ(line->last_edit, edit_insertion);
  // insert_text replaces a selection with label syntax in the style of its first child.
  line->select_anchor = 0;
  line->select_end = 2;
  line->flag_selection();
  // raw_text leaves out the superscript, so only "Q" shows in front of "ef", in font 9 from its
  // own code.
  after = line->insert_text("<9F>Q^{2}");
  EXPECT_EQ(line->raw_text(), "Qef");
  EXPECT_EQ(char_at(*line, 0)->font, 9u);
  EXPECT_TRUE(char_at(*line, 0)->superscript);
  EXPECT_EQ(line->index_of(after), 1);
}

// After a picture goes in before the cursor, nothing is selected: the keys that follow act on the
// label as it shows, with the cursor before the same character.
TEST(LabelEditing, AfterAnInsertionNothingIsSelected) {
  struct Case {
    const char *what;
    int at, anchor;  // the cursor's child, and the selection's other end (-1: none)
    std::vector<int> keys;
    const char *result;  // raw text afterwards, '?' the picture
  } cases[] = {
      {"a letter after a key that moves nothing", 2, -1, {kKeyUp, 'x'}, "Xu?xb"},
      {"BackSpace after a key that moves nothing", 2, -1, {kKeyUp, kKeyBackSpace}, "Xub"},
      {"a letter at once", 2, -1, {'x'}, "Xu?xb"},
      {"Delete", 2, -1, {kKeyDelete}, "Xu?"},
      {"with the cursor at the end", 3, -1, {kKeyUp, 'x'}, "Xub?x"},
      {"with a selection before the insertion", 2, 0, {kKeyUp, 'x'}, "Xu?xb"},
      {"with a selection after the cursor", 1, 2, {kKeyUp, kKeyBackSpace}, "Xub"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // In "Xub" the cursor at 2 is on 'b'; after the picture goes in, 'b' is at 3, so select_end
    // becomes 3 and only "3" is selected.
    auto line = editing("Xub", c.at, c.anchor);
    Char *cursor = line->cursor;
    line->insert_before(cursor, CharPtr(new Picture("pic.png", 67, 0, 8, 8)));
    // The cursor keeps pointing at the same child; only its index moves.
    EXPECT_EQ(line->cursor, cursor);
    EXPECT_EQ(line->select_end, line->index_of(cursor));
    EXPECT_EQ(selected(*line), std::to_string(line->index_of(cursor)));
    // Since the old selection was dropped, 'x' is inserted instead of replacing "Xu", and
    // BackSpace after the cursor on 'u' removes the picture.
    for (int key : c.keys) cursor = line->handle_key(key, cursor, nullptr);
    EXPECT_EQ(line->raw_text(), c.result);
  }
}

TEST(LabelEditing, ScriptsAreEnteredWithShiftUpDownAndLeftWithEscape) {
  auto line = editing("ab", 1);
  Line *current = line.get();
  // Shift+Up on 'b' makes a superscript holding only its terminator, in the script font, and moves
  // editing into it; creating it counts as an insertion.
  Char *cursor = line->handle_key(kKeyUp | kKeyShift, line->child(1), &current);
  StdChar *b = char_at(*line, 1);
  ASSERT_TRUE(b->superscript);
  EXPECT_EQ(current, b->superscript.get());
  EXPECT_EQ(cursor, b->superscript->child(0));
  EXPECT_EQ(b->superscript->count(), 1);
  EXPECT_EQ(b->superscript->child(0)->font, script_font(67));
  EXPECT_EQ(line->last_edit, edit_insertion);
  EXPECT_TRUE(cursor->selected);
  EXPECT_FALSE(b->selected);
  cursor = current->handle_key('2', cursor, &current);
  EXPECT_EQ(b->superscript->raw_text(), "2");
  EXPECT_EQ(char_at(*b->superscript, 0)->font, script_font(67));
  // Escape goes back to the parent line with the cursor on the character that owns the script.
  cursor = current->handle_key(kKeyEscape, cursor, &current);
  EXPECT_EQ(current, line.get());
  EXPECT_EQ(cursor, b);
  EXPECT_TRUE(b->selected);
  EXPECT_EQ(native(*line), "{a[Eb-{<66F>2}]}");
  // At the terminator the last character is used; an existing script is entered, not replaced.
  Line *script = b->superscript.get();
  // The cursor is on the terminator, so 'b' is used; its script already exists, so this is only a
  // movement.
  cursor = line->handle_key(kKeyUp | kKeyShift, line->child(2), &current);
  EXPECT_EQ(current, script);
  EXPECT_EQ(line->last_edit, edit_movement);
  cursor = current->handle_key(kKeyLeft | kKeyShift, cursor, &current);
  EXPECT_EQ(current, line.get());
  // Down enters the subscript; a top-level label has no level above it.
  cursor = line->handle_key(kKeyDown | kKeyShift, line->child(0), &current);
  EXPECT_TRUE(char_at(*line, 0)->subscript);
  EXPECT_EQ(current, char_at(*line, 0)->subscript.get());
  Line *top = line.get();
  // At the top level there is nowhere to go, so Escape answers the same child and leaves the
  // current line as it was.
  EXPECT_EQ(line->handle_key(27, line->child(0), &top), line->child(0));
  EXPECT_EQ(top, line.get());
  // Nothing to enter from a picture or an empty label.
  auto pic = read_label("[P0 5 5 none.png]");
  Char *p = pic->child(0);
  // A picture carries no scripts, and an empty label has only its terminator, so both calls return
  // the child they were given.
  EXPECT_EQ(pic->handle_key(kKeyUp | kKeyShift, p, nullptr), p);
  auto empty = std::make_unique<Line>("", 67, 0);
  EXPECT_EQ(empty->handle_key(kKeyUp | kKeyShift, empty->child(0), nullptr), empty->child(0));
}

TEST(LabelEditing, EscapeFromAGroupReturnsToTheGroupInItsLine) {
  auto outer = read_label("x{ab}");
  // A braced group is itself a Line and sits as child 1 of the outer line.
  Line *group = static_cast<Line *>(outer->child(1));
  Line *current = group;
  // Leaving the group puts the cursor on the group as a whole, so the outer line's select_end
  // becomes 1.
  Char *cursor = group->handle_key(27, group->child(0), &current);
  EXPECT_EQ(current, outer.get());
  EXPECT_EQ(cursor, group);
  EXPECT_EQ(outer->select_end, 1);
}

TEST(LabelEditing, WordSelection) {
  // Indexes: a0 b1, blank 2, c3 d4 e5, blank 6, f7, terminator 8.
  auto line = read_label("ab cde f");
  line->select_word(line->child(2));
  EXPECT_EQ(selected(*line), "");  // a blank selects nothing
  line->select_word(line->child(4));
  EXPECT_EQ(selected(*line), "345");
  line->clear_selection();
  line->select_word(line->child(0));
  EXPECT_EQ(selected(*line), "01");
  line->clear_selection();
  line->select_word(line->child(7));
  EXPECT_EQ(selected(*line), "7");  // the last word runs up to the terminator, which stays unselected
  line->select_all();
  EXPECT_EQ(selected(*line), "01234567");
  std::string text;
  std::uint32_t font = kStartFont, colour = kStartColour;
  // The selection is written in label syntax; font and colour hold the running style, so with the
  // start values no style codes appear in front of the text.
  line->write_selection(text, font, colour);
  EXPECT_EQ(text, "ab cde f");
  line->clear_selection();
  EXPECT_EQ(line->select_anchor, -1);
  EXPECT_EQ(selected(*line), "");
  text.clear();
  line->write_selection(text, font, colour);
  EXPECT_EQ(text, "");
}

TEST(LabelEditing, DragSelection) {
  auto line = read_label("<6F>abcdef");
  // Drawing without showing lays the characters out, which gives the positions the drag offsets
  // are measured against.
  line->draw(0, 0, false);
  const FontMetrics *m = font_metrics(6);
  line->set_cursor(line->child(3));
  bool changed = false;
  // Left of the cursor's own character: backwards.
  Char *end = line->drag_select(-(m->widths['b'] + m->widths['c']) + 1, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(line->index_of(end), 1);
  EXPECT_EQ(selected(*line), "123");
  // The same drag again changes nothing, so changed comes back false.
  line->drag_select(-(m->widths['b'] + m->widths['c']) + 1, &changed);
  EXPECT_FALSE(changed);
  // Within the cursor character.
  end = line->drag_select(1, &changed);
  EXPECT_EQ(line->index_of(end), 3);
  // Right beyond the end: the terminator.
  end = line->drag_select(1000, &changed);
  EXPECT_EQ(end, line->children.back().get());
  // The drag ends on the terminator, but the terminator itself is not selected.
  EXPECT_EQ(selected(*line), "345");
  std::string text;
  std::uint32_t font = 6, colour = kStartColour;
  line->write_selection(text, font, colour);
  EXPECT_EQ(text, "def");
  // By words.
  auto words = read_label("<6F>ab cd ef");
  words->draw(0, 0, false);
  words->set_cursor(words->child(1));
  // From 'b', the width of 'b' and the blank plus one lands in 'c'; the selection then grows to
  // whole words, from a to d.
  end = words->drag_select_words(m->widths['b'] + m->widths[' '] + 1, &changed);
  EXPECT_TRUE(changed);
  EXPECT_EQ(words->index_of(end), 3);
  EXPECT_EQ(selected(*words), "01234");
  words->set_cursor(words->child(7));
  words->clear_selection();
  end = words->drag_select_words(-(m->widths['d'] + m->widths[' ']) - 1, &changed);
  EXPECT_EQ(words->index_of(end), 4);
  EXPECT_EQ(selected(*words), "34567");
}

TEST(LabelEditing, RestylingTheSelection) {
  auto line = read_label("ab[P0 3 3 x.png]cd");
  // The anchor is after select_end here; both children 1 and 3 are still restyled, and so is
  // everything between them.
  line->select_anchor = 3;
  line->select_end = 1;
  line->set_selection_style(0x108, 0x12345600);
  EXPECT_EQ(char_at(*line, 0)->font, 67u);
  EXPECT_EQ(char_at(*line, 1)->font, 0x108u);
  EXPECT_EQ(char_at(*line, 1)->metrics, font_metrics(0x108));
  EXPECT_EQ(char_at(*line, 3)->colour, 0x12345600u);
  EXPECT_EQ(line->child(2)->font, 67u);  // a picture is left alone
  EXPECT_EQ(char_at(*line, 4)->font, 67u);
  // Restyling lays the line out again: its width is the four letters plus 3 for the picture.
  EXPECT_FLOAT_EQ(line->width(), char_at(*line, 0)->width() + char_at(*line, 1)->width() + 3 +
                                     char_at(*line, 3)->width() + char_at(*line, 4)->width());
  EXPECT_FLOAT_EQ(line->child(4)->x, line->width() - char_at(*line, 4)->width());
}

TEST(LabelEditing, Queries) {
  auto abcd = read_label("abcd");
  // A line counts as contained when its text runs on in the other label in the same order: "bc"
  // does, "bd" does not, and so does an empty line.
  EXPECT_TRUE(read_label("bc")->contains(abcd.get()));
  EXPECT_FALSE(read_label("bd")->contains(abcd.get()));
  EXPECT_TRUE(read_label("")->contains(abcd.get()));
  EXPECT_FALSE(read_label("abcde")->contains(abcd.get()));
  EXPECT_TRUE(abcd->contains(abcd.get()));
  EXPECT_FALSE(read_label("b")->contains(char_at(*abcd, 1)));
  EXPECT_EQ(abcd->previous(abcd->child(2)), abcd->child(1));
  // The first child has no predecessor, so previous gives back the same child.
  EXPECT_EQ(abcd->previous(abcd->child(0)), abcd->child(0));
  EXPECT_EQ(abcd->previous(nullptr), nullptr);
  auto mixed = read_label("a_{x}b[P0 2 2 z.png]\xC3\xA9");
  // The subscript is left out, the picture shows as '?', and the two UTF-8 bytes of é become the
  // single byte 0xE9.
  EXPECT_EQ(mixed->raw_text(), "ab?\xE9");
  // Only 'b' and 'é' are counted: 'a' carries a script and the picture is not a letter.
  EXPECT_EQ(mixed->plain_chars(), "b\xE9");
  testing::internal::CaptureStderr();
  // A child with no enclosing object gives null and a message on stderr.
  EXPECT_EQ(Line::get_object(mixed->child(0)), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "get_object: ancestor == 0\n");
}

TEST(LabelEditing, PlaceAtKeepsLabelsWithinTheirLimits) {
  auto line = read_label("<6F>ab");
  const int a = line->ascent();
  EXPECT_TRUE(line->place_at(5, 30, 20, 10));
  EXPECT_EQ(line->x, 5.0f);
  EXPECT_EQ(line->y, 30.0f);
  // With limits 20 and 10, an x of -50 is moved up to -20 while y stays at 30, and the call
  // reports a move.
  EXPECT_TRUE(line->place_at(-50, 30, 20, 10));  // x clamped only
  EXPECT_EQ(line->x, -20.0f);
  EXPECT_TRUE(line->place_at(-50, -50, 20, 10));  // both clamped, y not yet at its limit
  // y is held at the ascent minus 10 rather than -50.
  EXPECT_EQ(line->y, static_cast<float>(a - 10));
  // Both values clamp to where the line already is, so nothing moves and the call returns false.
  EXPECT_FALSE(line->place_at(-60, -60, 20, 10));  // both clamped and already there
}

}  // namespace
