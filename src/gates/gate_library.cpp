/*
 * Turns gate library text into one run's share. Lines are split on ';' and GATE lines are
 * numbered; a run keeps each gate whose number modulo runCount equals runIndex - 1, together with
 * the '#' truth-table rows that follow it. Kept gates are checked for input count, row length and
 * at least 2^n rows, then grouped by input count. The two line readers supply the lines, from a
 * file or from an in-memory text such as the built-in library.
 */
#include "gates/gate_library.h"

#include <cstdio>

#include "gates/text_utils.h"

// Each gate is a GATE line giving name, input count and output count, followed by one '#' row per
// input pattern listing the inputs and then the output; the ';;;;' separator lines start with
// neither GATE nor '#', so the reader ignores them.
const char builtinGateLibrary[] =
    "GATE;AND;2;1;\n#;0;0;0;\n#;0;1;0;\n#;1;0;0;\n#;1;1;1;\n;;;;\n"
    "GATE;OR;2;1;\n#;0;0;0;\n#;0;1;1;\n#;1;0;1;\n#;1;1;1;\n;;;;\n"
    "GATE;XOR;2;1;\n#;0;0;0;\n#;0;1;1;\n#;1;0;1;\n#;1;1;0;\n;;;;\n"
    "GATE;NAND;2;1;\n#;0;0;1;\n#;0;1;1;\n#;1;0;1;\n#;1;1;0;\n;;;;\n"
    "GATE;NOR;2;1;\n#;0;0;1;\n#;0;1;0;\n#;1;0;0;\n#;1;1;0;\n;;;;\n"
    "GATE;NOTAND;2;1;\n#;0;0;0;\n#;0;1;1;\n#;1;0;0;\n#;1;1;0;\n;;;;\n"
    "GATE;ANDNOT;2;1;\n#;0;0;0;\n#;0;1;0;\n#;1;0;1;\n#;1;1;0;\n;;;;\n"
    "GATE;NOTOR;2;1;\n#;0;0;1;\n#;0;1;1;\n#;1;0;0;\n#;1;1;1;\n;;;;\n"
    "GATE;ORNOT;2;1;\n#;0;0;1;\n#;0;1;0;\n#;1;0;1;\n#;1;1;1;\n;;;;\n"
    "GATE;AND;3;1;\n#;0;0;0;0\n#;0;0;1;0\n#;0;1;0;0\n#;0;1;1;0\n"
    "#;1;0;0;0\n#;1;0;1;0\n#;1;1;0;0\n#;1;1;1;1\n;;;;\n"
    "GATE;OR;3;1;\n#;0;0;0;0\n#;0;0;1;1\n#;0;1;0;1\n#;0;1;1;1\n"
    "#;1;0;0;1\n#;1;0;1;1\n#;1;1;0;1\n#;1;1;1;1\n;;;;\n"
    "GATE;NOT;1;1;\n#;0;1;;\n#;1;0;;\n;;;;\n"
    "GATE;YES;1;1;\n#;0;0;;\n#;1;1;;\n";

namespace {

// A truth table of more inputs than this cannot be held by any library: 2^n rows would be needed.
constexpr int kMaxGateInputs = 24;

// A gate accepted from its GATE line while its rows are still being collected; firstLine names it
// in the incomplete-table message.
struct PendingGate {
  std::string name;
  int inputs = 0;
  int group = 0;
  int firstLine = 0;
  std::vector<std::vector<int>> rows;
};

// Messages go to standard output in French, naming the reader and the 1-based line number.
void skipped(const char *reader, int lineNumber, const char *why) {
  std::printf("%s: ligne %d ignoree (%s).\n", reader, lineNumber, why);
}

}  // namespace

GateLibraryShare readGateLibraryShare(const std::vector<std::string> &lines, int runCount, int runIndex,
                                      const char *reader) {
  GateLibraryShare share;
  // A run count below 1 yields an empty share.
  if (runCount < 1) return share;
  std::vector<PendingGate> gates;  // kept gates in library order
  bool current = false;            // rows go to gates.back()
  bool refused = false;            // rows of a refused gate go with it, without a message each
  long long ordinal = 0;
  int lineNumber = 0;
  for (const std::string &line : lines) {
    ++lineNumber;
    std::vector<std::string> fields = splitLine(line, ';');
    if (fields.empty()) continue;
    const bool gateLine = fields[0] == "GATE";
    if (gateLine) ++ordinal;
    // ordinal counts every GATE line before this filter, so each row carries the number of the
    // last gate above it and follows that gate into or out of the share. With runCount 3 and
    // runIndex 2, ordinals 1, 4, 7 and so on are kept. Lines before the first GATE have ordinal 0
    // and reach only run 1.
    if (ordinal % runCount != runIndex - 1) continue;
    if (gateLine) {
      current = false;
      // refused is raised first, so that if either check below rejects the gate, its rows are
      // dropped silently instead of each getting a message.
      refused = true;
      if (fields.size() < 3) {
        skipped(reader, lineNumber, "porte sans nombre d'entrees");
        continue;
      }
      int n = readInt(fields[2]);
      if (n < 1 || n > kMaxGateInputs) {
        skipped(reader, lineNumber, "nombre d'entrees invalide");
        continue;
      }
      PendingGate gate;
      gate.name = fields[1];
      gate.inputs = n;
      gate.firstLine = lineNumber;
      gates.push_back(std::move(gate));
      current = true;
      refused = false;
    } else if (fields[0] == "#") {
      if (!current) {
        if (refused) continue;
        skipped(reader, lineNumber, "ligne de table sans porte");
        continue;
      }
      PendingGate &gate = gates.back();
      // A row needs the '#' field, one field per input and the output: at least 4 fields for a
      // 2-input gate. Extra fields are kept in the row.
      if (fields.size() < static_cast<std::size_t>(gate.inputs) + 2) {
        skipped(reader, lineNumber, "ligne de table trop courte");
        continue;
      }
      std::vector<int> row;
      row.reserve(fields.size() - 1);
      for (std::size_t k = 1; k < fields.size(); ++k) row.push_back(readInt(fields[k]));
      gate.rows.push_back(std::move(row));
    }
  }
  for (PendingGate &gate : gates) {
    // Fewer than 2^n rows drops the gate; more rows, or repeated patterns, are not checked. The
    // shift stays in range because n is at most kMaxGateInputs.
    if (gate.rows.size() < (std::size_t{1} << gate.inputs)) {
      skipped(reader, gate.firstLine, "table de verite incomplete");
      continue;
    }
    // A linear search finds the group of this input count, and a new group is opened in order of
    // first occurrence.
    std::size_t g = 0;
    while (g < share.groupInputs.size() && share.groupInputs[g] != gate.inputs) ++g;
    if (g == share.groupInputs.size()) {
      share.groupInputs.push_back(gate.inputs);
      share.groupGates.emplace_back();
    }
    LogicGate kept;
    kept.name = std::move(gate.name);
    kept.rows = std::move(gate.rows);
    share.groupGates[g].push_back(std::move(kept));
  }
  return share;
}

// Lines are appended to the caller's vector. Only '\n' ends a line, so a '\r' stays in the text. A
// last line without a line feed is still kept, and an empty file gives no lines.
bool libraryFileLines(const std::string &path, std::vector<std::string> &lines) {
  if (!readableFile(path)) return false;
  std::FILE *file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::string line;
  int c;
  bool pending = false;
  while ((c = std::fgetc(file)) != EOF) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      pending = false;
    } else {
      line.push_back(static_cast<char>(c));
      pending = true;
    }
  }
  if (pending) lines.push_back(line);
  std::fclose(file);
  return true;
}

std::vector<std::string> libraryTextLines(const char *text) {
  std::vector<std::string> lines;
  // Null text gives no lines.
  if (!text) return lines;
  const char *p = text;
  while (*p) {
    const char *start = p;
    while (*p && *p != '\n') ++p;
    // The line feed stays in the line, unlike in libraryFileLines.
    if (*p == '\n') ++p;
    lines.emplace_back(start, p);
  }
  return lines;
}
