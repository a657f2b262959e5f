// The implementation search: for every equivalent tree of a formula, every assignment of library
// gates to its nodes whose gates feed each other from the formula's inputs to the output species.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "formula/implementation.h"
#include "formula/library.h"
#include "formula/operator.h"

// What a gate tried for a node weighs, in gates examined: trying it judges its species against the
// path's and counts them, about as long as the look-ahead takes to examine that many gates. A gate that
// passes that judgement weighs kOpenJudgementWeight more: the look-ahead numbers the path's state and
// looks up, for every node still to be produced, what it could produce there.
constexpr std::uint64_t kTriedGateWeight = 8;
constexpr std::uint64_t kOpenJudgementWeight = 160;
// The most gate choices one search may weigh before it stops with what it has found: every gate it
// tries for a node (kTriedGateWeight each, and kOpenJudgementWeight more when the look-ahead judges what
// is still open after it), and every gate its look-ahead and its lists of candidates examine, every
// answer the look-ahead looks up, and every gate of a path it records, once each. The look-ahead
// examines a few to tens of thousands of gates for each gate tried; whatever the mix, reaching the
// bound takes about a second of CPU on the machines the builder is measured on.
constexpr std::uint64_t kMaxGateChoices = 30000000;

class Growner {
 public:
  // How the last search ended: it went through every variant, weighed more gates than maxChoices, or
  // saw cancel raised.
  enum class End { Finished, Stopped, Cancelled };

  Growner() = default;
  virtual ~Growner() = default;

  // Searches every tree of the variants in ascending text order and answers the implementations whose
  // reaction names contain no other's, in the order they were found; of several with the same
  // reaction names, the one found last. A search that stops early answers, so judged, what it found.
  std::vector<std::unique_ptr<Implementation>> search(const Library &library, VariantMap &variants,
                                                      const std::string &output);

  std::set<std::string> inputs;  // the formula's variable names, set before search
  // Raised from another thread to give the search up; polled as the search weighs gates. Null: never.
  const std::atomic<bool> *cancel = nullptr;
  // The most gate choices the search may weigh (see kMaxGateChoices).
  std::uint64_t maxChoices = kMaxGateChoices;

  const Library *library = nullptr;
  std::string output;
  // The gates on the current path, innermost last (a gate may stand on the path more than once).
  std::vector<const LibraryGate *> chosen;

  End end() const { return end_; }
  // The gate choices the last search weighed; never more than maxChoices.
  std::uint64_t choices() const { return choices_; }
  // Whether no gate stands on the path and no species is counted in any role (as between searches).
  bool idle() const;

 private:
  // The species of a gate's five sets as ids; the gates made from one database line share them.
  struct RoleSpecies {
    std::vector<int> necessary, absent, internal, boundary, enzymes;
    std::vector<int> reactions;  // the names of its reactions, as ids
  };
  // A gate as the search reads it: its species as ids, the refusals that do not depend on the path
  // already made.
  struct Gate {
    const LibraryGate *gate = nullptr;
    int output = -1;
    std::vector<int> inputs;
    const RoleSpecies *roles = nullptr;
    bool passThrough = false;
    // The last look-ahead that judged the gate against the path, and whether it was refused then.
    std::uint64_t judged = 0;
    bool refusedThen = false;
    // Its share of the key of every set of gates it belongs to.
    std::uint64_t key[2] = {0, 0};
  };
  // Gates on the path counting a species in each role; the search asks only whether a count is above 0.
  struct Roles {
    int necessary = 0, absent = 0, internal = 0, boundary = 0, enzyme = 0;
  };
  // A subtree as the gates see it: its type, its variable, its operands' shapes in order. The variants
  // of a formula share most of their subtrees, so what a shape can produce is worked out once.
  struct Shape {
    std::int32_t type = kVariable;
    int name = -1;  // species id of a variable
    std::vector<int> children;
    // The species some choice of gates, whatever the path, could make it produce (a set id).
    int makes = -1;
    // The species it could produce with the gates a path leaves open, and that path's state.
    int openSet = -1;
    int openState = -1;
  };
  // One node of the variant being searched, in preorder.
  struct Node {
    int parent = -1;  // position of the parent in the list; -1 at the root
    int shape = -1;
    std::int32_t type = kVariable;
    int name = -1;  // species id of a variable
    std::size_t index = 0;
    std::size_t after = 0;            // the position that follows its subtree
    std::vector<int> children;        // positions of the operands in the list
    std::vector<const Gate *> stack;  // gates chosen to produce the node, the last one current
  };
  struct KeyHash {
    template <typename T>
    std::size_t operator()(const std::vector<T> &key) const {
      std::size_t h = key.size();
      for (T v : key) h = h * 1000003u ^ static_cast<std::size_t>(v);
      return h;
    }
  };
  // Species ids a bit each, as the look-ahead builds them before they are kept; ids past the end are
  // not in it.
  using Bits = std::vector<std::uint64_t>;
  // The set of a subtree the search does not judge: every species.
  static constexpr int kEverything = -2;
  // What the search knows of one set of reaction names: the gates and the moment of its latest finding.
  struct Finding {
    std::uint64_t when = 0;
    std::vector<const LibraryGate *> gates;
  };
  // A set of gates the look-ahead has judged a path by, and its number.
  struct StateSlot {
    std::uint64_t key[2] = {0, 0};
    int id = -1;
  };
  // What a type of gate, or a variable, could produce in a state: the hash of its key, where the key
  // (the type, the state, the variable and the operands' sets) lies in openKeys_, and the set. Shapes
  // that differ only by their operands' shapes meet here when their operands' sets are alike.
  struct OpenSlot {
    std::uint64_t hash = 0;
    std::uint32_t keyAt = 0, keySize = 0;
    int set = -1;
  };

  int speciesId(const std::string &name);
  int variableId(const std::string &name);
  Gate &gate(const LibraryGate *g);
  // The gates of a type (an index of gateTypeNames) producing the species, in filing order, without
  // those no path could accept.
  const std::vector<Gate *> &candidates(int target, int type);
  // Whether some path could accept the gate: the refusals that do not depend on the path.
  bool acceptable(const Gate &gate) const;

  // Every gate of a type that some path could accept, in filing order.
  const std::vector<Gate *> &gatesOfType(int type);
  // The pass-through gates some path could accept that take the species.
  const std::vector<Gate *> &passThroughFrom(int species);
  // The gates of gatesOfType(type) that take the species at that input.
  const std::vector<Gate *> &gatesTaking(int type, std::size_t position, int species);
  // Adds to made what the gates of a type produce from operands that could produce the given sets;
  // with openOnly, the gates the path leaves open.
  void madeFrom(int type, const int *operands, std::size_t arity, bool openOnly, Bits &made);
  // The number of the set, kept once whatever the number of times it is made.
  int setOf(const Bits &set);
  static void addSpecies(Bits &set, int species);
  static bool holds(const Bits &set, int species) {
    const std::size_t s = static_cast<std::size_t>(species);
    return s / 64 < set.size() && (set[s / 64] >> (s % 64) & 1) != 0;
  }
  // Where the words of a kept set start in setWords_; they end where the next set's start.
  std::size_t setStart(int set) const { return setStart_[static_cast<std::size_t>(set)]; }
  bool holds(int set, int species) const {
    if (set == kEverything) return true;
    const std::size_t s = static_cast<std::size_t>(species), first = setStart(set);
    return s / 64 < setStart(set + 1) - first && (setWords_[first + s / 64] >> (s % 64) & 1) != 0;
  }
  bool isEmpty(int set) const { return set != kEverything && setStart(set) == setStart(set + 1); }
  std::size_t setSize(int set) const;
  // Extends the set with the species the ones in it lead to through chains of pass-through gates; with
  // openOnly, through the gates the path leaves open.
  void passOn(Bits &set, bool openOnly);
  // The species a formula variable could produce on any path: itself and what its pass-through
  // chains lead to.
  int variableSet(int species);
  // What a new shape could produce, from what its operands could.
  int makes(const Shape &shape);
  // What a node of that type could produce from operands that could produce those sets.
  int madeBy(std::int32_t type, const std::vector<int> &operands);
  // Whether some choice of gates, whatever the path around it, could make a subtree of that shape
  // produce the species. A subtree that cannot is never searched: it would record nothing.
  bool possible(int shape, int target) const {
    return holds(shapes_[static_cast<std::size_t>(shape)].makes, target);
  }

  // The look-ahead. A gate refused by the path stays refused further down it, since the path only adds
  // counts; so a subtree that cannot produce its species with the gates the path leaves open records
  // nothing, however it is searched, and is passed over. What the path leaves open depends only on the
  // set of gates on it, its state: what was worked out for a state serves every path with that state.
  bool refusedNow(Gate &gate);
  // The number of the state of the path with gate added.
  int pathState(const Gate &gate);
  // Adds the gate's key to the key of a set of gates, or takes it away.
  static void toggleKey(std::uint64_t (&key)[2], const Gate &gate) {
    key[0] ^= gate.key[0];
    key[1] ^= gate.key[1];
  }
  // The species a subtree of that shape could produce with the gates the current state leaves open.
  int openSet(int shape, int depth);
  // Whether, with gate just chosen at position k, the node and every node whose species is already
  // decided could still be produced.
  bool stillOpen(std::size_t k, const Gate &gate);
  // Whether no formula variable that a gate must still take is counted by the path.
  bool variablesFree(std::size_t k, const Gate &gate) const;
  // Forgets the states and what was judged in them.
  void forgetStates();

  // The gates of a type producing the target that could serve the node at position k whatever the path:
  // candidates less those whose inputs its operands could never produce, kept for every node alike.
  const std::vector<Gate *> &viable(int target, int type, std::size_t k);
  static std::size_t shapeHash(std::int32_t type, int name, const std::vector<int> &children);
  // The shape of that type and variable whose operands have the shapes of shapeKey_, made when new.
  int shapeOf(std::int32_t type, int name);
  // What the subtree could produce on any path, worked out from the tree itself: what is known of the
  // sets of the operands' subtrees serves every variant that shares them.
  int quickSet(Operator &op, int depth);
  void searchVariant(Operator &tree);
  int listNodes(Operator &node, int parent);
  void searchNode(std::size_t k, int target);
  void tryGates(const std::vector<Gate *> &gates, std::size_t k);
  bool refused(const Gate &gate) const;
  void count(const Gate &gate, int step);
  // Weighs one more gate, or a gate tried: false, with the end set, when the search must stop instead.
  bool weigh(std::uint64_t weight = 1) {
    if (weight > maxChoices - choices_) {
      end_ = End::Stopped;
      return false;
    }
    choices_ += weight;
    // Polled every few hundred gates: a load per gate would cost more than the gate.
    if ((sincePoll_ += weight) >= 256) {
      sincePoll_ = 0;
      if (cancel && cancel->load(std::memory_order_relaxed)) {
        end_ = End::Cancelled;
        return false;
      }
    }
    return true;
  }
  bool going() const { return end_ == End::Finished; }
  void record();

  std::unordered_map<std::string, int> speciesIds_;
  std::vector<const std::string *> speciesNames_;
  std::vector<Roles> roles_;
  std::vector<bool> isInput_;
  std::vector<Gate> gates_;  // by serial number, made on first use
  std::unordered_map<const GateBody *, std::unique_ptr<RoleSpecies>> roleSpecies_;
  std::unordered_map<std::uint64_t, std::vector<Gate *>> candidates_;
  std::vector<Node> nodes_;
  std::size_t nodeCount_ = 0;  // the entries of nodes_ in use, the end entry included
  std::vector<Shape> shapes_;
  // shapes_ by hash, open addressing: -1 marks an empty slot.
  std::vector<int> shapeSlots_;
  std::vector<int> shapeKey_;  // the operands' shapes of the shape being looked up
  std::vector<std::vector<Gate *>> ofType_;
  std::vector<bool> ofTypeKnown_;
  std::vector<std::vector<Gate *>> passThroughFrom_;
  bool passThroughKnown_ = false;
  // The inputs gatesTaking indexes, and its lists by type and input, then by species.
  static constexpr std::size_t kIndexedInputs = 3;
  std::vector<std::vector<std::vector<Gate *>>> taking_;
  // The sets kept: set i is setWords_ from setStart_[i] to setStart_[i + 1], its last word not 0.
  std::vector<std::uint64_t> setWords_;
  std::vector<std::size_t> setStart_;
  std::vector<int> setSlots_;  // the sets by hash, open addressing: -1 marks an empty slot
  // What a type of gate could produce from what its operands could: the type and the operands' sets.
  std::unordered_map<std::vector<int>, int, KeyHash> made_;
  std::vector<int> madeKey_;
  std::vector<std::pair<const std::string *, int>> variableIds_;
  std::vector<int> variableSets_;  // by species id: the set of a variable, -1 until known
  std::vector<int> quickSets_, quickKey_;
  // viable's lists by type, target and the sets that decide.
  std::unordered_map<std::vector<int>, std::vector<Gate *>, KeyHash> viable_;
  std::vector<int> viableKey_;
  // Whether every gate of the library holds its inputs among its internal species, as the reader makes
  // them: then a variable counted by the path can be taken by no further gate.
  bool inputsInternal_ = true;
  std::uint64_t lookAhead_ = 0;               // the number of the current look-ahead
  int state_ = -1;                            // the state it judges
  std::vector<std::pair<int, int>> demands_;  // the shapes it judges, each with the species it must produce
  int nextState_ = 0;
  // The gates on the path by serial number, each with the number of times it stands there, and the key
  // of their set: the sum, without carries, of the keys of the gates on it.
  std::vector<int> onPath_;
  std::uint64_t pathKey_[2] = {0, 0};
  // The states by key and what a shape could produce in them, open addressing; forgotten together once
  // either holds kLookAheadMemory entries.
  std::vector<StateSlot> stateSlots_;
  std::size_t stateCount_ = 0;
  std::vector<OpenSlot> openSlots_;
  std::size_t openCount_ = 0;
  std::vector<int> openKeys_, openKey_;
  // The look-ahead's working sets: what a node makes directly and what it passes on, and the species
  // reached.
  Bits direct_;
  std::vector<int> reached_;
  int noSpecies_ = -1;  // the empty set

  std::uint64_t choices_ = 0;
  std::uint64_t sincePoll_ = 0;
  End end_ = End::Finished;

  // Findings by set of reaction names; a set found again moves to its latest place in the order.
  std::unordered_map<std::vector<int>, int, KeyHash> findingOf_;
  std::unordered_map<std::string, int> reactionNameIds_;
  std::vector<int> names_;  // the reaction names of the path being recorded, as ids
  std::vector<Finding> findings_;
  std::uint64_t recorded_ = 0;
  std::vector<const LibraryGate *> scratch_;
};
