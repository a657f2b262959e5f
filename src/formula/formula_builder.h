// The four calls the editor makes to turn a formula into enzymatic networks built from the gate
// database, and the result set they share. All of them run on the caller's thread.
#pragma once

#include <string>

// The result of one formula request; the editor only passes it back to the calls below.
struct ImplementationSet;

// Loads the gate library from basePath followed by "_gates.csv" and searches every network that
// computes the formula into the output species. Never answers null; an unreadable database gives a
// set without implementations, and so does a formula too complex to search, whose set says why
// (implementationRefusal).
ImplementationSet *buildImplementations(const char *basePath, const char *formula, const char *output);

// Number of implementations of the set (0 for a null set).
int implementationCount(const ImplementationSet *set);

// SBML text of implementation number index with the output thresholds 50 and 500. The text stays valid
// until the set is released.
const char *implementationNetwork(ImplementationSet *set, int index);

// Why the set holds no implementation when the formula was refused instead of searched, a message for
// the status line: "formula too complex: more than 100000 equivalent forms" for a formula whose
// equivalent forms would pass that bound (refused early, before the forms fill memory), "formula too
// complex: its equivalent forms would hold more than 2000000 operators" for a long one whose forms
// would together (each is searched as a whole tree), "formula too deep: more than 8192 nested
// operators" for one nested deeper than the builder's walks may recurse.
// Empty when the formula was searched, whatever the count, and for a null set. The text stays valid
// until the set is released.
const char *implementationRefusal(const ImplementationSet *set);

// Releases the set, its library and its implementations; null is accepted.
void freeImplementations(ImplementationSet *set);

// As implementationNetwork, with any two output thresholds.
const char *implementationSbml(ImplementationSet *set, int index, double s1, double s2);
std::string implementationSbmlString(ImplementationSet *set, int index, double s1, double s2);

// The whole pipeline over the set's library: parse, variants, search, one text per implementation;
// with writeFiles each text is also saved as "reseau_<index>.xml".
void computeImplementations(ImplementationSet *set, const char *formula, const char *output, bool writeFiles);
