/*
 * Checks the gzip-packed text that write_results_file produces. The text opens with a header of
 * run count, curve count and point count, then each curve's name and hex colour. Next come the
 * group count with each group's name, value count and values, and finally every curve's points,
 * run by run. ResultsLayout.results holds one block of point_count values per species per run, and
 * only species named by a curve are written. The tests also cover an empty layout, output spanning
 * several blocks, "-" as standard output, and targets that cannot be written.
 */
#include "simulation/results_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim_test_util.h"

namespace {

// Two runs of three species over two points; species 0 and 2 displayed, one group of two values.
struct Sample {
  // Indexed as [(run x species_count + species) x point_count + point]. Species 1 is not a curve,
  // so 30, 40, 90 and 100 never reach the file.
  std::vector<std::uint32_t> results = {
      // run 0: species 0, 1, 2
      1, 2, 30, 40, 500, 600,
      // run 1
      7, 8, 90, 100, 4294967295u, 0};
  ResultsLayout layout;
  Sample() {
    layout.run_count = 2;
    layout.species_count = 3;
    layout.point_count = 2;
    // Each curve is a name, a colour and a species index. 0x00ff0000 is written as "ff0000",
    // without leading zeros.
    layout.curves = {{"A b", 0xe50b0b00u, 0}, {"C", 0x00ff0000u, 2}};
    layout.groups = {{"X", {602252, 1204504}}};
    layout.results = results.data();
  }
};

// Header "2 2 2" gives runs, curves and points. Then come the two curves, one group, and the
// points of species 0 and 2 for run 0 and then run 1.
const char kSampleText[] =
    "2 2 2\n"
    "A b\ne50b0b00\n"
    "C\nff0000\n"
    "1\n"
    "X\n2\n602252\n1204504\n"
    "1\n2\n500\n600\n"
    "7\n8\n4294967295\n0\n";

}  // namespace

TEST(ResultsFile, GunzipsToTheWrittenLayout) {
  ScratchFolder dir;
  Sample s;
  const std::string path = dir.file("data.gz");
  // An existing file at the target is replaced.
  write_file(path, "old content");
  ASSERT_TRUE(write_results_file(path, s.layout));
  const std::string raw = read_file(path);
  ASSERT_GE(raw.size(), 2u);
  // 0x1f 0x8b start every gzip stream.
  EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0x1f);  // a gzip stream, not plain text
  EXPECT_EQ(static_cast<unsigned char>(raw[1]), 0x8b);
  EXPECT_EQ(read_gz(path), kSampleText);
  // Nothing is left beside the target.
  EXPECT_EQ(platform::list_folder(dir.path(), "*"), std::vector<std::string>{"data.gz"});
}

TEST(ResultsFile, EmptyModelsGiveHeadersOnly) {
  ScratchFolder dir;
  ResultsLayout l;  // no display list, no duration, no groups
  l.run_count = 3;
  l.species_count = 4;
  ASSERT_TRUE(write_results_file(dir.file("e.gz"), l));
  // With no curves and no points, only the header and a group count of 0 are written.
  EXPECT_EQ(read_gz(dir.file("e.gz")), "3 0 0\n0\n");
}

TEST(ResultsFile, LargeResultsAndLongNamesSurviveTheBlocks) {
  ScratchFolder dir;
  ResultsLayout l;
  l.run_count = 7;
  l.species_count = 2;
  l.point_count = 20011;  // several output blocks
  std::vector<std::uint32_t> values(static_cast<std::size_t>(l.run_count) * 2 * l.point_count);
  // Multiplying by 2654435761 modulo 2^32 spreads the values over the whole 32-bit range, so long
  // numbers are written too.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::uint32_t>(i * 2654435761u);
  l.results = values.data();
  const std::string long_name(3000, 'n');
  l.curves = {{long_name, 0x12345600u, 1}};
  ASSERT_TRUE(write_results_file(dir.file("big.gz"), l));
  std::vector<std::string> lines = split_lines(read_gz(dir.file("big.gz")));
  // Four lines come before the points: the header, the name, the colour and a group count of 0.
  ASSERT_EQ(lines.size(), 4 + static_cast<std::size_t>(l.run_count) * l.point_count);
  EXPECT_EQ(lines[1], long_name);
  EXPECT_EQ(lines[2], "12345600");
  std::size_t at = 4;
  for (std::uint32_t r = 0; r < l.run_count; ++r) {
    for (std::uint32_t p = 0; p < l.point_count; ++p) {
      // The only curve shows species 1, so run r's points start at (r x 2 + 1) x point_count.
      const std::size_t index = (static_cast<std::size_t>(r) * 2 + 1) * l.point_count + p;
      ASSERT_EQ(lines[at++], std::to_string(values[index])) << r << " " << p;
    }
  }
}

TEST(ResultsFile, HyphenWritesTheGzipStreamToStandardOutput) {
  ScratchFolder dir;
  Sample s;
  const std::string path = dir.file("stdout.gz");
  std::fflush(stdout);
  // Standard output is saved, pointed at the file and restored afterwards. stdout is flushed on
  // both sides so no buffered text ends up in the wrong place.
  const int saved = dup(1);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  dup2(fd, 1);
  close(fd);
  const bool ok = write_results_file("-", s.layout);
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  EXPECT_TRUE(ok);
  // "-" must not create a file of that name.
  EXPECT_FALSE(platform::file_status("-").exists);
  EXPECT_EQ(read_gz(path), kSampleText);
  // Standard output is still open for the rest of the process.
  EXPECT_NE(fcntl(1, F_GETFD), -1);
}

TEST(ResultsFile, UnwritableTargetFailsAndKeepsTheOldFile) {
  ScratchFolder dir;
  Sample s;
  EXPECT_FALSE(write_results_file(dir.file("missing/data.gz"), s.layout));
  // A target that is a folder cannot be replaced: the folder stays.
  ASSERT_EQ(mkdir(dir.file("taken").c_str(), 0700), 0);
  EXPECT_FALSE(write_results_file(dir.file("taken"), s.layout));
  EXPECT_TRUE(platform::file_status(dir.file("taken")).is_directory);
  // Listing hidden names finds nothing left over from the failed writes.
  EXPECT_EQ(platform::list_folder(dir.path(), ".*"), std::vector<std::string>{});
}
