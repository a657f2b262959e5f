// Layout and drawing, hit testing and automatic alignment on generated networks of 1,000, 4,000 and
// 16,000 nodes: each must grow at most five times per four times the nodes.
#include <benchmark/benchmark.h>
// clang-format off
#include <FL/Fl.H>
#include <FL/Fl_Gl_Window.H>
#include <FL/gl.h>
// clang-format on

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/arc_geometry.h"
#include "document/drawing.h"
#include "document/network.h"
#include "document/svg_device.h"
#include "grid_network.h"
#include "platform/platform.h"

namespace {

std::unique_ptr<Network> generate(int nodes) { return generate_grid_network(nodes); }

void BM_LayoutAndDrawSvg(benchmark::State &state) {
  std::unique_ptr<Network> net = generate(static_cast<int>(state.range(0)));
  const std::string folder = platform::private_temp_folder("/tmp/viridane-bench-");
  const std::string path = folder + "/bench.svg";
  for (auto _ : state) {
    net->set_layout_dirty();
    net->draw(0, 0, false);
    SvgDevice device(10000, 10000);
    device.open(path.c_str());
    svg_device = &device;
    net->draw(0, 0, true);
    svg_device = nullptr;
    device.close();
    net->set_layout_dirty(false);
  }
  platform::remove_file(path);
  std::remove(folder.c_str());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutAndDrawSvg)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

class BenchWindow : public Fl_Gl_Window {
 public:
  BenchWindow() : Fl_Gl_Window(800, 600, "bench") { mode(FL_RGB8 | FL_DOUBLE); }
  bool shown_once = false;
  void draw() override { shown_once = true; }
};

// The screen pass as the canvas makes it: the view is the window, off-screen elements are culled but
// every arc's geometry is still computed.
void BM_LayoutAndDrawScreen(benchmark::State &state) {
  std::unique_ptr<Network> net = generate(static_cast<int>(state.range(0)));
  static BenchWindow *window = nullptr;
  if (!window) {
    if (!std::getenv("DISPLAY")) {
      state.SkipWithError("no display");
      return;
    }
    window = new BenchWindow;
    window->show();
    for (int i = 0; i < 200 && !window->shown_once; ++i) Fl::wait(0.05);
  }
  window->make_current();
  glViewport(0, 0, window->pixel_w(), window->pixel_h());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, window->w(), window->h(), 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  zoom = 1;
  canvas_height = window->h();
  net->view[0] = net->view[1] = 0;
  net->view[2] = window->w();
  net->view[3] = window->h();
  for (auto _ : state) {
    net->set_layout_dirty();
    net->draw(0, 0, false);
    glClear(GL_COLOR_BUFFER_BIT);
    net->draw(0, 0, true);
    glFinish();
    net->set_layout_dirty(false);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutAndDrawScreen)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

void BM_HitTests(benchmark::State &state) {
  std::unique_ptr<Network> net = generate(static_cast<int>(state.range(0)));
  const float extent = static_cast<float>(std::ceil(std::sqrt(state.range(0) / 5.0)) * 260);
  std::mt19937 random(777);
  std::uniform_real_distribution<float> place(0, extent);
  std::vector<std::pair<float, float>> points(10000);
  for (auto &p : points) p = {place(random), place(random)};
  int found = 0;
  for (auto _ : state) {
    for (const auto &p : points) {
      Line *line = nullptr;
      Char *element = nullptr;
      float x_out = 0;
      if (net->find(p.first, p.second, &line, &element, &x_out)) ++found;
    }
  }
  benchmark::DoNotOptimize(found);
  state.counters["hits"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_HitTests)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

// Reads a buffer larger than the caches, so that every size starts from cold caches: otherwise a
// small network generated just before the timed part would be aligned from warm caches and a large one
// from cold, which measures the caches rather than the alignment.
void evict_caches() {
  static std::vector<unsigned char> buffer(64 << 20, 1);
  unsigned sum = 0;
  for (std::size_t i = 0; i < buffer.size(); i += 64) sum += buffer[i]++;
  benchmark::DoNotOptimize(sum);
}

void BM_AlignAll(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Network> net = generate(static_cast<int>(state.range(0)));
    evict_caches();
    state.ResumeTiming();
    benchmark::DoNotOptimize(net->align_all());
    state.PauseTiming();
    net.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AlignAll)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
