// Helpers shared by the simulation tests: a private scratch folder and whole-file readers.
#pragma once

#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/scratch_folder.h"

class ScratchFolder : public test_support::ScratchFolder {
 public:
  ScratchFolder() : test_support::ScratchFolder("/tmp/viridane_sim_") {}
};

using test_support::read_file;
using test_support::write_file;

// The uncompressed content of a gzip file (plain files read as they are).
inline std::string read_gz(const std::string &path) {
  std::string out;
  gzFile in = gzopen(path.c_str(), "rb");
  if (!in) return out;
  char buf[1 << 16];
  int n;
  while ((n = gzread(in, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
  gzclose(in);
  return out;
}

// The lines of a text, without their newline characters.
inline std::vector<std::string> split_lines(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// A results file read back line by line in its written layout; ok is false on any deviation.
struct ResultsData {
  bool ok = false;
  unsigned runs = 0, curves = 0, points = 0;
  std::vector<std::string> names;
  std::vector<std::string> colours;
  struct Group {
    std::string name;
    std::vector<unsigned long> copies;
  };
  std::vector<Group> groups;
  std::vector<unsigned long> data;  // run-major, then curve, then point
  unsigned long at(unsigned run, unsigned curve, unsigned point) const {
    return data[(static_cast<std::size_t>(run) * curves + curve) * points + point];
  }
};

inline ResultsData parse_results(const std::string &text) {
  ResultsData r;
  std::vector<std::string> lines = split_lines(text);
  if (text.empty() || text.back() != '\n') return r;
  std::size_t i = 0;
  auto next = [&](std::string &out) {
    if (i >= lines.size()) return false;
    out = lines[i++];
    return true;
  };
  auto number = [&](unsigned long &v) {
    std::string s;
    if (!next(s) || s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return false;
    v = std::stoul(s);
    return true;
  };
  std::string line;
  if (!next(line) || std::sscanf(line.c_str(), "%u %u %u", &r.runs, &r.curves, &r.points) != 3) return r;
  for (unsigned c = 0; c < r.curves; ++c) {
    std::string name, colour;
    if (!next(name) || !next(colour)) return r;
    r.names.push_back(name);
    r.colours.push_back(colour);
  }
  unsigned long groups = 0;
  if (!number(groups)) return r;
  for (unsigned long g = 0; g < groups; ++g) {
    ResultsData::Group group;
    unsigned long count = 0;
    if (!next(group.name) || !number(count)) return r;
    for (unsigned long v = 0; v < count; ++v) {
      unsigned long x;
      if (!number(x)) return r;
      group.copies.push_back(x);
    }
    r.groups.push_back(group);
  }
  const std::size_t values = static_cast<std::size_t>(r.runs) * r.curves * r.points;
  for (std::size_t v = 0; v < values; ++v) {
    unsigned long x;
    if (!number(x)) return r;
    r.data.push_back(x);
  }
  r.ok = i == lines.size();
  return r;
}

// The same initial value n times, as an initial-value list: n runs that start alike.
inline std::string repeated_values(const std::string &value, int n) {
  std::string list;
  for (int i = 0; i < n; ++i) list += (i ? ", " : "") + value;
  return list;
}
