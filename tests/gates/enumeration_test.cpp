// Circuit enumeration: primary circuits grown one enzyme code at a time, each set of codes built once.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "circuit_test_util.h"

// A namespace of its own: other test files give their codes the same short names.
namespace enumeration_test {
namespace {

using Codes = std::vector<int>;  // enzyme codes of a circuit in the order they were added

// The circuits of a run log, in the order they were tested: each one's enzyme codes in row order, each
// code once.
std::vector<Codes> testedCircuits(const std::string &log) {
  std::vector<Codes> circuits;
  std::istringstream in(log);
  std::string line;
  bool inRows = false;
  while (std::getline(in, line)) {
    if (line.rfind("Creation ", 0) == 0) {
      circuits.emplace_back();
      continue;
    }
    if (line.rfind("Entree ", 0) == 0) {
      inRows = true;
      line = line.substr(7);
    }
    if (line.rfind("Pred : ", 0) == 0) inRows = false;
    if (!inRows || circuits.empty()) continue;
    const int code = std::stoi(line.substr(0, 4));
    Codes &codes = circuits.back();
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  return circuits;
}

std::string enumerate(RowBook &book) {
  std::ostringstream log;
  book.search->createPrimaryCircuits(&log);
  return log.str();
}

// Species codes start after the enzyme codes used below.
enum { S0 = 10, S1, S2, S3, S4, kCodes = 20 };

TEST(CircuitEnumeration, ThreeConnectedEnzymesInTheWrittenOrder) {
  RowBook book(kCodes, 3);
  book.reaction(0, {S0}, {S1});
  book.reaction(1, {S1}, {S2});
  book.reaction(2, {S2}, {S0});
  const std::string log = enumerate(book);
  EXPECT_EQ(testedCircuits(log), (std::vector<Codes>{{0}, {0, 1}, {0, 1, 2}, {0, 2}, {1}, {1, 2}, {2}}));
  EXPECT_EQ(book.search->circuitCount, 6);
  EXPECT_EQ(book.search->depth, 0);
  EXPECT_TRUE(book.search->availableEquations.empty());
  EXPECT_NE(log.find("\nprofondeur r\xe9"
                     "cursive : 1\ncompteur de circuit 1\nEq disp 1, 2, \n"),
            std::string::npos);
  EXPECT_NE(log.find("\nprofondeur r\xe9"
                     "cursive : 2\ncompteur de circuit 2\nEq disp 2, \n"),
            std::string::npos);
  EXPECT_NE(log.find("\nEquation primaires utilis\xe9"
                     "es : 3/3\n\n\n\n"),
            std::string::npos);
}

TEST(CircuitEnumeration, LimitOneStillTestsPairs) {
  RowBook book(kCodes, 1);
  book.reaction(0, {S0}, {S1});
  book.reaction(1, {S1}, {S2});
  book.reaction(2, {S2}, {S3});
  EXPECT_EQ(testedCircuits(enumerate(book)), (std::vector<Codes>{{0}, {0, 1}, {1}, {1, 2}, {2}}));
  EXPECT_EQ(book.search->circuitCount, 3);
}

TEST(CircuitEnumeration, ReverseDirectionsNeverMeet) {
  RowBook book(kCodes, 3);
  book.reaction(0, {S0}, {S1});
  book.reaction(1, {S1}, {S0});  // the reverse direction of code 0
  book.reaction(2, {S1}, {S2});
  book.pairReverse(0, 1);
  EXPECT_EQ(testedCircuits(enumerate(book)), (std::vector<Codes>{{0}, {0, 2}, {1}, {1, 2}, {2}}));
}

TEST(CircuitEnumeration, LoneEnzymeFindsNoCandidate) {
  RowBook book(kCodes, 3);
  book.reaction(0, {S0}, {S1});
  book.reaction(1, {S2}, {S3});
  const std::string log = enumerate(book);
  EXPECT_EQ(testedCircuits(log), (std::vector<Codes>{{0}, {1}}));
  EXPECT_NE(log.find("\nprofondeur r\xe9"
                     "cursive : 1\ncompteur de circuit 1\nEq disp \n"),
            std::string::npos);
  EXPECT_EQ(book.search->circuitCount, 2);
}

TEST(CircuitEnumeration, EmptyModelTestsNothing) {
  RowBook book(kCodes, 3);
  EXPECT_EQ(enumerate(book), "");
  EXPECT_EQ(book.search->circuitCount, 0);
}

TEST(CircuitEnumeration, AllRowsOfACodeComeTogether) {
  RowBook book(kCodes, 3);
  book.reaction(0, {S0}, {S1});
  book.reaction(1, {S1}, {S2});
  book.inhibition(0, S3, {S1});
  book.reaction(1, {S4}, {S2});
  const std::string log = enumerate(book);
  ASSERT_EQ(testedCircuits(log), (std::vector<Codes>{{0}, {0, 1}, {1}}));
  // Rows of the first code in creation order, then those of the added one.
  const std::string firstPair = log.substr(log.find("Creation Secondaire "));
  const std::size_t p1 = firstPair.find("0    : "), p2 = firstPair.find("0    : ", p1 + 1),
                    p3 = firstPair.find("1    : "), p4 = firstPair.find("1    : ", p3 + 1);
  EXPECT_TRUE(p1 < p2 && p2 < p3 && p3 < p4);
}

TEST(CircuitEnumeration, GrownCircuitsInheritTheGatesOfTheirParent) {
  RowBook book(kCodes, 3);
  book.evaluator().setLibrary(oneInputShare({{"YES", {0, 1}}}));
  book.reaction(0, {S0}, {S1});
  book.reaction(1, {S1}, {S2});
  std::ostringstream out;
  std::streambuf *saved = std::cout.rdbuf(out.rdbuf());
  const std::string log = enumerate(book);
  std::cout.rdbuf(saved);
  // In the pair S1 is internal, so S0 -> S1 can only come from the parent.
  const std::string pair = log.substr(log.find("Creation Secondaire "));
  const std::string parentKey = gateKey({S0}, S1);
  EXPECT_NE(pair.substr(0, pair.find("Equation primaires")).find("YES\n" + parentKey + "\n"),
            std::string::npos);
  EXPECT_TRUE(book.search->gateGroups.count(gateKey({S0}, S2)));
}

// The oracle, from the search's own tables: every set of enzyme codes up to the larger of the limit and
// 2 that holds no two directions of one reaction and is connected (two codes touch when rows of theirs
// share a species) is tested exactly once, and circuitCount counts the extension steps: one per single
// code and one per larger set under the limit.
void expectEveryConnectedSetOnce(CircuitSearch &search) {
  const int enzymes = static_cast<int>(search.enzymeCodes.size());
  const unsigned limit = search.reactionsPerGate;
  std::vector<std::set<int>> touched(static_cast<std::size_t>(enzymes));
  for (const auto &entry : search.equationEnzyme) {
    for (const auto &term : entry.first->terms) {
      if (term.first >= enzymes) touched[static_cast<std::size_t>(entry.second)].insert(term.first);
    }
  }
  const auto adjacent = [&](int a, int b) {
    for (int s : touched[static_cast<std::size_t>(a)]) {
      if (touched[static_cast<std::size_t>(b)].count(s)) return true;
    }
    return false;
  };
  const int maxSize = static_cast<int>(std::max(limit, 2u));
  std::map<std::set<int>, int> expected;
  int expectedSteps = 0;
  for (unsigned mask = 1; mask < (1u << enzymes); ++mask) {
    std::vector<int> members;
    for (int c = 0; c < enzymes; ++c) {
      if (mask >> c & 1) members.push_back(c);
    }
    if (static_cast<int>(members.size()) > maxSize) continue;
    bool reversePair = false;
    for (int c : members) {
      auto other = search.reverseCodes.find(c);
      reversePair = reversePair || (other != search.reverseCodes.end() && (mask >> other->second & 1));
    }
    if (reversePair) continue;
    std::set<int> reached = {members[0]};
    for (bool grew = true; grew;) {
      grew = false;
      for (int c : members) {
        if (reached.count(c)) continue;
        for (int r : reached) {
          if (adjacent(c, r)) {
            reached.insert(c);
            grew = true;
            break;
          }
        }
      }
    }
    if (reached.size() != members.size()) continue;
    expected[reached] = 1;
    if (members.size() == 1 || members.size() < limit) ++expectedSteps;
  }

  std::ostringstream log;
  search.createPrimaryCircuits(&log);
  std::map<std::set<int>, int> built;
  for (const Codes &codes : testedCircuits(log.str())) ++built[std::set<int>(codes.begin(), codes.end())];
  EXPECT_EQ(built, expected);
  EXPECT_EQ(search.circuitCount, expectedSteps);
  EXPECT_EQ(search.depth, 0);
  EXPECT_TRUE(search.availableEquations.empty());
}

// Random small networks of hand-made rows, some codes paired as the two directions of a reaction.
TEST(CircuitEnumeration, EveryConnectedSetExactlyOnce) {
  std::mt19937 random(20261214);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(trial);
    const int enzymes = 2 + static_cast<int>(random() % 6);
    const int species = 2 + static_cast<int>(random() % 5);
    RowBook book(enzymes + species, 1 + random() % 4);
    for (int c = 0; c < enzymes; ++c) book.search->enzymeCodes["e" + std::to_string(c)] = c;
    // Codes take their rows in a shuffled order, so primary order differs from code order.
    std::vector<int> order(static_cast<std::size_t>(enzymes));
    for (int c = 0; c < enzymes; ++c) order[static_cast<std::size_t>(c)] = c;
    std::shuffle(order.begin(), order.end(), random);
    const auto pick = [&] { return enzymes + static_cast<int>(random() % static_cast<unsigned>(species)); };
    for (int c : order) {
      const int rows = 1 + static_cast<int>(random() % 2);
      for (int k = 0; k < rows; ++k) {
        const int s = pick(), p = pick();
        if (k == 0 || random() % 2) {
          book.reaction(c, {s}, {p});
        } else {
          book.inhibition(c, s, {p});
        }
      }
    }
    for (int c = 0; c + 1 < enzymes; c += 2) {
      if (random() % 3 == 0) book.pairReverse(c, c + 1);
    }
    expectEveryConnectedSetOnce(*book.search);
  }
}

// Random small models coded by the search itself: shared enzymes, reversible reactions, inhibitors and
// reactions without enzyme.
TEST(CircuitEnumeration, EveryConnectedSetOfACodedModelExactlyOnce) {
  std::mt19937 random(42);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    std::vector<Reaction> reactions;
    std::map<std::string, int> elements;
    const int count = 1 + static_cast<int>(random() % 5);
    const auto species = [&] { return std::string(1, static_cast<char>('A' + random() % 6)); };
    for (int k = 0; k < count; ++k) {
      Reaction r;
      r.name = "r" + std::to_string(k);
      r.reversible = random() % 3 == 0;
      r.substrates = {species()};
      r.products = {species()};
      if (random() % 2) r.substrates.push_back(species());
      if (random() % 4) r.enzymes.push_back("e" + std::to_string(random() % 3));
      if (random() % 4 == 0) r.inhibitors.push_back(species());
      for (const auto *list : {&r.substrates, &r.products, &r.inhibitors}) {
        for (const std::string &name : *list) elements[name] = 0;
      }
      reactions.push_back(r);
    }
    int code = 0;
    for (auto &entry : elements) entry.second = code++;
    CircuitSearch search(1 + random() % 4, 1, 1, nullptr);
    search.insertElements(reactions, elements, nullptr);
    expectEveryConnectedSetOnce(search);
  }
}

TEST(CircuitEnumeration, SecondaryStepLeavesTheCallersRowsAlone) {
  RowBook book(kCodes, 3);
  const EquationRow *a = book.reaction(0, {S0}, {S1});
  book.reaction(1, {S1}, {S2});
  book.reaction(2, {S1}, {S3});
  Circuit parent({a}, *book.search);
  RowSet available = book.search->availableEquations;
  available.erase(a);
  std::ostringstream log;
  book.search->createSecondaryCircuits(parent, available, &log);
  EXPECT_EQ(testedCircuits(log.str()), (std::vector<Codes>{{0, 1}, {0, 1, 2}, {0, 2}}));
  EXPECT_EQ(book.search->availableEquations.size(), 3u);
  EXPECT_EQ(book.search->depth, 0);
}

}  // namespace
}  // namespace enumeration_test
