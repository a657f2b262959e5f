/*
 * Files library gates in chunks that never move, indexing them by output and type as they arrive
 * and by inputs and type only on demand, and shares one reaction record among blocks of equal
 * text. Loading reads the database, then adds a two-input OR fan-out gate for every collected
 * species.
 */
#include "formula/library.h"

// The first record kept for a text wins: a later one with that text is dropped with its
// unique_ptr. Keys view strings in a deque, whose push_back never moves them.
const Reaction *Library::adoptReaction(std::string_view blockText, std::unique_ptr<Reaction> reaction) {
  auto known = recordsByText_.find(blockText);
  if (known != recordsByText_.end()) return known->second;
  reactionRecords_.push_back(std::move(reaction));
  blockTexts_.emplace_back(blockText);
  recordsByText_.emplace(blockTexts_.back(), reactionRecords_.back().get());
  return reactionRecords_.back().get();
}

const Reaction *Library::knownReaction(std::string_view blockText) const {
  auto known = recordsByText_.find(blockText);
  return known == recordsByText_.end() ? nullptr : known->second;
}

// Inputs {A, B} with type AND give "A+B=AND".
static std::string inputsKey(const std::vector<std::string> &inputs, const std::string &type) {
  std::string key;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    if (i) key += '+';
    key += inputs[i];
  }
  return key + "=" + type;
}

std::string gateInputsKey(const LibraryGate &gate) { return inputsKey(gate.inputs, gate.type); }

std::string gateOutputKey(const LibraryGate &gate) { return gate.output() + "=" + gate.type; }

const std::map<std::string, GateList> &Lib_v1::byInputs() const {
  // Catches up from where the last call stopped, so gates added since are filed too, in filing
  // order.
  for (; inputsFiled_ < gateCount_; ++inputsFiled_) {
    const LibraryGate &g = filed(inputsFiled_);
    byInputs_[gateInputsKey(g)].push_back(&g);
  }
  return byInputs_;
}

GateList Lib_v1::gatesWithInputs(const std::vector<std::string> &inputs, const std::string &type) const {
  const std::map<std::string, GateList> &filed = byInputs();
  auto it = filed.find(inputsKey(inputs, type));
  return it == filed.end() ? GateList() : it->second;
}

const GateList &Lib_v1::gatesProducing(const std::string &output, const std::string &type) const {
  // An empty list that outlives the call, so a missing key can still answer a reference.
  static const GateList none;
  auto it = byOutput.find(output + "=" + type);
  return it == byOutput.end() ? none : it->second;
}

void Lib_v1::add(std::unique_ptr<LibraryGate> gate) {
  gate->prepare();
  gate->serial = gateCount_;
  // Gate 1024 starts a second chunk at its first slot, matching filed's i / kChunk and i % kChunk.
  if (gateCount_ % kChunk == 0) chunks_.push_back(std::make_unique<LibraryGate[]>(kChunk));
  LibraryGate *g = &filed(gateCount_++);
  *g = std::move(*gate);
  // The gates of one line follow each other, most under one output key.
  std::string key = gateOutputKey(*g);
  // Map values never move on insertion, so the cached list pointer stays valid.
  if (!lastOutputList_ || key != lastOutputKey_) {
    lastOutputList_ = &byOutput[key];
    lastOutputKey_ = std::move(key);
  }
  lastOutputList_->push_back(g);
  // The gates of one line come one after another and share their body: its species are in already.
  if (g->body && g->body.get() == lastBody_) return;
  lastBody_ = g->body.get();
  for (const auto *names : {&g->internal(), &g->necessary(), &g->boundary(), &g->enzymes()})
    for (const std::string &name : *names) {
      // Most names are in already: a hash look-up answers that sooner than the ordered set.
      if (speciesSeen_.count(name)) continue;
      // The view points into the set's node, which stays put as the set grows.
      speciesSeen_.insert(*species.insert(name).first);
    }
}

void Lib_v1::load(const std::string &path) {
  CSVReader(path, *this);
  // A given-up read gets no fan-out gates.
  if (giveUp && giveUp->up()) return;
  // Adding a fan-out gate inserts only its own species, already present: the walk stays valid.
  for (const std::string &s : species) {
    auto body = std::make_shared<GateBody>();
    body->output = s;
    body->internal = {s};
    body->line = "DEMUTIPLICATOR " + s;
    auto fanOut = std::make_unique<LibraryGate>();
    fanOut->inputs = {s, s};
    fanOut->type = "OR";
    fanOut->body = std::move(body);
    add(std::move(fanOut));
  }
}

// Appends without clearing out: "a,,b" gives a, empty, b; "a," gives only a; empty text gives
// nothing.
void splitFieldsInto(const std::string &text, char delimiter, std::vector<std::string> &out) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find(delimiter, pos);
    if (end == std::string::npos) {
      out.push_back(text.substr(pos));
      return;
    }
    out.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
}

std::vector<std::string> splitFields(const std::string &line, char delimiter) {
  std::vector<std::string> out;
  splitFieldsInto(line, delimiter, out);
  return out;
}

void permutations(const std::vector<std::string> &prefix, const std::vector<std::string> &remaining,
                  std::vector<std::vector<std::string>> &out) {
  // Each level moves one element into the prefix: {x, y, z} gives six orderings, x y z first and x
  // z y next.
  if (remaining.empty()) {
    out.push_back(prefix);
    return;
  }
  for (std::size_t i = 0; i < remaining.size(); ++i) {
    std::vector<std::string> p = prefix;
    p.push_back(remaining[i]);
    std::vector<std::string> rest = remaining;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
    permutations(p, rest, out);
  }
}
