#include "viewer/curve_data.h"

#include <algorithm>
#include <cstring>

#include "common/text_input.h"
#include "viewer/curve_text.h"

namespace {

// The longest line the reader keeps, without its newline; the rest of a longer line is skipped, so
// that a long name never spills into the lines after it.
constexpr std::size_t kLineMax = 255;
// A name keeps what the line buffer held before the newline was dropped.
constexpr std::size_t kNameMax = kLineMax - 1;

// Lines of a gzip (or plain) stream, read in large blocks: one library call per line would make the
// reader far slower than the file is large.
class LineReader {
 public:
  explicit LineReader(gzFile in) : in_(in), buf_(kChunk + kLineMax) {}

  // The next line without its newline, cut to kLineMax characters; false when none is left.
  bool next(const char *&text, std::size_t &size) {
    std::size_t scan = pos_;
    for (;;) {
      char *const base = buf_.data();
      if (const void *nl = std::memchr(base + scan, '\n', len_ - scan)) {
        text = base + pos_;
        size = std::min<std::size_t>(static_cast<const char *>(nl) - text, kLineMax);
        pos_ = static_cast<std::size_t>(static_cast<const char *>(nl) - base) + 1;
        return true;
      }
      if (end_) {
        if (pos_ == len_) return false;
        text = base + pos_;
        size = std::min(len_ - pos_, kLineMax);
        pos_ = len_;
        return true;
      }
      // Keep the start of the unfinished line at the front and read on behind it.
      const std::size_t keep = std::min(len_ - pos_, kLineMax);
      std::memmove(base, base + pos_, keep);
      pos_ = 0;
      len_ = keep;
      scan = keep;
      const int got = gzread(in_, base + len_, static_cast<unsigned>(kChunk));
      if (got <= 0)
        end_ = true;  // a read error ends the data like its end does
      else
        len_ += static_cast<std::size_t>(got);
    }
  }

 private:
  static constexpr std::size_t kChunk = 1 << 18;
  gzFile in_;
  std::vector<char> buf_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool end_ = false;
};

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// An unsigned decimal as "%u" reads it, except that a sign '-' or a value past 32 bits is refused
// rather than wrapped round.
bool parse_decimal(const char *&p, const char *end, std::uint32_t &value) {
  while (p < end && blank(*p)) ++p;
  if (p < end && *p == '+') ++p;
  if (p == end || *p < '0' || *p > '9') return false;
  std::uint64_t v = 0;
  for (; p < end && *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + static_cast<unsigned>(*p - '0');
    if (v > 0xffffffffu) return false;
  }
  value = static_cast<std::uint32_t>(v);
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A hexadecimal number as "%x" reads it (an optional 0x prefix), refused past 32 bits.
bool parse_hex(const char *p, const char *end, std::uint32_t &value) {
  while (p < end && blank(*p)) ++p;
  if (p < end && *p == '+') ++p;
  if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hex_digit(p[2]) >= 0) p += 2;
  if (p == end || hex_digit(*p) < 0) return false;
  std::uint64_t v = 0;
  for (int d; p < end && (d = hex_digit(*p)) >= 0; ++p) {
    v = v * 16 + static_cast<unsigned>(d);
    if (v > 0xffffffffu) return false;
  }
  value = static_cast<std::uint32_t>(v);
  return true;
}

class Reader {
 public:
  Reader(CurveData &data, gzFile in, std::FILE *messages) : d_(data), lines_(in), messages_(messages) {}

  bool run() {
    if (!header() || !curves() || !groups() || !values()) return false;
    return true;
  }

 private:
  bool fail(const std::string &message) {
    d_.error = true;
    d_.message = message;
    if (messages_) std::fputs(message.c_str(), messages_);
    return false;
  }

  bool line() { return lines_.next(text_, size_); }
  const char *end() const { return text_ + size_; }

  // A whole line taken as one decimal; false when missing or unreadable.
  bool decimal(std::uint32_t &v) {
    if (!line()) return false;
    const char *p = text_;
    return parse_decimal(p, end(), v);
  }

  // Names as the viewer's window draws them: UTF-8, whatever the model that named them held.
  std::string name() const { return shown_utf8(std::string(text_, std::min(size_, kNameMax))); }

  bool header() {
    if (!line()) return fail("Format error\n");
    const char *p = text_ + byte_order_mark_length(text_, size_);
    if (!parse_decimal(p, end(), d_.run_count) || !parse_decimal(p, end(), d_.curve_count) ||
        !parse_decimal(p, end(), d_.point_count))
      return fail("Format error\n");
    std::uint64_t total;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(d_.run_count), d_.curve_count, &total) ||
        __builtin_mul_overflow(total, static_cast<std::uint64_t>(d_.point_count), &total) ||
        total > d_.values.max_size())
      return fail(curve_format("data too large: %u runs x %u curves x %u points\n", d_.run_count, d_.curve_count,
                         d_.point_count));
    return true;
  }

  bool curves() {
    // Counts from the file only bound the loops; the containers grow with what is really there.
    for (std::uint32_t c = 0; c < d_.curve_count; ++c) {
      if (!line()) return fail(curve_format("Colour-name error: c = %u\n", c));
      d_.names.push_back(name());
      std::uint32_t colour;
      if (!line() || !parse_hex(text_, end(), colour)) return fail(curve_format("Colourmap-value error: c = %u\n", c));
      d_.colours.push_back(colour);
    }
    return true;
  }

  bool groups() {
    std::uint32_t count;
    if (!decimal(count)) return fail("Format error\n");
    for (std::uint32_t g = 0; g < count; ++g) {
      if (!line()) return fail("Variable-concentration error 1\n");
      d_.groups.emplace_back();
      CurveGroup &group = d_.groups.back();
      group.name = name();
      std::uint32_t values;
      if (!decimal(values)) return fail(curve_format("Variable concentrations error 1: v = %u\n", g));
      for (std::uint32_t i = 0; i < values; ++i) {
        std::uint32_t copies;
        if (!decimal(copies)) return fail(curve_format("Variable concentrations error 2: v = %u, i = %u\n", g, i));
        group.copies.push_back(copies);
        group.labels.push_back(
            curve_format("  [%s] = %s", group.name.c_str(), concentration_text(micromolar(copies)).c_str()));
      }
    }
    return true;
  }

  bool values() {
    // Without curves or points no run holds a value, however many runs the header names.
    if (!d_.curve_count || !d_.point_count) return true;
    std::uint32_t largest = 0;
    for (std::uint32_t r = 0; r < d_.run_count; ++r) {
      for (std::uint32_t c = 0; c < d_.curve_count; ++c) {
        for (std::uint32_t p = 0; p < d_.point_count; ++p) {
          std::uint32_t v;
          if (!decimal(v)) return fail(curve_format("data error: <%u, %u, %u>\n", r, c, p));
          d_.values.push_back(v);
          if (v > largest) largest = v;
        }
      }
    }
    d_.largest = largest;
    return true;
  }

  CurveData &d_;
  LineReader lines_;
  std::FILE *messages_;
  const char *text_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace

float micromolar(std::uint32_t count) { return static_cast<float>(count / kMoleculesPerMicromolar); }

std::string concentration_text(double um) {
  if (um >= 999) return curve_format("%.2g mM", um / 1000);
  if (um < 1) return curve_format("%.2g uM", um);
  return curve_format("%.3g uM", um);
}

bool read_curve_data(CurveData &data, gzFile in, std::FILE *messages) {
  data = CurveData();
  Reader reader(data, in, messages);
  reader.run();
  return !data.error;
}
