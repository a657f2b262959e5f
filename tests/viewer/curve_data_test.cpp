#include <gtest/gtest.h>

#include "simulation/results_file.h"
#include "viewer/curve_data.h"
#include "viewer_test_support.h"

using namespace viewer_test;

namespace {

// Everything the simulator's writer puts in a results file comes back from the viewer's reader.
TEST(CurveData, ReadsWhatTheSimulatorWrites) {
  ScratchFolder dir;
  // Three runs of three species over four points; species 0 and 2 displayed; one group.
  std::vector<std::uint32_t> results;
  for (std::uint32_t i = 0; i < 3 * 3 * 4; ++i) results.push_back(i * 1000 + 7);
  results[5] = 4294967295u;  // run 0, species 1: not displayed
  results[3 * 4 * 2 + 2 * 4 + 3] = 4000000000u;  // run 2, species 2, point 3
  ResultsLayout layout;
  layout.run_count = 3;
  layout.species_count = 3;
  layout.point_count = 4;
  layout.curves = {{"glucose 6-phosphate", 0xe50b0b00u, 0}, {"ATP", 0x0000ff00u, 2}};
  layout.groups = {{"E", {602, 1204, 2409}}};
  layout.results = results.data();
  const std::string path = dir.file("results.gz");
  ASSERT_TRUE(write_results_file(path, layout));

  gzFile in = gzopen(path.c_str(), "r");
  ASSERT_TRUE(in);
  CurveData d;
  EXPECT_TRUE(read_curve_data(d, in, nullptr));
  gzclose(in);
  EXPECT_FALSE(d.error);
  EXPECT_EQ(d.run_count, 3u);
  EXPECT_EQ(d.curve_count, 2u);
  EXPECT_EQ(d.point_count, 4u);
  EXPECT_EQ(d.names, (std::vector<std::string>{"glucose 6-phosphate", "ATP"}));
  EXPECT_EQ(d.colours, (std::vector<std::uint32_t>{0xe50b0b00u, 0x0000ff00u}));
  ASSERT_EQ(d.group_count(), 1u);
  EXPECT_EQ(d.groups[0].name, "E");
  EXPECT_EQ(d.groups[0].copies, (std::vector<std::uint32_t>{602, 1204, 2409}));
  EXPECT_EQ(d.groups[0].selected, 0u);
  ASSERT_EQ(d.values.size(), 3u * 2 * 4);
  for (std::uint32_t r = 0; r < 3; ++r) {
    for (std::uint32_t c = 0; c < 2; ++c) {
      const std::uint32_t species = c == 0 ? 0 : 2;
      for (std::uint32_t p = 0; p < 4; ++p)
        EXPECT_EQ(d.curve(r, c)[p], results[(r * 3 + species) * 4 + p]) << r << " " << c << " " << p;
    }
  }
  EXPECT_EQ(d.largest, 4000000000u);  // the undisplayed 4294967295 is not in the file
}

TEST(CurveData, PlainTextReadsAsWellAsGzip) {
  SampleResults sample;
  sample.runs = 2;
  sample.points = 3;
  sample.names = {"A", "B b"};
  sample.colours = {0xff000000, 0xff00};
  sample.groups = {{"A", {602252, 1204504}}};
  sample.value = [](std::uint32_t r, std::uint32_t c, std::uint32_t p) { return r * 100 + c * 10 + p; };
  const CurveData plain = read_bytes(sample.text());
  const CurveData packed = read_bytes(gzip(sample.text()));
  for (const CurveData *d : {&plain, &packed}) {
    EXPECT_FALSE(d->error) << d->message;
    EXPECT_EQ(d->names, (std::vector<std::string>{"A", "B b"}));
    EXPECT_EQ(d->colours, (std::vector<std::uint32_t>{0xff000000, 0xff00}));
    EXPECT_EQ(d->values, (std::vector<std::uint32_t>{0, 1, 2, 10, 11, 12, 100, 101, 102, 110, 111, 112}));
    EXPECT_EQ(d->largest, 112u);
  }
}

// A byte-order mark before the text, as an editor saving UTF-8 may put there, is skipped.
TEST(CurveData, AByteOrderMarkBeforeTheTextIsSkipped) {
  SampleResults sample;
  sample.runs = 1;
  sample.points = 2;
  sample.names = {"A"};
  sample.colours = {0xff000000};
  sample.value = [](std::uint32_t, std::uint32_t, std::uint32_t p) { return p + 5; };
  const CurveData plain = read_bytes(sample.text());
  for (const std::string &bytes : {"\xEF\xBB\xBF" + sample.text(), gzip("\xEF\xBB\xBF" + sample.text())}) {
    const CurveData marked = read_bytes(bytes);
    EXPECT_FALSE(marked.error) << marked.message;
    EXPECT_EQ(marked.names, plain.names);
    EXPECT_EQ(marked.values, (std::vector<std::uint32_t>{5, 6}));
  }
}

// A model's names reach the results as its bytes: Latin-1 from older models, UTF-8 for Greek letters.
// The window draws UTF-8, so each comes out as the character it is.
TEST(CurveData, NamesInLatin1OrUtf8ComeOutAsTheirCharacters) {
  SampleResults sample;
  sample.runs = 1;
  sample.points = 1;
  sample.names = {"caf\xE9", "\xCE\xB1-kinase", "\xC2", "ATP"};
  sample.colours = {0xff000000, 0xff000000, 0xff000000, 0xff000000};
  sample.value = [](std::uint32_t, std::uint32_t, std::uint32_t) { return 1u; };
  const CurveData read = read_bytes(sample.text());
  ASSERT_FALSE(read.error) << read.message;
  EXPECT_EQ(read.names, (std::vector<std::string>{"caf\xC3\xA9", "\xCE\xB1-kinase", "\xC3\x82", "ATP"}));
}

// One malformed file for each message the reader writes; the read stops at the first error.
TEST(CurveData, MalformedFilesFailWithTheirMessage) {
  struct Case {
    const char *text;
    const char *message;
  } cases[] = {
      {"", "Format error\n"},
      {"3 2\n", "Format error\n"},
      {"x 1 1\n", "Format error\n"},
      {"1 2 3\nA\nff\n", "Colour-name error: c = 1\n"},
      {"1 1 3\nA\n", "Colourmap-value error: c = 0\n"},
      {"1 1 3\nA\nxyz\n", "Colourmap-value error: c = 0\n"},
      {"1 1 3\nA\n123456789\n", "Colourmap-value error: c = 0\n"},  // past 32 bits
      {"1 1 1\nA\nff\n", "Format error\n"},                          // no group count
      {"1 1 1\nA\nff\n2\nG\n2\n5\n6\n", "Variable-concentration error 1\n"},
      {"1 1 1\nA\nff\n1\nG\n", "Variable concentrations error 1: v = 0\n"},
      {"1 1 1\nA\nff\n2\nG\n2\n5\n6\nH\nmany\n", "Variable concentrations error 1: v = 1\n"},
      {"1 1 1\nA\nff\n1\nG\n3\n5\n", "Variable concentrations error 2: v = 0, i = 1\n"},
      {"1 1 1\nA\nff\n1\nG\n3\n5\n6\n-7\n", "Variable concentrations error 2: v = 0, i = 2\n"},
      {"2 1 2\nA\nff\n0\n1\n2\n3\n", "data error: <1, 0, 1>\n"},
      {"1 2 2\nA\nff\nB\nff\n0\n1\n2\n3\nnone\n", "data error: <0, 1, 1>\n"},
      {"1 1 1\nA\nff\n0\n4294967296\n", "data error: <0, 0, 0>\n"},  // past 32 bits
      {"1 1 1\nA\nff\n0\n-1\n", "data error: <0, 0, 0>\n"},          // no negative count
      {"1 1 1\nA\nff\n0\n\n", "data error: <0, 0, 0>\n"},
      {"4294967295 4294967295 4294967295\n",
       "data too large: 4294967295 runs x 4294967295 curves x 4294967295 points\n"},
  };
  for (const Case &c : cases) {
    std::string written;
    const CurveData d = read_bytes(c.text, &written);
    EXPECT_TRUE(d.error) << c.text;
    EXPECT_EQ(d.message, c.message) << c.text;
    EXPECT_EQ(written, c.message) << c.text;
  }
}

// The reader takes numbers as the formats of the file read them: blanks around them, a last line
// without its newline, and whatever follows a number on its line.
TEST(CurveData, NumbersAsTheFormatsReadThem) {
  const CurveData d = read_bytes(" 1\t1   2 extra\nA\n0xFF00\n+0\n 17 \n+18");
  EXPECT_FALSE(d.error) << d.message;
  EXPECT_EQ(d.colours, (std::vector<std::uint32_t>{0xff00}));
  EXPECT_EQ(d.values, (std::vector<std::uint32_t>{17, 18}));
}

// Counts are believed only as far as the data goes: nothing is allocated for what is not there.
TEST(CurveData, CountsFarLargerThanTheData) {
  struct Case {
    const char *text;
    const char *message;
  } cases[] = {
      {"4000000000 1 1\nA\nff\n0\n5\n6\n", "data error: <2, 0, 0>\n"},
      {"1 4000000000 1\nA\nff\nB\nff\n", "Colour-name error: c = 2\n"},
      {"1 1 4000000000\nA\nff\n0\n5\n", "data error: <0, 0, 1>\n"},
      {"1 1 1\nA\nff\n4000000000\nG\n2\n5\n6\n", "Variable-concentration error 1\n"},
      {"1 1 1\nA\nff\n1\nG\n4000000000\n5\n6\n", "Variable concentrations error 2: v = 0, i = 2\n"},
      {"65536 65536 65536\nA\nff\n", "Colour-name error: c = 1\n"},
  };
  for (const Case &c : cases) {
    const CurveData d = read_bytes(c.text);
    EXPECT_TRUE(d.error) << c.text;
    EXPECT_EQ(d.message, c.message) << c.text;
    EXPECT_LT(d.values.capacity(), 1000u) << c.text;
  }
}

TEST(CurveData, TruncatedGzipFailsWithTheMissingValue) {
  SampleResults sample;
  sample.runs = 4;
  sample.points = 2000;
  sample.value = [](std::uint32_t r, std::uint32_t, std::uint32_t p) { return (r * 7919 + p * 104729) % 100003; };
  const std::string whole = gzip(sample.text());
  ASSERT_FALSE(read_bytes(whole).error);
  for (std::size_t keep : {whole.size() / 2, whole.size() / 5, std::size_t{30}, std::size_t{12}}) {
    const CurveData d = read_bytes(whole.substr(0, keep));
    EXPECT_TRUE(d.error) << keep;
    EXPECT_TRUE(d.message.rfind("data error: <", 0) == 0 || d.message == "Format error\n") << d.message;
    EXPECT_LT(d.values.size(), 4u * 2000) << keep;
  }
  // Only the checksum missing: every value is there, and the file reads.
  const CurveData no_trailer = read_bytes(whole.substr(0, whole.size() - 8));
  EXPECT_FALSE(no_trailer.error) << no_trailer.message;
  EXPECT_EQ(no_trailer.values.size(), 4u * 2000);
}

// A name longer than the line buffer is cut, and the lines after it still read as they should.
TEST(CurveData, NamesLongerThanTheLineBuffer) {
  const std::string longest(254, 'n');
  const std::string longer(300, 'x');
  SampleResults sample;
  sample.names = {longest, longer, longest + "y"};
  sample.colours = {0xabc00, 0xff000000, 0x100};
  sample.groups = {{longer + "G", {602252, 301}}};
  sample.runs = 2;
  sample.points = 2;
  const CurveData d = sample.read();
  ASSERT_FALSE(d.error) << d.message;
  EXPECT_EQ(d.names, (std::vector<std::string>{longest, std::string(254, 'x'), longest}));
  EXPECT_EQ(d.colours, (std::vector<std::uint32_t>{0xabc00, 0xff000000, 0x100}));
  EXPECT_EQ(d.groups[0].name, std::string(254, 'x'));
  EXPECT_EQ(d.groups[0].copies, (std::vector<std::uint32_t>{602252, 301}));
  EXPECT_EQ(d.groups[0].labels[0], "  [" + std::string(254, 'x') + "] = 1 mM");
  EXPECT_EQ(d.values.size(), 2u * 3 * 2);
}

// Slider captions and axis labels: millimolar from 999 uM up, two digits below 1 uM, three between.
TEST(CurveData, CaptionsInMillimolarAndMicromolar) {
  struct Case {
    std::uint32_t copies;
    const char *caption;
  } cases[] = {
      {602252, "  [G] = 1 mM"},      // 1000 uM
      {601650, "  [G] = 1 mM"},      // 999.0005 uM: the threshold
      {601590, "  [G] = 999 uM"},    // 998.9 uM
      {743179, "  [G] = 1.2 mM"},    // 1234 uM
      {7432, "  [G] = 12.3 uM"},     // 12.34 uM
      {602, "  [G] = 1 uM"},         // 0.9996 uM: below 1, two digits
      {301, "  [G] = 0.5 uM"},       // 0.4998 uM
      {0, "  [G] = 0 uM"},
      {4294967295u, "  [G] = 7.1e+03 mM"},
  };
  SampleResults sample;
  sample.groups = {{"G", {}}};
  for (const Case &c : cases) sample.groups[0].copies.push_back(c.copies);
  const CurveData d = sample.read();
  ASSERT_FALSE(d.error) << d.message;
  ASSERT_EQ(d.groups[0].labels.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(d.groups[0].labels[i], cases[i].caption) << cases[i].copies;
}

TEST(CurveData, EmptyPartsReadAsEmpty) {
  // No displayed species or no duration: a header and a group count only, read at once however many
  // runs the header names.
  for (const char *text : {"3 0 0\n0\n", "4294967295 0 4294967295\n0\n", "4294967295 1 0\nA\nff\n0\n"}) {
    const CurveData d = read_bytes(text);
    EXPECT_FALSE(d.error) << d.message;
    EXPECT_NE(d.run_count, 0u);
    EXPECT_FALSE(d.has_values());
    EXPECT_EQ(d.largest, 0u);
  }
}

}  // namespace
