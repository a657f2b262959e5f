// The formula request's worker given up while it builds the variants of a wide formula: the worker
// answers soon after, with nothing.
#include "editor/logic/formula_request.h"

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "formula/formula_builder.h"
#include "gates/enumeration_networks.h"
#include "gates/gate_extractor.h"
#include "logic_test_support.h"

namespace {

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Written on the worker, read once it has answered.
struct GiveUpWatch {
  FormulaRequest *request = nullptr;
  std::uint64_t raise_at = 0;  // the poll of the variants' build that gives the request up
  std::uint64_t polls = 0;
  std::uint64_t polls_after = 0;
  double raised_cpu = 0;
};
std::atomic<double> answered_cpu{0};

void watch_polls(GiveUp::Stage stage, void *data) {
  auto *w = static_cast<GiveUpWatch *>(data);
  if (stage != GiveUp::Stage::Variants) return;
  if (w->raised_cpu > 0) {
    ++w->polls_after;
    return;
  }
  if (++w->polls == w->raise_at) {
    w->raised_cpu = thread_cpu_seconds();
    w->request->give_up();
  }
}

}  // namespace

TEST(FormulaRequestGiveUp, WhileTheVariantsAreBuiltTheWorkerAnswersSoonAfter) {
  logic::ScratchFolder folder;
  const GeneratedNetwork net = generateNetwork(NetworkShape::Chain, 10);
  const std::string base = folder.path("chain10");
  folder.write("chain10.xml", editorSbml(net));
  folder.write("chain10_kinetics.csv", kineticsFile(net));
  testing::internal::CaptureStdout();
  ASSERT_TRUE(buildGateDatabase((base + ".xml").c_str(), base.c_str(), 8, 3, (base + "_kinetics.csv").c_str(),
                                false, nullptr, true, true));
  testing::internal::GetCapturedStdout();

  // An AND of eight names: about ninety thousand variants, a second or more of building. Given up at
  // its first poll, a few forms in, and a thousand forms in.
  for (const std::uint64_t at : {std::uint64_t{1}, std::uint64_t{1000}}) {
    SCOPED_TRACE(at);
    FormulaRequest request;
    GiveUpWatch watch;
    watch.request = &request;
    watch.raise_at = at;
    request.polled = watch_polls;
    request.poll_data = &watch;
    answered_cpu = 0;
    ASSERT_TRUE(request.start(base, "M000.X000.X001.X002.X003.X004.X005.X006", "M007",
                              [] { answered_cpu = thread_cpu_seconds(); }));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!request.done() && std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(request.done());
    EXPECT_EQ(request.take(), nullptr) << "a request given up answers no set";
    ASSERT_GT(watch.raised_cpu, 0) << "given up inside the build";
    EXPECT_EQ(watch.polls_after, 0u) << "the build went on past the poll that saw the flag";
    // The worker's own CPU from the poll that saw the flag to its answer: the time a busy machine takes
    // from the worker does not count.
    EXPECT_LT(answered_cpu.load() - watch.raised_cpu, 0.2);
  }
}
