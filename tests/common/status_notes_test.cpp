// Several messages at once, as a simulation says what its runs came to: standard error gets every one
// whole, a line each, naming the first three things of each; the status line as many as it holds
// whole, each naming as many of its things as fit, then how many more there are. Nothing is cut where
// a name can give up its middle instead.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/message_names.h"
#include "common/status_line.h"

namespace status_notes_test {

std::string shown;
void sink(const char *text) { shown = text ? text : "<cleared>"; }

std::string reaction(const std::string &a, const std::string &b) {
  return "reaction \"" + message_name(a) + "\" -> \"" + message_name(b) + "\"";
}

const std::string kOver = "over 0.1 of a reactant reacted per 1/10000 s step in 1 of 1 runs: inexact";
const std::string kTookAll = "took all of a reactant in one 1/10000 s step in 1 of 1 runs: inexact";
const std::string kHeld = "Molecule counts reached 4294967295 in 1 of 1 runs and were held there";

// The notes on the status line, and on standard error.
std::string on_the_line(const std::vector<StatusNote> &notes) {
  set_status_sink(sink);
  shown.clear();
  status_notes(notes);
  set_status_sink(nullptr);
  return shown;
}
std::string on_standard_error(const std::vector<StatusNote> &notes) {
  set_status_sink(nullptr);
  testing::internal::CaptureStderr();
  status_notes(notes);
  return testing::internal::GetCapturedStderr();
}

}  // namespace status_notes_test

using namespace status_notes_test;

TEST(StatusNotes, TheStatusLineShowsEveryNoteItHoldsWholeThenHowManyMore) {
  const StatusNote over{{reaction("A", "B")}, kOver}, took_all{{reaction("C", "D")}, kTookAll},
      held{{}, kHeld}, saved{{}, "Saved"};
  const StatusNote letters{{"a", "b", "c", "d", "e"}, "said"};
  const StatusNote long_names{{reaction(std::string(300, 'x'), "B"), reaction("Y", std::string(300, 'z'))},
                              kOver};
  const struct {
    const char *what;
    std::vector<StatusNote> notes;
    std::string line;
  } cases[] = {
      {"one", {over}, "reaction \"A\" -> \"B\": " + kOver},
      {"two that the line cannot hold together",
       {over, took_all},
       "reaction \"A\" -> \"B\": " + kOver + "; and 1 more"},
      {"three, one held", {over, took_all, held}, "reaction \"A\" -> \"B\": " + kOver + "; and 2 more"},
      {"two that it holds", {held, saved}, kHeld + "; Saved"},
      {"the first three things, then how many more", {letters, saved}, "a, b, c and 2 more: said; Saved"},
      {"long names: one thing, its names shortened", {long_names}, ""},
      {"none", {}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string line = on_the_line(c.notes);
    EXPECT_LE(line.size(), 127u);
    if (c.what == std::string("long names: one thing, its names shortened")) {
      EXPECT_EQ(line.substr(0, 13), "reaction \"xxx");
      EXPECT_NE(line.find("\xe2\x80\xa6"), std::string::npos);
      const std::string end = "x\" -> \"B\" and 1 more: " + kOver;
      EXPECT_EQ(line.substr(line.size() - end.size()), end);
      continue;
    }
    EXPECT_EQ(line, c.line);
  }
}

TEST(StatusNotes, StandardErrorGetsEveryNoteWholeALineEach) {
  const std::string longest(300, 'w');
  const StatusNote letters{{"a", "b", "c", "d", "e"}, "said"};
  const StatusNote long_names{{reaction(std::string(300, 'x'), "B"), reaction("Y", std::string(300, 'z'))},
                              kOver};
  const struct {
    const char *what;
    std::vector<StatusNote> notes;
    std::string err;  // "" where checked below
  } cases[] = {
      // Words that pass 255 bytes whatever the names give up: whole all the same.
      {"words of 300 bytes", {{{reaction("A", "B")}, longest}}, "reaction \"A\" -> \"B\": " + longest + "\n"},
      {"names of 300 bytes", {long_names}, ""},
      {"several", {letters, {{}, kHeld}}, "a, b, c and 2 more: said\n" + kHeld + "\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string err = on_standard_error(c.notes);
    if (!c.err.empty()) {
      EXPECT_EQ(err, c.err);
      continue;
    }
    EXPECT_EQ(err, fitted_message(reaction(std::string(300, 'x'), "B") + ", " +
                                      reaction("Y", std::string(300, 'z')) + ": " + kOver,
                                  255) +
                       "\n");
    EXPECT_EQ(err.size(), 256u);
    const std::string end = "z\": " + kOver + "\n";
    EXPECT_EQ(err.substr(err.size() - end.size()), end);
  }
}
