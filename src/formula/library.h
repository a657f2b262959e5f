// The formula builder's gate library: the gates of the gate database, filed by their inputs and by
// their output, with the derived gates (mirrors of two-input gates, every input ordering of three-input
// gates, one fan-out gate per species).
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "formula/give_up.h"
#include "formula/library_gate.h"
#include "gates/reaction.h"

using GateList = std::vector<const LibraryGate *>;

class Library {
 public:
  virtual ~Library() = default;
  virtual GateList gatesWithInputs(const std::vector<std::string> &inputs, const std::string &type) const = 0;
  // Polled at every line the reader takes: raised, the read stops there. Not owned; null: never.
  const GiveUp *giveUp = nullptr;

  // The gates of that type producing that species, in filing order (empty when none).
  virtual const GateList &gatesProducing(const std::string &output, const std::string &type) const = 0;
  virtual void add(std::unique_ptr<LibraryGate> gate) = 0;
  virtual void load(const std::string &path) = 0;
  // Every gate filed, in filing order (a gate's serial is its place): the search judges once what a type
  // of gate can make.
  virtual std::size_t gateCount() const = 0;
  virtual const LibraryGate &gateAt(std::size_t i) const = 0;

  // Keeps a reaction record read from the database for as long as the library lives. Blocks written
  // alike (the same text) share one record: a large database repeats each reaction in many lines.
  const Reaction *adoptReaction(std::string_view blockText, std::unique_ptr<Reaction> reaction);
  // The record kept for a block written alike, or null.
  const Reaction *knownReaction(std::string_view blockText) const;

 private:
  std::vector<std::unique_ptr<Reaction>> reactionRecords_;
  std::deque<std::string> blockTexts_;  // the keys below point into these
  std::unordered_map<std::string_view, const Reaction *> recordsByText_;
};

class Lib_v1 : public Library {
 public:
  GateList gatesWithInputs(const std::vector<std::string> &inputs, const std::string &type) const override;
  const GateList &gatesProducing(const std::string &output, const std::string &type) const override;
  void add(std::unique_ptr<LibraryGate> gate) override;
  void load(const std::string &path) override;

  // The gates by inputs key, in filing order. Nothing in the search asks for it, and a large database
  // files tens of thousands of keys: it is made on first use, from every gate filed until then.
  const std::map<std::string, GateList> &byInputs() const;
  std::map<std::string, GateList> byOutput;
  // Every internal, necessary or boundary species and gate enzyme of a filed gate.
  std::set<std::string> species;
  std::size_t gateCount() const override { return gateCount_; }
  const LibraryGate &gateAt(std::size_t i) const override { return filed(i); }

 private:
  LibraryGate &filed(std::size_t i) const { return chunks_[i / kChunk][i % kChunk]; }

  // The gates in filing order, in chunks: a gate never moves, and a library of tens of thousands of
  // gates is made and freed a thousand at a time.
  static constexpr std::size_t kChunk = 1024;
  std::vector<std::unique_ptr<LibraryGate[]>> chunks_;
  std::size_t gateCount_ = 0;
  const GateBody *lastBody_ = nullptr;                // of the last gate filed
  std::unordered_set<std::string_view> speciesSeen_;  // the names of species, kept there
  std::string lastOutputKey_;                         // of the last gate filed
  GateList *lastOutputList_ = nullptr;                // in byOutput, under lastOutputKey_
  mutable std::map<std::string, GateList> byInputs_;
  mutable std::size_t inputsFiled_ = 0;  // the gates filed in byInputs_ so far
};

// Reads the gate database at path into the library (every gate and the gates derived from it) and
// answers the model name of its last "metabolism" line. Malformed gate lines are skipped with a
// message on standard output. A read given up (the library's giveUp) stops at the line it is on.
std::string CSVReader(const std::string &path, Library &library);

// Fields of a line: every piece before a delimiter, and the text after the last one when not empty.
void splitFieldsInto(const std::string &text, char delimiter, std::vector<std::string> &out);
std::vector<std::string> splitFields(const std::string &line, char delimiter);

// Appends every ordering of remaining, each preceded by prefix.
void permutations(const std::vector<std::string> &prefix, const std::vector<std::string> &remaining,
                  std::vector<std::vector<std::string>> &out);

std::string gateInputsKey(const LibraryGate &gate);
std::string gateOutputKey(const LibraryGate &gate);
