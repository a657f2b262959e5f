/*
 * Checks that temp_folder follows TMPDIR with one trailing slash, falls back to /tmp/ when TMPDIR
 * is empty or unset, and then puts the caller's TMPDIR back.
 */
#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

TEST(TempFolder, FollowsTmpdirAndEndsWithSlash) {
  const char *old = std::getenv("TMPDIR");
  // Copied because setenv may overwrite the string getenv returned, so old alone could not restore
  // it.
  std::string saved = old ? old : "";
  const char *cases[][2] = {{"/var/tmp", "/var/tmp/"}, {"/var/tmp/", "/var/tmp/"}, {"", "/tmp/"}};
  for (const auto &c : cases) {
    setenv("TMPDIR", c[0], 1);
    EXPECT_EQ(platform::temp_folder(), c[1]) << "TMPDIR=" << c[0];
  }
  unsetenv("TMPDIR");
  EXPECT_EQ(platform::temp_folder(), "/tmp/");
  if (old) setenv("TMPDIR", saved.c_str(), 1);
}
