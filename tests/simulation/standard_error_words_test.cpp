// What `viridane -a` writes to standard error of a model is never cut: a refusal or a note whose names
// are long keeps its line, its words and its reason whole, one line each, and its names give up bytes
// from their middle, never splitting a character, until it fits 255 bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/text_input.h"
#include "sim_test_util.h"
#include "support/message_parts.h"

namespace standard_error_words_test {

using message_parts::name;
using message_parts::Part;
using message_parts::words;

struct Written {
  int code = -1;
  std::string err;
};

// `viridane -a model.ssa` on the text, in a folder of its own; what it wrote to standard error.
Written simulate_a(const std::string &model) {
  ScratchFolder dir;
  write_file(dir.file("model.ssa"), model);
  const std::string command =
      "cd '" + dir.path() + "' && '" + VIRIDANE_BINARY + "' -a model.ssa -o out.gz 2>&1 >/dev/null";
  Written o;
  FILE *p = popen(command.c_str(), "r");
  if (!p) return o;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) o.err.append(buffer, n);
  const int status = pclose(p);
  o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

// A name of n bytes of `fill` between a start and an end of its own, so that its ends tell it apart.
std::string long_name(const std::string &start, std::size_t n, const std::string &fill = "m") {
  std::string text = start;
  while (text.size() + fill.size() + start.size() <= n) text += fill;
  return text + start;
}

}  // namespace standard_error_words_test

using namespace standard_error_words_test;

TEST(StandardErrorWords, RefusalsAndNotesWithLongNamesStayWholeLongestNamesFirst) {
  std::string alphas;
  for (int i = 0; i < 300; ++i) alphas += "\xce\xb1";  // 600 bytes, two a letter
  const std::string s1 = long_name("S1", 1000), s2 = long_name("S2", 1000), s3 = long_name("S3", 1000),
                    s4 = long_name("S4", 1000), product = long_name("PP", 1000), greek = "G" + alphas + "G",
                    enzyme = long_name("EE", 500), inhibitor = long_name("II", 500), a = long_name("AA", 300),
                    b = long_name("BB", 300), substrate = long_name("SS", 200), kcat = long_name("KK", 200);
  const struct {
    const char *what;
    std::string model;
    int code;
    std::vector<Part> said;
  } cases[] = {
      {"four substrates of 1000 bytes, a Kcat too large",
       "duration = 1;\nE : " + s1 + " + " + s2 + " + " + s3 + " + " + s4 + " -> " + product +
           " | 1 mM, 1 mM, 1 mM, 1 mM - 20000;\n",
       1,
       {words("2: reaction \"E\" : \""), name(s1), words("\" + \""), name(s2), words("\" + \""), name(s3),
        words("\" + \""), name(s4), words("\" -> \""), name(product),
        words("\": Kcat 20000 too large for the 1/10000 s step (max = 10000)")}},
      {"a substrate of 300 Greek letters in the reaction and in the reason",
       "E : \"" + greek + "\" -> P | 0 mM - 10;\nduration = 1;\n",
       1,
       {words("1: reaction \"E\" : \""), name(greek), words("\" -> \"P\": KM 0 mM of \""), name(greek),
        words("\" gives no finite binding rate")}},
      {"an enzyme and an inhibitor of 500 bytes",
       "E : S -> P | 1 mM - 10;\n" + enzyme + " : " + inhibitor + " | 0 mM;\nduration = 1;\n",
       1,
       {words("2: inhibition \""), name(enzyme), words("\" : \""), name(inhibitor),
        words("\": constant 0 mM gives no finite binding rate")}},
      {"births and deaths of a 300-byte name, said after the runs",
       a + " -> " + a + " + " + a + " | 0.01;\n" + a + " -> " + b + " | 0.0099;\n[" + a +
           "] = 1 mM;\ndisplay (" + a + ");\nduration = 2;\n",
       0,
       {words("1: reaction \""), name(a), words("\" -> \""), name(a), words("\" + \""), name(a),
        words("\": results over 5% off at the 1/10000 s step in 1 of 1 runs: inexact")}},
      {"a substrate of 200 bytes, a Kcat past the largest",
       "E : " + substrate + " -> P | 1 mM - 10000.001;\nduration = 1;\n",
       1,
       {words("1: reaction \"E\" : \""), name(substrate),
        words("\" -> \"P\": Kcat 10000.001 too large for the "
              "1/10000 s step (max = 10000)")}},
      {"a name of 200 bytes where a Kcat should stand",
       "E : S -> P | 1 mM - " + kcat + ";\nduration = 1;\n",
       1,
       {words("1: reaction \"E\" : \"S\" -> \"P\": '<float>' expected, got: '"), name(kcat), words("'")}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const Written o = simulate_a(c.model);
    EXPECT_EQ(o.code, c.code);
    ASSERT_FALSE(o.err.empty());
    ASSERT_EQ(o.err.back(), '\n');
    const std::string line = o.err.substr(0, o.err.size() - 1);
    EXPECT_EQ(line.find('\n'), std::string::npos) << o.err;
    EXPECT_TRUE(message_parts::matches(line, 0, c.said)) << line;
    EXPECT_LE(line.size(), 255u) << line;
    EXPECT_NE(line.find(message_parts::kEllipsis), std::string::npos) << line;
    EXPECT_EQ(shown_utf8(line), line);  // no character cut in two
  }
}
