// The implementation search: for every equivalent tree of a formula, every assignment of library
// gates to its nodes whose gates feed each other from the formula's inputs to the output species.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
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
  std::map<std::string, int> necessaryCount;
  std::map<std::string, int> absentCount;
  std::map<std::string, int> internalCount;
  std::map<std::string, int> boundaryCount;
  std::map<std::string, int> enzymeCount;
  // The gates on the current path, innermost last (a gate may stand on the path more than once).
  std::vector<const LibraryGate *> chosen;

 private:
  using NodeList = std::vector<Operator *>;

  void searchVariant(Operator &tree);
  void listNodes(Operator &node, NodeList &list);
  void searchNode(Operator *node, NodeList &list, std::size_t k, const std::string &target);
  void tryGates(const std::string &target, const GateList &gates, Operator *node, NodeList &list,
                std::size_t k);
  bool refused(const LibraryGate &gate, const std::string &target) const;
  void count(const LibraryGate &gate, int step);
  void record();

  // Implementations in the order found; a later one with the same reaction names replaces the
  // earlier, whose slot is left empty.
  std::vector<std::unique_ptr<Implementation>> found_;
  std::map<std::string, std::size_t> foundByNames_;
};
