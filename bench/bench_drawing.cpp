// Label measuring and file drawing: widths come from per-attribute tables, so measuring a label is
// a sum of lookups; a drawing export writes one element per primitive.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "document/drawing.h"
#include "document/font_metrics.h"
#include "document/svg_device.h"
#include "platform/platform.h"

// Measures one label of range(0) characters cycling through a to z (16 gives "abcdefghijklmnop");
// items processed count characters, so the rate is characters per second.
static void BM_TextWidth(benchmark::State &state) {
  init_font_sizes();
  FontMetrics *m = font_metrics(6);
  std::string label(static_cast<std::size_t>(state.range(0)), 'x');
  for (std::size_t i = 0; i < label.size(); i++) label[i] = static_cast<char>('a' + i % 26);
  for (auto _ : state) benchmark::DoNotOptimize(text_width(m, label.c_str()));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TextWidth)->Arg(16)->Arg(4096);

static void BM_FontMetricsCached(benchmark::State &state) {
  init_font_sizes();
  // Looks up all 64 attribute values before timing, so the loop times only repeated lookups.
  for (std::uint32_t a = 0; a < 64; a++) font_metrics(a);
  std::uint32_t a = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(font_metrics(a));
    // The mask wraps the index in 0..63: 63 becomes 0.
    a = (a + 1) & 63;
  }
}
BENCHMARK(BM_FontMetricsCached);

static void BM_SvgExportShapes(benchmark::State &state) {
  std::string folder = platform::private_temp_folder("/tmp/viridane-bench-");
  std::string path = folder + "/bench.svg";
  for (auto _ : state) {
    // Each iteration opens a fresh device on the same path and points the global svg_device at it,
    // so the drawing calls below go to this file.
    SvgDevice device(2000, 2000);
    device.open(path.c_str());
    svg_device = &device;
    for (int i = 0; i < state.range(0); i++) {
      set_color(static_cast<std::uint32_t>(i & 255));
      // Here x = i % 1900 and y = i / 1900 * 20, so with 1,000 shapes every rectangle sits on row
      // y = 0.
      fill_round_rect(static_cast<float>(i % 1900), static_cast<float>(i / 1900 * 20), 40, 20, 6);
      push_transform(static_cast<float>(i), 10, 30);
      fill_notched_arrow_head(14, 10, 1);
      pop_transform();
    }
    // The device is local to the iteration, so the global is cleared before the device goes out of
    // scope.
    svg_device = nullptr;
    device.close();
  }
  platform::remove_file(path);
  std::remove(folder.c_str());  // the emptied folder
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SvgExportShapes)->Arg(1000);
