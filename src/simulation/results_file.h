// The gzip text file that carries a simulation's results to the curves viewer.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

// What the results file shows, gathered from the model and its runs.
struct ResultsLayout {
  struct Curve {  // one displayed species
    std::string name;
    std::uint32_t colour = 0;
    std::uint32_t species = 0;  // index into each run's results block
  };
  struct Group {  // the first species of one group whose initial values vary between runs
    std::string name;
    std::vector<std::uint32_t> copies;
  };
  std::uint32_t run_count = 0;
  std::uint32_t species_count = 0;
  std::uint32_t point_count = 0;
  std::vector<Curve> curves;
  std::vector<Group> groups;
  // run_count blocks of species_count x point_count values, species-major within a block.
  const std::uint32_t *results = nullptr;
};

// Writes the whole layout to an open gzip stream; false when a write failed.
bool sim_write_results(gzFile out, const ResultsLayout &layout);

// Writes the results file at path, or the gzip stream to standard output for "-". A file is replaced
// only once complete; on failure the old file stays and the answer is false.
bool write_results_file(const std::string &path, const ResultsLayout &layout);
