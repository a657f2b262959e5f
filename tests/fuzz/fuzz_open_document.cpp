// Any bytes opened as the editor opens a file, the first byte choosing the format through the name's
// extension: native text (".net", ".kvt"), SBML with the editor's network in it or converted (".xml",
// the annotation preference on or off), a reaction model (".ssa"). A file the editor opens must write
// out as native text that reads back as a network, be taken in again by Insert File, and undo and
// redo; no read hangs, crashes or leaks.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../support/scratch_folder.h"
#include "document/status.h"
#include "document/text_output.h"
#include "editor/document/network_document.h"

namespace {

void quiet(const char *) {}

struct Format {
  const char *extension;
  bool use_annotation;
};
constexpr Format kFormats[] = {
    {".net", true}, {".kvt", true}, {".xml", true}, {".xml", false}, {".ssa", true}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // Undo journals are made in the working directory: a private one for the run.
  static const test_support::ScratchFolder folder("/tmp/viridane_fuzz_open_");
  static const bool ready = chdir(folder.path().c_str()) == 0;
  if (!ready) std::abort();
  set_status_sink(quiet);
  if (size == 0) return 0;
  const Format &format = kFormats[data[0] % (sizeof kFormats / sizeof kFormats[0])];
  const std::string path = folder.file(std::string("document") + format.extension);
  test_support::write_file(path, std::string(reinterpret_cast<const char *>(data + 1), size - 1));
  NetworkDocument document;
  if (!document.open(path, format.use_annotation)) return 0;
  const std::string written = capture_output([&document](std::FILE *f) { document.write_network_text(f); });
  NetworkDocument again;
  if (again.load_text(written.c_str(), false) == NetworkDocument::TextRead::no_network) {
    std::fprintf(stderr, "fuzz_open_document: written text holds no network\n%s\n", written.c_str());
    std::abort();
  }
  JournalView view;
  document.insert(path, view);
  if (document.undo(view)) document.redo(view);
  return 0;
}
