// The pop-up form Dialog and the yes/no question.
#pragma once

struct MainWindow;

// Asks a yes/no question on the dialog line ("%s %s" with line_suffix) or in a choice box ("%s %s"
// with box_suffix), as the record's smart-dialog flag says; true for yes.
bool ask_yes_no(const char *question, const char *line_suffix, const char *box_suffix, MainWindow *record);
