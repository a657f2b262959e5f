// Pins every result of the builder, bit for bit, for a table of formulas over the gate databases of the
// generated networks and of the hand-made fixtures: the number of implementations and a digest of all
// their texts in order (as the driver wrote them, then with thresholds). Any change to which
// implementations are found, their order, their gates or their texts changes a digest.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "formula/formula_builder.h"
#include "formula/implementation_set.h"
#include "formula_test_util.h"
#include "gates/gate_extractor.h"
#include "generated_database.h"

namespace {

// Folds each byte into h with the FNV-1a step (xor, then multiply by the 64-bit FNV prime). No
// separator is added, so chaining calls gives the same hash as hashing the concatenated texts in
// order.
std::uint64_t fnv1a(std::uint64_t h, const std::string &text) {
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// A gate database of its own, from a fixed pseudo-random sequence: gates of every type the search looks
// for between the names a to f, eight intermediate species and the output z, some of them sharing a
// reaction, some with necessary or absent species, so that formulas of four to six names have many
// implementations to order and to drop.
std::string mixedDatabase() {
  // Fixed seed: the same 160 gate lines come out on every run, so the digests below can be pinned.
  std::uint32_t state = 12345;
  // Linear congruential step; the uint32_t product wraps modulo 2^32. The high 16 bits are reduced
  // modulo n, so each call yields 0..n-1. Every call advances the state, so adding, removing or
  // reordering a call changes the whole database and every MixedDatabase digest.
  auto next = [&state](std::uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  // Repeated entries weight the draw: AND 3 in 10, OR and YES 2 in 10, NOT, ANDNOT and ORNOT 1 in
  // 10 each.
  const char *const types[] = {"AND", "AND", "AND", "OR", "OR", "YES", "YES", "NOT", "ANDNOT", "ORNOT"};
  auto species = [&next](bool input) {
    // An input draws k in 0..9: k below 6 gives a..f, and 6..9 gives m0..m3 (e.g. k=7 gives m1).
    // An output draws k in 0..4 and uses it as m, so 4 gives "z" and 0..3 give m0..m3.
    const std::uint32_t k = next(input ? 10 : 5);
    if (k < 6 && input) return std::string(1, static_cast<char>('a' + k));
    const std::uint32_t m = input ? k - 6 : k;
    return m == 4 ? std::string("z") : "m" + std::to_string(m);
  };
  std::string db = "metabolism;mixed\n";
  for (int g = 0; g < 160; ++g) {
    const std::string type = types[next(10)];
    const int n = type == "YES" || type == "NOT" ? 1 : 2;
    std::string in[2] = {species(true), species(true)};
    // Two-input gates never repeat an input: a clash is broken with "b" if the first is "a",
    // otherwise "a".
    if (n == 2 && in[1] == in[0]) in[1] = in[0] == "a" ? "b" : "a";
    // Gates 0, 4, 8, ... always produce z and skip the species draw, which also changes what later
    // draws return.
    const std::string out = g % 4 == 0 ? "z" : species(false);
    // About one gate in three takes a reaction from r0..r119, which can repeat across gates or
    // coincide with another gate's r100+g. The others take r100+g, unique to the gate. next(120)
    // is drawn only on the first branch.
    const std::string reaction = "r" + std::to_string(next(3) == 0 ? next(120) : 100 + g);
    std::string line = "E/S;" + std::to_string(n);
    for (int i = 0; i < n; ++i) line += ";" + in[i];
    line += ";1;" + out + ";" + type + ";ENZ;1;E" + std::to_string(g);
    // About one gate in five gets a necessary species m0..m7; the others write a count of 0.
    line += next(5) == 0 ? ";ELNEC;1;m" + std::to_string(next(8)) : ";ELNEC;0";
    // About one gate in six gets an absent species m0..m7.
    line += next(6) == 0 ? ";ELABS;1;m" + std::to_string(next(8)) : ";ELABS;0";
    // The reaction block lists each input as a substrate with a running number 1..n, then the
    // output as the single product.
    line += ";REACTIONS;1;REACBEGIN;" + reaction + ";0;MM;SUBS;" + std::to_string(n);
    for (int i = 0; i < n; ++i) line += ";" + in[i] + ";" + std::to_string(i + 1);
    line += ";PROD;1;" + out + ";2;ENZY;1;E" + std::to_string(g) + ";INHI;0;REACEND;";
    db += line + "\n";
  }
  return db;
}

// The pinned result of one formula: how many implementations were found and the chained hash of
// all their texts.
struct Digest {
  int count = 0;
  std::uint64_t hash = 14695981039346656037ull;
};

// Builds the implementations of formula for output over the database named by base. Hashes each
// implementation's text and network text in index order, then the refusal message, and frees the
// set before returning.
Digest digest(const std::string &base, const std::string &formula, const std::string &output) {
  // The builder prints while it searches; capturing stdout keeps that out of the test log, and the
  // captured text is dropped.
  testing::internal::CaptureStdout();
  ImplementationSet *set = buildImplementations(base.c_str(), formula.c_str(), output.c_str());
  testing::internal::GetCapturedStdout();
  Digest d;
  d.count = implementationCount(set);
  for (int i = 0; i < d.count; ++i) {
    d.hash = fnv1a(d.hash, set->implementations[static_cast<std::size_t>(i)]->text);
    d.hash = fnv1a(d.hash, implementationNetwork(set, i));
  }
  // Appended after the loop, so a formula that is refused differs from one that simply finds
  // nothing only through this message.
  d.hash = fnv1a(d.hash, implementationRefusal(set));
  freeImplementations(set);
  return d;
}

struct Case {
  const char *formula, *output;
  int count;
  std::uint64_t hash;
};

// Runs each case on base. database only labels failure messages.
void check(const std::string &base, const char *database, const Case *cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const Case &c = cases[i];
    const Digest d = digest(base, c.formula, c.output);
    EXPECT_EQ(d.count, c.count) << database << ": " << c.output << " = " << c.formula;
    char hex[32];
    // "0x" plus 16 hex digits plus "ull" and the terminator fits in 22 bytes of the 32.
    std::snprintf(hex, sizeof hex, "0x%016" PRIx64 "ull", d.hash);
    // On a digest mismatch, prints the case as a table entry with the actual count and hash, so
    // the line can be pasted into the table when a change is intended.
    EXPECT_EQ(d.hash, c.hash) << database << ": {\"" << c.formula << "\", \"" << c.output << "\", " << d.count
                              << ", " << hex << "},";
  }
}

}  // namespace

TEST(ImplementationDigest, GeneratedChain) {
  // Equal hashes across formulas of the same shape reflect that the chain database produces the
  // same implementation texts for them.
  static const Case cases[] = {
      {"M000.X000.X001.X002.X003", "M004", 1, 0x67f11bf9203fd005ull},
      {"M000.X000.X001.X002", "M003", 1, 0xce8c78f42102645dull},
      {"M000.X000.X001.X002.X003.X004", "M005", 1, 0xdbfe868cc62bc81full},
      {"M000+X000+X001+X002", "M003", 0, 0xcbf29ce484222325ull},
      {"M000+X000+X001+X002+X003", "M004", 0, 0xcbf29ce484222325ull},
      {"M000+X000+X001+X002+X003+X004", "M005", 0, 0xcbf29ce484222325ull},
      {"M000.X000", "M001", 1, 0x8444680d6614698bull},
      {"M000.!J003", "M004", 1, 0x47c18a657ad6005full},
      {"(M000.X000)+(X001.X002)", "M003", 0, 0xcbf29ce484222325ull},
      {"M000.X000.X001", "M010", 1, 0x526f81caf949e58full},
  };
  ScratchDir dir;
  // generatedDatabase writes the network into dir and returns the base name that the builder is
  // handed.
  check(generatedDatabase(dir, NetworkShape::Chain, 60), "chain60", cases, std::size(cases));
}

TEST(ImplementationDigest, GeneratedHubs) {
  static const Case cases[] = {
      {"M000.ATP.NADH.ADP.NAD", "M002", 0, 0xcbf29ce484222325ull},
      {"M000.ATP.NADH.ADP", "M002", 0, 0xcbf29ce484222325ull},
      {"M000.ATP.NADH", "M002", 1, 0x972bf92f49d32405ull},
      {"M000+ATP+NADH+ADP", "M002", 0, 0xcbf29ce484222325ull},
      {"M000+ATP+NADH+ADP+NAD", "M002", 0, 0xcbf29ce484222325ull},
      {"M000.ATP", "M001", 1, 0xc8f8800092e268b3ull},
      {"M000.!NAD", "M002", 0, 0xcbf29ce484222325ull},
  };
  ScratchDir dir;
  check(generatedDatabase(dir, NetworkShape::Hubs, 60), "hubs60", cases, std::size(cases));
}

TEST(ImplementationDigest, GeneratedPromiscuous) {
  static const Case cases[] = {
      {"M000.X000.X001.X002.X003", "M004", 1, 0x49a6cff98bfb9605ull},
      {"M000.X000.X001.X002", "M003", 1, 0x85f1f8ac97c205f5ull},
      {"M000.X000.X001.X002.X003.X004", "M005", 1, 0xd05f66fd20091d77ull},
      {"M000+X000+X001+X002", "M003", 0, 0xcbf29ce484222325ull},
      {"M000+X000+X001+X002+X003", "M004", 0, 0xcbf29ce484222325ull},
      {"M000.X000", "M001", 1, 0x8444680d6614698bull},
      {"(M000.X000)+!X001", "M002", 0, 0xcbf29ce484222325ull},
  };
  ScratchDir dir;
  check(generatedDatabase(dir, NetworkShape::Promiscuous, 60), "promiscuous60", cases, std::size(cases));
}

TEST(ImplementationDigest, Fixtures) {
  struct FixtureCase {
    const char *database;
    Case c;
  };
  // Pairs such as "a.b" and "b.a" pin the same count and digest, so the order of operands in a
  // formula does not change what is found or its texts.
  static const FixtureCase cases[] = {
      {"search_two_ands.csv", {"a.b", "p", 2, 0xe9fd6c2aa4e01bcbull}},
      {"search_two_ands.csv", {"b.a", "p", 2, 0xe9fd6c2aa4e01bcbull}},
      {"search_three_inputs.csv", {"a.b.c", "p", 1, 0x807351a2ba649f6full}},
      {"search_three_inputs.csv", {"c.a.b", "p", 1, 0x807351a2ba649f6full}},
      {"search_pass_through.csv", {"x", "y", 1, 0xd3445bc2b4a6a747ull}},
      {"search_pass_through.csv", {"a.b", "p", 1, 0xbbc7d36146ad596dull}},
      {"search_same_reactions.csv", {"a.b", "p", 1, 0xcc9d99bda2ce920bull}},
      {"search_shared_reaction.csv", {"a", "p", 1, 0x442cf4add8f3b11bull}},
      {"search_self_loop.csv", {"a.b", "p", 1, 0xc2847baf2f2487dfull}},
      {"search_self_loop.csv", {"x", "m", 1, 0x1e80d7f6aceb1cbbull}},
      {"classify_gates.csv", {"i1", "o3", 1, 0x6aa6a32ccb8efe9bull}},
      {"filing_gates.csv", {"a+!b", "c", 1, 0xd9592f179e8934bfull}},
      {"filing_gates.csv", {"a.b.c", "d", 1, 0x2b5482ccfc2576b5ull}},
  };
  ScratchDir dir;
  for (const FixtureCase &f : cases) {
    const std::string base = dir.file(f.database);
    // The builder gets only the base name, so the fixture is copied next to it under the
    // "_gates.csv" suffix.
    writeFile(base + "_gates.csv", readFile(dataFile(f.database)));
    check(base, f.database, &f.c, 1);
  }
}

// The gate databases of the hand-made models, extracted as the editor does.
TEST(ImplementationDigest, HandMadeModels) {
  struct ModelCase {
    const char *model;
    Case c;
  };
  static const ModelCase cases[] = {
      {"and", {"A.B", "P", 1, 0x36d9785778728d43ull}},
      {"and", {"B.A", "P", 1, 0x36d9785778728d43ull}},
      {"andnot", {"A.!I", "P", 1, 0x5600731a30f5ee23ull}},
      {"andnot", {"!I.A", "P", 1, 0x5600731a30f5ee23ull}},
      {"andnot", {"I+A", "P", 0, 0xcbf29ce484222325ull}},
  };
  ScratchDir dir;
  for (const ModelCase &m : cases) {
    const std::string base = dir.file(m.model);
    testing::internal::CaptureStdout();
    // The extraction must succeed before the formula is checked on its output; its printing is
    // captured and dropped.
    EXPECT_TRUE(buildGateDatabase(dataFile(std::string(m.model) + "_model.xml").c_str(), base.c_str(), 8, 3,
                                  dataFile("hand_models_kinetics.csv").c_str(), false, nullptr, true, true));
    testing::internal::GetCapturedStdout();
    check(base, m.model, &m.c, 1);
  }
}

TEST(ImplementationDigest, MixedDatabase) {
  // The unbalanced "a.(b+c" and the spaced "(a b).c" are pinned too, with whatever the builder
  // makes of them.
  static const Case cases[] = {
      {"a.b", "z", 85, 0xeed75d1765f5dc75ull},          {"a+b", "z", 41, 0x06662c6671a5340bull},
      {"a.!b", "z", 31, 0xa8d9e8ed3995daedull},         {"a.b.c", "z", 140, 0xc01c896297357dd9ull},
      {"a+b+c", "z", 32, 0xd0c8b9e74a5894f5ull},        {"a.b.c.d", "z", 188, 0x042b29f31ddd61b5ull},
      {"a+b+c+d", "z", 8, 0xe22f369283774305ull},       {"a.b.c.d.e", "z", 174, 0x6297f84e106b9f18ull},
      {"a+b+c+d+e", "z", 28, 0x481774f1fd01700eull},    {"a.b.c.d.e.f", "z", 328, 0x3d3d04710bb97b61ull},
      {"a+b+c+d+e+f", "z", 110, 0xb9d312cc0f5b2ea3ull}, {"(a.b)+(c.!d)", "z", 2, 0x4b304dc490847cd9ull},
      {"a.b+c", "m3", 0, 0xcbf29ce484222325ull},        {"a", "z", 15, 0x756163572b828087ull},
      {"!(a.b)", "z", 47, 0x56bd4ae755ef6ce1ull},       {"a.!b.c.!d", "z", 11, 0xac1e4e4f7f7b9e20ull},
      {"(a+b).(c+d)", "z", 0, 0xcbf29ce484222325ull},   {"a.(b+c", "z", 25, 0xc9b5557143ae3aa5ull},
      {"(a b).c", "z", 13, 0x4840e1bca998135bull},      {"a.b.c.d", "m2", 66, 0x0f1d412793d95347ull},
  };
  ScratchDir dir;
  const std::string base = dir.file("mixed");
  // Written under the suffix that the builder reads for base.
  writeFile(base + "_gates.csv", mixedDatabase());
  check(base, "mixed", cases, std::size(cases));
}
