// The implementation search: for every equivalent tree of a formula, every assignment of library
// gates to its nodes whose gates feed each other from the formula's inputs to the output species.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "formula/implementation.h"
#include "formula/library.h"
#include "formula/operator.h"

class Growner {
 public:
  Growner() = default;
  virtual ~Growner() = default;

  // Searches every tree of the variants in ascending text order and answers the implementations whose
  // reaction names contain no other's, in the order they were found; of several with the same
  // reaction names, the one found last.
  std::vector<std::unique_ptr<Implementation>> search(const Library &library, VariantMap &variants,
                                                      const std::string &output);

  std::set<std::string> inputs;  // the formula's variable names, set before search

  const Library *library = nullptr;
  std::string output;
  // The gates on the current path, innermost last (a gate may stand on the path more than once).
  std::vector<const LibraryGate *> chosen;

  // Whether no gate stands on the path and no species is counted in any role (as between searches).
  bool idle() const;

 private:
  // A gate as the search reads it: its species as ids, the refusals that do not depend on the path
  // already made.
  struct Gate {
    const LibraryGate *gate = nullptr;
    int output = -1;
    std::vector<int> inputs;
    std::vector<int> necessary, absent, internal, boundary, enzymes;
    bool passThrough = false;
  };
  // Gates on the path counting a species in each role; the search asks only whether a count is above 0.
  struct Roles {
    int necessary = 0, absent = 0, internal = 0, boundary = 0, enzyme = 0;
  };
  // One node of the variant being searched, in preorder.
  struct Node {
    Operator *op = nullptr;
    int parent = -1;  // position of the parent in the list; -1 at the root
    std::int32_t type = kVariable;
    int name = -1;  // species id of a variable
    std::size_t index = 0;
    std::size_t arity = 0;
    std::vector<int> children;        // positions of the operands in the list
    std::vector<const Gate *> stack;  // gates chosen to produce the node, the last one current
    // Whether the subtree can produce a species at all, by species id: -1 not known yet, 0 or 1.
    std::vector<signed char> possible;
  };
  // What the search knows of one set of reaction names: the gates and the moment of its latest finding.
  struct Finding {
    std::uint64_t when = 0;
    std::vector<const LibraryGate *> gates;
  };

  int speciesId(const std::string &name);
  const Gate &gate(const LibraryGate *g);
  // The gates of a type (an index of gateTypeNames) producing the species, in filing order, without
  // those no path could accept.
  const std::vector<const Gate *> &candidates(int target, int type);

  // The species from which pass-through chains lead to the target, the target included, in id order;
  // the list stays valid for the whole search.
  const std::vector<int> &passThroughSources(int target);
  // Whether some choice of gates, whatever the path around it, could make the subtree at position k
  // produce the species. A subtree that cannot is never searched: it would record nothing.
  bool possible(std::size_t k, int target);

  void searchVariant(Operator &tree);
  int listNodes(Operator &node, int parent);
  void searchNode(std::size_t k, int target);
  void tryGates(int target, const std::vector<const Gate *> &gates, std::size_t k);
  bool refused(const Gate &gate, int target) const;
  void count(const Gate &gate, int step);
  void record();

  std::unordered_map<std::string, int> speciesIds_;
  std::vector<const std::string *> speciesNames_;
  std::vector<Roles> roles_;
  std::vector<bool> isInput_;
  std::unordered_map<const LibraryGate *, std::unique_ptr<Gate>> gates_;
  std::unordered_map<std::uint64_t, std::vector<const Gate *>> candidates_;
  std::vector<Node> nodes_;
  std::size_t nodeCount_ = 0;  // the entries of nodes_ in use, the end entry included
  // A deque: the lists handed out stay where they are while later ones are added.
  std::deque<std::vector<int>> sources_;
  std::vector<bool> sourcesKnown_;

  // Findings by set of reaction names; a set found again moves to its latest place in the order.
  std::map<std::vector<const LibraryGate *>, int> namesOfGates_;
  std::map<std::string, int> namesIds_;
  std::vector<Finding> findings_;
  std::uint64_t recorded_ = 0;
  std::vector<const LibraryGate *> scratch_;
};
