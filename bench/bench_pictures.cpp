// What pictures in labels cost in memory: a network naming one 8192 x 8192 PNG (a few hundred kB on
// disk) once and by four spellings of its path, and a progressive JPEG of the same size. Each load runs
// in a child process of its own, whose peak resident size (peak_MiB) is what the load took on top of
// the child's start (start_MiB).
#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/native_text.h"
#include "document/network.h"
#include "platform/platform.h"

// After the standard headers: jpeglib.h needs them.
#include <jpeglib.h>

namespace {

constexpr int kSide = 8192;

struct Files {
  std::string folder = platform::private_temp_folder("/tmp/viridane-bench-pictures-");
  std::string png = folder + "/x/a.png", jpeg = folder + "/x/a.jpg";

  Files() {
    std::system(("mkdir -p '" + folder + "/x'").c_str());
    // Stripes: a PNG that compresses to little, a JPEG of flat blocks.
    std::vector<unsigned char> rgb(static_cast<std::size_t>(kSide) * kSide * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<unsigned char>((i / 3 / 4096) * 40);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kSide;
    image.height = kSide;
    image.format = PNG_FORMAT_RGB;
    png_image_write_to_file(&image, png.c_str(), 0, rgb.data(), 0, nullptr);
    std::FILE *f = std::fopen(jpeg.c_str(), "wb");
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = kSide;
    c.image_height = kSide;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
      JSAMPROW row = rgb.data() + static_cast<std::size_t>(c.next_scanline) * kSide * 3;
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
  }
  ~Files() { std::system(("rm -rf '" + folder + "'").c_str()); }
};

const Files &files() {
  static const Files made;
  return made;
}

// A network of one node whose label names the picture by each of these paths.
std::string network(const std::vector<std::string> &paths) {
  std::string label;
  for (const std::string &p : paths) label += "[P0 1 1 " + p + "]";
  return "# Plexa: 1.2\n[N1 0 2 0 0\n[S1 1 50 50 0 7 11{A" + label + "}-%]]\n";
}

long resident_kib() {
  long pages = 0, resident = 0;
  std::FILE *f = std::fopen("/proc/self/statm", "r");
  if (f) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Reads the network in a child; answers its resident size at the start and its peak, in MiB.
bool load_in_child(const std::string &text, double &start, double &peak) {
  int channel[2];
  if (pipe(channel) != 0) return false;
  const pid_t pid = fork();
  if (pid == 0) {
    close(channel[0]);
    const long before = resident_kib();
    std::unique_ptr<Network> net = read_network_text(text.c_str());
    const bool ok = net && net->node_count() == 1;
    if (write(channel[1], &before, sizeof before) != sizeof before) _exit(2);
    _exit(ok ? 0 : 1);
  }
  close(channel[1]);
  long before = 0;
  const bool said = read(channel[0], &before, sizeof before) == sizeof before;
  close(channel[0]);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !said || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return false;
  start = static_cast<double>(before) / 1024;
  peak = static_cast<double>(usage.ru_maxrss) / 1024;
  return true;
}

void run(benchmark::State &state, const std::string &text) {
  double start = 0, peak = 0;
  for (auto _ : state)
    if (!load_in_child(text, start, peak)) state.SkipWithError("the network did not load");
  state.counters["start_MiB"] = start;
  state.counters["peak_MiB"] = peak;
}

void BM_PngOneSpelling(benchmark::State &state) { run(state, network({files().png})); }

void BM_PngFourSpellings(benchmark::State &state) {
  const std::string &folder = files().folder;
  run(state, network({folder + "/x/a.png", folder + "/x/./a.png", folder + "/x/././a.png",
                      "/" + folder + "/x/a.png"}));
}

void BM_ProgressiveJpeg(benchmark::State &state) { run(state, network({files().jpeg})); }

BENCHMARK(BM_PngOneSpelling)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PngFourSpellings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProgressiveJpeg)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
