/*
 * Turns named reactions into the coefficient rows the search works on, and keeps the gates it
 * finds. insertElements first gives a code to every enzyme name, plus the reverse name of each
 * reversible reaction, then to every species of the element table. It then builds, per reaction
 * and enzyme, a standard row, one inhibitory row per inhibitor and, when reversible, mirrored
 * rows. registerRow stores each row, indexes it by enzyme and collects primary rows. Found gates
 * belong to the search from addFoundGate until deleteGates, and printGates counts and logs them by
 * group.
 */
#include "gates/circuit_search.h"

#include <set>

#include "gates/gate_evaluator.h"

namespace {

// One cell of the interaction table: a blank, then the text left-aligned in 8 characters.
std::string cell(const std::string &text) {
  // Example: "id" becomes a blank, "id" and six padding blanks; longer texts keep only their first
  // 8 characters.
  std::string out = " " + text.substr(0, 8);
  out.resize(9, ' ');
  return out;
}

void writeValues(std::ostream &log, const std::vector<int> &values) {
  for (int v : values) log << v << " ";
}

void writeNames(std::ostream &log, const std::vector<std::string> &names) {
  for (const std::string &name : names) log << name << ",";
}

}  // namespace

CircuitSearch::CircuitSearch(std::uint32_t reactionsPerGate, int runCount, int runIndex, std::ostream *)
    : reactionsPerGate(reactionsPerGate), evaluator(std::make_unique<GateEvaluator>(runCount, runIndex)) {}

CircuitSearch::~CircuitSearch() { deleteGates(); }

FoundGate *CircuitSearch::addFoundGate(std::unique_ptr<FoundGate> gate) {
  // Serials follow the order of addition; the returned pointer stays valid until deleteGates.
  gate->serial = nextSerial_++;
  ownedGates_.push_back(std::move(gate));
  return ownedGates_.back().get();
}

void CircuitSearch::deleteGates() {
  // The groups are emptied before the gates are released, so no group keeps a pointer to a freed
  // gate.
  for (auto &group : gateGroups) group.second.clear();
  ownedGates_.clear();
}

const EquationRow *CircuitSearch::registerRow(std::vector<int> values, int enzymeCode, bool mayBePrimary) {
  auto row = std::make_unique<EquationRow>();
  // Ids are positions in rows_, so they run from 0 without gaps, which keeps per-id flag arrays
  // small.
  row->id = static_cast<int>(rows_.size());
  row->enzyme = enzymeCode;
  row->values = std::move(values);
  // terms lists the non-zero coefficients in ascending code order.
  for (int code = 0; code < row->size(); ++code)
    if (row->values[static_cast<std::size_t>(code)] != 0)
      row->terms.emplace_back(code, row->values[static_cast<std::size_t>(code)]);
  const EquationRow *p = row.get();
  rows_.push_back(std::move(row));
  std::vector<const EquationRow *> &list = equationsByEnzyme[enzymeCode];
  // Only the first row of an enzyme code can be primary: an enzyme met again in a later reaction
  // adds rows but no primary one, and inhibitory rows never qualify.
  if (mayBePrimary && list.empty()) primaryEquations.push_back(p);
  list.push_back(p);
  availableEquations.insert(p);
  equationEnzyme[p] = enzymeCode;
  return p;
}

void CircuitSearch::insertElements(std::vector<Reaction> &reactions,
                                   const std::map<std::string, int> &elementTable, std::ostream *log) {
  if (log) *log << "\nElements inseres (Nom/Code Interne) : ";
  int next = 0;
  // A repeated name keeps its first code. That code serves as both enzyme and element code, and
  // equationsByEnzyme gets an empty list for it at once.
  auto giveCode = [&](const std::string &name) {
    if (enzymeCodes.count(name)) return;
    enzymeCodes[name] = next;
    elementCodes[name] = next;
    codeNames[next] = name;
    equationsByEnzyme[next];
    if (log) *log << "\n" << name << " = " << next;
    ++next;
  };
  for (Reaction &r : reactions) {
    // A reaction listing no enzyme uses its own name, and the change stays in the caller's
    // reaction.
    if (r.enzymes.empty()) r.enzymes.push_back(r.name);
    for (const std::string &e : r.enzymes) giveCode(e);
    if (r.reversible)
      for (const std::string &e : r.enzymes) giveCode(e + reverseSuffix());
  }
  // Codes 0 to enzymeCount - 1 are enzymes; species follow in the element table's name order.
  const int enzymeCount = next;
  for (const auto &species : elementTable) {
    elementCodes[species.first] = next;
    codeNames[next] = species.first;
    if (log) *log << "\n" << species.first << " = " << next;
    ++next;
  }
  elementCount = next;
  if (log)
    *log << "\n"
         << "\nR\xe9"
            "actions inserees : ";
  // With too many enzyme codes, the codes stay assigned but no row is built.
  if (enzymeCount > maxEnzymeCodes) return;

  const std::size_t width = static_cast<std::size_t>(elementCount);
  // Names come from the same reactions as the element table, so a miss only happens on inconsistent
  // input; such a name marks nothing rather than another element's column.
  auto mark = [this](std::vector<int> &row, const std::string &name, int value) {
    auto it = elementCodes.find(name);
    if (it != elementCodes.end()) row[static_cast<std::size_t>(it->second)] = value;
  };
  for (Reaction &r : reactions) {
    for (const std::string &e : r.enzymes) {
      if (log)
        *log << "\n"
             << "Nom : " << r.name << " Reversibilit\xe9 : " << (r.reversible ? 1 : 0);
      const int ec = enzymeCodes[e];
      std::vector<int> standard(width, 0);
      for (const std::string &s : r.substrates) mark(standard, s, -1);
      for (const std::string &p : r.products) mark(standard, p, 1);
      // The enzyme's own column holds the catalyst coefficient, written after substrates and
      // products.
      standard[static_cast<std::size_t>(ec)] = catalystCoefficient;
      if (log) {
        *log << "\n"
             << "Enzymes : ";
        writeNames(*log, r.enzymes);
      }
      registerRow(standard, ec, true);
      // An inhibitory row consumes the inhibitor and yields the products without the substrates,
      // with the enzyme column at -inhibitionCoefficient.
      for (const std::string &i : r.inhibitors) {
        std::vector<int> inhibitory(width, 0);
        for (const std::string &p : r.products) mark(inhibitory, p, 1);
        mark(inhibitory, i, -1);
        inhibitory[static_cast<std::size_t>(ec)] = -inhibitionCoefficient;
        if (log) {
          *log << "\n"
               << "Interaction Inbibitrice " << ec << " : ";
          writeValues(*log, inhibitory);
          *log << "\n";
        }
        registerRow(std::move(inhibitory), ec, false);
      }
      if (log) {
        *log << "\n"
             << "Interaction Standard " << ec << ": ";
        writeValues(*log, standard);
        *log << "\n"
             << "Inhibiteurs : ";
        writeNames(*log, r.inhibitors);
        *log << "\n"
             << "\n";
      }
      if (!r.reversible) continue;

      const int ecR = enzymeCodes[e + reverseSuffix()];
      // Recorded both ways so either direction finds its partner; the enumeration skips a
      // candidate whose partner the parent circuit already holds.
      reverseCodes[ec] = ecR;
      reverseCodes[ecR] = ec;
      std::vector<int> reverse(width, 0);
      // The reverse row swaps signs: substrates are produced and products consumed.
      for (const std::string &s : r.substrates) mark(reverse, s, 1);
      for (const std::string &p : r.products) mark(reverse, p, -1);
      reverse[static_cast<std::size_t>(ecR)] = catalystCoefficient;
      if (log) {
        *log << "\n"
             << "Enzymes Rev : ";
        writeNames(*log, r.enzymes);
      }
      registerRow(reverse, ecR, true);
      for (const std::string &i : r.inhibitors) {
        // Mirrors the forward inhibitory row: the reverse direction's products are the substrates.
        std::vector<int> inhibitory(width, 0);
        for (const std::string &s : r.substrates) mark(inhibitory, s, 1);
        mark(inhibitory, i, -1);
        inhibitory[static_cast<std::size_t>(ecR)] = -inhibitionCoefficient;
        if (log) {
          *log << "\n"
               << "Interaction Inbibitrice " << ecR << " : ";
          writeValues(*log, inhibitory);
          *log << "\n";
        }
        registerRow(std::move(inhibitory), ecR, false);
      }
      if (log) {
        *log << "\n"
             << "Interaction Standard " << ecR << ": ";
        writeValues(*log, reverse);
        *log << "\n"
             << "\n"
             << "Inhibiteurs : ";
        writeNames(*log, r.inhibitors);
        *log << "\n"
             << "\n";
      }
    }
  }

  if (!log) return;
  *log << "\n\nMatrice des interactions : "
       << "\n";
  *log << cell("        ") << cell("id");
  for (int code = 0; code < elementCount; ++code) *log << cell(codeNames[code]);
  *log << "\n";
  int n = 1;
  // Rows are numbered from 1 in the iteration order of availableEquations.
  for (const EquationRow *row : availableEquations) {
    *log << cell(std::to_string(n++)) << cell(std::to_string(equationEnzyme[row]));
    for (int v : row->values) *log << cell(std::to_string(v));
    *log << "\n";
  }
  *log << "\n";
}

void CircuitSearch::printGates(std::ostream *log) {
  auto nameOf = [this](int code) {
    auto it = codeNames.find(code);
    return it == codeNames.end() ? std::string() : it->second;
  };
  if (log)
    *log << "\n\n\n"
         << std::string(46, '-') << "\n\n"
         << "\n\nListe portes : ";
  for (const auto &group : gateGroups) {
    if (log)
      *log << "\n"
           << "E/S : " << group.first;
    for (const FoundGate *gate : group.second) {
      // The counters grow on every call, with or without a log.
      ++gateCount;
      if (!gate->fork.empty()) ++forkGateCount;
      if (!log) continue;
      *log << "\n"
           << "Type " << gate->typeName << "\n";
      if (!gate->fork.empty()) {
        *log << " Porte Fourche : ";
        for (int code : gate->fork) *log << nameOf(code) << " ";
        *log << "\n";
      }
      std::set<std::string> enzymes;
      // A set drops repeated enzyme names and sorts them; nameOf gives an empty name for an
      // unknown code.
      for (const EquationRow *row : gate->equations) enzymes.insert(nameOf(equationEnzyme[row]));
      *log << "Enzymes presents : "
           << "\n";
      for (const std::string &name : enzymes) *log << name << " ";
      *log << "\n"
           << "Elements necessaires : "
           << "\n";
      for (int code : gate->necessary) *log << nameOf(code) << " ";
      *log << "\n"
           << "Elements absents : "
           << "\n";
      for (int code : gate->absent) *log << nameOf(code) << " ";
      *log << "\n";
    }
    if (log) *log << "\n";
  }
}
