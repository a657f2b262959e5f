// The SBML conversion on arbitrary text and output sizes: it must answer false or leave a
// zero-terminated text within the capacity, and that text must import without a crash. Without a
// limit of room it gives the same text, one document line within the document for each of its lines,
// and a text whose every name and reaction the import reads: what the import refuses of it is only
// names that would become one, or a limit of the whole model.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../simulation/import_native_check.h"
#include "common/message_names.h"
#include "document/status.h"
#include "simulation/model_import.h"
#include "simulation/sbml_to_reaction.h"

namespace {
void quiet(const char *) {}

bool import_may_refuse(const std::string &reason) {
  const std::string plain = plain_message(reason);
  return plain.find("would be one: a label holds only Latin-1 and Greek") != std::string::npos ||
         plain == kImportOutputFull || plain == "Too many reactions" || plain == "Species hashtable full";
}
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
  ReactionModelText whole;
  std::string refusal;
  const bool converted = sbml_to_reaction_text(sbml.c_str(), whole, &refusal);
  if (ok && (!converted || whole.text != out.data())) std::abort();
  if (converted) {
    const int document_lines =
        1 + static_cast<int>(std::count(sbml.c_str(), sbml.c_str() + std::strlen(sbml.c_str()), '\n'));
    if (whole.lines.size() !=
        static_cast<std::size_t>(std::count(whole.text.begin(), whole.text.end(), '\n')))
      std::abort();
    for (int line : whole.lines)
      if (line < 1 || line > document_lines) std::abort();
    std::vector<char> network(1 << 22);
    ImportedModel model;
    std::string reason;
    if (!import_reaction_text(network.data(), static_cast<int>(network.size()), whole.text.c_str(), model,
                              &reason) &&
        !import_may_refuse(reason))
      std::abort();
  } else if (refusal.empty()) {
    std::abort();
  }
  set_status_sink(nullptr);
  return 0;
}
