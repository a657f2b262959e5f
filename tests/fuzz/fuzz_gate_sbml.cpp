// SBML model reader on arbitrary text; a small model read from it then goes through element codes,
// equation rows and a bounded circuit search with the built-in library. The editor's gate session
// reads the same reactions of it, or refuses it as the reader does, each reaction with the same
// reactants and products where the two promise them: a list of a reaction nested in another list,
// which no SBML has, each reads its own way.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/sbml_element.h"
#include "common/status_line.h"
#include "common/xml_parser.h"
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

// Whether a reaction's list stands in another list of a reaction, outside annotations and notes.
bool listsNested(const std::string &text) {
  struct Lists : XmlHandler {
    std::vector<bool> open;  // per element: a list of a reaction
    int lists = 0, containers = 0;
    bool nested = false;
    void start(const XmlStart &e) override {
      const bool list = containers == 0 &&
                        (sbml_element(e.name, "listOfReactants") || sbml_element(e.name, "listOfProducts") ||
                         sbml_element(e.name, "listOfModifiers"));
      nested = nested || (list && lists > 0);
      containers += sbml_container(e.name);
      lists += list;
      open.push_back(list);
    }
    void end(const XmlEnd &e) override {
      containers -= sbml_container(e.name);
      lists -= open.back();
      open.pop_back();
    }
  } lists;
  XmlDocument(text).read(lists);
  return lists.nested;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (path.empty()) {
    path = platform::private_temp_folder("/tmp/fuzz_gate_sbml") + "/m.xml";
    std::atexit(removeFile);
    std::freopen("/dev/null", "w", stdout);
    // The readers' refusals go to the status line.
    set_status_sink([](const char *) {});
  }
  if (std::FILE *f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  SbmlModel model;
  model.path = path;
  std::vector<Reaction> reactions;
  std::map<std::string, int> elements;
  const bool read = sbmlReader(model, reactions, elements, nullptr);
  {
    GateSession session(path.c_str());
    // A model refused by one is refused by the other, and gives neither any reaction.
    if (read != session.model_refusal().empty()) std::abort();
    if (session.reactions.size() != reactions.size()) std::abort();
    const bool lists = !listsNested(std::string(reinterpret_cast<const char *>(data), size));
    for (std::size_t i = 0; i < reactions.size(); ++i) {
      const SbmlReaction &r = *session.reactions[i];
      if (r.id != reactions[i].name) std::abort();
      if (lists && (r.reactants != reactions[i].substrates || r.products != reactions[i].products))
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
