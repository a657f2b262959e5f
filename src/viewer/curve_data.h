// A simulation's results file in the curves viewer's memory, and its reader.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One species whose initial concentration varies between runs.
struct CurveGroup {
  std::string name;
  std::uint32_t selected = 0;  // value chosen on its slider
  std::vector<std::uint32_t> copies;  // initial molecule counts
  std::vector<std::string> labels;    // slider caption of each value

  std::uint32_t count() const { return static_cast<std::uint32_t>(copies.size()); }
};

struct CurveData {
  std::vector<std::uint32_t> colours;  // 0xRRGGBB00, one per curve
  std::vector<std::string> names;      // one per curve
  // Molecule counts, run-major, then curve, then point.
  std::vector<std::uint32_t> values;
  std::uint32_t curve_count = 0;
  std::uint32_t point_count = 0;
  std::uint32_t run_count = 0;
  std::uint32_t largest = 0;
  std::vector<CurveGroup> groups;
  bool error = false;
  std::string message;  // what the reader wrote when it failed

  std::uint32_t group_count() const { return static_cast<std::uint32_t>(groups.size()); }
  bool has_values() const { return !values.empty(); }
  // The point_count counts of one curve in one run.
  const std::uint32_t *curve(std::uint32_t run, std::uint32_t c) const {
    return values.data() + (static_cast<std::size_t>(run) * curve_count + c) * point_count;
  }
};

// Molecules per micromole per litre of the simulated volume.
constexpr double kMoleculesPerMicromolar = 602.252;

// A concentration in micromolar as the viewer writes it: "%.2g mM" from 999 uM up, "%.2g uM" below
// 1 uM, "%.3g uM" otherwise.
std::string concentration_text(double micromolar);
// The concentration of a molecule count, kept in single precision.
float micromolar(std::uint32_t count);

// Reads a whole results file (gzip or plain text) from an open stream. On failure the message is
// written to messages, kept in data.message, and data.error is set; the answer is !data.error.
bool read_curve_data(CurveData &data, gzFile in, std::FILE *messages = stderr);
