// Runs a fuzz target without libFuzzer: every file of the corpus folder given as argument, then a fixed
// number of deterministic mutations of each (byte flips, truncations, insertions, splices), so the
// sanitizer build exercises every reader on malformed input in ordinary test runs.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <dirent.h>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// Reads each directory entry whose name does not start with '.' as one input, which also drops "."
// and "..". Entries that fail to open are skipped, and an unopenable folder gives an empty list.
static std::vector<std::vector<uint8_t>> read_corpus(const char *dir) {
  std::vector<std::vector<uint8_t>> out;
  DIR *d = opendir(dir);
  if (!d) return out;
  std::vector<std::string> names;
  while (dirent *e = readdir(d))
    if (e->d_name[0] != '.') names.push_back(std::string(dir) + "/" + e->d_name);
  closedir(d);
  // readdir order depends on the filesystem. Sorting the paths fixes the order of the inputs, and
  // with it the fixed-seed mutations, from one run to the next.
  std::sort(names.begin(), names.end());
  for (const auto &n : names) {
    FILE *f = std::fopen(n.c_str(), "rb");
    if (!f) continue;
    std::vector<uint8_t> buf;
    int c;
    while ((c = std::fgetc(f)) != EOF) buf.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    out.push_back(std::move(buf));
  }
  return out;
}

int main(int argc, char **argv) {
  std::vector<std::vector<uint8_t>> corpus;
  if (argc > 1) corpus = read_corpus(argv[1]);
  // The empty input is always appended. Without a corpus argument the target still runs on it and
  // on its mutations, and splices may draw from it.
  corpus.push_back({});
  // atoi gives 0 for text that is not a number, and any value below 1 means no mutation rounds at
  // all.
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 300;
  std::mt19937 rng(12345);
  size_t runs = 0;
  for (const auto &seed : corpus) {
    LLVMFuzzerTestOneInput(seed.data(), seed.size());
    ++runs;
    for (int r = 0; r < rounds; ++r) {
      std::vector<uint8_t> m = seed;
      // Each mutant gets between 1 and 8 edits, applied one after another to the same copy of the
      // seed.
      int edits = 1 + static_cast<int>(rng() % 8);
      for (int e = 0; e < edits; ++e) {
        switch (rng() % 5) {
        case 0:
          if (!m.empty()) m[rng() % m.size()] = static_cast<uint8_t>(rng());
          break;
        case 1:
          // The new length is below the old one, so a truncation always removes at least one byte
          // and can empty the input.
          if (!m.empty()) m.resize(rng() % m.size());
          break;
        case 2:
          m.insert(m.begin() + (m.empty() ? 0 : rng() % m.size()), static_cast<uint8_t>(rng()));
          break;
        case 3: {
          // The splice source may be the seed itself or the empty input, which is skipped.
          // Otherwise the tail of the source, from a random offset, is inserted.
          const auto &other = corpus[rng() % corpus.size()];
          if (!other.empty()) {
            size_t from = rng() % other.size();
            m.insert(m.begin() + (m.empty() ? 0 : rng() % m.size()), other.begin() + from, other.end());
          }
          break;
        }
        default:
          if (!m.empty()) {
            static const char tokens[] = "[]{}<>^_\\;\"=0123456789.-+e\n";
            // sizeof - 1 leaves out the terminating NUL, so only the listed characters are
            // written.
            m[rng() % m.size()] = static_cast<uint8_t>(tokens[rng() % (sizeof tokens - 1)]);
          }
        }
      }
      LLVMFuzzerTestOneInput(m.data(), m.size());
      ++runs;
    }
  }
  // Each corpus entry gives one plain run plus one run per round, for example 3 entries at 300
  // rounds give 903.
  std::printf("%zu inputs replayed\n", runs);
  return 0;
}
