// The canvas with generated networks of 1,000, 4,000, 10,000 and 16,000 nodes: a full repaint at
// zoom 1 and 0.5, as after a scroll and as after an edit (target: 30 repaints a second at 10,000
// nodes under Mesa's software renderer), one undo of a move (target: under 100 ms at 10,000 nodes)
// and one journal snapshot. Needs a display (run under Xvfb).
#include <benchmark/benchmark.h>
// clang-format off
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/gl.h>
// clang-format on
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/network.h"
#include "editor/bio_network.h"
#include "grid_network.h"
#include "platform/platform.h"

namespace {

// One window with one canvas of the main window's size, in a private working folder for its journal.
struct Bench {
  std::string folder;
  std::string previous;
  std::unique_ptr<Fl_Double_Window> window;
  BioNetwork *canvas = nullptr;

  Bench() {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) previous = cwd;
    folder = platform::private_temp_folder("/tmp/viridane-bench-");
    if (folder.empty() || chdir(folder.c_str()) != 0) std::abort();
    window = std::make_unique<Fl_Double_Window>(1031, 604, "bench");
    canvas = new BioNetwork(0, 0, 1031, 604);
    window->end();
    window->show();
    for (int i = 0; i < 500 && !canvas->valid(); ++i) Fl::wait(0.01);
  }
  ~Bench() {
    window->hide();
    window.reset();  // the canvas deletes its journal
    for (const std::string &name : platform::list_folder(folder, "*"))
      platform::remove_file(folder + "/" + name);
    std::remove(folder.c_str());
    if (!previous.empty() && chdir(previous.c_str()) != 0) std::perror("chdir");
  }
  void load(int nodes) {
    canvas->network = generate_grid_network(nodes);
    canvas->network->x = canvas->network->y = 8;
    canvas->selection.clear();
  }
  // One repaint, finished on the server.
  void repaint() {
    canvas->redraw();
    Fl::flush();
    canvas->make_current();
    glFinish();
  }
};

Bench *bench() {
  static Bench *shared = nullptr;
  if (!shared && std::getenv("DISPLAY")) {
    Fl::visual(FL_RGB);
    shared = new Bench;
    std::atexit([] { delete shared; });
  }
  return shared;
}

void BM_CanvasRepaint(benchmark::State &state) {
  Bench *b = bench();
  if (!b) {
    state.SkipWithError("no display");
    return;
  }
  b->load(static_cast<int>(state.range(0)));
  b->canvas->zoom = static_cast<float>(state.range(1)) / 10;
  const bool after_edit = state.range(2) != 0;
  b->repaint();
  for (auto _ : state) {
    if (after_edit) b->canvas->network->set_layout_dirty();
    b->repaint();
  }
  state.counters["repaints/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(std::string(after_edit ? "after an edit" : "after a scroll") + ", zoom " +
                 std::to_string(state.range(1) / 10.0).substr(0, 3));
}
BENCHMARK(BM_CanvasRepaint)
    ->ArgsProduct({{1000, 4000, 10000, 16000}, {10, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A node selected and moved, then that move undone: the snapshot reloaded and the selection replayed.
void BM_CanvasUndoMove(benchmark::State &state) {
  Bench *b = bench();
  if (!b) {
    state.SkipWithError("no display");
    return;
  }
  b->load(static_cast<int>(state.range(0)));
  BioNetwork &canvas = *b->canvas;
  canvas.journal_position = canvas.journal_end = 0;
  canvas.last_snapshot = BioNetwork::kNoSnapshot;
  canvas.journal_snapshot();
  Node *node = canvas.network->nodes()[canvas.network->nodes().size() / 2];
  node->set_selected(true);
  canvas.selection.push_back(node);
  canvas.journal_selection();
  node->move_to(node->x + 30, node->y + 12);
  canvas.journal_move(30, 12);
  for (auto _ : state) {
    canvas.undo();
    state.PauseTiming();
    canvas.redo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CanvasUndoMove)->Arg(1000)->Arg(4000)->Arg(10000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_CanvasSnapshot(benchmark::State &state) {
  Bench *b = bench();
  if (!b) {
    state.SkipWithError("no display");
    return;
  }
  b->load(static_cast<int>(state.range(0)));
  BioNetwork &canvas = *b->canvas;
  for (auto _ : state) {
    // Always the first record, so that the journal does not grow with the iterations.
    canvas.journal_position = canvas.journal_end = 0;
    canvas.last_snapshot = BioNetwork::kNoSnapshot;
    canvas.journal_snapshot();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * canvas.journal_end);
}
BENCHMARK(BM_CanvasSnapshot)->Arg(1000)->Arg(4000)->Arg(10000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
