// The gzip text file that carries a simulation's results to the curves viewer.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class SafeFile;
}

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

// Where a simulation's results go: the file at a path, or the gzip stream on standard output for "-".
// It is opened when made, before any run, so that a name that cannot be written is known at once; a
// file is replaced only once complete, and on failure the old file stays.
class ResultsOutput {
 public:
  explicit ResultsOutput(const std::string &path);
  ~ResultsOutput();
  ResultsOutput(const ResultsOutput &) = delete;
  ResultsOutput &operator=(const ResultsOutput &) = delete;

  const std::string &path() const { return path_; }
  // Nothing has stood in the way so far.
  bool ok() const { return reason_.empty(); }
  // Why the results cannot be or were not written, in the system's words; empty while nothing failed.
  const std::string &reason() const { return reason_; }
  // Writes the whole layout and puts the file in place (once); false when anything failed.
  bool write(const ResultsLayout &layout);
  // Once written: what could not be given back to the file replaced (its owner, mode or an attribute).
  const std::string &note() const { return note_; }

 private:
  std::string path_;
  std::unique_ptr<platform::SafeFile> file_;
  std::string reason_;
  std::string note_;
};

// Writes the results file at path through a ResultsOutput; false on failure.
bool write_results_file(const std::string &path, const ResultsLayout &layout);
