// The Formula menu: reactions per gate, gate extraction on a worker thread behind the wait window,
// the formula dialog and its result, and stepping through the implementations found.
#include "editor/logic/formula_commands.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Input.H>
#include <FL/fl_ask.H>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "common/status_line.h"
#include "editor/canvas/bio_network.h"
#include "editor/commands/command_questions.h"
#include "editor/dialogs/dialog.h"
#include "editor/logic/formula_input.h"
#include "editor/logic/formula_request.h"
#include "editor/logic/gate_session.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/dialogs/paths.h"
#include "editor/dialogs/please_wait.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "gates/gate_extractor.h"

namespace {

MainWindow *record_of(void *user_data) { return command_record(canvas_of(user_data)); }

bool extraction_running(MainWindow *r) { return r->gate_extraction && r->gate_extraction->running(); }

// While a worker of the Formula menu runs, no other command of it starts: the session is the worker's,
// and the builder serves one request at a time.
bool busy(MainWindow *r) {
  return extraction_running(r) || (r->gate_session && r->gate_session->request.running());
}

// Windows made inside a callback must not land in whatever group is open.
template <typename Window, typename... Args>
Window *make_window(Args... args) {
  Fl_Group *saved = Fl_Group::current();
  Fl_Group::current(nullptr);
  auto *window = new Window(args...);
  Fl_Group::current(saved);
  return window;
}

// The count answered by request_implementations when the request answered nothing: it was given up,
// by the user or by the editor ending, or could not start.
constexpr int kNotAnswered = -2;

void give_up_cb(Fl_Widget *widget, void *request) {
  static_cast<FormulaRequest *>(request)->give_up();
  Fl_Window *window = widget->as_window() ? widget->as_window() : widget->window();
  if (auto *wait = dynamic_cast<PleaseWait *>(window)) wait->message->label("Giving the search up...");
}

// The implementations of formula into output, found on the session's worker while the event loop keeps
// dispatching behind the wait window, whose Cancel button (or Escape) gives the request up. Answers the
// number of implementations the session now holds, -1 while its gates are not ready, kNotAnswered, with
// its report, when the request answered nothing; the earlier implementations then stay.
int request_implementations(GateSession *session, const char *formula, const char *output) {
  if (!session->gates_ready) return -1;
  FormulaRequest &request = session->request;
  if (!request.start(session->base_path(), formula, output, [] { Fl::awake(); })) {
    status_message("Cannot start the formula search");
    return kNotAnswered;
  }
  auto *wait = make_window<PleaseWait>(400);
  wait->message->label("Searching implementations, please wait...");
  wait->offer_cancel(give_up_cb, &request);
  wait->hotspot(wait->message);
  wait->show();
  Fl::flush();
  // The worker wakes the loop when it is done; the timeout only bounds a missed wake. A quit ends the
  // request from within the loop.
  while (request.running() && !request.done()) Fl::wait(0.1);
  wait->hide();
  Fl::delete_widget(wait);
  // A request given up answers no set.
  ImplementationSet *set = request.take();
  if (!set) {
    status_message("Formula search given up");
    return kNotAnswered;
  }
  return session->take_implementations(set);
}

void set_active(Fl_Menu_Item *item, bool active) {
  if (!item) return;
  if (active)
    item->activate();
  else
    item->deactivate();
}

void show_step_items(MainWindow *r) {
  set_active(r->previous_item, implementation_index(r) > 0);
  set_active(r->next_item, implementation_index(r) < implementation_count(r) - 1);
}

// The session goes with its species names and implementations: nothing may still refer to them.
void forget_session(MainWindow *r) {
  if (r->formula_dialog) {
    r->formula_dialog->hide();
    r->formula_dialog->set_species(nullptr);
  }
  delete r->gate_session;
  r->gate_session = nullptr;
  show_step_items(r);
  set_active(r->formula_item, false);
}

void take_depth(const char *answer) {
  if (!answer) return;
  const int value = std::atoi(answer);
  if (value >= 1 && value <= 7) reactions_per_gate = value;
}

void load_implementation(MainWindow *r, BioNetwork *c, int index, const char *name) {
  const char *text = r->gate_session ? r->gate_session->implementation_text(index) : nullptr;
  if (!c || !text || !c->load_sbml_text(text, name)) return;
  c->mark_modified();
  c->redraw();
}

// The end of Extract Gates: how many gates the database lists and which file it is, with what else
// the extraction and the species table have to say.
void show_gates_found(const GateSession &session, bool current, std::string said) {
  const std::string database = session.database_path();
  const std::size_t slash = database.rfind('/');
  const std::string name = database.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::uint32_t gates = session.gate_count();
  if (session.names_left_out())
    said += (said.empty() ? "" : "; ") + std::to_string(session.names_left_out()) +
            " species names left out of the formula dialog: more than " + std::to_string(GateSession::kNameSlots);
  status_message("%u gate%s %s '%s' beside the model%s%s%s", gates, gates == 1 ? "" : "s",
                 current ? "in" : "found, written to", name.c_str(), current ? " (up to date)" : "",
                 said.empty() ? "" : "; ", said.c_str());
}

void step_implementation(void *data, int step) {
  MainWindow *r = record_of(data);
  BioNetwork *c = canvas_of(data);
  if (!r || !c || !r->gate_session || busy(r)) return;
  const int to = implementation_index(r) + step;
  if (to < 0 || to >= implementation_count(r)) return;
  if (c->document().modified() && !ask_yes_no("Network not saved, still proceed", "[y/n]: ", "?", r)) return;
  // The question ran an event loop: the session may have gone meanwhile.
  if (!r->gate_session) return;
  r->gate_session->implementation_index = to;
  show_step_items(r);
  load_implementation(r, c, to, "implementation.xml");
}

}  // namespace

GateExtraction::~GateExtraction() {
  end();
  delete wait_window_;
}

bool GateExtraction::run(GateSession *session) {
  if (!wait_window_) {
    wait_window_ = make_window<PleaseWait>(300);
    wait_window_->message->label("Extracting gates, please wait...");
    // The message stays up for as long as the work goes on.
    wait_window_->callback([](Fl_Widget *, void *) {});
  }
  wait_window_->hotspot(wait_window_->message);
  wait_window_->show();
  Fl::flush();
  running_ = true;
  done_ = false;
  try {
    worker_ = std::thread(gate_extraction_thread, this, session);
    // The worker wakes the loop when it is done; the timeout only bounds a missed wake.
    while (!done_.load()) Fl::wait(0.1);
    if (worker_.joinable()) worker_.join();
  } catch (const std::system_error &) {
    done_ = true;
    status_message("Cannot start the gate extraction");
  }
  running_ = false;
  wait_window_->hide();
  return session->gates_ready != 0;
}

void GateExtraction::end() {
  if (!worker_.joinable()) return;
  stopExtraction = true;
  worker_.join();
  stopExtraction = false;
}

GateExtraction &gate_extraction(MainWindow *r) {
  if (!r->gate_extraction) r->gate_extraction = new GateExtraction;
  return *r->gate_extraction;
}

int implementation_index(const MainWindow *r) {
  return r && r->gate_session ? r->gate_session->implementation_index : 0;
}

int implementation_count(const MainWindow *r) {
  return r && r->gate_session ? r->gate_session->implementation_count : 0;
}

void set_depth_value_cb(const char *const *values, int count) {
  if (count >= 1) take_depth(values[0]);
}

void lorvex_set_depth_cb(Fl_Widget *, void *data) {
  MainWindow *r = record_of(data);
  if (!r || busy(r)) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", reactions_per_gate);
  if (r->smart_dialog && r->dialog_line) {
    std::string answer;
    if (ask_line_text(r, "#Reactions/Gate (1 -> 7): ", text, answer)) take_depth(answer.c_str());
    return;
  }
  Dialog::Use use;
  use.ok = set_depth_value_cb;
  Dialog *form = command_form(r, std::move(use));
  form->set_input_type(2);
  form->show_form("#Reactions/Gate (1 -> 7)", text);
}

void *gate_extraction_thread(GateExtraction *extraction, GateSession *session) {
  if (extraction->worker_hook) extraction->worker_hook();
  session->extract_gates();
  extraction->done_.store(true);
  Fl::awake();
  return nullptr;
}

bool extract_gates_from(MainWindow *r, const char *model_path) {
  if (!r || !model_path || busy(r)) return false;
  forget_session(r);
  if (!r->formula_dialog) r->formula_dialog = make_window<FormulaInput>(640);

  auto session = std::make_unique<GateSession>(model_path);
  if (!session->model_loaded) {
    fl_choice("'%s': format error", "Close", nullptr, nullptr, model_path);
    return false;
  }
  r->gate_session = session.release();
  r->formula_dialog->user_data(&r->current_slot);
  r->formula_dialog->gate_slot = &r->gate_session;

  const bool current = r->gate_session->gates_up_to_date() != 0;
  std::string said;
  if (!current) {
    status_message(nullptr);
    if (!gate_extraction(r).run(r->gate_session)) {
      // The worker's own message may still wait for the loop.
      deliver_status();
      if (status_text().empty()) status_message("Gate extraction failed for '%s'", model_path);
      report(r, "%s", status_text().c_str());
      forget_session(r);
      return false;
    }
    // What the extraction said besides (circuits it skipped) goes after the count.
    deliver_status();
    said = status_text();
  }
  r->formula_dialog->set_species(r->gate_session);
  r->formula_dialog->result_callback = formula_result_cb;
  set_active(r->formula_item, true);
  show_gates_found(*r->gate_session, current, said);
  return true;
}

void lorvex_extract_gates_cb(Fl_Widget *, void *data) {
  MainWindow *r = record_of(data);
  if (!r || busy(r)) return;
  const std::string answer = ask_file(r, {"Extract Gates: ", "*.xml", nullptr, true, false, "Extract Gates",
                                          "Models\t*.xml\n", kChooseOpen, "."});
  if (answer.empty()) return;
  const std::string path = expand_path(answer.c_str());
  extract_gates_from(r, path.c_str());
}

void cardane_bool_to_network_translate_cb(Fl_Widget *, void *data) {
  MainWindow *r = record_of(data);
  if (!r || !r->formula_dialog || !r->gate_session || busy(r)) return;
  FormulaInput *dialog = r->formula_dialog;
  dialog->formula_field->value("");
  dialog->hotspot(dialog->formula_field);
  dialog->show();
  // The formula is typed at once: the keys go to the field, not to the first choice.
  dialog->formula_field->take_focus();
}

void formula_result_cb(FormulaInput *dialog, const char *formula, const char *output) {
  MainWindow *r = record_of(dialog->user_data());
  if (!r || busy(r)) return;
  if (!formula || !*formula) {
    status_message("A boolean formula must be entered.");
    return;
  }
  GateSession *session = dialog->gate_slot ? *dialog->gate_slot : nullptr;
  const int n = session ? request_implementations(session, formula, output) : -1;
  if (n == kNotAnswered) return;
  if (n < 1) {
    // The search replaced the set the step items walked through.
    if (session) session->implementation_index = session->implementation_count = 0;
    show_step_items(r);
    if (session && *session->refusal())
      status_message("%s", session->refusal());
    else
      report(r, "No implementation found for %s = %s", output, formula);
    return;
  }
  session->implementation_count = n;
  session->implementation_index = 0;
  show_step_items(r);
  // A search stopped at its bound says so before what it found.
  const char *stopped = session->refusal();
  status_message("%s%s%d implementation%s found", stopped, *stopped ? "; " : "", n, n > 1 ? "s" : "");
  if (r->tab_bar && r->tab_bar->new_tab(nullptr) == -1)
    status_message("Too much tabs: cannot create a new one");
  if (r->current_tab) r->current_tab->set_label("implementation.ssa");
  load_implementation(r, r->current(), 0, "implementation.ssa");
}

void cardane_previous_implementation_cb(Fl_Widget *, void *data) { step_implementation(data, -1); }

void cardane_next_implementation_cb(Fl_Widget *, void *data) { step_implementation(data, 1); }

void end_gate_extraction(MainWindow *r) {
  if (r && r->gate_extraction) r->gate_extraction->end();
  if (r && r->gate_session) r->gate_session->request.end();
}

void end_gate_extraction() { end_gate_extraction(main_window); }

void release_logic_design(MainWindow *r) {
  if (r) {
    forget_session(r);
    delete r->formula_dialog;
    r->formula_dialog = nullptr;
    delete r->gate_extraction;
    r->gate_extraction = nullptr;
  }
}
