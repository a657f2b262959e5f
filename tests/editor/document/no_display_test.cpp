// The document's tests run with no display: none is named (whoever starts the binary), and at the end
// none was opened. Label text is then measured by estimate, as in a command-line run.
#include <FL/x.H>
#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

class NoDisplay : public ::testing::Environment {
 public:
  void TearDown() override { EXPECT_EQ(fl_display, nullptr) << "something in the document's path opened the display"; }
};

// Before main: the shuffled pass starts every test binary under a display of its own.
const bool kNoDisplayNamed = [] {
  unsetenv("DISPLAY");
  ::testing::AddGlobalTestEnvironment(new NoDisplay);
  return true;
}();

TEST(NoDisplay, NoneIsNamed) { EXPECT_EQ(getenv("DISPLAY"), nullptr); }

}  // namespace
