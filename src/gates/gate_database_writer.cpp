// The gate database: every gate found by every run, with its species, enzymes and the reactions
// behind it, in the layout the formula builder reads.
#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "common/message_names.h"
#include "common/status_line.h"
#include "gates/gate_extractor.h"
#include "gates/kinetics_reader.h"
#include "gates/sbml_reader.h"
#include "platform/platform.h"

namespace {

// The four lists of a reaction as one text that is equal for two reactions exactly when each list holds
// the same names the same number of times (each name is preceded by its length, so no separator can be
// confused with a name).
std::string listSignature(const Reaction &r) {
  std::string signature;
  for (const std::vector<std::string> *list : {&r.substrates, &r.products, &r.enzymes, &r.inhibitors}) {
    std::vector<std::string> sorted = *list;
    std::sort(sorted.begin(), sorted.end());
    signature += std::to_string(sorted.size()) + "|";
    for (const std::string &name : sorted) signature += std::to_string(name.size()) + ":" + name;
  }
  return signature;
}

// The kinetics row of each reaction: the last row of the file whose four lists equal the reaction's as
// multisets.
std::vector<const Reaction *> matchKinetics(const std::vector<Reaction> &kinetics,
                                            const std::vector<Reaction> &reactions) {
  std::map<std::string, std::vector<std::size_t>> bySignature;
  for (std::size_t x = 0; x < reactions.size(); ++x) bySignature[listSignature(reactions[x])].push_back(x);
  std::vector<const Reaction *> rowOf(reactions.size(), nullptr);
  for (const Reaction &k : kinetics) {
    auto found = bySignature.find(listSignature(k));
    if (found == bySignature.end()) continue;
    for (std::size_t x : found->second) rowOf[x] = &k;
  }
  return rowOf;
}

// The fields of the database, each followed by ';', one record a line: a text that holds ';', a line
// end or a NUL would stand as other fields or records, and spoils the whole.
struct Fields {
  std::string out;
  std::string fault;  // the first such text, and why

  void add(const std::string &text) {
    if (fault.empty()) {
      const std::string why = tableNameFault(text);
      if (!why.empty()) fault = "'" + message_name(text) + "': " + why;
    }
    out += text;
    out += ';';
  }
};

void field(Fields &out, const std::string &text) { out.add(text); }

void reactionBlock(Fields &out, const Reaction &r, const Reaction *kinetics) {
  auto coefficient = [kinetics](const std::string &name) {
    if (!kinetics) return std::string();
    auto it = kinetics->coefficients.find(name);
    return it == kinetics->coefficients.end() ? std::string() : it->second;
  };
  field(out, "REACBEGIN");
  field(out, r.name);
  field(out, r.reversible ? "1" : "0");
  field(out, kinetics ? kinetics->kineticType : std::string());
  field(out, "SUBS");
  field(out, std::to_string(r.substrates.size()));
  for (const std::string &s : r.substrates) {
    field(out, s);
    field(out, coefficient(s));
  }
  field(out, "PROD");
  field(out, std::to_string(r.products.size()));
  for (const std::string &p : r.products) {
    field(out, p);
    field(out, coefficient(p));
  }
  field(out, "ENZY");
  field(out, std::to_string(r.enzymes.size()));
  for (const std::string &e : r.enzymes) field(out, e);
  field(out, "INHI");
  field(out, std::to_string(r.inhibitors.size()));
  for (const std::string &i : r.inhibitors) field(out, i);
  field(out, "REACEND");
}

}  // namespace

bool GateExtractor::writeGatesCsv(const std::string &kineticsFile) {
  std::vector<Reaction> kinetics;
  CSVCineticReader(kineticsFile, kinetics);

  Fields out;
  out.out = "metabolism;" + modelFile + "\n";
  for (const auto &run : runs) {
    CircuitSearch &search = *run->search;
    const std::vector<const Reaction *> kineticsOf = matchKinetics(kinetics, run->reactions);
    auto nameOf = [&search](int code) {
      auto it = search.codeNames.find(code);
      return it == search.codeNames.end() ? std::string() : it->second;
    };
    for (const auto &group : search.gateGroups) {
      for (const FoundGate *gate : group.second) {
        field(out, "E/S");
        field(out, std::to_string(gate->inputs.size()));
        for (int code : gate->inputs) field(out, nameOf(code));
        field(out, "1");
        field(out, nameOf(gate->output));
        field(out, gate->typeName);

        // A reverse enzyme stands for its forward enzyme, so that the reaction is found through it.
        std::set<std::string> enzymes;
        for (const EquationRow *row : gate->equations) {
          const int code = row->enzyme;
          std::string name = nameOf(code);
          auto pair = search.reverseCodes.find(code);
          if (pair != search.reverseCodes.end()) {
            const std::string forward = nameOf(pair->second);
            if (name == forward + CircuitSearch::reverseSuffix()) name = forward;
          }
          enzymes.insert(name);
        }
        field(out, "ENZ");
        field(out, std::to_string(enzymes.size()));
        for (const std::string &name : enzymes) field(out, name);

        field(out, "ELNEC");
        field(out, std::to_string(gate->necessary.size()));
        for (int code : gate->necessary) field(out, nameOf(code));
        field(out, "ELABS");
        field(out, std::to_string(gate->absent.size()));
        for (int code : gate->absent) field(out, nameOf(code));

        std::vector<std::size_t> blocks;
        for (std::size_t x = 0; x < run->reactions.size(); ++x) {
          for (const std::string &e : run->reactions[x].enzymes) {
            if (enzymes.count(e)) {
              blocks.push_back(x);
              break;
            }
          }
        }
        field(out, "REACTIONS");
        field(out, std::to_string(blocks.size()));
        for (std::size_t x : blocks) reactionBlock(out, run->reactions[x], kineticsOf[x]);
        out.out += '\n';
      }
    }
  }

  const std::string path = outputBase + "_gates.csv";
  if (!out.fault.empty()) {
    status_message("Cannot write the gate database %s: %s", path.c_str(), out.fault.c_str());
    return false;
  }
  platform::SafeFile file(path);
  if (file.write(out.out) && file.commit()) return true;
  status_message("Cannot write the gate database %s", path.c_str());
  return false;
}
