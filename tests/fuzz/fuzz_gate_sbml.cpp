// SBML model reader on arbitrary text; a small model read from it then goes through element codes,
// equation rows and a bounded circuit search with the built-in library. The editor's gate session
// reads the same reactions of it, each with the same reactants and products.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/logic/gate_session.h"
#include "gates/circuit_search.h"
#include "gates/gate_evaluator.h"
#include "gates/gate_library.h"
#include "gates/sbml_reader.h"
#include "platform/platform.h"

namespace {

std::string path;

void removeFile() {
  platform::remove_file(path);
  std::remove(platform::folder_of(path).c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (path.empty()) {
    path = platform::private_temp_folder("/tmp/fuzz_gate_sbml") + "/m.xml";
    std::atexit(removeFile);
    std::freopen("/dev/null", "w", stdout);
  }
  if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  SbmlModel model;
  model.path = path;
  std::vector<Reaction> reactions;
  std::map<std::string, int> elements;
  sbmlReader(model, reactions, elements, nullptr);
  {
    GateSession session(path.c_str());
    if (session.reactions.size() != reactions.size()) std::abort();
    for (std::size_t i = 0; i < reactions.size(); ++i) {
      const SbmlReaction &r = *session.reactions[i];
      if (r.id != reactions[i].name || r.reactants != reactions[i].substrates ||
          r.products != reactions[i].products)
        std::abort();
    }
  }
  CircuitSearch search(2, 1, 1, nullptr);
  gateNoticeTextReader(search, builtinGateLibrary, 1, 1);
  search.evaluator->allowFork = true;
  search.insertElements(reactions, elements, nullptr);
  if (!search.enzymeCodes.empty() && search.enzymeCodes.size() <= 8 && search.elementCount <= 24)
    search.createPrimaryCircuits(nullptr);
  search.printGates(nullptr);
  return 0;
}
