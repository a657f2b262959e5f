// The keyboard dialog line: a prompt and a text field between the tab bar and the canvas, on which the
// editor asks for a value or a file name while the smart-dialog flag is on. Asking is modal: ask runs
// the event loop until Enter or Ctrl+G, and meanwhile the line takes every event of the program's
// windows (keys to its field; in file mode the pointer to the directory list; the rest is dropped).
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Pack.H>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/dialogs/file_list.h"

class Fl_Box;
class Fl_Window;
class TextInput;
class DialogHost;

// The line is shared: each question borrows it for the time of ask(), which starts it clean and ends
// it however the question closes, so that nothing of one question reaches the next.
class Query : public Fl_Pack {
 public:
  // What one question does while it is open. Each handler carries the context it reads (what a lambda
  // captures).
  struct Use {
    // The answer being built, or null when the question is cancelled (Ctrl+G): after each insertion
    // and Backspace in incremental mode, on Enter in text mode. File questions take none.
    std::function<void(const char *answer)> change;
    // Up, Down, Page Up, Page Down, Ctrl+P or Ctrl+N in the field.
    std::function<void(int key, int state)> navigate;
  };

  // Answered once.
  static constexpr int text_mode = 0;
  // Followed live: the change callback runs after every insertion and Backspace.
  static constexpr int incremental_mode = 1;
  // A file name, completed against the folder as it is typed.
  static constexpr int file_mode = 2;
  // Entries shown in the directory list at most.
  static constexpr std::size_t max_entries = 512;

  Query(int x, int y, int w, int h);
  ~Query() override;

  // Links the line with its directory list (both ways) and with the main window, whose current canvas
  // gets the focus back after each question and whose flags the overwrite question follows.
  void link(FileList *list, DialogHost *record);

  // Asks on the line and answers the text, or null when it is empty or the question was cancelled; the
  // answer stays valid until the next question. initial may be null, a text shown with the cursor at
  // its end, or a text starting with byte 1, shown without it and wholly selected. With auto_accept, a
  // file-mode completion or pick that reaches a single file ends the question with its absolute path.
  // With confirm_overwrite, an answer naming an existing file must be confirmed. use holds while the
  // question is open, and goes with it.
  const char *ask(Fl_Window *window, const char *prompt, int mode, const char *patterns, const char *initial,
                  bool auto_accept, bool confirm_overwrite, Use use = Use());

  // Whether name (a relative one in the dialog directory) may be written: true when no file has that
  // name or the user confirms overwriting it, on this line with smart dialogs on, else in a box. The
  // default answer follows the default-yes flag. The answer being built is kept.
  bool overwrite_confirmed(Fl_Window *window, const std::string &name);

  void show() override;
  // Hides the line and ends the wait of ask.
  void hide() override;
  // Enter: takes the field's text as the answer and closes the line.
  void accept();
  // Ctrl+G: empties the answer and closes the line.
  void cancel();
  // Completes the name typed at the end of the field against its folder: what the matching names
  // share beyond it is shown selected, so that the next key replaces it or, being its next character,
  // types on through it. With auto_accept a single matching file ends the question with its absolute
  // path, and a single matching folder has its content listed.
  void complete();
  // Lists the entries of directory (expanded) whose names start with prefix and lays the list out;
  // prefix becomes what the matching names share. Answers how many are listed, -1 when the folder
  // cannot be read (the list then stays as it was, and the status line says why).
  int list_directory(const std::string &directory, std::string &prefix);

  // Once a question has closed, after it ended by completing a name: whether the event is the
  // question's (a key of the rest of the name, or the Enter after it, typed at typing speed) or is
  // held back until the command that asked has gone on (a key read in the batch that closed the
  // question). The event hook asks.
  bool after_completion(int event, Fl_Window *window);

  static void accept_cb(Fl_Widget *widget, void *query);
  static void cancel_cb(TextInput *field, void *query);
  static void changed_cb(TextInput *field, void *query, int inserted, int character);
  static void navigation_cb(TextInput *field, void *query, int key, int state);

  Fl_Box *prompt_box = nullptr;
  std::vector<FileEntry> entries;  // listed, in sorted order
  std::string answer;
  std::string patterns;
  bool has_patterns = false;
  int rows = 0;
  int cell_width = 0;
  int panel_width = 0;
  int panel_height = 0;
  bool running = false;
  FileList *file_list = nullptr;
  TextInput *input = nullptr;
  int mode = text_mode;
  bool auto_accept = false;
  DialogHost *record = nullptr;

 private:
  struct HeldKey {
    int event, keysym, original_keysym, state;
    std::string text;
    Fl_Window *window;
  };

  // The answer to the open question's change handler, if it has one.
  void report_change(const char *text);
  void show_list(bool shown);
  void stop_taking_rest();
  // Gives the event hook back once nothing is left to take or hand on.
  void release_hook();
  static void hand_on_held(void *query);
  // Shows typed followed by added, added selected, and makes that the answer.
  void offer(const std::string &typed, const std::string &added);

  // A quick typist's keys after the question ended by itself: the rest of the completed name, not
  // typed yet, is taken in order as it comes, and one Enter, which answers the question however much
  // of the rest came before it; any other key, a click, or a pause of a second ends the taking.
  std::string rest_;
  bool taking_rest_ = false;
  // When the last key of the rest was typed, or the key that completed the name, in milliseconds of
  // the display's clock.
  std::uint32_t rest_time_ = 0;
  // From the completion to the end of the question's loop: keys read in that batch come before the
  // command has used the answer, and wait for it in held_.
  bool holding_ = false;
  std::vector<HeldKey> held_;
  // The event hook stays installed past the question while there is a rest or held keys.
  bool hook_kept_ = false;
  Fl_Event_Dispatch dispatch_before_ = nullptr;
  Use use_;
};

// The query whose question is open (it stays set afterwards).
extern Query *current_query;

// The event-dispatch hook installed while a question is open.
int query_event_handler(int event, Fl_Window *window);
