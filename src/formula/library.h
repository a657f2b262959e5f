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
#include <vector>

#include "formula/library_gate.h"
#include "gates/reaction.h"

using GateList = std::vector<const LibraryGate *>;

class Library {
 public:
  virtual ~Library() = default;
  virtual GateList gatesWithInputs(const std::vector<std::string> &inputs, const std::string &type) const = 0;
  // The gates of that type producing that species, in filing order (empty when none).
  virtual const GateList &gatesProducing(const std::string &output, const std::string &type) const = 0;
  virtual void add(std::unique_ptr<LibraryGate> gate) = 0;
  virtual void load(const std::string &path) = 0;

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

  std::map<std::string, GateList> byInputs;
  std::map<std::string, GateList> byOutput;
  // Every internal, necessary or boundary species and gate enzyme of a filed gate.
  std::set<std::string> species;
  std::size_t gateCount() const { return gates_.size(); }

 private:
  std::vector<std::unique_ptr<LibraryGate>> gates_;  // in filing order
  const GateBody *lastBody_ = nullptr;               // of the last gate filed
};

// Reads the gate database at path into the library (every gate and the gates derived from it) and
// answers the model name of its last "metabolism" line. Malformed gate lines are skipped with a
// message on standard output.
std::string CSVReader(const std::string &path, Library &library);

// Fields of a line: every piece before a delimiter, and the text after the last one when not empty.
void splitFieldsInto(const std::string &text, char delimiter, std::vector<std::string> &out);
std::vector<std::string> splitFields(const std::string &line, char delimiter);

// Appends every ordering of remaining, each preceded by prefix.
void permutations(const std::vector<std::string> &prefix, const std::vector<std::string> &remaining,
                  std::vector<std::vector<std::string>> &out);

std::string gateInputsKey(const LibraryGate &gate);
std::string gateOutputKey(const LibraryGate &gate);
