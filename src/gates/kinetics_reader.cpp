/*
 * Parses the ';'-separated kinetics file into Reaction records, appending one per accepted row
 * that begins with "REACBEGIN" and ignoring every other row. Each row holds, in order: the
 * reversible flag, the kinetic type, a substrate count followed by name/coefficient pairs, a
 * product count with its pairs, an inhibitor count with inhibitor names, and then the enzyme. Rows
 * that cannot be read are reported with their line number and skipped.
 */
#include "gates/kinetics_reader.h"

#include <cstdio>
#include <fstream>

#include "gates/text_utils.h"

namespace {

// Field positions of a kinetics row.
constexpr std::size_t kSubstrateCount = 3;
constexpr std::size_t kProductCount = 12;
constexpr std::size_t kInhibitorCount = 21;
constexpr int kSlots = 4;

void skipped(int lineNumber, const char *why) {
  std::printf("CSVCineticReader: ligne %d ignoree (%s).\n", lineNumber, why);
}

}  // namespace

void CSVCineticReader(const std::string &path, std::vector<Reaction> &rows) {
  std::ifstream in(path, std::ios::binary);
  if (!readableFile(path) || !in) {
    std::printf("CSVCineticReader: Impossible d'ouvrir le fichier en lecture.\n");
    return;
  }
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    std::vector<std::string> f = splitLine(line, ';');
    if (f.empty() || f[0] != "REACBEGIN") continue;
    // The inhibitor count at field 21 must be present. Substrate and product pairs fit below it
    // because each list holds at most kSlots pairs: substrates use fields 4 to 11 and products 13
    // to 20.
    if (f.size() <= kInhibitorCount) {
      skipped(lineNumber, "ligne trop courte");
      continue;
    }
    const int nS = readInt(f[kSubstrateCount]);
    const int nP = readInt(f[kProductCount]);
    const int nI = readInt(f[kInhibitorCount]);
    if (nS < 0 || nS > kSlots || nP < 0 || nP > kSlots || nI < 0) {
      skipped(lineNumber, "nombre d'especes invalide");
      continue;
    }
    // For example, with nI = 2 the inhibitors sit at fields 22 and 23 and the enzyme at field 24.
    const std::size_t enzymeField = kInhibitorCount + 1 + static_cast<std::size_t>(nI);
    if (f.size() < enzymeField) {
      skipped(lineNumber, "inhibiteurs manquants");
      continue;
    }
    // A row whose reaction has no enzyme after its inhibitors is dropped silently.
    if (f.size() <= enzymeField) continue;
    Reaction r;
    r.reversible = readInt(f[1]) != 0;
    r.kineticType = f[2];
    // A count below kSlots leaves the unused pair fields unread, so their contents never matter.
    for (int k = 0; k < nS; ++k) {
      const std::size_t at = kSubstrateCount + 1 + 2 * static_cast<std::size_t>(k);
      r.substrates.push_back(f[at]);
      r.coefficients[f[at]] = f[at + 1];
    }
    for (int k = 0; k < nP; ++k) {
      const std::size_t at = kProductCount + 1 + 2 * static_cast<std::size_t>(k);
      r.products.push_back(f[at]);
      r.coefficients[f[at]] = f[at + 1];
    }
    for (int k = 0; k < nI; ++k) r.inhibitors.push_back(f[kInhibitorCount + 1 + static_cast<std::size_t>(k)]);
    r.enzymes.push_back(f[enzymeField]);
    rows.push_back(std::move(r));
  }
}
