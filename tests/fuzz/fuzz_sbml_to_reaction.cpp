// The SBML conversion on arbitrary text and output sizes: it must answer false or leave a
// zero-terminated text within the capacity, and that text must import without a crash.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../simulation/import_native_check.h"
#include "document/status.h"
#include "simulation/model_import.h"
#include "simulation/sbml_to_reaction.h"

namespace {
void quiet(const char *) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  set_status_sink(quiet);
  std::uint32_t capacity = size ? 256 + data[0] * 16u : 4096u;
  std::string sbml(reinterpret_cast<const char *>(data), size);
  std::vector<char> out(capacity + 32, '\x5a');
  bool ok = sbml_to_reaction_text(out.data(), capacity, sbml.c_str());
  for (std::size_t i = capacity; i < out.size(); ++i)
    if (out[i] != '\x5a') std::abort();
  if (ok) {
    if (!std::memchr(out.data(), '\0', capacity)) std::abort();
    std::vector<char> network(1 << 20);
    ImportedModel model;
    if (import_reaction_text(network.data(), static_cast<int>(network.size()), out.data(), model)) {
      CheckedNetwork net = check_native_text(network.data());
      if (!net.error.empty()) std::abort();
    }
  }
  set_status_sink(nullptr);
  return 0;
}
