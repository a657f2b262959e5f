// A request given up while its gate database is read or its variants are built stops at the poll that
// sees the flag, whatever it was doing: the read or the build goes no further, and the request answers
// nothing, soon after.
#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "formula/formula_builder.h"
#include "formula/implementation_set.h"
#include "formula/variants.h"
#include "formula_test_util.h"
#include "generated_database.h"

namespace {

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Counts the polls of each stage and raises the flag at one of them; the polls that follow are counted
// apart.
struct PollWatch {
  GiveUp::Stage stage = GiveUp::Stage::Variants;
  std::uint64_t raiseAt = 0;  // 0: never
  std::atomic<bool> flag{false};
  std::uint64_t polls[2] = {0, 0};
  std::uint64_t pollsAfter = 0;
  double raisedAt = 0;

  static void polled(GiveUp::Stage stage, void *data) {
    auto *w = static_cast<PollWatch *>(data);
    if (w->flag.load()) {
      ++w->pollsAfter;
      return;
    }
    const std::uint64_t n = ++w->polls[static_cast<int>(stage)];
    if (stage == w->stage && n == w->raiseAt) {
      w->raisedAt = threadCpuSeconds();
      w->flag = true;
    }
  }
};

struct Answer {
  int count = 0;
  std::string refusal;
  double cpuAfterRaise = 0;
};

Answer ask(const std::string &base, const char *formula, const char *output, PollWatch &watch) {
  SearchLimits limits;
  limits.cancel = &watch.flag;
  limits.polled = PollWatch::polled;
  limits.pollData = &watch;
  testing::internal::CaptureStdout();
  ImplementationSet *set = buildImplementations(base.c_str(), formula, output, limits);
  testing::internal::GetCapturedStdout();
  Answer a;
  a.cpuAfterRaise = threadCpuSeconds() - watch.raisedAt;
  a.count = implementationCount(set);
  a.refusal = implementationRefusal(set);
  freeImplementations(set);
  return a;
}

}  // namespace

TEST(GiveUp, StopsTheDatabaseReadOrTheVariantsBuildAtTheNextPoll) {
  ScratchDir dir;
  const std::string base = generatedDatabase(dir, NetworkShape::Chain, 10);
  // Eight names into the species they lead to: about ninety thousand variants, a second of building,
  // then one implementation.
  const char *formula = "M000.X000.X001.X002.X003.X004.X005.X006";
  PollWatch whole;
  const Answer all = ask(base, formula, "M007", whole);
  ASSERT_EQ(all.count, 1);
  ASSERT_EQ(all.refusal, "");
  const std::uint64_t lines = whole.polls[static_cast<int>(GiveUp::Stage::Database)];
  const std::uint64_t forms = whole.polls[static_cast<int>(GiveUp::Stage::Variants)];
  ASSERT_GT(lines, 100u);
  ASSERT_GT(forms, 10000u);

  // Early in the build what is left to free once the flag is seen is little, and its CPU time is
  // measured; later on, tens of thousands of forms are freed, which takes longer than the build's next
  // poll under a sanitizer, and only the build's stop is checked.
  struct Case {
    GiveUp::Stage stage;
    std::uint64_t at;
    bool timed;
  };
  const Case cases[] = {
      {GiveUp::Stage::Database, 1, true},     {GiveUp::Stage::Database, lines / 2, true},
      {GiveUp::Stage::Database, lines, true}, {GiveUp::Stage::Variants, 1, true},
      {GiveUp::Stage::Variants, 1000, true},  {GiveUp::Stage::Variants, forms / 10, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.stage == GiveUp::Stage::Database ? "database" : "variants") + " poll " +
                 std::to_string(c.at));
    PollWatch watch;
    watch.stage = c.stage;
    watch.raiseAt = c.at;
    const Answer a = ask(base, formula, "M007", watch);
    ASSERT_TRUE(watch.flag.load()) << "the flag was raised inside the loop";
    EXPECT_EQ(watch.pollsAfter, 0u) << "the loop went on past the poll that saw the flag";
    if (c.stage == GiveUp::Stage::Database) {
      EXPECT_EQ(watch.polls[static_cast<int>(GiveUp::Stage::Variants)], 0u) << "no variant was built";
    }
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.refusal, "formula search given up");
    if (c.timed) {
      EXPECT_LT(a.cpuAfterRaise, 0.2);
    }
  }
}
