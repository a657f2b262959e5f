// The curves viewer on a results file of 100 runs x 20 species x 1001 points: reading it (rate of the
// uncompressed text) and one drawing of its 3-D view under the test display's OpenGL.
#include <benchmark/benchmark.h>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/gl.h>
#include <FL/x.H>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "simulation/results_file.h"
#include "viewer/curve_widget.h"
#include "viewer/viewer.h"

namespace {

constexpr std::uint32_t kRuns = 100, kSpecies = 20, kPoints = 1001;

// Counts shaped like a simulation's: each species rises or falls towards its own level, with noise,
// up to a few hundred thousand molecules. The groups decide how the 100 runs split into planes.
struct Results {
  std::string folder = platform::private_temp_folder("/tmp/viridane-bench-viewer-");
  std::string path = folder + "/results.gz";
  std::size_t text_bytes = 0;

  explicit Results(const std::vector<std::uint32_t> &group_sizes) {
    std::vector<std::uint32_t> values(static_cast<std::size_t>(kRuns) * kSpecies * kPoints);
    std::uint64_t noise = 88172645463325252ull;
    for (std::uint32_t r = 0; r < kRuns; ++r) {
      for (std::uint32_t s = 0; s < kSpecies; ++s) {
        const double level = 1000.0 * (50 + 17 * s + 3 * r), start = s % 2 ? level : 0;
        for (std::uint32_t p = 0; p < kPoints; ++p) {
          noise ^= noise << 13;
          noise ^= noise >> 7;
          noise ^= noise << 17;
          const double v = level + (start - level) * std::exp(-static_cast<double>(p) / (40.0 + 10 * s)) +
                           double(noise % 2000);
          values[(static_cast<std::size_t>(r) * kSpecies + s) * kPoints + p] = static_cast<std::uint32_t>(v);
        }
      }
    }
    ResultsLayout layout;
    layout.run_count = kRuns;
    layout.species_count = kSpecies;
    layout.point_count = kPoints;
    for (std::uint32_t s = 0; s < kSpecies; ++s)
      layout.curves.push_back(
          {"Species " + std::to_string(s), (0x40u + 9 * s) << 24 | (200 - 7 * s) << 16 | 0x8000, s});
    std::uint32_t g = 0;
    for (std::uint32_t size : group_sizes) {
      ResultsLayout::Group group{"Group " + std::to_string(g++), {}};
      for (std::uint32_t i = 0; i < size; ++i) group.copies.push_back(60225 * (i + 1));
      layout.groups.push_back(group);
    }
    layout.results = values.data();
    write_results_file(path, layout);
    gzFile in = gzopen(path.c_str(), "r");
    char buf[1 << 16];
    int n;
    while ((n = gzread(in, buf, sizeof buf)) > 0) text_bytes += static_cast<std::size_t>(n);
    gzclose(in);
  }
  ~Results() {
    platform::remove_file(path);
    std::remove(folder.c_str());
  }
};

}  // namespace

static void BM_ReadResultsFile(benchmark::State &state) {
  Results results({kRuns});
  for (auto _ : state) {
    gzFile in = gzopen(results.path.c_str(), "r");
    gzbuffer(in, 1 << 17);
    CurveData data;
    if (!read_curve_data(data, in)) state.SkipWithError("read failed");
    gzclose(in);
    benchmark::DoNotOptimize(data.values.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * results.text_bytes));
  state.counters["text_MB"] = static_cast<double>(results.text_bytes) / 1e6;
}
BENCHMARK(BM_ReadResultsFile)->Unit(benchmark::kMillisecond);

// One full drawing of the 3-D view, finished by the renderer: with one group of 100 values all 100
// runs are planes of the view; with two groups of 10, the ten runs of one slider position. "drawn"
// counts the points of the curves that reach the renderer once thinned to what the pixels show.
static void BM_Redraw3DView(benchmark::State &state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display");
    return;
  }
  fl_open_display();
  const std::uint32_t planes = static_cast<std::uint32_t>(state.range(0));
  Results results(planes == kRuns ? std::vector<std::uint32_t>{kRuns}
                                  : std::vector<std::uint32_t>{kRuns / planes, planes});
  gzFile in = gzopen(results.path.c_str(), "r");
  CurveData data;
  read_curve_data(data, in);
  gzclose(in);
  std::unique_ptr<ViewerWindow> viewer = build_viewer_window(data, false);
  viewer->window->show();
  viewer->window->wait_for_expose();
  Fl::flush();
  CurveWidget &view = *viewer->widget;
  if (view.plane_count() != planes) state.SkipWithError("unexpected plane count");
  view.make_current();
  for (auto _ : state) {
    view.draw();
    glFinish();
  }
  state.counters["planes"] = planes;
  state.counters["vertices"] = static_cast<double>(planes) * kSpecies * kPoints;
  state.counters["drawn"] = static_cast<double>(view.drawn_points());
  viewer->window->hide();
  Fl::flush();
}
BENCHMARK(BM_Redraw3DView)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);
