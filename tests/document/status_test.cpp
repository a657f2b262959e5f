#include "document/status.h"

#include <gtest/gtest.h>

#include <string>

namespace {
std::string shown;
int calls = 0;
void sink(const char *text) {
  ++calls;
  shown = text ? text : "<cleared>";
}
}  // namespace

TEST(StatusMessage, WithoutWindowGoesToStandardErrorWithNewline) {
  set_status_sink(nullptr);
  testing::internal::CaptureStderr();
  status_message("%d: %s", 3, "syntax error");
  status_message(nullptr);
  std::string long_text(300, 'x');
  status_message("%s", long_text.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "3: syntax error\n" + std::string(255, 'x') + "\n");
}

TEST(StatusMessage, WindowSinkGetsAtMost127CharactersAndClears) {
  set_status_sink(sink);
  calls = 0;
  std::string long_text(200, 'y');
  status_message("%s", long_text.c_str());
  EXPECT_EQ(shown, std::string(127, 'y'));
  EXPECT_STREQ(status_text(), shown.c_str());
  status_message(nullptr);
  EXPECT_EQ(shown, "<cleared>");
  EXPECT_STREQ(status_text(), "");
  EXPECT_EQ(calls, 2);
  set_status_sink(nullptr);
}

TEST(StyleGlobals, StartValues) {
  EXPECT_EQ(default_font_attribute, 0x43u);
  EXPECT_EQ(current_font_attribute, 0x43u);
  EXPECT_EQ(default_colour, 0u);
  EXPECT_EQ(current_colour, 0u);
}
