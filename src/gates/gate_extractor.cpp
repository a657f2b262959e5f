#include "gates/gate_extractor.h"

#include <climits>

#include "gates/elapsed_time.h"

bool verboseReports = true;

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
  for (std::int32_t i = 1; i <= runCount; ++i) {
    const std::string name = outputBase + "_N" + std::to_string(runCount) + "_N" + std::to_string(i);
    runs.push_back(std::make_unique<ExtractorRun>(runCount, i, modelFile, name, gateFile,
                                                  static_cast<std::uint32_t>(reactionsPerGate),
                                                  consoleSummary, runLog, allowFork, sumMode));
    runs.back()->load();
    runs.back()->analyse();
  }
  totalTime = elapsedSeconds() - t0;

  // Runs must exist for the reports, which take run-wide figures from the first one.
  bool ok = !runs.empty();
  for (const auto &run : runs)
    if (!run->modelRead() || !run->libraryRead() || run->tooManyEnzymes()) ok = false;

  if (verboseReports && !runs.empty()) {
    writeTextReport();
    writeStatisticsCsv();
  }
  // A failed extraction writes no database: a file holding only its first line would pass for a fresh
  // result without gates.
  if (ok) ok = writeGatesCsv(kineticsFile);
  for (const auto &run : runs) {
    run->reactions.clear();
    run->reactions.shrink_to_fit();
  }
  return ok;
}

bool buildGateDatabase(const char *modelFile, const char *outputBase, unsigned runCount,
                       unsigned reactionsPerGate, const char *kineticsFile, bool verbose,
                       const char *gateFile, bool allowFork, bool sumMode) {
  verboseReports = verbose;
  if (!modelFile || !outputBase || runCount < 1 || runCount > INT_MAX || reactionsPerGate > INT_MAX)
    return false;
  GateExtractor extractor(static_cast<int>(runCount), static_cast<int>(reactionsPerGate), modelFile,
                          outputBase, gateFile ? gateFile : "builtin", kineticsFile ? kineticsFile : "",
                          allowFork, sumMode);
  return extractor.run(false, false);
}
