/*
 * Drives one extraction run in two calls that must come in order: load opens the optional run log,
 * creates the CircuitSearch, copies the fork and sum flags into its evaluator, then reads the
 * model and this run's share of the gate library. analyse then logs the reaction matrix, has the
 * search code the elements and build its rows, enumerates circuits when the enzyme count allows
 * it, and reports timings and counts to the log and, if asked, to standard output. analyse
 * dereferences search, so it needs load first. The log is closed and released at the end of
 * analyse.
 */
#include "gates/extractor_run.h"

#include <cstdio>
#include <iomanip>
#include <sstream>

#include "gates/elapsed_time.h"
#include "gates/gate_evaluator.h"
#include "gates/gate_library.h"

namespace {

// Both separators are 46 dashes between blank lines; they differ only in the number of leading
// newlines.
const std::string kSep50 = "\n\n" + std::string(46, '-') + "\n\n";
const std::string kSep51 = "\n\n\n" + std::string(46, '-') + "\n\n";

}  // namespace

// Only stores the settings; no file is opened and no search exists until load.
ExtractorRun::ExtractorRun(std::int32_t runCount, std::int32_t runIndex, std::string modelFile,
                           std::string runName, std::string gateFile, std::uint32_t reactionsPerGate,
                           bool consoleSummary, bool runLog, bool allowFork, bool sumMode)
    : runCount(runCount),
      runIndex(runIndex),
      reactionsPerGate(reactionsPerGate),
      modelFile(std::move(modelFile)),
      runName(std::move(runName)),
      gateFile(std::move(gateFile)),
      consoleSummary(consoleSummary),
      allowFork(allowFork),
      sumMode(sumMode),
      runLog(runLog) {}

ExtractorRun::~ExtractorRun() = default;

bool ExtractorRun::tooManyEnzymes() const {
  // False while no search exists, so the answer means something only after insertElements has
  // filled enzymeCodes, whose size is compared with the limit.
  return search && search->enzymeCodes.size() > static_cast<std::size_t>(CircuitSearch::maxEnzymeCodes);
}

void ExtractorRun::load() {
  if (runLog) {
    // Binary mode writes each "\n" unchanged, and trunc replaces an older log of the same run
    // name.
    logStream = std::make_unique<std::ofstream>(runName + ".txt", std::ios::binary | std::ios::trunc);
    // The classic locale keeps numbers in the log free of digit grouping and with '.' as decimal
    // point, whatever the global locale is.
    logStream->imbue(std::locale::classic());
  }
  // Null when runLog is false; every write below checks it.
  std::ostream *log = logStream.get();
  if (log) {
    *log << kSep50
         << "Fichier d'entr\xe9"
            "e  : "
         << modelFile << "\n"
         << "Fichier de Porte  : " << gateFile << "\n"
         << "Fichier de sortie : " << runName << ".txt"
         << "\n"
         << kSep50;
  }
  search = std::make_unique<CircuitSearch>(reactionsPerGate, runCount, runIndex, log);
  // The flags are copied before any circuit is tested, which happens only in analyse.
  search->evaluator->sumMode = sumMode;
  search->evaluator->allowFork = allowFork;
  if (log) *log << kSep50;
  model.path = modelFile;
  modelRead_ = sbmlReader(model, reactions, elementTable, log);
  // The name "builtin" selects the compiled-in library text instead of a file; both readers get
  // runCount and runIndex so that the run loads only its share.
  if (gateFile == "builtin")
    libraryRead_ = gateNoticeTextReader(*search, builtinGateLibrary, runCount, runIndex);
  else
    libraryRead_ = gateNoticeReader(*search, gateFile, runCount, runIndex);
}

void ExtractorRun::analyse() {
  std::ostream *log = logStream.get();
  if (log) {
    // The matrix is built only to be printed in the log and is freed at the end of analyse.
    reactionMatrix = buildReactionMatrix(reactions, std::map<std::string, int>(elementTable));
    *log << "\n\nMatrice des r\xe9"
            "actions : ";
    printReactionMatrix(reactionMatrix, reactions, elementTable, *log);
    *log << kSep51;
  }
  // Must follow the matrix printout: insertElements gives an enzymeless reaction its own name as
  // enzyme, so printed afterwards such a reaction would no longer show the "no enzyme" text.
  search->insertElements(reactions, elementTable, log);
  if (log) *log << kSep51;

  const std::size_t enzymeCount = search->enzymeCodes.size();
  // With no enzyme codes or more than maxEnzymeCodes, no circuit is enumerated and no timing or
  // summary is written; the log is still closed below.
  if (enzymeCount > 0 && !tooManyEnzymes()) {
    const double t0 = elapsedSeconds();
    search->createPrimaryCircuits(log);
    // t covers circuit enumeration only; printGates runs after the clock is read.
    const double t = elapsedSeconds() - t0;
    search->printGates(log);
    const GateEvaluator &ev = *search->evaluator;
    if (log) {
      // The fraction lines divide each evaluator timer by this enumeration time.
      const float tf = static_cast<float>(t);
      *log << kSep51 << "\n"
           << "Temps"
           << "\n"
           << "Temps total(s)  " << t << "\n"
           << "\n"
           << "Temps portes(s) " << ev.testTime << "\n"
           << "Temps fraction   " << static_cast<float>(ev.testTime) / tf << "\n"
           << "\n"
           << "Temps model(s)  " << ev.rowTime << "\n"
           << "Temps fraction   " << static_cast<float>(ev.rowTime) / tf << "\n"
           << "\n"
           << "Temps tri(s)   " << ev.recordTime << "\n"
           << "Temps fraction   " << static_cast<float>(ev.recordTime) / tf << "\n"
           << "\n"
           << "Temps reel (s)   " << tf << "\n"
           << "Temps reel (h)   " << tf / 3600.0 << "\n"
           << "\nParametres du graphe"
           << "\n"
           << "Nb Equations Ini \t: " << reactions.size() << "\n"
           << "Nb Elements \t\t: " << search->elementCount << "\n"
           << "\n"
           << "Parametres de l'algo"
           << "\n"
           << "Nb Limite\t\t\t\t: " << reactionsPerGate << "\n"
           << "Nb Circuits\t\t\t\t: " << search->circuitCount << "\n"
           << "Nb Portes Evalu\xe9"
              "es\t\t: "
           << ev.assignmentsTried << "\n"
           << "Nb Evaluations\t\t\t: " << ev.simulations << "\n"
           << "Nb Portes\t\t\t\t: " << search->gateCount << "\n"
           << "Dont Nb Portes fourche\t: " << search->forkGateCount << "\n"
           << kSep50;
    }
    if (consoleSummary) {
      // The summary is assembled first and written with one fputs, so its lines reach stdout
      // together.
      std::ostringstream out;
      out.imbue(std::locale::classic());
      out << "Portes : " << ev.gateTypesText() << "\n"
          << "Nb Circuits\t\t: " << search->circuitCount << "\n"
          << "Nb Portes Evalu\xe9"
             "es\t: "
          << ev.assignmentsTried << "\n"
          << "Nb Evaluations\t\t: " << ev.simulations << "\n"
          << "Nb Portes\t\t: " << search->gateCount << "\n"
          << "Temps reel (s)\t\t: " << static_cast<float>(t) << "\n"
          << "Fin"
          << "\n";
      std::fputs(out.str().c_str(), stdout);
      std::fflush(stdout);
    }
  }
  if (logStream) {
    logStream->close();
    // Resetting makes later writes impossible, so the run logs once.
    logStream.reset();
  }
  reactionMatrix.clear();
  // clear alone keeps the capacity; shrink_to_fit also asks to give the memory back.
  reactionMatrix.shrink_to_fit();
}

std::vector<std::vector<int>> ExtractorRun::buildReactionMatrix(const std::vector<Reaction> &reactions,
                                                                const std::map<std::string, int> &table) {
  std::vector<std::vector<int>> matrix;
  matrix.reserve(reactions.size());
  // Names missing from table, or with a code outside the row, are ignored. Products are marked
  // after substrates, so a species in both lists ends at +1. Example: A -> B with table {A:0, B:1,
  // C:2} gives the row [-1, 1, 0].
  auto mark = [&table](std::vector<int> &row, const std::string &name, int value) {
    auto it = table.find(name);
    if (it != table.end() && it->second >= 0 && static_cast<std::size_t>(it->second) < row.size())
      row[static_cast<std::size_t>(it->second)] = value;
  };
  for (const Reaction &r : reactions) {
    std::vector<int> row(table.size(), 0);
    for (const std::string &s : r.substrates) mark(row, s, -1);
    for (const std::string &p : r.products) mark(row, p, 1);
    matrix.push_back(std::move(row));
  }
  return matrix;
}

void ExtractorRun::printReactionMatrix(const std::vector<std::vector<int>> &matrix,
                                       const std::vector<Reaction> &reactions,
                                       const std::map<std::string, int> &table, std::ostream &stream) {
  // The header shows the first five characters of each species name in map order, each
  // right-aligned in a six-wide column.
  stream << "\n" << std::string(6, ' ');
  for (const auto &species : table) {
    const std::string shown = species.first.substr(0, 5);
    // shown has at most five characters, so at least one space always separates the columns.
    stream << std::string(6 - shown.size(), ' ') << shown;
  }
  stream << "\n";
  // Bounded by both sizes, so a matrix and reaction list of different lengths print only their
  // common rows.
  for (std::size_t r = 0; r < matrix.size() && r < reactions.size(); ++r) {
    // Rows are numbered from 1, then come the values, the first enzyme or a placeholder, and the
    // reversible flag as 1 or 0.
    stream << std::setw(6) << r + 1;
    for (int value : matrix[r]) stream << std::setw(6) << value;
    if (reactions[r].enzymes.empty())
      stream << "   Pas d'enzyme precise ";
    else
      stream << "   " << reactions[r].enzymes.front();
    stream << "   " << (reactions[r].reversible ? 1 : 0) << "\n";
  }
  stream << "\n";
}

void ExtractorRun::removeReaction(std::vector<Reaction> &reactions, const std::string &name) {
  for (auto it = reactions.begin(); it != reactions.end(); ++it) {
    if (it->name == name) {
      // erase invalidates it, so the loop must return at once; only the first match goes.
      reactions.erase(it);
      return;
    }
  }
}

// Takes and returns void * so that it fits a thread start routine; the argument must point to an
// ExtractorRun.
void *analyseRunThread(void *run) {
  static_cast<ExtractorRun *>(run)->analyse();
  return nullptr;
}
