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

void quiet(const char *) {}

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
  bool refused = false, whole = false;
  auto net = load_xml(text.c_str(), &whole, nullptr, &refused);
  // Only names that would become one refuse a text, and nothing of it is read.
  if (!net && refused) return 0;
  if (!net) fail("no network for a text", text, "");
  // A read is judged by what the reader answers, never by its messages' words (a picture's name may
  // hold any of them). One with an error may have stopped and skipped its closing steps: a round must
  // give back the element it read only when the read before it was whole.
  bool checkable = whole;
  std::string previous = xml(*net);
  std::unique_ptr<Network> back;
  for (int round = 0; round < 2; ++round) {
    back = load_xml(previous.c_str(), &whole);
    if (!back || !whole) fail("written element reads back with an error", previous, "");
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
