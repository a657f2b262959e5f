// Helpers of the viewer tests: scratch files, results texts made to measure, and reading them.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/scratch_folder.h"
#include "viewer/curve_data.h"

namespace viewer_test {

class ScratchFolder : public test_support::ScratchFolder {
 public:
  ScratchFolder() : test_support::ScratchFolder("/tmp/viridane_viewer_") {}
};

using test_support::read_file;
using test_support::write_file;

inline bool exists(const std::string &path) { return platform::file_status(path).exists; }

// The text compressed as a gzip stream.
inline std::string gzip(const std::string &text) {
  z_stream z{};
  deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, text.size()) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = reinterpret_cast<Bytef *>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Reads the bytes of a results file through a file of the scratch folder, as the viewer does.
inline CurveData read_bytes(const std::string &bytes, std::string *written = nullptr) {
  ScratchFolder dir;
  const std::string path = dir.file("data");
  write_file(path, bytes);
  CurveData data;
  gzFile in = gzopen(path.c_str(), "r");
  if (!in) {
    data.error = true;
    return data;
  }
  std::FILE *messages = std::tmpfile();
  read_curve_data(data, in, messages);
  gzclose(in);
  if (messages) {
    if (written) {
      std::rewind(messages);
      char buf[1024];
      std::size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, messages)) > 0) written->append(buf, n);
    }
    std::fclose(messages);
  }
  return data;
}

// A results text of the layout that the simulator writes.
struct SampleResults {
  std::uint32_t runs = 1;
  std::uint32_t points = 10;
  std::vector<std::string> names = {"A"};
  std::vector<std::uint32_t> colours = {0xff000000};
  struct Group {
    std::string name;
    std::vector<std::uint32_t> copies;
  };
  std::vector<Group> groups;
  // The count of curve c in run r at point p.
  std::function<std::uint32_t(std::uint32_t r, std::uint32_t c, std::uint32_t p)> value =
      [](std::uint32_t, std::uint32_t, std::uint32_t) { return 1u; };

  std::string text() const {
    std::string s = std::to_string(runs) + " " + std::to_string(names.size()) + " " + std::to_string(points) + "\n";
    char hex[16];
    for (std::size_t c = 0; c < names.size(); ++c) {
      std::snprintf(hex, sizeof hex, "%x", colours[c]);
      s += names[c] + "\n" + hex + "\n";
    }
    s += std::to_string(groups.size()) + "\n";
    for (const Group &g : groups) {
      s += g.name + "\n" + std::to_string(g.copies.size()) + "\n";
      for (std::uint32_t v : g.copies) s += std::to_string(v) + "\n";
    }
    for (std::uint32_t r = 0; r < runs; ++r)
      for (std::uint32_t c = 0; c < names.size(); ++c)
        for (std::uint32_t p = 0; p < points; ++p) s += std::to_string(value(r, c, p)) + "\n";
    return s;
  }

  CurveData read() const { return read_bytes(text()); }
};

}  // namespace viewer_test
