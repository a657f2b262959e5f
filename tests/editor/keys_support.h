// Helpers of the keyboard, pop-up, element-command and creation tests: networks described line by
// line, selections set and named, menu commands recorded, and the journal's records read back.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "document/network.h"
#include "editor/canvas/bio_network.h"
#include "editor/commands/menu_table.h"

namespace keys_test {

// The name of an element: a node's label text (a complex's "[A|B]"), "src>dst" for an arc, whose
// destination arc is named in parentheses, "C:" and the label for a compartment.
std::string name_of(Char *element);

// One line per node, "name t<type> bg<background> @x,y" (nested nodes of a complex follow it,
// indented, with "-" when they cannot be selected), then one line per arc, "name 0x<type> c<colour>".
std::vector<std::string> describe(Network &net);

std::vector<std::string> selection_names(BioNetwork &canvas);

// Makes these elements the whole selection, as the selection actions leave it.
void select(BioNetwork &canvas, std::initializer_list<Char *> elements);

// Puts the text cursor in a node's label before its child at, as a click on that character does;
// answers the label.
Line *cursor_in(BioNetwork &canvas, Node *node, int at);

// The first node whose label reads text, searching nested networks too; null when none.
Node *node_named(Network &net, const std::string &text);
// The first arc whose name_of is name.
Arque *arc_named(Network &net, const std::string &name);

struct Record {
  std::uint32_t kind = 0;
  std::uint32_t length = 0;
  std::uint32_t first = 0;   // delta records: the first u32 of the payload (an id, a count, dx)
  std::uint32_t second = 0;  // and the second (a value, dy)
  std::string payload;
};
// A key pressed on the canvas as the toolkit reports it: its key symbol, the text it types (empty for
// none) and the event state. Answers what the canvas answered.
int press(BioNetwork &canvas, int keysym, const std::string &text, int state);

// Answers the next pop-up menu that the code under test opens, as a user at the keyboard would: Down
// as many times as asked, then Enter; a negative count presses Escape. With a picture path, the menu
// is first captured there as a PNG.
class MenuAnswer {
 public:
  explicit MenuAnswer(int downs, std::string picture = std::string());
  ~MenuAnswer();
  MenuAnswer(const MenuAnswer &) = delete;
  MenuAnswer &operator=(const MenuAnswer &) = delete;
  bool answered() const { return answered_; }

 private:
  static void act(void *self);
  int downs_;
  std::string picture_;
  bool answered_ = false;
  int tries_ = 0;
};

// The text a key held with Ctrl types: the letter's control code.
std::string ctrl(char letter);

// A menu command called while recorders stood in for the menu callbacks: the callback's index in
// menu_callbacks and the user data it was given.
struct CommandCall {
  int index;
  void *data;
};
extern std::vector<CommandCall> command_calls;

// Menu callbacks replaced by recorders into command_calls (emptied) while the object lives.
class RecordedCommands {
 public:
  RecordedCommands();
  ~RecordedCommands();
  RecordedCommands(const RecordedCommands &) = delete;
  RecordedCommands &operator=(const RecordedCommands &) = delete;

 private:
  std::array<MenuCallback, kMenuCallbackCount> saved_{};
};

// The records of the canvas's journal up to its end.
std::vector<Record> journal_records(BioNetwork &canvas);
// The records written since the journal stood at position from.
std::vector<Record> records_since(BioNetwork &canvas, std::uint32_t from);

}  // namespace keys_test
