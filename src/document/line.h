// A row of label items laid out left to right: a label, a braced group, a subscript or a superscript.
// It always ends with the line terminator and holds the editing state of a label.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/char.h"

class StdChar;

// Key codes understood by Line::handle_key besides the character codes: the toolkit's key codes, with
// kKeyShift (the toolkit's Shift state bit) or'ed in when Shift is held.
constexpr int kKeyShift = 0x10000;
constexpr int kKeyBackSpace = 0xff08;
constexpr int kKeyEscape = 0xff1b;
constexpr int kKeyLeft = 0xff51;
constexpr int kKeyUp = 0xff52;
constexpr int kKeyRight = 0xff53;
constexpr int kKeyDown = 0xff54;
constexpr int kKeyDelete = 0xffff;

// Kinds of the last editing key (Line::last_edit), which group undo records.
enum LastEdit : int { edit_insertion = 0, edit_deletion = 1, edit_movement = 2, edit_ignored = 3 };

class Line : public Char {
 public:
  std::int32_t last_edit = edit_insertion;
  std::int32_t select_anchor = -1;  // child where the selection began; -1 for none
  std::int32_t select_end = 0;      // child at the cursor
  Char *cursor = nullptr;           // child at the cursor (the cursor stands before it)
  std::int32_t frame = 0;           // width of the editing frame on screen; 0 none
  // Empty for a line without child array; otherwise the last child is the terminator.
  std::vector<CharPtr> children;

  // A line without child array, colour 255, font 6.
  Line();
  // One character per byte of the Latin-1 text, then the terminator; laid out at once.
  Line(const char *text, std::uint32_t font, std::uint32_t colour);
  Line(const Line &other);
  ~Line() override;

  int count() const { return static_cast<int>(children.size()); }
  Char *child(int index) const;
  // Index of a child, -1 when the item is not one.
  int index_of(const Char *item) const;
  bool has_terminator() const { return !children.empty(); }

  void set_foggy(bool flag) override;
  Char *clone(Char *new_parent) override;
  int kind() const override { return kind_line; }
  float width() override;
  int height() override;
  int ascent() override;
  int descent() override;
  void draw(float x, float y, bool paint) override;
  Char *handle_key(int key, Char *current, Line **line_out) override;
  void write(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state, float dx,
             float dy) override;
  void save(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state, int level) override;
  void text(std::string &out) override;
  void save_tagged(std::FILE *file, std::uint32_t &font_state, std::uint32_t &colour_state) override;
  void save_text(std::FILE *file) override;
  bool equals(Char *other) override;
  Char *find(float x, float y, Line **line_out, Char **element_out, float *x_out) override;

  // Label syntax.
  // Fills the line from the text (its children so far are freed), ends it with a terminator in the
  // state after the contents and consumes a closing "}".
  void parse(const char *&text, std::uint32_t &font_state, std::uint32_t &colour_state);
  // Replaces the children [from, to) by the elements read from text (null: none) and answers the child
  // after the inserted ones, or null when the range is empty the wrong way round. The removed children
  // are moved into removed when it is given, else freed.
  Char *replace(int from, int to, const char *text, std::uint32_t font, std::uint32_t colour,
                std::vector<CharPtr> *removed = nullptr);

  // Label editing.
  // Inserts item in front of the child before (nothing when before is not a child). The cursor stays
  // before its child, and nothing is left selected.
  void insert_before(Char *before, CharPtr item);
  Char *insert_text(const char *text);
  // Types the characters of UTF-8 text as the keyboard gives them, each as a printable key does (in
  // place of the selection, or before current): a Latin-1 character as itself, a Greek letter as the
  // Symbol face's letter that shows it; any other is left out with a message naming it, and control
  // characters are not typed. Answers the new cursor child; last_edit tells whether anything was typed.
  Char *type_text(const char *text, Char *current);
  void set_cursor(Char *item);
  void clear_selection();
  void flag_selection();
  void select_all();
  void select_word(Char *at);
  Char *drag_select(float x, bool *changed);
  Char *drag_select_words(float x, bool *changed);
  void set_selection_style(std::uint32_t font, std::uint32_t colour);
  void write_selection(std::string &out, std::uint32_t &font_state, std::uint32_t &colour_state);
  Char *previous(Char *item) const;
  bool contains(Char *other);
  bool place_at(float x, float y, float w, float h);
  // One byte per child but the terminator: its code, or '?' for an item that is not a character.
  std::string raw_text() const;
  // The codes of the children that are characters without scripts.
  std::string plain_chars() const;
  // The first ancestor of item that is a compartment, arc or node; null (and a line on standard error)
  // when there is none.
  static Char *get_object(Char *item);

 private:
  StdChar *terminator() const;
  Char *move_cursor_to(int index);
  // The font for text put in at index in the style of font: font itself, but outside the Symbol face,
  // whose letters stand for Greek letters (a Latin letter typed or pasted next to a Greek one must not
  // turn Greek): there the face of the nearest character before index in another face, else the
  // terminator's.
  std::uint32_t outside_symbol_face(std::uint32_t font, int index) const;
  // The child a key acts at (current when it is a child, else the cursor's, else the terminator),
  // made the cursor; has_selection tells whether a selection stood before the key.
  Char *key_position(Char *current, bool &has_selection);
  // A typed character in the style of the one before current (in its Symbol face for a letter of
  // that face), in place of the selection or before current (as key_position gave it).
  Char *type_character(unsigned char code, bool symbol, Char *current, bool has_selection);
  void drop_selection();
  Char *delete_range(int from, int to);
  int word_start(int index) const;
  int word_end(int index) const;
  int drag_target(float x) const;
};
