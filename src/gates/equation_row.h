// An equation row: one interaction of one enzyme in one reaction direction, written as one coefficient
// per element code (-1 consumed, +1 produced, 2 catalyst, -2 inhibited enzyme, 0 not involved).
#pragma once

#include <set>
#include <utility>
#include <vector>

struct EquationRow {
  int id = 0;      // creation index within its search; orders rows wherever an order can reach output
  int enzyme = 0;  // enzyme code of the row (the same value the search's equationEnzyme holds)
  std::vector<int> values;                 // one coefficient per element code
  std::vector<std::pair<int, int>> terms;  // the non-zero (code, coefficient) pairs, ascending code

  int operator[](int code) const { return values[static_cast<std::size_t>(code)]; }
  int size() const { return static_cast<int>(values.size()); }
};

// Rows are ordered by creation, never by address, so that sets of rows iterate the same way every run.
struct RowOrder {
  bool operator()(const EquationRow *a, const EquationRow *b) const { return a->id < b->id; }
};

using RowSet = std::set<const EquationRow *, RowOrder>;
