// The curves viewer's results reader on arbitrary bytes, plain or gzip: it must report and return, and
// a file it accepts must hold exactly the data its header promises.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "viewer/curve_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The reader takes an open stream, which zlib makes from a descriptor: an in-memory file here.
  const int fd = memfd_create("results", 0);
  if (fd < 0) return 0;
  if (size && write(fd, data, size) != static_cast<ssize_t>(size)) {
    close(fd);
    return 0;
  }
  lseek(fd, 0, SEEK_SET);
  gzFile in = gzdopen(fd, "r");
  if (!in) {
    close(fd);
    return 0;
  }
  CurveData d;
  const bool ok = read_curve_data(d, in, nullptr);
  gzclose(in);
  if (ok != !d.error || (!ok && d.message.empty())) std::abort();
  if (!ok) return 0;
  const std::uint64_t total = std::uint64_t{d.run_count} * d.curve_count * d.point_count;
  if (d.values.size() != total || d.names.size() != d.curve_count || d.colours.size() != d.curve_count)
    std::abort();
  // 254 bytes of the file at most, each shown in two bytes of UTF-8 at most.
  for (const std::string &name : d.names)
    if (name.size() > 2 * 254) std::abort();
  for (const CurveGroup &g : d.groups)
    if (g.labels.size() != g.copies.size() || g.selected != 0) std::abort();
  const std::uint32_t largest = d.values.empty() ? 0 : *std::max_element(d.values.begin(), d.values.end());
  if (largest != d.largest) std::abort();
  return 0;
}
