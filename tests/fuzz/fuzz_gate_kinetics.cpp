// Kinetics file reader on arbitrary text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gates/kinetics_reader.h"
#include "platform/platform.h"

namespace {

// Empty until the first input; from then on it is the one scratch file that every input
// overwrites, inside a private folder.
std::string path;

void removeFile() {
  platform::remove_file(path);
  std::remove(platform::folder_of(path).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The first call makes the folder, arranges removal of file and folder at exit, and sends stdout
  // to /dev/null for the rest of the run.
  if (path.empty()) {
    path = platform::private_temp_folder("/tmp/fuzz_gate_kinetics") + "/k.csv";
    std::atexit(removeFile);
    std::freopen("/dev/null", "w", stdout);
  }
  if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  std::vector<Reaction> rows;
  CSVCineticReader(path, rows);
  // Each row the reader accepts must hold exactly one enzyme; any other count aborts the run.
  for (const Reaction &r : rows)
    if (r.enzymes.size() != 1) std::abort();
  return 0;
}
