/*
 * Matches text against a printf-like template with its own number readers, which never fail but
 * clamp to the target type's range. scan_fields walks the format and the text together, writes
 * each conversion through the next variadic pointer, and leaves the cursor after the last thing
 * matched even when it stops early.
 */
#include "document/scan_fields.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/c_locale.h"

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

void skip_space(const char *&p) {
  while (is_space(*p)) ++p;
}

int read_int(const char *&p) {
  skip_space(p);
  bool negative = false;
  // A sign with no digits after it gives 0, the sign consumed.
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  long long value = 0;
  while (is_decimal_digit(*p)) {
    // Further digits are consumed but no longer added, so the long long cannot overflow:
    // "99999999999999" reads as 99999999999 and clamps to 2147483647.
    if (value < 10000000000LL) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// Sign, digits and points, then an exponent as "%g" writes it ("e-05", "e+06").
float read_float(const char *&p) {
  skip_space(p);
  const char *start = p;
  if (*p == '-' || *p == '+') ++p;
  while (is_decimal_digit(*p) || *p == '.') ++p;
  // An exponent is taken only after at least one character and only with digits following, so in
  // "2e" the e stays under the cursor.
  if ((*p == 'e' || *p == 'E') && p > start) {
    const char *e = p + 1;
    if (*e == '-' || *e == '+') ++e;
    if (is_decimal_digit(*e)) {
      while (is_decimal_digit(*e)) ++e;
      p = e;
    }
  }
  const std::string text(start, p);
  const double value = platform::c_strtod(text.c_str());
  // NaN becomes 0, and larger magnitudes, infinities included, clamp to the largest float.
  if (std::isnan(value)) return 0;
  if (value > std::numeric_limits<float>::max()) return std::numeric_limits<float>::max();
  if (value < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::max();
  return static_cast<float>(value);
}

}  // namespace

int scan_fields(const char **cursor, const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  const char *p = *cursor;
  int count = 0;
  for (const char *f = format; *f;) {
    if (*f == ' ') {
      skip_space(p);
      ++f;
      continue;
    }
    if (*f != '%') {
      // A mismatch, including the end of the text, stops the scan with the cursor left there.
      if (*p != *f) break;
      ++p;
      ++f;
      continue;
    }
    ++f;
    const char conversion = *f;
    if (conversion == 'd' || conversion == 'i') {
      *va_arg(ap, int *) = read_int(p);
      ++f;
    } else if (conversion == 'f' || conversion == 'g') {
      *va_arg(ap, float *) = read_float(p);
      ++f;
    } else if (conversion == 'c') {
      char *out = va_arg(ap, char *);
      // At the end of the text %c stops the scan without counting.
      if (!*p) break;
      *out = *p++;
      ++f;
    } else if (conversion == 's') {
      std::string *out = va_arg(ap, std::string *);
      skip_space(p);
      out->clear();
      while (*p && !is_space(*p)) *out += *p++;
      ++f;
    } else if (conversion == '[' && f[1] == '^' && f[2] && f[3] == ']') {
      const char delimiter = f[2];
      std::string *out = va_arg(ap, std::string *);
      f += 4;
      if (*f == 's') ++f;
      skip_space(p);
      out->clear();
      if (*p == delimiter) {
        ++p;
      } else {
        while (*p && *p != delimiter) *out += *p++;
      }
    } else {
      // An unknown conversion, or a % that ends the format, stops the scan.
      break;
    }
    ++count;
  }
  va_end(ap);
  *cursor = p;
  return count;
}
