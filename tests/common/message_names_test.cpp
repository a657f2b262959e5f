// Names in messages: the words of a message stay whole in its room, its names give up bytes from
// their middle, the longest first, and the marks never show, on the status line as on standard error.
#include "common/message_names.h"

#include <gtest/gtest.h>

#include <string>

#include "common/status_line.h"

namespace message_names_test {

// Marks the name so that fitted_message can shorten it and plain_message can drop the marks.
std::string name(const std::string &n) { return message_name(n); }

TEST(MessageNames, WordsStayWholeAndNamesGiveUpTheirMiddle) {
  const std::string greek = "\xce\xb1\xce\xb2\xce\xb3\xce\xb4\xce\xb5\xce\xb6\xce\xb7\xce\xb8";  // 16 bytes
  // Worked example from the second case: in a room of 16, "x '" and "' y" take 6 bytes and the cut
  // takes 3, so the 29-byte name keeps 7 bytes, 2 from its start and 5 from its end.
  const struct Case {
    const char *what;
    std::string message;
    std::size_t room;
    std::string shown;
  } cases[] = {
      {"a message that fits as it is", "Cannot load '" + name("a.net") + "': not a network", 127,
       "Cannot load 'a.net': not a network"},
      {"one long name, two thirds of what stays from its end",
       "x '" + name(std::string(20, 'a') + "bcdefghij") + "' y", 16,
       "x 'aa\xe2\x80\xa6"
       "fghij' y"},
      {"the longest name gives up bytes before the shorter",
       "'" + name(std::string(30, 'l')) + "' '" + name("short") + "'", 24,
       "'lll\xe2\x80\xa6llllllll' 'short'"},
      {"names of the same length share the room",
       name(std::string(10, 'a')) + ":" + name(std::string(10, 'b')), 15,
       "a\xe2\x80\xa6"
       "aaa:b\xe2\x80\xa6"
       "bbb"},
      {"a UTF-8 character is never split", "[" + name(greek) + "]", 11,
       "[\xce\xb1\xe2\x80\xa6\xce\xb7\xce\xb8]"},
      {"a control character of a name shows as a blank", name("two\nlines"), 127, "two lines"},
      {"words that pass the room keep the names before them whole",
       "Cannot load '" + name("model.ssa") + "': " + std::string(130, 'w'), 127,
       "Cannot load 'model.ssa': " + std::string(130, 'w')},
      {"a name without its end mark runs to the end", "at '" + std::string(1, '\x0E') + std::string(40, 'n'),
       16, "at '" + std::string(3, 'n') + "\xe2\x80\xa6" + std::string(6, 'n')},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shown = fitted_message(c.message, c.room);
    EXPECT_EQ(shown, c.shown);
    // The result passes the room only when the words alone pass it, as in the case with 130 'w's.
    EXPECT_LE(shown.size(), std::max(c.room, c.shown.size()));
    EXPECT_EQ(shown.find_first_of("\x0E\x0F"), std::string::npos);
  }
  // plain_message drops the marks without fitting anything into a room.
  EXPECT_EQ(plain_message("species '" + name("\xD0\x94x") + "' and '" + name("x") + "'"),
            "species '\xD0\x94x' and 'x'");
}

std::string shown;
// A null text is recorded as "<cleared>".
void sink(const char *text) { shown = text ? text : "<cleared>"; }

TEST(MessageNames, TheStatusLineAndStandardErrorFitTheirOwnRoom) {
  const std::string message = "Cannot insert '" + name(std::string(300, 'f') + ".net") + "': not a network";
  set_status_sink(sink);
  status_message("%s", message.c_str());
  // Removing the sink sends the second message to standard error instead.
  set_status_sink(nullptr);
  EXPECT_EQ(shown, fitted_message(message, 127));
  // Worked example: the message is over 300 bytes and is cut to exactly 127, the room the status
  // line has.
  EXPECT_EQ(shown.size(), 127u);
  // The last 21 bytes are the name's end together with the words after it, which stay whole.
  EXPECT_EQ(shown.substr(shown.size() - 21), "f.net': not a network");
  testing::internal::CaptureStderr();
  status_message("%s", message.c_str());
  // Standard error gets a room of 255 and a newline after the message.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), fitted_message(message, 255) + "\n");
}

}  // namespace message_names_test
