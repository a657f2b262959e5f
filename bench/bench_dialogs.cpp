// The directory list of the dialog line on a folder of 20,000 files: reading the names, keeping those
// that start with the typed prefix, classifying and sorting the listed ones, and (with a display)
// laying the list out.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/dialogs/file_list.h"
#include "editor/dialogs/query.h"
#include "platform/platform.h"

namespace {

const char *const kPatterns = "*.net *.xml *.kvt *.ssa";

const std::string &big_folder() {
  static const std::string folder = [] {
    std::string f = platform::private_temp_folder("/tmp/viridane-bench-dialogs-");
    static const char *const extensions[] = {"net", "xml", "kvt", "ssa", "txt"};
    for (int i = 0; i < 20000; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "/model_%05d.%s", i, extensions[i % 5]);
      if (std::FILE *out = std::fopen((f + name).c_str(), "w")) std::fclose(out);
    }
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(big_folder(), ec);
    });
    return f;
  }();
  return folder;
}

// Listing with the typed prefix: "" lists 512 of all, "model_1" keeps 1,111 names and lists 512,
// "model_1999" lists 10.
void BM_ListAndFilterFolder(benchmark::State &state, const char *typed) {
  const std::string &folder = big_folder();
  std::vector<FileEntry> entries;
  for (auto _ : state) {
    std::string prefix = typed;
    std::size_t longest = 0;
    const int n = list_folder_entries(folder, prefix, kPatterns, Query::max_entries, entries, longest);
    std::sort(entries.begin(), entries.end(), compare_file_names);
    benchmark::DoNotOptimize(n);
  }
  state.counters["listed"] = static_cast<double>(entries.size());
}
BENCHMARK_CAPTURE(BM_ListAndFilterFolder, all, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListAndFilterFolder, prefix_model_1, "model_1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ListAndFilterFolder, prefix_model_1999, "model_1999")->Unit(benchmark::kMillisecond);

// The whole listing of the line, text measuring and layout included (needs a display).
void BM_QueryListDirectory(benchmark::State &state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display");
    return;
  }
  const std::string &folder = big_folder();
  Fl_Window window(1031, 400);
  Query query(0, 0, 1031, 25);
  FileList list(0, 25, 1031, 350);
  window.end();
  query.link(&list, nullptr);
  for (auto _ : state) {
    std::string prefix;
    benchmark::DoNotOptimize(query.list_directory(folder, prefix));
  }
  state.counters["rows"] = query.rows;
}
BENCHMARK(BM_QueryListDirectory)->Unit(benchmark::kMillisecond);

}  // namespace
