// The logic-design front end end to end on the real main window: "Extract Gates" on a generated network
// of 60 reactions (SBML scan, kinetics file, extraction on its worker behind the wait window, the
// formula dialog's species; target: under 5 s), one formula of 5 names from the dialog's result to
// the implementation open in a tab (target: under 100 ms), ANDs of 6 to 8 names, searched on the
// request's worker behind the wait window, and a formula refused by the bound of equivalent forms.
// Needs a display (run under Xvfb).
#include <benchmark/benchmark.h>
// clang-format off
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
// clang-format on
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "../tests/gates/enumeration_networks.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/editor_start.h"
#include "editor/logic/formula_commands.h"
#include "editor/logic/formula_input.h"
#include "editor/logic/gate_session.h"
#include "editor/shell/main_window.h"
#include "editor/shell/tab_button.h"
#include "editor/shell/tab_group.h"
#include "platform/platform.h"

namespace {

// The editor started as the program starts it, in a private profile folder that also holds the models.
struct Editor {
  std::string profile;
  MainWindow *record = nullptr;

  Editor() {
    profile = platform::private_temp_folder("/tmp/viridane-bench-logic-");
    if (profile.empty()) std::abort();
    setenv("USERPROFILE", profile.c_str(), 1);
    char name[] = "viridane";
    char *argv[] = {name, nullptr};
    record = start_editor(1, argv);
    // Reports on the status line: a box would wait for an answer.
    record->smart_dialog = 1;
    for (int i = 0; i < 100; ++i) Fl::wait(0.01);
  }
  ~Editor() {
    release_logic_design(record);
    for (const std::string &entry : platform::list_folder(profile, "*"))
      platform::remove_file(profile + "/" + entry);
    std::remove(profile.c_str());
  }
  // The model of a generated network, written once.
  std::string model(NetworkShape shape) {
    const std::string path = profile + "/" + networkShapeName(shape) + "60.xml";
    if (!platform::file_status(path).exists)
      std::ofstream(path, std::ios::binary) << editorSbml(generateNetwork(shape, 60));
    return path;
  }
  std::string database(NetworkShape shape) {
    const std::string path = model(shape);
    return path.substr(0, path.rfind('.')) + "_gates.csv";
  }
  // The tab the formula opened goes again, unasked.
  void close_implementation_tab() {
    BioNetwork *c = record->current();
    if (!c || record->tab_bar->tab_count() < 2) return;
    // Saved, the tab closes without the modified question.
    c->save_file((profile + "/implementation.net").c_str());
    TabBtn::close_cb(nullptr, record->current_tab);
    Fl::do_widget_deletion();
  }
};

Editor *editor() {
  static Editor *shared = nullptr;
  if (!shared && std::getenv("DISPLAY")) {
    shared = new Editor;
    std::atexit([] { delete shared; });
  }
  return shared;
}

// A formula of n names along the network and the species it leads to.
std::pair<std::string, std::string> request(NetworkShape shape, int n) {
  std::string formula = "M000";
  if (shape == NetworkShape::Hubs) {
    static const char *const hubs[] = {"ATP", "NADH", "ADP", "NAD"};
    for (int i = 0; i < n - 1 && i < 4; ++i) formula += std::string(".") + hubs[i];
    return {formula, numbered("M", n > 2 ? 2 : 1)};
  }
  for (int i = 0; i < n - 1; ++i) formula += "." + numbered("X", i);
  return {formula, numbered("M", n - 1)};
}

// Gates extracted for the shape, once.
bool ready(Editor *e, NetworkShape shape) {
  const std::string model = e->model(shape);
  if (e->record->gate_session && e->record->gate_session->model_path() == model &&
      e->record->gate_session->gates_ready)
    return true;
  return extract_gates_from(e->record, model.c_str());
}

void BM_ExtractGates(benchmark::State &state) {
  Editor *e = editor();
  if (!e) {
    state.SkipWithError("no display");
    return;
  }
  const auto shape = static_cast<NetworkShape>(state.range(0));
  const std::string model = e->model(shape);
  bool ok = true;
  for (auto _ : state) {
    state.PauseTiming();
    platform::remove_file(e->database(shape));
    state.ResumeTiming();
    ok = extract_gates_from(e->record, model.c_str()) && ok;
  }
  state.SetLabel(std::string(networkShapeName(shape)) + (ok ? "" : " FAILED"));
  if (e->record->gate_session) {
    state.counters["species"] = static_cast<double>(e->record->gate_session->species.size());
    state.counters["database_kB"] =
        static_cast<double>(platform::file_status(e->database(shape)).size) / 1024.0;
  }
}

// From the dialog's Ok to the first implementation open in its tab.
void formula_through_the_front_end(benchmark::State &state, NetworkShape shape, const std::string &formula,
                                   const std::string &output) {
  Editor *e = editor();
  if (!e) {
    state.SkipWithError("no display");
    return;
  }
  if (!ready(e, shape)) {
    state.SkipWithError("extraction failed");
    return;
  }
  FormulaInput *dialog = e->record->formula_dialog;
  for (auto _ : state) {
    formula_result_cb(dialog, formula.c_str(), output.c_str());
    state.PauseTiming();
    if (implementation_count(e->record) > 0) e->close_implementation_tab();
    state.ResumeTiming();
  }
  const std::string label = output + " = " + formula;
  state.SetLabel(std::string(networkShapeName(shape)) + " " +
                 (label.size() > 50 ? label.substr(0, 47) + "..." : label));
  state.counters["implementations"] = implementation_count(e->record);
  const char *refusal = e->record->gate_session ? e->record->gate_session->refusal() : "";
  state.counters["refused"] = *refusal != 0;
}

void BM_Formula(benchmark::State &state) {
  const auto shape = static_cast<NetworkShape>(state.range(0));
  const auto r = request(shape, static_cast<int>(state.range(1)));
  formula_through_the_front_end(state, shape, r.first, r.second);
}

// An OR of ten two-name products: past the bound, refused before any search.
void BM_RefusedFormula(benchmark::State &state) {
  std::string formula;
  for (int i = 0; i + 1 < 20; i += 2)
    formula += (i ? "+(" : "(") + numbered("M", i) + "." + numbered("X", i) + ")";
  formula_through_the_front_end(state, NetworkShape::Chain, formula, "M020");
}

}  // namespace

BENCHMARK(BM_ExtractGates)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Formula)->ArgsProduct({{0, 1, 2}, {5}})->Unit(benchmark::kMillisecond);
// Tens of thousands of equivalent trees each, searched on the request's worker: about a second each.
BENCHMARK(BM_Formula)->ArgsProduct({{0}, {6, 7, 8}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefusedFormula)->Unit(benchmark::kMillisecond);
