// One run of a gate extraction: reads the model and this run's share of the gate library, builds the
// element codes and equation rows, enumerates the circuits and records the gates found in them.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "gates/circuit_search.h"
#include "gates/reaction.h"
#include "gates/sbml_reader.h"

class ExtractorRun {
 public:
  ExtractorRun(std::int32_t runCount, std::int32_t runIndex, std::string modelFile, std::string runName,
               std::string gateFile, std::uint32_t reactionsPerGate, bool consoleSummary, bool runLog,
               bool allowFork, bool sumMode);
  ~ExtractorRun();
  ExtractorRun(const ExtractorRun &) = delete;
  ExtractorRun &operator=(const ExtractorRun &) = delete;

  void load();
  void analyse();

  // One row per reaction, one column per species of table: -1 at substrates, then +1 at products.
  static std::vector<std::vector<int>> buildReactionMatrix(const std::vector<Reaction> &reactions,
                                                           const std::map<std::string, int> &table);
  static void printReactionMatrix(const std::vector<std::vector<int>> &matrix,
                                  const std::vector<Reaction> &reactions,
                                  const std::map<std::string, int> &table, std::ostream &stream);
  // Removes the first reaction named name, keeping the order of the others.
  static void removeReaction(std::vector<Reaction> &reactions, const std::string &name);

  // Whether the run could do its work: its model and gate library were readable and the model's
  // enzyme codes are within the search limit. Valid after analyse.
  bool modelRead() const { return modelRead_; }
  bool libraryRead() const { return libraryRead_; }
  bool tooManyEnzymes() const;

  std::int32_t runCount;
  std::int32_t runIndex;
  std::uint32_t reactionsPerGate;
  std::string modelFile;
  std::string runName;
  std::string gateFile;
  std::unique_ptr<CircuitSearch> search;
  bool consoleSummary;
  bool allowFork;
  bool sumMode;
  bool runLog;
  std::unique_ptr<std::ofstream> logStream;
  std::vector<Reaction> reactions;  // file order; the driver releases them after writing
  std::map<std::string, int> elementTable;
  std::vector<std::vector<int>> reactionMatrix;  // transient, inside analyse
  SbmlModel model;

 private:
  bool modelRead_ = false;
  bool libraryRead_ = false;
};

// Thread entry that analyses the ExtractorRun given; runs are in fact analysed one after another.
void *analyseRunThread(void *run);
