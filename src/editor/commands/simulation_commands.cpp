#include "editor/commands/simulation_commands.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Value_Slider.H>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "common/status_line.h"
#include "common/text_input.h"
#include "document/drawing.h"
#include "document/network.h"
#include "document/ssa_writer.h"
#include "editor/canvas/bio_network.h"
#include "editor/commands/command_questions.h"
#include "editor/dialogs/dialog.h"
#include "editor/shell/editor_start.h"
#include "editor/shell/main_window.h"
#include "editor/commands/menu_callbacks.h"
#include "editor/commands/menu_table.h"
#include "platform/platform.h"
#include "simulation/sim_model.h"
#include "simulation/sim_progress.h"
#include "simulation/simulation_launch.h"
#include "widgets/my_pack.h"
#include "widgets/timers.h"

namespace {

constexpr double kProgressPeriod = 0.01;

// A duration answer: a whole number of seconds that the document holds (32 bits), blanks around it
// allowed; false for anything else, which must not become some other number.
bool duration_value(const char *text, std::uint32_t &seconds) {
  if (!text) return false;
  const char *p = text;
  while (*p == ' ' || *p == '\t') ++p;
  const char *digits = p;
  std::uint64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + static_cast<std::uint64_t>(*p - '0');
    if (value > UINT32_MAX) return false;
  }
  if (p == digits) return false;
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return false;
  seconds = static_cast<std::uint32_t>(value);
  return true;
}

// The answer becomes the canvas's duration, or is refused with the reason and the duration stays. An
// empty form is no answer, as an empty dialog line is.
void take_duration(MainWindow *r, BioNetwork *c, const char *answer) {
  if (!answer || !*answer) return;
  std::uint32_t seconds = 0;
  if (!duration_value(answer, seconds)) {
    report(r, "Duration must be a whole number of seconds from 0 to %u, got '%s'",
           static_cast<unsigned>(UINT32_MAX), shown_text(answer).c_str());
    return;
  }
  c->set_duration(seconds);
}

// Whether the simulator takes the model; its refusal names what the statement is about in the
// network, never a line of the model file, which the user never sees, and keeps its reason whole.
bool model_accepted(const std::string &text) {
  auto model = std::make_unique<SimModel>();
  ModelRefusal refusal;
  if (sim_compile_text(text, *model, refusal)) return true;
  status_message("%s", statement_message("Cannot simulate: ", refusal.subject.text, refusal.reason).c_str());
  return false;
}

// The model as reaction-model text; false (and no file left) when the simulator would refuse it or it
// could not be written whole.
bool write_model(BioNetwork *c, const std::string &path) {
  std::string text;
  if (!ssa_text(*c->network, c->document().duration(), c->network->multi_conc_species().c_str(), true, text) ||
      !model_accepted(text))
    return false;
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() && !std::ferror(file);
  if (std::fclose(file) != 0 || !written) {
    platform::remove_file(path);
    return false;
  }
  return true;
}

// The column under the tool bar has room for one slider: below the zoom slider the progress bar would
// lie under the tab bar, out of sight. It takes the zoom slider's place while a simulation runs.
void show_progress_bar(MainWindow *r, bool running) {
  if (running) {
    if (r->zoom_slider) r->zoom_slider->hide();
    r->progress_slider->show();
  } else {
    r->progress_slider->hide();
    if (r->zoom_slider) r->zoom_slider->show();
  }
  if (r->top_pack) r->top_pack->redraw();
}

void end_progress(MainWindow *r) {
  if (r->start_simulation_item) r->start_simulation_item->activate();
  if (r->progress_slider) {
    // The last poll may have come before the end: the bar's last state is the end of the work.
    r->progress_slider->value(simulation_progress());
    show_progress_bar(r, false);
  }
  remove_timeout(simulation_progress_timer, &r->current_slot);
}

// On the event-loop thread.
void simulation_finished(void *) {
  if (MainWindow *r = main_window) end_progress(r);
}

}  // namespace

namespace {
const platform::ProcessFileName kModelFile{"_tmp_", ".ssa"}, kResultsFile{"_data_", ".gz"};
// The temporary file beside the results while they are written (platform::SafeFile's name for it).
const platform::ProcessFileName kResultsBeingWritten{"._data_", ".gz.tmp??????"};
}  // namespace

std::string simulation_model_file() { return kModelFile.of(platform::process_id()); }

std::string simulation_results_file() { return kResultsFile.of(platform::process_id()); }

std::vector<platform::ProcessFileName> simulation_file_names() {
  return {kModelFile, kResultsFile, kResultsBeingWritten};
}

void ssa_engine_cb(Fl_Widget *, void *) {
  if (MainWindow *r = main_window) {
    const bool checked = menu_table[kMenuStochastic].value() != 0;
    r->stochastic = checked;
    r->deterministic = !checked;
  }
}

void deterministic_engine_cb(Fl_Widget *, void *) {
  if (MainWindow *r = main_window) {
    const bool checked = menu_table[kMenuDeterministic].value() != 0;
    r->deterministic = checked;
    r->stochastic = !checked;
  }
}

void start_simulation_cb(Fl_Widget *, void *data) {
  BioNetwork *c = canvas_of(data);
  MainWindow *r = command_record(c);
  if (!c || !r || !c->network) return;
  // The start item is inactive while a simulation runs; the canvas's Tab key reaches this command
  // whatever the item says, and must not remove the running simulation's files.
  if (r->start_simulation_item && !r->start_simulation_item->active()) return;
  // No whole second simulated, no point to show: the viewer would open blank.
  if (c->document().duration() == 0) {
    status_message("Simulation length is 0 s: set Simulation > Duration");
    return;
  }
  if (c->document().duration() > kSimMaxSeconds) {
    status_message("duration too long: %u s (max = %u s)", static_cast<unsigned>(c->document().duration()),
                   static_cast<unsigned>(kSimMaxSeconds));
    return;
  }
  const std::string model = simulation_model_file(), results = simulation_results_file();
  platform::remove_file(model);
  platform::remove_file(results);
  if (!write_model(c, model)) return;
  if (r->start_simulation_item) r->start_simulation_item->deactivate();
  if (r->progress_slider) {
    r->progress_slider->value(0);
    show_progress_bar(r, true);
  }
  add_timeout(kProgressPeriod, simulation_progress_timer, &r->current_slot);
  if (start_simulation_thread(model, results, program_path, simulation_done_cb, &r->current_slot,
                              r->stochastic, dark_mode) != 0) {
    // No thread: nothing will call the done callback.
    platform::remove_file(model);
    end_progress(r);
  }
}

void simulation_progress_timer(void *) {
  MainWindow *r = main_window;
  if (!r || !r->progress_slider) return;
  r->progress_slider->value(simulation_progress());
  if (r->progress_slider->visible())
    repeat_timeout(kProgressPeriod, simulation_progress_timer, &r->current_slot);
}

void simulation_done_cb(void *data) { Fl::awake(simulation_finished, data); }

void simulation_length_cb(Fl_Widget *, void *data) {
  BioNetwork *c = canvas_of(data);
  MainWindow *r = command_record(c);
  if (!c || !r) return;
  if (r->smart_dialog && r->dialog_line) {
    std::string answer;
    if (!ask_line_text(r, "Duration: ", nullptr, answer)) return;
    // The question ran an event loop: the answer is for the canvas current now.
    if (BioNetwork *now = canvas_of(data)) take_duration(r, now, answer.c_str());
    return;
  }
  Dialog::Use use;
  use.ok = set_duration_value_cb;
  Dialog *form = command_form(r, std::move(use));
  form->set_input_type(2);
  form->show_form("Duration", "");
}

void set_duration_value_cb(const char *const *values, int count) {
  BioNetwork *c = main_window ? main_window->current() : nullptr;
  if (!c || count < 1) return;
  take_duration(command_record(c), c, values[0]);
}
