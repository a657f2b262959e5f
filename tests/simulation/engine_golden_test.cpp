// Whole simulations through the executable, in a fresh process so that the runs' seeds are the first of
// the process, against results files kept from the engines as they were first written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "sim_test_util.h"

namespace {

std::string data_file(const std::string &name) { return std::string(TEST_DATA_DIR) + "/" + name; }

// The uncompressed results of `viridane -a model extra...`, empty when the run failed.
std::string simulate(const ScratchFolder &dir, const std::string &model, std::vector<std::string> extra) {
  const std::string out = dir.file("out.gz");
  platform::remove_file(out);
  std::vector<std::string> argv = {VIRIDANE_BINARY, "-a", data_file(model), "-o", out};
  argv.insert(argv.end(), extra.begin(), extra.end());
  if (platform::spawn_and_wait(argv) != 0) return "";
  return read_gz(out);
}

}  // namespace

TEST(EngineGolden, ResultsOfEveryReactionKindStayByteIdentical) {
  // First order, first order at the largest rate the step takes (X all but empties at once: the
  // deterministic engine leaves it 0.00002 of a molecule, where it once took all at a rate above one),
  // two reactants, two equal reactants, a catalytic step with extra products; six runs; no count comes
  // near the limit.
  ScratchFolder dir;
  const std::string stochastic = read_file(data_file("engine_kinds_stochastic.txt"));
  const std::string deterministic = read_file(data_file("engine_kinds_deterministic.txt"));
  ASSERT_FALSE(stochastic.empty());
  ASSERT_TRUE(parse_results(stochastic).ok);
  EXPECT_EQ(simulate(dir, "engine_kinds.ssa", {}), stochastic);
  EXPECT_EQ(simulate(dir, "engine_kinds.ssa", {"-s"}), stochastic);
  EXPECT_EQ(simulate(dir, "engine_kinds.ssa", {"-d"}), deterministic);
}
