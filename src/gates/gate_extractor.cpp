/*
 * Drives a whole gate extraction. It creates, loads and analyses one run after another and folds
 * each run's skipped circuit positions into one sorted union. It then checks that every run read
 * its inputs, reports enzyme-code and skip problems on the status line, writes the optional
 * reports and, only on success, the gate database. The stop flag is checked before each run and
 * once after the last, so a stopped extraction returns false before writing anything.
 */
#include "gates/gate_extractor.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "common/status_line.h"
#include "gates/circuit_search.h"
#include "gates/elapsed_time.h"
#include "gates/gate_evaluator.h"

bool verboseReports = true;
std::atomic<bool> stopExtraction{false};

namespace {

// Adds the circuits a run skipped to those skipped by the runs before it (both in test order) and
// releases the run's list.
std::vector<std::int64_t> mergeSkipped(std::vector<std::int64_t> skipped, ExtractorRun &run) {
  // A run without a search or an evaluator adds nothing, and the list built so far is returned
  // unchanged.
  if (!run.search || !run.search->evaluator) return skipped;
  std::vector<std::int64_t> &more = run.search->evaluator->skippedPositions;
  std::vector<std::int64_t> merged;
  merged.reserve(skipped.size() + more.size());
  // std::set_union needs both lists sorted, which holds because positions are appended in test
  // order; a circuit skipped by several runs appears once, e.g. {3, 7} and {7, 9} give {3, 7, 9}.
  std::set_union(skipped.begin(), skipped.end(), more.begin(), more.end(), std::back_inserter(merged));
  // Clearing and shrinking frees the run's own list, since only the merged union is kept from here
  // on.
  more.clear();
  more.shrink_to_fit();
  return merged;
}

}  // namespace

GateExtractor::GateExtractor(int runCount, int reactionsPerGate, std::string modelFile,
                             std::string outputBase, std::string gateFile, std::string kineticsFile,
                             bool allowFork, bool sumMode)
    : runCount(runCount),
      reactionsPerGate(reactionsPerGate),
      modelFile(std::move(modelFile)),
      outputBase(std::move(outputBase)),
      gateFile(std::move(gateFile)),
      kineticsFile(std::move(kineticsFile)),
      allowFork(allowFork),
      sumMode(sumMode) {}

bool GateExtractor::run(bool consoleSummary, bool runLog) {
  const double t0 = elapsedSeconds();
  std::vector<std::int64_t> skipped;
  for (std::int32_t i = 1; i <= runCount; ++i) {
    if (stopExtraction.load()) return false;
    // Each run is named after the base, the run count and its 1-based index, e.g. base "out" with
    // three runs names the second run "out_N3_N2".
    const std::string name = outputBase + "_N" + std::to_string(runCount) + "_N" + std::to_string(i);
    runs.push_back(std::make_unique<ExtractorRun>(runCount, i, modelFile, name, gateFile,
                                                  static_cast<std::uint32_t>(reactionsPerGate),
                                                  consoleSummary, runLog, allowFork, sumMode));
    runs.back()->load();
    runs.back()->analyse();
    skipped = mergeSkipped(std::move(skipped), *runs.back());
  }
  if (stopExtraction.load()) return false;
  totalTime = elapsedSeconds() - t0;
  skippedCircuits = static_cast<std::int64_t>(skipped.size());

  // Runs must exist for the reports, which take run-wide figures from the first one.
  bool ok = !runs.empty();
  for (const auto &run : runs)
    if (!run->modelRead() || !run->libraryRead() || run->tooManyEnzymes()) ok = false;
  // Every run reads the same model: one message says why all of them searched nothing.
  for (const auto &run : runs)
    if (run->tooManyEnzymes()) {
      status_message("too many enzyme codes: %zu (max = %d)", run->search->enzymeCodes.size(),
                     CircuitSearch::maxEnzymeCodes);
      break;
    }
  // The assignment bound quoted in the message is the first run's.
  if (skippedCircuits > 0)
    status_message("%lld circuit%s skipped: more than %lld present/absent assignments",
                   static_cast<long long>(skippedCircuits), skippedCircuits > 1 ? "s" : "",
                   static_cast<long long>(runs.front()->search->evaluator->assignmentLimit));

  // Reports do not depend on ok, so a failed extraction can still leave its text report and
  // statistics file.
  if (verboseReports && !runs.empty()) {
    writeTextReport();
    writeStatisticsCsv();
  }
  // A failed extraction writes no database: a file holding only its first line would pass for a fresh
  // result without gates.
  if (ok) ok = writeGatesCsv(kineticsFile);
  // Each run's reactions are released only after all files are written, because the writers above
  // read them.
  for (const auto &run : runs) {
    run->reactions.clear();
    run->reactions.shrink_to_fit();
  }
  return ok;
}

bool buildGateDatabase(const char *modelFile, const char *outputBase, unsigned runCount,
                       unsigned reactionsPerGate, const char *kineticsFile, bool verbose,
                       const char *gateFile, bool allowFork, bool sumMode) {
  // The global is set before the arguments are checked, so even a call refused below changes it
  // for later extractions.
  verboseReports = verbose;
  // runCount and reactionsPerGate are unsigned, so values above INT_MAX are refused here, before
  // the casts to int.
  if (!modelFile || !outputBase || runCount < 1 || runCount > INT_MAX || reactionsPerGate > INT_MAX)
    return false;
  GateExtractor extractor(static_cast<int>(runCount), static_cast<int>(reactionsPerGate), modelFile,
                          outputBase, gateFile ? gateFile : "builtin", kineticsFile ? kineticsFile : "",
                          allowFork, sumMode);
  return extractor.run(false, false);
}
