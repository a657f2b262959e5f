// The native XML reader on arbitrary text: it must never read past the text, and whatever network it
// builds (any text but one it refuses) must write out, read back and write the same bytes again; the
// SBML writer carries it too.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "document/font_metrics.h"
#include "document/native_text.h"
#include "document/native_xml.h"
#include "document/network.h"
#include "document/sbml_writer.h"
#include "document/status.h"

namespace {

// A read that stopped on an error skips its closing steps: only the rounds after it must agree.
bool read_stopped = false;
void quiet(const char *message) {
  // "Format error" after the line, where the text names one.
  if (message && (std::strstr(message, "Format error") || std::strncmp(message, "arc(", 4) == 0))
    read_stopped = true;
}

const std::string *current_input = nullptr;

[[noreturn]] void fail(const char *what, const std::string &a, const std::string &b) {
  std::fprintf(stderr, "fuzz_native_xml: %s\n--- input:\n%s\n--- first:\n%s\n--- second:\n%s\n", what,
               current_input ? current_input->c_str() : "", a.c_str(), b.c_str());
  std::abort();
}

std::string xml(Network &net) {
  char *data = nullptr;
  std::size_t size = 0;
  std::FILE *f = open_memstream(&data, &size);
  if (!f) return std::string();
  std::uint32_t font = 67, colour = 0;
  save_xml(net, f, font, colour, 0);
  std::fclose(f);
  std::string out(data, size);
  std::free(data);
  return out;
}

std::string sbml(Network &net) {
  char *data = nullptr;
  std::size_t size = 0;
  std::FILE *f = open_memstream(&data, &size);
  if (!f) return std::string();
  save_sbml(net, f, "fuzz");
  std::fclose(f);
  std::string out(data, size);
  std::free(data);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  for (std::uint32_t attribute = 0; attribute < 1024; ++attribute) font_metrics(attribute);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const bool ready = [] {
    set_status_sink(quiet);
    return true;
  }();
  (void)ready;
  std::string text(reinterpret_cast<const char *>(data), size);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  current_input = &text;
  read_stopped = false;
  bool refused = false;
  auto net = load_xml(text.c_str(), nullptr, nullptr, &refused);
  // Only names that would become one refuse a text, and nothing of it is read.
  if (!net && refused) return 0;
  if (!net) fail("no network for a text", text, "");
  // A read that stopped skips its closing steps: a round must give back the element it read only
  // when the read before it was complete.
  bool checkable = !read_stopped;
  std::string previous = xml(*net);
  std::unique_ptr<Network> back;
  for (int round = 0; round < 2; ++round) {
    read_stopped = false;
    back = load_xml(previous.c_str());
    if (read_stopped) fail("written element reads back with an error", previous, "");
    const std::string next = xml(*back);
    if (checkable && next != previous) fail("element changes on a round", previous, next);
    checkable = true;
    previous = next;
  }
  const std::string &second = previous;
  const std::string first = xml(*net);
  // The annotation of the SBML file holds the same element.
  const std::string document = sbml(*back);
  if (document.find(second) == std::string::npos) fail("SBML annotation differs", second, document);
  merge_network(*back, first.c_str(), true);
  return 0;
}
