// How the menu commands ask the user and report: on the keyboard dialog line while the smart-dialog
// flag is set; otherwise in the platform's file chooser for file names, in the pop-up form for values,
// and in a choice box for reports.
#pragma once

#include <string>

#include "editor/dialogs/dialog.h"

class BioNetwork;
struct MainWindow;

// The main window a command's canvas belongs to (the one main window when the canvas has none).
MainWindow *command_record(BioNetwork *canvas);

// The platform's file chooser with title, filter, type (0 open a file, 4 save a file) and preset: the
// name it offers, relative to the dialogs' folder, or a folder (such as ".") to open in without offering
// one; the chooser opens in that name's folder. The chosen name, or "" when cancelled or failed (a
// failure is written to standard error).
std::string native_file_chooser(const char *title, const char *filter, int type, const char *preset);

enum ChooserType : int { kChooseOpen = 0, kChooseSave = 4 };

// A file name question in both of its forms.
struct FileQuestion {
  const char *prompt;    // dialog line
  const char *patterns;  // dialog line, blank-separated
  const char *initial;   // dialog line, null for none
  bool must_exist;       // dialog line: a completion that reaches one file ends the question
  bool confirm_overwrite;  // both: an existing file is written only once the user says yes
  const char *title;  // chooser
  const char *filter;
  int type;
  const char *preset;  // the name offered, or a folder (see native_file_chooser)
};
// The answer as typed or chosen, or "" when there is none (or the user would not overwrite it).
std::string ask_file(MainWindow *record, const FileQuestion &question);

// A text question on the dialog line; false when cancelled or empty.
bool ask_line_text(MainWindow *record, const char *prompt, const char *initial, std::string &answer);

// The record's pop-up form, the one way a command gets it: made on first use with width 500 and one
// field, and handed over clean for use, whatever the form was doing ended first. The caller sets the
// input type and shows the form.
Dialog *command_form(MainWindow *record, Dialog::Use use);

// A report: on the status line in dialog-line mode, else in a choice box with the one button "Close".
void report(MainWindow *record, const char *format, ...) __attribute__((format(printf, 2, 3)));
