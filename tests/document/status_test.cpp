/*
 * Checks that the font attribute and colour globals start at their default values.
 */
#include "document/status.h"

#include <gtest/gtest.h>

TEST(StyleGlobals, StartValues) {
  EXPECT_EQ(default_font_attribute, 0x43u);
  EXPECT_EQ(current_font_attribute, 0x43u);
  EXPECT_EQ(default_colour, 0u);
  EXPECT_EQ(current_colour, 0u);
}
