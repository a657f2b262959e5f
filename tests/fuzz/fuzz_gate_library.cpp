// Gate library readers on arbitrary text, then one extraction run with that library on a small model,
// so that whatever the readers let through also reaches the evaluator.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gates/gate_extractor.h"
#include "gates/gate_library.h"
#include "platform/platform.h"

namespace {

// A model of four species and one irreversible reaction, A + B to P with E as its modifier; it is
// written once and read by every extraction run.
const char kModel[] =
    "<species id=\"A\" name=\"A\">\n</species>\n<species id=\"B\" name=\"B\">\n</species>\n"
    "<species id=\"P\" name=\"P\">\n</species>\n<species id=\"E\" name=\"E\">\n</species>\n"
    "<reaction id=\"r1\" reversible=\"false\">\n<listOfReactants>\n<speciesReference species=\"A\"/>\n"
    "<speciesReference species=\"B\"/>\n</listOfReactants>\n<listOfProducts>\n"
    "<speciesReference species=\"P\"/>\n</listOfProducts>\n<listOfModifiers>\n"
    "<modifierSpeciesReference species=\"E\" sboTerm=\"SBO:0000460\"/>\n</listOfModifiers>\n</reaction>\n";

std::string folder;

// Removes the three files a run can leave, then the folder, which std::remove deletes only once it
// is empty.
void removeFolder() {
  for (const char *name : {"/lib.txt", "/model.xml", "/out_gates.csv"}) platform::remove_file(folder + name);
  std::remove(folder.c_str());
}

// An empty input still creates or truncates the file, so a reader sees an empty file rather than
// the previous input.
void writeFile(const std::string &path, const uint8_t *data, size_t size) {
  if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (folder.empty()) {
    folder = platform::private_temp_folder("/tmp/fuzz_gate_library");
    // sizeof kModel - 1 leaves out the array's terminating NUL.
    writeFile(folder + "/model.xml", reinterpret_cast<const uint8_t *>(kModel), sizeof kModel - 1);
    std::atexit(removeFolder);
    std::freopen("/dev/null", "w", stdout);
  }
  const std::string text(reinterpret_cast<const char *>(data), size);
  // The text is read twice, with a run count of 1 and then 3, each passed as both count arguments.
  for (int runCount : {1, 3})
    readGateLibraryShare(libraryTextLines(text.c_str()), runCount, runCount, "fuzz");
  writeFile(folder + "/lib.txt", data, size);
  // The parity of the input's size sets the last flag, so both of its settings are reached across
  // inputs.
  buildGateDatabase((folder + "/model.xml").c_str(), (folder + "/out").c_str(), 1, 2, nullptr, false,
                    (folder + "/lib.txt").c_str(), true, size % 2 == 0);
  return 0;
}
