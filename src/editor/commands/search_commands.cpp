#include "editor/commands/search_commands.h"

#include "document/network.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/commands/command_questions.h"
#include "editor/dialogs/dialog.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/dialogs/query.h"
#include "editor/dialogs/text_input.h"

namespace {

void show_count(BioNetwork *c, const char *text) {
  if (!c) return;
  const int n = c->search_reactants(text);
  status_message("%d occurrence%s found", n, n >= 2 ? "s" : "");
}

BioNetwork *query_canvas(Query *q) {
  // A linked line carries its window's current-slot pointer.
  if (q && q->record) return canvas_of(q->user_data());
  return main_window ? main_window->current() : nullptr;
}

// The form is shared: once the search ends, the next command's form must not search as it is typed in.
void end_form_search(Dialog *form) {
  form->navigate_callback = nullptr;
  form->change_callback = nullptr;
  form->cancel_callback = nullptr;
  form->fields[0]->notify_changes = false;
}

}  // namespace

void search_changed_query_cb(Query *q, const char *answer) { show_count(query_canvas(q), answer); }

void search_step_query_cb(TextInput *, void *q, int key, int) {
  if (BioNetwork *c = query_canvas(static_cast<Query *>(q))) c->search_step(key);
}

void search_changed_dialog_cb(Dialog *form, const char *const *values, int count, int) {
  show_count(canvas_of(form->user_data()), count > 0 ? values[0] : "");
}

void search_step_dialog_cb(Dialog *form, int key, int) {
  if (BioNetwork *c = canvas_of(form->user_data())) c->search_step(key);
}

void search_done_cb(Dialog *form, const char *const *, int) {
  end_form_search(form);
  status_message(nullptr);
}

void search_cancel_cb(Dialog *form) {
  end_form_search(form);
  status_message(nullptr);
  if (BioNetwork *c = canvas_of(form->user_data())) {
    c->network->clear_search();
    c->redraw();
  }
}

void search_reactant_cb(Fl_Widget *, void *data) {
  BioNetwork *c = canvas_of(data);
  MainWindow *r = command_record(c);
  if (!c || !r) return;
  if (r->smart_dialog && r->dialog_line) {
    Query *line = r->dialog_line;
    line->change_callback = search_changed_query_cb;
    line->input->navigation_hook = search_step_query_cb;
    const char *answer =
        line->ask(r->window, "Search Reactant: ", Query::incremental_mode, nullptr, nullptr, true, false);
    line->change_callback = nullptr;
    line->input->navigation_hook = nullptr;
    // The question ran an event loop: the tab may have changed or gone meanwhile.
    BioNetwork *now = canvas_of(data);
    if (!answer && now) {
      now->network->clear_search();
      now->redraw();
    }
    status_message(nullptr);
    return;
  }
  Dialog *form = command_form(r);
  form->user_data(data);
  form->navigate_callback = search_step_dialog_cb;
  form->ok_callback = search_done_cb;
  form->cancel_callback = search_cancel_cb;
  form->change_callback = search_changed_dialog_cb;
  form->set_input_type(0);
  form->fields[0]->notify_changes = true;
  // Each search starts from an empty field.
  form->show_form("Search Reactant", "");
}
