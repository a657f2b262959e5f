// The four calls the editor makes to turn a formula into enzymatic networks built from the gate
// database, and the result set they share. All of them run on the caller's thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "formula/give_up.h"

// The result of one formula request; the editor only passes it back to the calls below.
struct ImplementationSet;

// What ends a request early: a flag that gives it up, raised from any thread and polled in every long
// loop of the request (the gate database's read, the variants' build, the search), and the most gate
// choices its search may weigh (0: the builder's own bound, kMaxGateChoices): every gate it tries and
// every gate its look-ahead examines.
struct SearchLimits {
  const std::atomic<bool> *cancel = nullptr;
  std::uint64_t maxChoices = 0;
  // Called at every poll of cancel in the database's read and the variants' build; null in the program.
  void (*polled)(GiveUp::Stage stage, void *data) = nullptr;
  void *pollData = nullptr;
};

// Loads the gate library from basePath followed by "_gates.csv" and searches every network that
// computes the formula into the output species. Never answers null; an unreadable database gives a
// set without implementations, and so does a formula too complex to search, whose set says why
// (implementationRefusal). A search past its bound of gate choices stops with what it has found and
// says so; one given up answers what it had found, which its caller discards, without the texts. Runs
// on the caller's thread; the builder serves one request at a time.
ImplementationSet *buildImplementations(const char *basePath, const char *formula, const char *output,
                                        const SearchLimits &limits = SearchLimits());

// Number of implementations of the set (0 for a null set).
int implementationCount(const ImplementationSet *set);

// SBML text of implementation number index with the output thresholds 50 and 500. The text stays valid
// until the set is released.
const char *implementationNetwork(ImplementationSet *set, int index);

// Why the set holds no implementation, or only some, a message for the status line. When the formula
// was refused instead of searched: "formula too complex: more than 100000 equivalent forms" for a
// formula whose equivalent forms would pass that bound (refused early, before the forms fill memory),
// "formula too complex: its equivalent forms would hold more than 2000000 operators" for a long one
// whose forms would together (each is searched as a whole tree), "formula too deep: more than 8192
// nested operators" for one nested deeper than the builder's walks may recurse. When its search was
// stopped with what it had found: "formula search stopped: more than N gate choices", N its bound.
// "formula search given up" when the request was given up.
// Empty when the whole search was made, whatever the count, and for a null set. The text stays valid
// until the set is released.
const char *implementationRefusal(const ImplementationSet *set);

// Releases the set, its library and its implementations; null is accepted.
void freeImplementations(ImplementationSet *set);

// As implementationNetwork, with any two output thresholds.
const char *implementationSbml(ImplementationSet *set, int index, double s1, double s2);
std::string implementationSbmlString(ImplementationSet *set, int index, double s1, double s2);

// The whole pipeline over the set's library: parse, variants, search, one text per implementation;
// with writeFiles each text is also saved as "reseau_<index>.xml".
void computeImplementations(ImplementationSet *set, const char *formula, const char *output, bool writeFiles,
                            const SearchLimits &limits = SearchLimits());
