// The words of a failed save or export fit the status line with the reason whole, whatever the name.
#include "platform/save_message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Whether text is UTF-8 throughout, given that name was.
bool whole_characters(const std::string &text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

}  // namespace

TEST(SaveMessage, ShortNamesStandWhole) {
  EXPECT_EQ(platform::failure_message("Cannot save", "/home/me/a.net", "Permission denied"),
            "Cannot save '/home/me/a.net': Permission denied");
  EXPECT_EQ(platform::failure_message("Cannot export", "/home/me/a.svg", ""), "Cannot export '/home/me/a.svg'");
}

// Every reason a save can give, the system's for every error number and the save's own words, with
// each verb and the longest names, longest reason first: the line keeps 127 bytes, ends with the
// reason whole, and keeps the end of the name, where the file's own name is.
TEST(SaveMessage, EveryReasonFitsTheStatusLineWhole) {
  std::vector<std::string> reasons = {
      "its folder does not allow the temporary file (Operation not permitted)",
      "its folder does not allow the temporary file (Permission denied)",
      "Input/output error; its old bytes are kept in a hidden file beside it",
      "the program reading it took nothing for 10 seconds",
      "no program reads from it",
      "it is read-only",
      "it is the model file",
  };
  for (int error = 1; error < 134; ++error) reasons.emplace_back(std::strerror(error));
  std::sort(reasons.begin(), reasons.end(),
            [](const std::string &a, const std::string &b) { return a.size() > b.size(); });
  std::string utf8;
  while (utf8.size() < 4000) utf8 += "\xc3\xa9t\xc3\xa9/";  // "été/"
  struct Name {
    std::string path;
    bool utf8;
  };
  const std::vector<Name> names = {
      {"/" + std::string(4000, 'f') + "/" + std::string(255, 'n'), true},
      {utf8 + std::string(240, 'n') + ".net", true},
      {"/tmp/" + std::string(250, '\xe9') + ".net", false},  // Latin-1
      {std::string(120, 'x'), true},
  };
  for (const char *verb : {"Cannot export", "Cannot save"})
    for (const std::string &reason : reasons)
      for (const Name &name : names) {
        const std::string line = platform::failure_message(verb, name.path, reason);
        SCOPED_TRACE(line);
        EXPECT_LE(line.size(), platform::kStatusRoom);
        EXPECT_EQ(line.compare(0, std::strlen(verb) + 2, std::string(verb) + " '"), 0);
        EXPECT_EQ(line.size() >= reason.size() + 3 ? line.substr(line.size() - reason.size() - 3) : "",
                  "': " + reason);
        // The name's last bytes are there.
        EXPECT_NE(line.find(name.path.substr(name.path.size() - 20)), std::string::npos);
        if (name.utf8) {
          EXPECT_TRUE(whole_characters(line));
        }
      }
}
