// The entry point of the gate extraction tool and the object that drives one extraction: N runs, one
// after another, then the gate database and, in verbose mode, the text report and statistics file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gates/extractor_run.h"

class GateExtractor {
 public:
  GateExtractor(int runCount, int reactionsPerGate, std::string modelFile, std::string outputBase,
                std::string gateFile, std::string kineticsFile, bool allowFork, bool sumMode);

  // Runs the extraction and writes its files. Answers whether it succeeded: every run read the model
  // and the gate library, the model's enzyme codes were within the search limit, and the database
  // was written. A failed extraction writes no database. Too many enzyme codes, an unwritable
  // database and circuits skipped by the evaluator's assignment bound are reported on the status line
  // (the readers report their own failures on standard output).
  bool run(bool consoleSummary, bool runLog);

  // The gate list of the text report; fills the totals and the summed times.
  void printGates(std::ostream &out);
  // The two tables of the text report.
  void printStatistics(std::ostream &out);
  // The statistics file (output base + ".csv"); false when it could not be written.
  bool writeStatisticsCsv();
  // The gate database (output base + "_gates.csv"), replaced atomically; false, with a status
  // message, when it could not be written, in which case any earlier database is left as it was.
  bool writeGatesCsv(const std::string &kineticsFile);
  // The whole text report (output base + ".txt"); false when it could not be written.
  bool writeTextReport();

  std::int32_t runCount;
  std::int32_t reactionsPerGate;
  std::string modelFile;
  std::string outputBase;
  std::string gateFile;
  std::string kineticsFile;
  std::vector<std::unique_ptr<ExtractorRun>> runs;
  std::int32_t totalGates = 0;
  std::int32_t totalForkGates = 0;
  double testTime = 0;
  double rowTime = 0;
  double recordTime = 0;
  double totalTime = 0;
  // Circuits that the assignment bound kept at least one run from testing against its gates.
  std::int64_t skippedCircuits = 0;
  bool allowFork;
  bool sumMode;
};

// Set from another thread to end a running extraction before its next run: it then fails and writes
// nothing. Whoever sets it clears it once the extraction has ended.
extern std::atomic<bool> stopExtraction;

// Process-wide: whether an extraction writes its text report and statistics file. Set by every call
// of buildGateDatabase; the tool is not reentrant.
extern bool verboseReports;

// Fixed-width cells of the text report: the text right-aligned in width - 1 characters (cut to
// width - 1), then a blank.
std::string fitColumn10(const std::string &text);
std::string fitColumn20(const std::string &text);
std::string fitColumn(const std::string &text, int width);

// Runs a whole gate extraction on the calling thread and writes the gate database, outputBase followed
// by "_gates.csv". A null kinetics file stands for none, a null gate file for the built-in library.
// Answers whether the extraction succeeded (see GateExtractor::run); a failed one leaves no database
// of its own.
bool buildGateDatabase(const char *modelFile, const char *outputBase, unsigned runCount,
                       unsigned reactionsPerGate, const char *kineticsFile, bool verbose,
                       const char *gateFile, bool allowFork, bool sumMode);
