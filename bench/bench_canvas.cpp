// The canvas with generated networks of 1,000, 4,000, 10,000 and 16,000 nodes: a full repaint at
// zoom 1 and 0.5, as after a scroll and as after an edit (target: 30 repaints a second at 10,000
// nodes under Mesa's software renderer), one undo of a move (target: under 100 ms at 10,000 nodes)
// and one journal snapshot. Beside them, user actions replayed on the editor's main window
// in-process, each with every frame it causes, in processor time of the whole process (the
// renderer's threads included): a pointer motion in the glow strip (target: 2 ms at 10,000 nodes),
// a wheel step with its whole fade (target: twice one repaint), a motion mid-canvas, a node drag and
// a rubber band. Needs a display (run under Xvfb).
#include <benchmark/benchmark.h>
// clang-format off
#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/gl.h>
// clang-format on
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "document/line.h"
#include "document/network.h"
#include "editor/canvas/bio_network.h"
#include "editor/shell/editor_start.h"
#include "editor/shell/main_window.h"
#include "grid_network.h"
#include "platform/platform.h"
#include "widgets/timers.h"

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
    canvas->document().take_network(generate_grid_network(nodes));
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
  canvas.document().journal().restart();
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
    canvas.document().journal().restart();
    canvas.journal_snapshot();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * canvas.document().journal().end());
}
BENCHMARK(BM_CanvasSnapshot)->Arg(1000)->Arg(4000)->Arg(10000)->Arg(16000)->Unit(benchmark::kMillisecond);

// --- User actions on the editor's main window ---

// Processor time of the whole process in seconds.
double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// The editor as the program starts it, in a private profile folder, with the manual clock so that
// the fade's steps come when the benchmark runs time.
struct Editor {
  std::string folder;
  std::string previous;
  MainWindow *record = nullptr;
  BioNetwork *canvas = nullptr;

  Editor() {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) previous = cwd;
    folder = platform::private_temp_folder("/tmp/viridane-bench-profile-");
    if (folder.empty()) std::abort();
    setenv("USERPROFILE", folder.c_str(), 1);
    set_manual_clock(true);
    char name[] = "viridane";
    char *argv[] = {name, nullptr};
    record = start_editor(1, argv);
    if (!record || !record->current()) std::abort();
    canvas = record->current();
    for (int i = 0; i < 500 && !canvas->valid(); ++i) Fl::wait(0.01);
  }
  ~Editor() {
    for (BioNetwork *&slot : record->canvas_slots) {
      if (BioNetwork *c = slot) {
        if (c->parent()) c->parent()->remove(c);
        delete c;  // frees its slot and removes its journal
      }
    }
    record->window->hide();
    for (const std::string &name : platform::list_folder(folder, "*"))
      platform::remove_file(folder + "/" + name);
    for (const std::string &name : platform::list_folder(folder, ".*"))
      if (name != "." && name != "..") platform::remove_file(folder + "/" + name);
    std::remove(folder.c_str());
    if (!previous.empty() && chdir(previous.c_str()) != 0) std::perror("chdir");
  }
  void load(int nodes, float zoom) {
    canvas->hovered = nullptr;
    canvas->edited_line = canvas->current_field = nullptr;
    canvas->fuse_target = canvas->fuse_highlight = nullptr;
    canvas->text_hover = 0;
    canvas->document().take_network(generate_grid_network(nodes));
    canvas->network->x = canvas->network->y = 8;
    canvas->selection.clear();
    canvas->zoom = zoom;
    canvas->document().journal().restart();
    canvas->journal_snapshot();
    canvas->redraw();
    settle();
  }
  // Everything the event asked for drawn and finished by the renderer.
  void settle() {
    Fl::flush();
    canvas->make_current();
    glFinish();
  }
  // An event at a point of the canvas, sent to the main window as the toolkit would.
  void send(int event, int x, int y, int buttons = 0, int dy = 0) {
    Fl_Window *window = record->window;
    Fl::e_x = canvas->x() + x;
    Fl::e_y = canvas->y() + y;
    Fl::e_x_root = Fl::e_x + window->x_root();
    Fl::e_y_root = Fl::e_y + window->y_root();
    Fl::e_state = buttons;
    Fl::e_keysym = buttons ? FL_Button + 1 : 0;
    Fl::e_is_click = 0;
    Fl::e_clicks = 0;
    Fl::e_dx = 0;
    Fl::e_dy = dy;
    Fl::handle(event, window);
  }
};

Editor *editor() {
  static Editor *shared = nullptr;
  if (!shared && std::getenv("DISPLAY")) {
    Fl::visual(FL_RGB);
    shared = new Editor;
    std::atexit([] { delete shared; });
  }
  return shared;
}

// Runs one action per iteration; the iteration's time is the process's processor time (manual time).
template <typename Action>
void time_actions(benchmark::State &state, Editor &e, Action action) {
  const std::uint32_t kept_before = e.canvas->kept_frames;
  for (auto _ : state) {
    const double start = process_cpu_seconds();
    action();
    state.SetIterationTime(process_cpu_seconds() - start);
  }
  state.counters["kept frames/action"] =
      static_cast<double>(e.canvas->kept_frames - kept_before) / static_cast<double>(state.iterations());
  state.SetLabel(std::to_string(state.range(0)) + " nodes, zoom 0.5");
}

// A window row where the pointer meets nothing from x0 to x1: motions along it change no highlight.
int empty_row(const Editor &e, int x0 = 300, int x1 = -1) {
  BioNetwork &canvas = *e.canvas;
  if (x1 < 0) x1 = canvas.w() - 1;
  for (int y = 60; y < canvas.h() - 60; ++y) {
    bool empty = true;
    for (int x = x0; x <= x1 && empty; ++x) {
      Line *line = nullptr;
      empty = !canvas.network->find(std::trunc(static_cast<float>(x) / canvas.zoom),
                                    std::trunc(static_cast<float>(y) / canvas.zoom), &line, nullptr, nullptr);
    }
    if (empty) return y;
  }
  return canvas.h() / 2;
}


void BM_ActionGlowMotion(benchmark::State &state) {
  Editor *e = editor();
  if (!e) {
    state.SkipWithError("no display");
    return;
  }
  e->load(static_cast<int>(state.range(0)), 0.5f);
  const int w = e->canvas->w(), y = empty_row(*e);
  int step = 0;
  e->send(FL_MOVE, w - 240, y);
  e->settle();
  time_actions(state, *e, [&] {
    e->send(FL_MOVE, w - 240 + (step++ * 7) % 236, y);
    e->settle();
  });
}

void BM_ActionMidCanvasMotion(benchmark::State &state) {
  Editor *e = editor();
  if (!e) {
    state.SkipWithError("no display");
    return;
  }
  e->load(static_cast<int>(state.range(0)), 0.5f);
  const int y = empty_row(*e);
  int step = 0;
  e->send(FL_MOVE, 300, y);
  e->settle();
  time_actions(state, *e, [&] {
    e->send(FL_MOVE, 300 + (step++ * 7) % 200, y);
    e->settle();
  });
}

// One wheel step, then the 0.5 s the bars stay and the fade's steps 0.05 s apart, each frame drawn.
void BM_ActionWheelStepWithFade(benchmark::State &state) {
  Editor *e = editor();
  if (!e) {
    state.SkipWithError("no display");
    return;
  }
  e->load(static_cast<int>(state.range(0)), 0.5f);
  const int y = empty_row(*e);
  int direction = 1;
  time_actions(state, *e, [&] {
    e->send(FL_MOUSEWHEEL, 300, y, 0, direction);
    direction = -direction;
    e->settle();
    advance_clock(0.5);
    e->settle();
    for (int i = 0; i < 40 && e->canvas->fading; ++i) {
      advance_clock(0.05);
      e->settle();
    }
  });
}

// A node pressed, dragged by ten steps and released (the move journalled); back the other way on the
// next iteration.
void BM_ActionNodeDrag(benchmark::State &state) {
  Editor *e = editor();
  if (!e) {
    state.SkipWithError("no display");
    return;
  }
  e->load(static_cast<int>(state.range(0)), 0.5f);
  BioNetwork &canvas = *e->canvas;
  Node *node = canvas.network->nodes()[5];  // the second cell's first node
  canvas.edit_mode = 1;
  int direction = 1;
  time_actions(state, *e, [&] {
    // Inside the node's box, left of its label: the press takes the node, not its text.
    const int x = static_cast<int>((canvas.network->x + node->x - node->width() / 2 + 2) * canvas.zoom);
    const int y = static_cast<int>((canvas.network->y + node->y) * canvas.zoom);
    e->send(FL_MOVE, x, y);
    e->send(FL_PUSH, x, y, FL_BUTTON1);
    e->settle();
    for (int i = 1; i <= 10; ++i) {
      e->send(FL_DRAG, x + direction * 2 * i, y + direction * i, FL_BUTTON1);
      e->settle();
    }
    e->send(FL_RELEASE, x + direction * 20, y + direction * 10);
    e->settle();
    if (canvas.selection.size() != 1 || canvas.selection.front() != node) state.SkipWithError("no node dragged");
    direction = -direction;
    // Each press comes long after the last release: a single click.
    advance_clock(1);
  });
}

// A rubber band from the empty band between rows, ten steps along it, and its release.
void BM_ActionRubberBand(benchmark::State &state) {
  Editor *e = editor();
  if (!e) {
    state.SkipWithError("no display");
    return;
  }
  e->load(static_cast<int>(state.range(0)), 0.5f);
  const int y = empty_row(*e);
  time_actions(state, *e, [&] {
    e->send(FL_MOVE, 200, y);
    e->send(FL_PUSH, 200, y, FL_BUTTON1);
    e->settle();
    for (int i = 1; i <= 10; ++i) {
      e->send(FL_DRAG, 200 + 20 * i, y + (i % 3), FL_BUTTON1);
      e->settle();
    }
    e->send(FL_RELEASE, 400, y + 1);
    e->settle();
    advance_clock(1);
  });
}

void BM_ActionRepaint(benchmark::State &state) {
  Editor *e = editor();
  if (!e) {
    state.SkipWithError("no display");
    return;
  }
  e->load(static_cast<int>(state.range(0)), 0.5f);
  time_actions(state, *e, [&] {
    e->canvas->redraw();
    e->settle();
  });
}

BENCHMARK(BM_ActionRepaint)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActionGlowMotion)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActionMidCanvasMotion)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActionWheelStepWithFade)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActionNodeDrag)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActionRubberBand)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
