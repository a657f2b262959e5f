// The gate list of the text report, which also sums the extraction's totals.
#include <set>

#include "gates/gate_evaluator.h"
#include "gates/gate_extractor.h"

void GateExtractor::printGates(std::ostream &out) {
  out << "\n\n\n"
      << std::string(46, '-') << "\n\n"
      << "\n\nListe portes : ";
  for (const auto &run : runs) {
    CircuitSearch &search = *run->search;
    // Each call adds every run's times to the extractor's totals, and the loop below counts into
    // totalGates and totalForkGates. The report's later time and gate lines therefore depend on
    // this running exactly once.
    testTime += search.evaluator->testTime;
    rowTime += search.evaluator->rowTime;
    recordTime += search.evaluator->recordTime;
    auto nameOf = [&search](int code) {
      auto it = search.codeNames.find(code);
      // A code that has no name prints as an empty name.
      return it == search.codeNames.end() ? std::string() : it->second;
    };
    for (const auto &group : search.gateGroups) {
      if (group.second.empty()) continue;
      out << "\n"
          << "E/S : " << equationText(**group.second.begin(), search.codeNames);
      for (const FoundGate *gate : group.second) {
        out << "\n"
            << "Type " << gate->typeName << "\n";
        ++totalGates;
        if (!gate->fork.empty()) {
          ++totalForkGates;
          out << "Porte Fourche : ";
          for (int code : gate->fork) out << nameOf(code) << " ";
          out << "\n";
        }
        // The set lists each enzyme once, in name order, however many equation rows it serves.
        std::set<std::string> enzymes;
        for (const EquationRow *row : gate->equations) enzymes.insert(nameOf(row->enzyme));
        out << "Enzymes presents : ";
        for (const std::string &name : enzymes) out << name << " ";
        out << "\n"
            << "Elements necessaires : ";
        for (int code : gate->necessary) out << nameOf(code) << " ";
        out << "\n"
            << "Elements absents : ";
        for (int code : gate->absent) out << nameOf(code) << " ";
        out << "\n";
      }
      // ';' closes each group that printed.
      out << ";\n";
    }
  }
}
