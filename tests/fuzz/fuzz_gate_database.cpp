// The gate database as the formula builder reads it: any bytes must load into a library, and a small
// library must take a whole request (search, thresholds, SBML text) without fault.
#include <cstdint>
#include <cstdio>
#include <string>

#include "formula/formula_builder.h"
#include "formula/implementation_set.h"
#include "platform/platform.h"

namespace {

// One private scratch folder for every input, holding the base path's database; removed at exit.
struct Scratch {
  std::string folder = platform::private_temp_folder("/tmp/fuzz_gate_database");
  std::string base = folder + "/model";
  ~Scratch() {
    platform::remove_file(base + "_gates.csv");
    std::remove(folder.c_str());
  }
};

const Scratch &scratch() {
  static const Scratch s;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string database = scratch().base + "_gates.csv";
  // A fresh file each time: rewriting one in place makes the file system flush it on every close.
  platform::remove_file(database);
  if (FILE *f = std::fopen(database.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  // The reader's messages are not what is tested here.
  static std::FILE *quiet = std::freopen("/dev/null", "w", stdout);
  (void)quiet;
  ImplementationSet *set = buildImplementations(scratch().base.c_str(), "A.!I", "P");
  for (int k = 0; k < implementationCount(set) && k < 4; ++k) implementationNetwork(set, k);
  freeImplementations(set);
  return 0;
}
