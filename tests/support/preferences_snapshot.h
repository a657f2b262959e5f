// The whole preferences table as it stands, to compare after a load or a save.
#pragma once

#include <cstdint>
#include <string>

#include "editor/shell/preferences.h"

namespace test_support {

struct PreferencesSnapshot {
  std::uint32_t numbers[kPrefCount];
  std::string texts[kPrefCount];
};

inline PreferencesSnapshot preferences_snapshot() {
  PreferencesSnapshot s;
  for (int i = 0; i < kPrefCount; ++i) {
    s.numbers[i] = preferences[i].number;
    s.texts[i] = preferences[i].text;
  }
  return s;
}

}  // namespace test_support
