// The reactant search: "&Find Reactant..." follows the text typed on the dialog line or in the pop-up
// form, highlighting the molecules whose name contains it, and steps through them with Up and Down.
#include <utility>

#include "document/network.h"
#include "document/status.h"
#include "editor/canvas/bio_network.h"
#include "editor/commands/command_questions.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/dialogs/dialog.h"
#include "editor/dialogs/query.h"
#include "editor/shell/main_window.h"

namespace {

void show_count(BioNetwork *c, const char *text) {
  if (!c) return;
  const int n = c->search_reactants(text);
  status_message("%d occurrence%s found", n, n >= 2 ? "s" : "");
}

void step(BioNetwork *c, int key) {
  if (c) c->search_step(key);
}

void forget_search(BioNetwork *c) {
  if (!c) return;
  c->network->clear_search();
  c->redraw();
}

}  // namespace

void search_reactant_cb(Fl_Widget *, void *data) {
  BioNetwork *c = canvas_of(data);
  MainWindow *r = command_record(c);
  if (!c || !r || !r->current_slot) return;
  // The searched tab's slot: it reads null once the tab is gone.
  BioNetwork **slot = r->current_slot;
  if (r->smart_dialog && r->dialog_line) {
    Query::Use use;
    use.change = [slot](const char *answer) { show_count(*slot, answer); };
    use.navigate = [slot](int key, int) { step(*slot, key); };
    const char *answer = r->dialog_line->ask(r->window, "Search Reactant: ", Query::incremental_mode, nullptr,
                                             nullptr, true, false, std::move(use));
    if (!answer) forget_search(*slot);
    status_message(nullptr);
    return;
  }
  // Ok keeps the matches highlighted; any other end of the form (Cancel, Ctrl+G, Escape, the window's
  // close button, another command taking the form) ends the search as cancelled.
  Dialog::Use use;
  use.change = [slot](const char *const *values, int count, int) {
    show_count(*slot, count > 0 ? values[0] : "");
  };
  use.navigate = [slot](int key, int) { step(*slot, key); };
  use.ok = [](const char *const *, int) { status_message(nullptr); };
  use.cancel = [slot] {
    status_message(nullptr);
    forget_search(*slot);
  };
  Dialog *form = command_form(r, std::move(use));
  form->set_input_type(0);
  // Each search starts from an empty field.
  form->show_form("Search Reactant", "");
}
