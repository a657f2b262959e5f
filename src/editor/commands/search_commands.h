// The reactant search: "&Find Reactant..." follows the text typed on the dialog line or in the pop-up
// form, highlighting the molecules whose name contains it, and steps through them with Up and Down.
#pragma once

class Dialog;
class Query;
class TextInput;

// Dialog line: the answer changed (null when cancelled), and a navigation key in its field.
void search_changed_query_cb(Query *query, const char *answer);
void search_step_query_cb(TextInput *field, void *query, int key, int state);
// Form: the field changed, a navigation key, Ok and Cancel.
void search_changed_dialog_cb(Dialog *form, const char *const *values, int count, int character);
void search_step_dialog_cb(Dialog *form, int key, int state);
void search_done_cb(Dialog *form, const char *const *values, int count);
void search_cancel_cb(Dialog *form);
