// The preferences file on arbitrary bytes: whatever table it loads holds every number within the range
// of the control it sets, and saving that table and loading the file again gives the same table.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "../support/preferences_snapshot.h"
#include "../support/scratch_folder.h"
#include "editor/shell/preferences.h"

namespace {

[[noreturn]] void fail(const char *what, const std::string &input, int entry) {
  std::fprintf(stderr, "fuzz_preferences: %s (%s)\n--- input:\n%s\n--- saved:\n%s\n", what,
               entry >= 0 ? preferences[entry].name : "", input.c_str(),
               test_support::read_file(preferences_path()).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  // The profile folder, where the file is, is a private one for the run.
  static const test_support::ScratchFolder profile("/tmp/viridane_fuzz_preferences_");
  static const bool ready = setenv("USERPROFILE", profile.path().c_str(), 1) == 0;
  if (!ready) std::abort();
  const std::string input(reinterpret_cast<const char *>(data), size);
  test_support::write_file(preferences_path(), input);
  reset_preferences();
  load_preferences();
  const auto loaded = test_support::preferences_snapshot();
  for (int i = 0; i < kPrefCount; ++i) {
    const std::uint32_t n = loaded.numbers[i];
    const bool within = preferences[i].type == kPrefBoolean    ? n <= 1
                        : i == kPrefZoom                       ? n >= 10 && n <= 200
                        : preferences[i].type == kPrefUnsigned ? n <= 0xFFFFFF
                                                               : true;
    if (!within) fail("a number outside its control's range", input, i);
  }
  if (!save_preferences()) fail("not saved", input, -1);
  reset_preferences();
  load_preferences();
  const auto again = test_support::preferences_snapshot();
  for (int i = 0; i < kPrefCount; ++i)
    if (loaded.numbers[i] != again.numbers[i] || loaded.texts[i] != again.texts[i])
      fail("the saved file reads back otherwise", input, i);
  reset_preferences();
  return 0;
}
