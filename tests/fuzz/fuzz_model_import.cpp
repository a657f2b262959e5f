// The model import on arbitrary text and arbitrary buffer sizes: it must report and return, never
// write past the capacity, and whatever it answers true for must be a network that holds together.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../simulation/import_native_check.h"
#include "document/status.h"
#include "simulation/model_import.h"
#include "simulation/model_records.h"

namespace {
void quiet(const char *) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  set_status_sink(quiet);
  // The first byte chooses the capacity: small ones reach the overload checks.
  int capacity = size ? 64 + data[0] * 64 : 1 << 16;
  std::string text(reinterpret_cast<const char *>(data), size);
  std::vector<char> out(static_cast<std::size_t>(capacity) + 32, '\x5a');
  ImportedModel model;
  bool ok = import_reaction_text(out.data(), capacity, text.c_str(), model);
  for (std::size_t i = static_cast<std::size_t>(capacity); i < out.size(); ++i)
    if (out[i] != '\x5a') std::abort();
  if (!import_tables.reactions.empty() || !import_tables.species.empty()) std::abort();
  if (ok) {
    std::string written(out.data(), strnlen(out.data(), static_cast<std::size_t>(capacity)));
    if (written.size() >= static_cast<std::size_t>(capacity)) std::abort();
    CheckedNetwork net = check_native_text(written);
    if (!net.error.empty()) std::abort();
  }
  set_status_sink(nullptr);
  return 0;
}
