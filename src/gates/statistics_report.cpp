// The statistics of an extraction: the tables of the text report and the statistics file.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include "gates/gate_evaluator.h"
#include "gates/gate_extractor.h"
#include "platform/platform.h"

namespace {

using Tally = std::map<std::string, std::map<int, long>>;

// Per gate type name, counts keyed by an int: enzymeCount by the number of distinct enzymes in a
// gate, and involvement, input and output by element code.
struct Tallies {
  Tally enzymeCount, involvement, input, output;
  int maxEnzymes = 0;  // K
};

Tallies buildTallies(const std::vector<std::unique_ptr<ExtractorRun>> &runs) {
  Tallies t;
  for (const auto &run : runs) {
    const CircuitSearch &search = *run->search;
    for (const auto &group : search.gateGroups) {
      for (const FoundGate *gate : group.second) {
        // Counts distinct enzyme names. Codes with no name all count as the single name "".
        std::set<std::string> enzymes;
        // Each code is counted once per gate, even when several rows use it.
        std::set<int> involved;
        for (const EquationRow *row : gate->equations) {
          auto name = search.codeNames.find(row->enzyme);
          enzymes.insert(name == search.codeNames.end() ? std::string() : name->second);
          for (const auto &term : row->terms) involved.insert(term.first);
        }
        const int e = static_cast<int>(enzymes.size());
        ++t.enzymeCount[gate->typeName][e];
        t.maxEnzymes = std::max(t.maxEnzymes, e);
        // For example, a gate whose two rows use codes {3, 5} and {5, 7} adds one to involvement
        // for each of 3, 5 and 7.
        for (int u : involved) ++t.involvement[gate->typeName][u];
        for (int u : gate->inputs) ++t.input[gate->typeName][u];
        // Each gate adds one count for its single output code.
        ++t.output[gate->typeName][gate->output];
      }
    }
  }
  return t;
}

std::string cell(const Tally &tally, const std::string &name, int key) {
  auto byName = tally.find(name);
  if (byName == tally.end()) return "0";
  auto count = byName->second.find(key);
  // An absent type or key prints "0", so a gate type with no gates gets a row of zeros.
  return count == byName->second.end() ? "0" : std::to_string(count->second);
}

// Every library gate of every run, in run, group and library order.
std::vector<std::string> columns(const std::vector<std::unique_ptr<ExtractorRun>> &runs) {
  std::vector<std::string> names;
  // A type listed in several runs appears as several columns. Each of them reads the same tallies,
  // which are summed over all runs.
  for (const auto &run : runs)
    for (const auto &group : run->search->evaluator->groupGates)
      for (const LogicGate &gate : group) names.push_back(gate.name);
  return names;
}

std::string nameOf(const CircuitSearch &search, int code) {
  auto it = search.codeNames.find(code);
  return it == search.codeNames.end() ? std::string() : it->second;
}

long long assignmentsTried(const std::vector<std::unique_ptr<ExtractorRun>> &runs) {
  long long sum = 0;
  for (const auto &run : runs) sum += run->search->evaluator->assignmentsTried;
  return sum;
}

std::ostringstream classicStream() {
  std::ostringstream out;
  // The classic locale prints numbers with '.' decimals and no digit grouping, whatever the global
  // locale is.
  out.imbue(std::locale::classic());
  return out;
}

}  // namespace

std::string fitColumn(const std::string &text, int width) {
  const long length = static_cast<long>(text.size());
  // There is at least 1 blank and at most 46, and at most width - 1 characters of the text are
  // kept. For width 10, "abc" gives 7 blanks, "abc" and a blank; a 12-character text gives 1
  // blank, its first 9 characters and a blank.
  const long blanks = std::min<long>(std::max<long>(width - length, 1), 46);
  const long kept = std::max<long>(std::min<long>(length, width - 1), 0);
  return std::string(static_cast<std::size_t>(blanks), ' ') + text.substr(0, static_cast<std::size_t>(kept)) +
         " ";
}

std::string fitColumn10(const std::string &text) {
  const std::size_t length = text.size();
  // Every cell is 11 characters wide: "Nb Enzymes" has 10 characters, so it becomes one blank, "Nb
  // Enzyme" and a blank. fitColumn20 works the same way with 21-character cells.
  return std::string(length < 9 ? 10 - length : 1, ' ') + text.substr(0, 9) + " ";
}

std::string fitColumn20(const std::string &text) {
  const std::size_t length = text.size();
  return std::string(length < 19 ? 20 - length : 1, ' ') + text.substr(0, 19) + " ";
}

void GateExtractor::printStatistics(std::ostream &out) {
  const Tallies t = buildTallies(runs);
  const std::vector<std::string> cols = columns(runs);
  out << "\n\n\n"
      << "Nombre d'enzymes par type de portes "
      << "\n";
  out << fitColumn10("Nb Enzymes");
  for (const std::string &name : cols) out << fitColumn10(name);
  out << "\n";
  // Rows run from 1 to maxEnzymes, so gates with no named enzyme (key 0) never show.
  for (int k = 1; k <= t.maxEnzymes; ++k) {
    out << fitColumn10(std::to_string(k));
    for (const std::string &name : cols) out << fitColumn10(cell(t.enzymeCount, name, k));
    out << "\n";
  }
  out << "\n\n\n"
      << "Nombre de portes par composant et type "
      << "\n";
  out << fitColumn20("Nom Composant");
  for (const std::string &name : cols)
    out << fitColumn10(name + " Total") << fitColumn10(name + " Entree") << fitColumn10(name + " Sortie");
  out << "\n";
  // With no runs, the header is printed but no rows, and runs.front() is never touched.
  if (runs.empty()) return;
  const CircuitSearch &first = *runs.front()->search;
  // Rows cover codes 0 to size - 1 of the first run's names only; a code missing there prints an
  // empty name.
  const int codes = static_cast<int>(first.codeNames.size());
  for (int u = 0; u < codes; ++u) {
    out << fitColumn20(nameOf(first, u));
    for (const std::string &name : cols)
      out << fitColumn10(cell(t.involvement, name, u)) << fitColumn10(cell(t.input, name, u))
          << fitColumn10(cell(t.output, name, u));
    out << "\n";
  }
}

bool GateExtractor::writeStatisticsCsv() {
  const Tallies t = buildTallies(runs);
  const std::vector<std::string> cols = columns(runs);
  std::ostringstream out = classicStream();
  // first is null when there are no runs. Each use below checks it, and codes is 0 then, so the
  // table loops print no rows.
  const CircuitSearch *first = runs.empty() ? nullptr : runs.front()->search.get();
  out << "Fichier d'entree;" << modelFile << "\n"
      << "Fichier de sortie;" << outputBase << ".txt"
      << "\n"
      << "\n";
  out << "Temps;"
      << "\n"
      << "Temps total(s)  ;" << totalTime << "\n"
      << "\n";
  out << "Temps portes(s) ;" << testTime << "\n"
      << "Temps fraction   ;" << testTime / totalTime << "\n"
      << "\n";
  out << "Temps model(s) ;" << rowTime << "\n"
      << "Temps fraction   ;" << rowTime / totalTime << "\n"
      << "\n";
  out << "Temps tri(s)   ;" << recordTime << "\n"
      << "Temps fraction   ;" << recordTime / totalTime << "\n"
      << "\n";
  out << "Temps reel (s)   ;" << totalTime << "\n"
      << "Temps reel (h)   ;" << totalTime / 3600 << "\n"
      << "\n";
  out << "Parametres du graphe;"
      << "\n"
      << "Nb Enzymes \t: ;" << (first ? first->enzymeCodes.size() : 0) << "\n"
      << "Nb Elements \t\t: ;" << (first ? first->elementCodes.size() : 0) << "\n"
      << "\n";
  // totalGates and totalForkGates are the sums that printGates accumulates.
  out << "Parametres de l'algorithme;"
      << "\n"
      << "Nb Limite\t \t\t\t: ;" << (first ? first->reactionsPerGate : 0) << "\n"
      << "Nb Circuits \t\t\t: ;" << (first ? first->circuitCount : 0) << "\n"
      << "Nb Portes Evaluees \t\t: ;" << assignmentsTried(runs) << "\n"
      << "Nb Portes \t\t\t\t: ;" << totalGates << "\n"
      << "Dont Nb Portes fourche  : ;" << totalForkGates << "\n"
      << "\n";
  out << "Repartition des portes;";
  for (const auto &run : runs) {
    out << "\n";
    for (const auto &group : run->search->evaluator->groupGates)
      for (const LogicGate &gate : group) out << gate.name << " ";
    // gateCount is given per run, after the run's gate names.
    out << ": ;" << run->search->gateCount;
  }
  out << "\n\n\n"
      << "Nombre d'enzymes par type de portes "
      << "\n"
      << "Nb Enzymes;";
  for (const std::string &name : cols) out << name << ";";
  out << "\n";
  for (int k = 1; k <= t.maxEnzymes; ++k) {
    out << k << ";";
    for (const std::string &name : cols) out << cell(t.enzymeCount, name, k) << ";";
    out << "\n";
  }
  out << "\n\n\n"
      << "Nombre de portes par enzymes et type "
      << "\n"
      << "Nom Enzyme;";
  for (const std::string &name : cols) out << name << " Total;";
  out << "\n";
  const int codes = first ? static_cast<int>(first->codeNames.size()) : 0;
  for (int u = 0; u < codes; ++u) {
    const std::string name = nameOf(*first, u);
    // Codes named in enzymeCodes go to this table and all others to the component table below, so
    // each code appears in exactly one of them.
    if (!first->enzymeCodes.count(name)) continue;
    out << name << ";";
    // The enzyme table shows only involvement totals, not input or output counts.
    for (const std::string &col : cols) out << cell(t.involvement, col, u) << ";";
    out << "\n";
  }
  out << "\n\n\n"
      << "Nombre de portes par composant et type "
      << "\n"
      << "Nom Composant;";
  for (const std::string &name : cols) out << name << " Total;" << name << " Entree;" << name << " Sortie;";
  out << "\n";
  for (int u = 0; u < codes; ++u) {
    const std::string name = nameOf(*first, u);
    if (first->enzymeCodes.count(name)) continue;
    out << name << ";";
    for (const std::string &col : cols)
      out << cell(t.involvement, col, u) << ";" << cell(t.input, col, u) << ";" << cell(t.output, col, u)
          << ";";
    out << "\n";
  }
  // The whole text is built in memory and written in one call; the answer is false when the write
  // or the commit fails.
  platform::SafeFile file(outputBase + ".csv");
  return file.write(out.str()) && file.commit();
}

bool GateExtractor::writeTextReport() {
  const std::string sep = "\n\n" + std::string(46, '-') + "\n\n";
  std::ostringstream out = classicStream();
  out << sep << "Fichier d'entree  : " << modelFile << "\n"
      << "Fichier de Porte  : " << gateFile << "\n"
      << "Fichier de sortie : " << outputBase << ".txt"
      << "\n"
      << sep;
  // printGates also accumulates the times and gate totals printed after it, so it must come before
  // those lines.
  printGates(out);
  out << "\n" << sep;
  out << "\n"
      << "Temps"
      << "\n";
  out << "Temps total(s)  " << totalTime << "\n"
      << "\n";
  out << "Temps portes(s) " << testTime << "\n"
      << "Temps fraction   " << testTime / totalTime << "\n"
      << "\n";
  out << "Temps model(s)  " << rowTime << "\n"
      << "Temps fraction   " << rowTime / totalTime << "\n"
      << "\n";
  out << "Temps tri(s)   " << recordTime << "\n"
      << "Temps fraction   " << recordTime / totalTime << "\n"
      << "\n";
  out << "Temps reel (s)   " << totalTime << "\n"
      << "Temps reel (h)   " << totalTime / 3600 << "\n"
      << "\n";
  const CircuitSearch *first = runs.empty() ? nullptr : runs.front()->search.get();
  out << "Parametres du graphe"
      << "\n"
      << "Nb Enzymes \t: " << (first ? first->enzymeCodes.size() : 0) << "\n"
      << "Nb Elements \t\t: " << (first ? first->elementCodes.size() : 0) << "\n"
      << "\n";
  out << "Parametres de l'algo"
      << "\n"
      << "Nb Limite\t \t\t\t: " << (first ? first->reactionsPerGate : 0) << "\n"
      << "Nb Circuits \t\t\t: " << (first ? first->circuitCount : 0) << "\n"
      << "Nb Portes Evaluees \t\t: " << assignmentsTried(runs) << "\n"
      << "Nb Portes \t\t\t\t: " << totalGates << "\n"
      << "Dont Nb Portes fourche  : " << totalForkGates << "\n"
      << "\n";
  out << "Repartition des portes";
  for (const auto &run : runs) {
    out << "\n"
        << "#Portes  ";
    for (const auto &group : run->search->evaluator->groupGates)
      for (const LogicGate &gate : group) out << gate.name << " ";
    out << ": " << run->search->gateCount;
  }
  // printStatistics appends its tables to the same stream, before the closing separator.
  printStatistics(out);
  out << "\n" << sep;
  platform::SafeFile file(outputBase + ".txt");
  return file.write(out.str()) && file.commit();
}
