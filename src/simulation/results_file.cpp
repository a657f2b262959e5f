#include "simulation/results_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

// Formats into a block and hands whole blocks to gzwrite: one library call per number would make the
// writer slower than the simulation of a short model.
class BlockWriter {
 public:
  explicit BlockWriter(gzFile out) : out_(out) { buf_.resize(kBlock + 2 * kSlack); }

  void text(const std::string &s) {
    if (s.size() > kSlack) {
      flush();
      put(s.data(), s.size());
      return;
    }
    std::memcpy(buf_.data() + used_, s.data(), s.size());
    used_ += s.size();
    maybe_flush();
  }
  void decimal(std::uint32_t v) {
    char tmp[10];
    int n = 0;
    do {
      tmp[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v);
    char *p = buf_.data() + used_;
    while (n) *p++ = tmp[--n];
    used_ = static_cast<std::size_t>(p - buf_.data());
  }
  void hex(std::uint32_t v) {
    static const char digits[] = "0123456789abcdef";
    char tmp[8];
    int n = 0;
    do {
      tmp[n++] = digits[v & 15];
      v >>= 4;
    } while (v);
    char *p = buf_.data() + used_;
    while (n) *p++ = tmp[--n];
    used_ = static_cast<std::size_t>(p - buf_.data());
  }
  void ch(char c) {
    buf_[used_++] = c;
    maybe_flush();
  }
  // One number and its newline.
  void line(std::uint32_t v) {
    decimal(v);
    ch('\n');
  }
  bool finish() {
    flush();
    return ok_;
  }
  // The error number of the write that failed (0 when zlib gave none).
  int error() const { return error_; }

 private:
  static constexpr std::size_t kBlock = 1 << 16;
  // Room past the block for one short text and the number before it (flushes follow every line end).
  static constexpr std::size_t kSlack = 256;

  void maybe_flush() {
    if (used_ >= kBlock) flush();
  }
  void flush() {
    put(buf_.data(), used_);
    used_ = 0;
  }
  void put(const char *data, std::size_t size) {
    while (ok_ && size) {
      const unsigned chunk = size > (1u << 30) ? 1u << 30 : static_cast<unsigned>(size);
      if (gzwrite(out_, data, chunk) != static_cast<int>(chunk)) {
        ok_ = false;
        int zlib_error = Z_OK;
        const int system_error = errno;
        gzerror(out_, &zlib_error);
        if (zlib_error == Z_ERRNO) error_ = system_error;
      }
      data += chunk;
      size -= chunk;
    }
  }

  gzFile out_;
  std::vector<char> buf_;
  std::size_t used_ = 0;
  bool ok_ = true;
  int error_ = 0;
};

}  // namespace

namespace {

// The whole layout into the stream; false, with the system's error number where a write failed on one,
// when a write failed.
bool write_layout(gzFile out, const ResultsLayout &l, int &error) {
  BlockWriter w(out);
  w.decimal(l.run_count);
  w.ch(' ');
  w.decimal(static_cast<std::uint32_t>(l.curves.size()));
  w.ch(' ');
  w.line(l.point_count);
  for (const ResultsLayout::Curve &c : l.curves) {
    w.text(c.name);
    w.ch('\n');
    w.hex(c.colour);
    w.ch('\n');
  }
  w.line(static_cast<std::uint32_t>(l.groups.size()));
  for (const ResultsLayout::Group &g : l.groups) {
    w.text(g.name);
    w.ch('\n');
    w.line(static_cast<std::uint32_t>(g.copies.size()));
    for (std::uint32_t v : g.copies) w.line(v);
  }
  const std::size_t block = static_cast<std::size_t>(l.species_count) * l.point_count;
  for (std::uint32_t r = 0; r < l.run_count; ++r) {
    for (const ResultsLayout::Curve &c : l.curves) {
      const std::uint32_t *v = l.results + r * block + static_cast<std::size_t>(c.species) * l.point_count;
      for (std::uint32_t p = 0; p < l.point_count; ++p) w.line(v[p]);
    }
  }
  const bool written = w.finish();
  error = w.error();
  return written;
}

// Writes the gzip stream through a duplicate of the descriptor, which stays open for its owner; false,
// with the system's error number when one is known (else 0), on failure.
bool write_gzip_to(int descriptor, const ResultsLayout &layout, int &error) {
  error = 0;
  const int fd = platform::duplicate_descriptor(descriptor);
  if (fd < 0) {
    error = descriptor < 0 ? EBADF : errno;
    return false;
  }
  gzFile out = gzdopen(fd, "w");
  if (!out) {
    error = errno;
    platform::close_descriptor(fd);
    return false;
  }
  const bool written = write_layout(out, layout, error);
  errno = 0;
  const int closed = gzclose(out);
  if (closed == Z_ERRNO && !error) error = errno;
  return closed == Z_OK && written;
}

}  // namespace

bool sim_write_results(gzFile out, const ResultsLayout &layout) {
  int error = 0;
  return write_layout(out, layout, error);
}

ResultsOutput::ResultsOutput(const std::string &path) : path_(path) {
  if (path == "-") return;
  file_ = std::make_unique<platform::SafeFile>(path);
  if (!file_->ok()) reason_ = file_->reason();
}

ResultsOutput::~ResultsOutput() = default;

bool ResultsOutput::write(const ResultsLayout &layout) {
  if (!reason_.empty()) return false;
  int error = 0;
  if (!file_) {
    std::fflush(stdout);
    // Standard output stays open after the stream is closed.
    if (write_gzip_to(fileno(stdout), layout, error)) return true;
    reason_ = std::strerror(error ? error : EIO);
    return false;
  }
  // Through a duplicate of the content's descriptor, so that commit() still syncs the file before it
  // puts it in place.
  if (!write_gzip_to(file_->descriptor(), layout, error)) file_->fail(error ? error : EIO);
  if (file_->commit()) {
    note_ = file_->note();
    return true;
  }
  reason_ = file_->reason();
  return false;
}

bool write_results_file(const std::string &path, const ResultsLayout &layout) {
  ResultsOutput output(path);
  return output.write(layout);
}
